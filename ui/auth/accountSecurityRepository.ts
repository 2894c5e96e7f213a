// Client of the account-security area: the verification policy, codes for the bound phone, phone, login
// password and fund password changes, the picture captcha in front of codes for a typed phone, and the
// account cancellation. It keeps no state.
import { asObject, decodeData, decodeObject, serverTime, ApiError, text, toApiError } from '@/core/envelope'
import { http, HttpError, type HttpResponse } from '@/core/http'
import type { SecurityCaptcha } from './securityCaptcha'
import { ApiPath } from '@/core/apiPath'

export const SecurityApiPath = Object.freeze({
  captcha: ApiPath.authCode,
  smsCode: ApiPath.smsCode,
  verifyPolicy: ApiPath.appUserSecurityVerifyPolicy,
  phoneSmsCode: ApiPath.appUserSecurityPhoneSmsCode,
  phone: ApiPath.appUserSecurityPhone,
  passwordSmsCode: ApiPath.appUserSecurityPasswordSmsCode,
  password: ApiPath.appUserSecurityPassword,
  fundPasswordSmsCode: ApiPath.appUserSecurityFundPasswordSmsCode,
  fundPassword: ApiPath.appUserSecurityFundPassword,
  cancelSmsCode: ApiPath.appSettingCancelSmsCode,
  cancel: ApiPath.appSettingCancel,
  cancelRevoke: ApiPath.appSettingCancelRevoke,
})

export type SecurityVerifyMode = 'sms' | 'sms_login_password'

export interface SecurityVerifyPolicy {
  phoneUpdate: SecurityVerifyMode
  passwordUpdate: SecurityVerifyMode
  fundPassword: SecurityVerifyMode
  forgotPassword: SecurityVerifyMode
  forgotFundPassword: SecurityVerifyMode
}

export type AccountCancelState = 'none' | 'applied' | 'approved' | 'rejected' | 'withdrawn' | 'unknown'

export interface AccountCancelStatus {
  state: AccountCancelState
  reason: string
  auditNote: string
  appliedAt: Date | null
}

export type UserRecord = Record<string, unknown>

// ---- Mappings ----

export function verifyModeOf(value: unknown): SecurityVerifyMode {
  return typeof value === 'string' && value.trim().toLowerCase() === 'sms_login_password' ? 'sms_login_password' : 'sms'
}

function present(value: unknown): boolean {
  return value !== undefined && value !== null
}

/** The first of two fields that is present and not null. */
function either(record: Record<string, unknown>, first: string, second: string): unknown {
  return present(record[first]) ? record[first] : record[second]
}

export function mapVerifyPolicy(record: Record<string, unknown>): SecurityVerifyPolicy {
  return {
    phoneUpdate: verifyModeOf(record.phoneUpdateVerifyMode),
    passwordUpdate: verifyModeOf(either(record, 'passwordUpdateVerifyMode', 'passwordVerifyMode')),
    fundPassword: verifyModeOf(record.fundPasswordVerifyMode),
    forgotPassword: verifyModeOf(record.forgotPasswordVerifyMode),
    forgotFundPassword: verifyModeOf(record.forgotFundPasswordVerifyMode),
  }
}

const CANCEL_STATES: Record<string, AccountCancelState> = {
  '': 'none',
  none: 'none',
  applied: 'applied',
  pending: 'applied',
  approved: 'approved',
  rejected: 'rejected',
  withdrawn: 'withdrawn',
  canceled: 'withdrawn',
  cancelled: 'withdrawn',
}

export function cancelStateOf(value: unknown): AccountCancelState {
  return CANCEL_STATES[text(value)] ?? 'unknown'
}

export const NO_CANCEL_APPLICATION: Readonly<AccountCancelStatus> = Object.freeze({ state: 'none', reason: '', auditNote: '', appliedAt: null })

export function mapCancelStatus(record: Record<string, unknown>): AccountCancelStatus {
  return {
    state: cancelStateOf(record.status),
    reason: text(record.reason),
    auditNote: text(record.auditNote),
    appliedAt: serverTime(record.createTime) ?? serverTime(record.appliedAt),
  }
}

// ---- Calls ----

// The REST client's own texts (transport failures, a session it could not renew) never reach the user.
function isClientText(error: unknown): boolean {
  if (error instanceof HttpError && !error.response) return true
  return error instanceof Error && !(error instanceof ApiError) && error.message === 'Unauthorized'
}

async function call<T>(fallback: string, request: () => Promise<HttpResponse>, read: (body: unknown) => T): Promise<T> {
  try {
    const response = await request()
    return read(response.data)
  } catch (error) {
    if (isClientText(error)) throw new ApiError(fallback)
    throw toApiError(error, fallback)
  }
}

const nothing = (fallback: string) => (body: unknown) => {
  decodeData(body, fallback)
}

function objectOf(fallback: string) {
  return (body: unknown) => decodeObject(body, (record) => record as UserRecord, fallback)
}

