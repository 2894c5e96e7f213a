// The submit flow of the sign-in view: the picture captcha of the password mode, what the submit
// button says and when it is enabled, and the two sign-ins (password, SMS code) from the server call
// through the session to what is remembered for next time. A failure toasts and, in the password mode,
// fetches a new captcha, since the server spends the old one on every attempt.
import { computed, ref, type Ref } from 'vue'
import { storage, StorageKeys } from '@/core/storage'
import { toast } from '@/core/toast'
import { authRepository, GRANT_PASSWORD, GRANT_SMS, type CaptchaImage, type RegisterConfig } from './authRepository'
import { isLoginPhone } from './loginRules'
import { completeSignIn } from './session'
import type { RememberedLogin } from './useRememberedLogin'

export type LoginMode = 'scan' | 'sms_code' | 'password'

export interface LoginSubmitOptions {
  mode: Ref<LoginMode>
  remembered: RememberedLogin
  phone: Ref<string>
  smsCode: Ref<string>
  registerConfig: Ref<RegisterConfig>
  /** Whether the agreements are accepted; when not, `askAgreement` runs instead of the sign-in. */
  agreed: () => boolean
  askAgreement: () => void
  onSignedIn: () => void
}

function failureText(error: unknown): string {
  if (error instanceof Error) return error.message || '登录失败'
  return '登录失败'
}

export function useLoginSubmit(options: LoginSubmitOptions) {
  const { mode, remembered, phone, smsCode, registerConfig } = options
  const { account, password } = remembered
  const captchaCode = ref('')
  const captchaId = ref('')
  const captchaImg = ref('')
  const captchaRequired = ref(true)
  const submitting = ref(false)

  const submitText = computed(() => {
    if (submitting.value) return '登录中...'
    return mode.value === 'sms_code' && registerConfig.value.registerUser ? '登录/注册' : '立即登录'
  })

  const submitDisabled = computed(() => {
    if (submitting.value) return true
    if (mode.value === 'password') {
      if (!account.value.trim() || !password.value) return true
      if (captchaRequired.value && (!captchaCode.value.trim() || !captchaId.value.trim())) return true
      return false
    }
    if (mode.value === 'sms_code') return !phone.value.trim() || !smsCode.value.trim()
    return true
  })

  function applyCaptcha(captcha: CaptchaImage): void {
    captchaRequired.value = captcha.captchaEnabled
    captchaId.value = captcha.uuid
    captchaImg.value = captcha.imgBase64
    captchaCode.value = ''
  }

  async function loadCaptcha(): Promise<void> {
    try {
      applyCaptcha(await authRepository.getCodeImg())
    } catch {
      // The old captcha stays.
    }
  }

  async function submitPassword(): Promise<void> {
    const typed = account.value.trim()
    if (!typed || !password.value) throw new Error('请输入账号和密码')
    const answer = captchaRequired.value ? captchaCode.value.trim() : ''
    const uuid = captchaRequired.value ? captchaId.value.trim() : ''
    if (captchaRequired.value && (!answer || !uuid)) throw new Error('请输入图形验证码')
    const login = await authRepository.login({ username: typed, password: password.value, code: answer, uuid })
    authRepository.saveLoginResult(login.result)
    storage.set(StorageKeys.lastGrantType, GRANT_PASSWORD)
    const profile = await completeSignIn(login.result)
    remembered.storeAutoLogin(profile.userId)
    await remembered.rememberAfterLogin(typed, profile)
    options.onSignedIn()
  }

  async function submitSms(): Promise<void> {
    const phoneNumber = phone.value.trim()
    const code = smsCode.value.trim()
    if (!isLoginPhone(phoneNumber) || !code) throw new Error('请输入手机号和短信验证码')
    const login = await authRepository.smsLogin({ phonenumber: phoneNumber, smsCode: code })
    authRepository.saveLoginResult(login.result)
    storage.set(StorageKeys.lastGrantType, GRANT_SMS)
    await completeSignIn(login.result)
    remembered.clearAutoLogin()
    options.onSignedIn()
  }

  async function submit(): Promise<void> {
    if (submitting.value) return
    submitting.value = true
    try {
      if (!options.agreed()) {
        options.askAgreement()
        return
      }
      if (mode.value === 'password') await submitPassword()
      else if (mode.value === 'sms_code') await submitSms()
      else throw new Error('当前登录方式暂不支持')
    } catch (error) {
      toast.error(failureText(error))
      if (mode.value === 'password') await loadCaptcha()
    } finally {
      submitting.value = false
    }
  }

  /** Enter in a field submits when the button would. */
  function onInputKeydown(event: KeyboardEvent): void {
    if (event.key !== 'Enter' || event.isComposing || mode.value === 'scan') return
    event.preventDefault()
    if (!submitDisabled.value) void submit()
  }

  return { captchaCode, captchaImg, captchaRequired, submitting, submitText, submitDisabled, applyCaptcha, loadCaptcha, submit, onInputKeydown }
}
