// Pure rules of the sign-in form, kept apart from the view so that they are tested without a DOM.
import type { RememberedEntry } from './rememberedAccounts'

export interface LoginChecks {
  remember: boolean
  autoLogin: boolean
}

export type LoginCheckChange = { box: 'remember' | 'autoLogin'; value: boolean }

/**
 * The two boxes are coupled on the desktop: ticking automatic login ticks "remember", unticking
 * "remember" unticks automatic login. In a browser automatic login does not exist.
 */
export function applyCheckChange(checks: LoginChecks, change: LoginCheckChange, desktop: boolean): LoginChecks {
  const next = { ...checks, [change.box]: change.value }
  if (!desktop) return { remember: next.remember, autoLogin: false }
  if (change.box === 'autoLogin' && change.value) next.remember = true
  if (change.box === 'remember' && !change.value) next.autoLogin = false
  return next
}

/** Whether the automatic-login box starts ticked for the chosen entry. */
export function autoLoginTickFor(entry: RememberedEntry | undefined, autoLoginEnabled: string, autoLoginUserId: string): boolean {
  const uid = entry?.uid?.trim() ?? ''
  const allowed = autoLoginUserId.trim()
  return autoLoginEnabled === '1' && uid !== '' && allowed !== '' && allowed === uid
}

/** The entry named by `selected_username`, else the first. */
export function pickEntry(list: RememberedEntry[], selected: string): RememberedEntry | undefined {
  const wanted = selected.trim()
  return list.find((item) => item.u === wanted) ?? list[0]
}

/** The SMS login's phone rule: 6 to 20 digits. */
export function isLoginPhone(phone: string): boolean {
  return /^\d{6,20}$/.test(phone.trim())
}

/** The forgotten-password phone rule: 1, a digit 3-9, then 9 digits. */
export function isMainlandMobile(phone: string): boolean {
  return /^1[3-9]\d{9}$/.test(phone.trim())
}

export interface ForgotForm {
  phone: string
  smsCode: string
  newPassword: string
  confirmPassword: string
}

/** The first problem of the reset form in the order the user reads them, or null. */
export function validateForgotForm(form: ForgotForm): string | null {
  if (!isMainlandMobile(form.phone)) return '请输入正确的手机号'
  if (!form.smsCode.trim()) return '请输入短信验证码'
  if (form.newPassword.length < 6 || form.newPassword.length > 32) return '新密码长度需为 6-32 位'
  if (form.confirmPassword !== form.newPassword) return '两次输入的新密码不一致'
  return null
}
