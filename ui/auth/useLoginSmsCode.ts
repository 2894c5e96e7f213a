// Sending the SMS code of the sign-in view's code mode: the phone is checked, the server's picture
// captcha is asked for first when it is on, then the code is sent, a 60 s countdown runs and the hint
// under the field lights up for a second.
import { ref, type Ref } from 'vue'
import { errorMessage } from '@/core/envelope'
import { toast } from '@/core/toast'
import { authRepository, type RegisterConfig } from './authRepository'
import { useCountdown } from './countdown'
import { isLoginPhone } from './loginRules'
import { loadSecurityCaptcha, type SecurityCaptcha } from './securityCaptcha'

export function useLoginSmsCode(phone: Ref<string>, registerConfig: Ref<RegisterConfig>) {
  const sendingCode = ref(false)
  const lastSmsMessage = ref('')
  const captchaDialog = ref<{ captcha: SecurityCaptcha; phone: string } | null>(null)
  const hintHighlight = ref(false)
  let hintTimer: ReturnType<typeof setTimeout> | null = null
  const { seconds: countdown, start: startCountdown } = useCountdown()

  async function requestSmsCode(captchaIdValue: string, answer: string, phoneNumber: string): Promise<void> {
    lastSmsMessage.value = await authRepository.sendSmsCode({
      phonenumber: phoneNumber,
      type: 'login',
      captchaId: captchaIdValue,
      captchaCode: answer,
      fallback: registerConfig.value.registerUser ? '发送登录/注册验证码失败' : '发送登录验证码失败',
    })
  }

  function onCodeSent(): void {
    toast.success(lastSmsMessage.value || (registerConfig.value.registerUser ? '登录/注册验证码已发送' : '登录验证码已发送'))
    startCountdown(60)
    hintHighlight.value = true
    if (hintTimer !== null) clearTimeout(hintTimer)
    hintTimer = setTimeout(() => {
      hintHighlight.value = false
      hintTimer = null
    }, 1000)
  }

  async function sendCode(): Promise<void> {
    const phoneNumber = phone.value.trim()
    if (!isLoginPhone(phoneNumber)) {
      toast.warning('请输入正确的手机号')
      return
    }
    if (countdown.value > 0 || sendingCode.value || captchaDialog.value) return
    sendingCode.value = true
    lastSmsMessage.value = ''
    try {
      const captcha = await loadSecurityCaptcha()
      if (captcha.enabled) {
        captchaDialog.value = { captcha, phone: phoneNumber }
        return
      }
      await requestSmsCode('', '', phoneNumber)
      onCodeSent()
    } catch (error) {
      toast.error(errorMessage(error, '发送短信验证码失败'))
    } finally {
      sendingCode.value = false
    }
  }

  function captchaSubmit(id: string, answer: string): Promise<void> {
    return requestSmsCode(id, answer, captchaDialog.value?.phone ?? phone.value.trim())
  }

  function onCaptchaDone(): void {
    captchaDialog.value = null
    onCodeSent()
  }

  function dispose(): void {
    if (hintTimer !== null) clearTimeout(hintTimer)
    captchaDialog.value = null
  }

  return { countdown, sendingCode, captchaDialog, hintHighlight, sendCode, captchaSubmit, onCaptchaDone, dispose }
}