function onlyFilled(entries: Record<string, string | null | undefined>): Record<string, string> {
  const out: Record<string, string> = {}
  for (const [key, value] of Object.entries(entries)) if (value !== null && value !== undefined && value !== '') out[key] = value
  return out
}

export const accountSecurityRepository = {
  loadPolicy(): Promise<SecurityVerifyPolicy> {
    const fallback = '获取安全验证策略失败'
    return call(fallback, () => http.get(SecurityApiPath.verifyPolicy), (body) => decodeObject(body, mapVerifyPolicy, fallback))
  },

  sendCurrentPhoneCode(): Promise<void> {
    const fallback = '发送原手机号验证码失败'
    return call(fallback, () => http.get(SecurityApiPath.phoneSmsCode), nothing(fallback))
  },

  sendPasswordCode(): Promise<void> {
    const fallback = '发送登录密码验证码失败'
    return call(fallback, () => http.get(SecurityApiPath.passwordSmsCode), nothing(fallback))
  },

  sendFundPasswordCode(): Promise<void> {
    const fallback = '发送资金密码验证码失败'
    return call(fallback, () => http.get(SecurityApiPath.fundPasswordSmsCode), nothing(fallback))
  },

  loadCaptcha(): Promise<SecurityCaptcha> {
    const fallback = '获取验证码失败'
    return call(
      fallback,
      () => http.get(SecurityApiPath.captcha),
      (body) =>
        decodeObject(
          body,
          (record) => ({ enabled: record.captchaEnabled !== false, imageBase64: text(record.img), id: text(record.uuid) }),
          fallback,
        ),
    )
  },

  sendPhoneCode(input: { phoneNumber: string; purpose: string; captchaId?: string; captchaCode?: string }): Promise<void> {
    const fallback = '发送短信验证码失败'
    const params = { phonenumber: input.phoneNumber, type: input.purpose, ...onlyFilled({ uuid: input.captchaId, code: input.captchaCode }) }
    return call(fallback, () => http.get(SecurityApiPath.smsCode, { params }), nothing(fallback))
  },

  updatePhone(input: { phoneNumber: string; currentPhoneCode: string | null; newPhoneCode: string; loginPassword: string | null }): Promise<UserRecord> {
    const fallback = '更新手机号失败'
    const body: Record<string, string> = { phonenumber: input.phoneNumber, newPhoneCode: input.newPhoneCode }
    if (input.currentPhoneCode !== null && input.currentPhoneCode !== undefined) body.smsCode = input.currentPhoneCode
    if (input.loginPassword !== null && input.loginPassword !== undefined) body.loginPassword = input.loginPassword
    return call(fallback, () => http.put(SecurityApiPath.phone, body), objectOf(fallback))
  },

  updatePassword(input: { newPassword: string; smsCode: string }): Promise<void> {
    const fallback = '修改登录密码失败'
    return call(fallback, () => http.put(SecurityApiPath.password, { newPassword: input.newPassword, smsCode: input.smsCode }), nothing(fallback))
  },

  updateFundPassword(input: { newPassword: string; confirmPassword: string; smsCode: string }): Promise<UserRecord> {
    const fallback = '设置或修改资金密码失败'
    const body = { newPassword: input.newPassword, confirmPassword: input.confirmPassword, smsCode: input.smsCode }
    return call(fallback, () => http.put(SecurityApiPath.fundPassword, body), objectOf(fallback))
  },

  requestCancelSmsCode(): Promise<string> {
    const fallback = '发送注销验证码失败'
    return call(
      fallback,
      () => http.get(SecurityApiPath.cancelSmsCode),
      (body) => {
        const data = decodeData(body, fallback)
        const record = asObject(data)
        if (record) return typeof record.message === 'string' ? record.message : text(record.message)
        return typeof data === 'string' ? data : text(data)
      },
    )
  },

  applyAccountCancel(input: { smsCode: string; reason?: string }): Promise<void> {
    const fallback = '提交注销申请失败'
    const body: Record<string, string> = { smsCode: input.smsCode }
    if (input.reason) body.reason = input.reason
    return call(fallback, () => http.post(SecurityApiPath.cancel, body), nothing(fallback))
  },

  loadAccountCancelStatus(): Promise<AccountCancelStatus> {
    const fallback = '查询注销申请失败'
    return call(
      fallback,
      () => http.get(SecurityApiPath.cancel),
      (body) => {
        const data = decodeData(body, fallback)
        if (data === null || data === undefined) return { ...NO_CANCEL_APPLICATION }
        const record = asObject(data)
        if (!record) throw new ApiError(`${fallback}：对象格式异常`)
        return mapCancelStatus(record)
      },
    )
  },

  withdrawAccountCancel(): Promise<void> {
    const fallback = '撤销注销申请失败'
    return call(fallback, () => http.put(SecurityApiPath.cancelRevoke), nothing(fallback))
  },
}

export type AccountSecurityRepository = typeof accountSecurityRepository
