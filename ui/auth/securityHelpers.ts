// Small rules every security dialog shares: the bound phone and its masks, the security level and its
// suggestion, and the code button's text.
import type { AccountCancelState, UserRecord } from './accountSecurityRepository'

export { digitsOnly } from './securityCaptcha'
export { useCountdown } from './countdown'

export const PHONE_PATTERN = /^1[3-9]\d{9}$/

export function isValidPhone(value: string): boolean {
  return PHONE_PATTERN.test(value)
}

/** The bound phone: the first of the phone fields that is present and not null, as text. */
export function phoneFromUserInfo(user: UserRecord | null | undefined): string {
  if (!user) return ''
  for (const key of ['phonenumber', 'phoneNumber', 'phone', 'mobile']) {
    const value = user[key]
    if (value !== undefined && value !== null) return String(value)
  }
  return ''
}

export function isFundPasswordSet(user: UserRecord | null | undefined): boolean {
  const value = user?.fundPasswordSet
  return value === true || value === 1 || value === '1'
}

export function maskPhone(value: string): string {
  const chars = Array.from(value)
  return `${chars.slice(0, 3).join('')}****${chars.slice(-4).join('')}`
}

export function maskPhoneOrUnbound(value: string): string {
  const phone = (value ?? '').trim()
  if (!phone) return '未绑定'
  return Array.from(phone).length < 7 ? '已绑定' : maskPhone(phone)
}

export function maskPhoneOrBound(value: string): string {
  const phone = (value ?? '').trim()
  return Array.from(phone).length < 7 ? '已绑定' : maskPhone(phone)
}

export function maskPhoneForCode(value: string): string {
  const phone = (value ?? '').trim()
  return Array.from(phone).length < 7 ? '已绑定手机号' : maskPhone(phone)
}

export function maskPhoneSpaced(value: string): string {
  const phone = value ?? ''
  const chars = Array.from(phone)
  if (chars.length < 7) return phone === '' ? '未绑定' : phone
  return `${chars.slice(0, 3).join('')} **** ${chars.slice(-4).join('')}`
}

export interface SecurityCheck {
  label: string
  action: string
  done: boolean
}

export type SecurityTone = 'success' | 'warning' | 'danger'

export function securityLevel(checks: SecurityCheck[]): { level: '高' | '中' | '低'; tone: SecurityTone } {
  const done = checks.filter((check) => check.done).length
  if (done === checks.length) return { level: '高', tone: 'success' }
  if (done * 2 >= checks.length) return { level: '中', tone: 'warning' }
  return { level: '低', tone: 'danger' }
}

export function securitySuggestion(checks: SecurityCheck[]): string {
  const open = checks.filter((check) => !check.done).map((check) => check.action)
  return open.length === 0 ? '安全项已全部完成，账号与资金受到完整保护' : `建议${open.join('、')}`
}

export function cancelStateText(state: AccountCancelState): string {
  switch (state) {
    case 'approved':
      return '申请已通过'
    case 'rejected':
      return '申请未通过'
    case 'withdrawn':
      return '申请已撤销'
    default:
      return '申请状态更新'
  }
}

export function codeButtonText(seconds: number, sending: boolean): string {
  if (seconds > 0) return `${seconds}s`
  if (sending) return '发送中…'
  return '发送验证码'
}
