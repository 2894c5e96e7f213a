// The client of the platform's sign-in area: picture captcha, registration switches, the three login
// grants, the scan-login session, SMS codes, the user's own record, the forgotten-password reset and
// logout. It writes nothing but the two prefetch copies; storing a session is the caller's.
import { CREDENTIAL_KEYS, discardActiveAccountRecord } from '@/core/accountDirectory'
import { ApiPath } from '@/core/apiPath'
import { envelopeBody, isSuccessEnvelope } from '@/core/envelope'
import { endAuthSession, http } from '@/core/http'
import { getClientId } from '@/core/runtimeConfig'
import { storage, StorageKeys } from '@/core/storage'
import { avatarOfUserInfo, displayNameOfUserInfo, resolveImUserIdFromUserInfo, resolveUserIdFromUserInfo, type UserInfo } from '@/core/userRecord'

export type { UserInfo } from '@/core/userRecord'
export { avatarOfUserInfo, displayNameOfUserInfo, resolveImUserIdFromUserInfo, resolveUserIdFromUserInfo }

export interface LoginResult {
  accessToken: string
  refreshToken: string
  userSig?: string
  imUserId?: string
}

export interface LoginAnswer {
  result: LoginResult
  msg: string
}

export interface RegisterConfig {
  registerUser: boolean
  registerEmail: boolean
  registerSms: boolean
  registerInviteCode: boolean
  inviteRequired: boolean
}

export interface CaptchaImage {
  captchaEnabled: boolean
  imgBase64: string
  uuid: string
}

export interface ScanLoginSession {
  sid: string
  secret: string
  qrUrl: string
  expireAtMs: number
}

export interface ScanLoginStatus {
  sid: string
  status: string
  confirmedUserId?: string
  expireAtMs: number
}

export interface ScanLoginInfo {
  sid: string
  clientType?: string
  clientName?: string
  status?: string
  expireAtMs: number
}

export type SmsCodeType = 'login' | 'forgot' | 'bind_phone_new'

export const GRANT_PASSWORD = 'frontendPassword'
export const GRANT_SMS = 'frontendSms'
export const GRANT_SCAN = 'frontendScanLogin'
export const GRANT_EMAIL = 'frontendEmail'

type Plain = Record<string, unknown>

function isPlain(value: unknown): value is Plain {
  return typeof value === 'object' && value !== null && !Array.isArray(value)
}

/** The answer body unchanged when its envelope says success; otherwise an ApiError with its text. */
export function mustSuccess(body: unknown, fallback: string): Plain {
  return envelopeBody(body, fallback)
}

function wireText(value: unknown): string {
  if (typeof value === 'string') return value
  if (typeof value === 'number' || typeof value === 'bigint') return String(value)
  return ''
}

/** A finite number truncated toward zero, else the decimal integer of its text, else 0. */
export function toInt(value: unknown): number {
  if (typeof value === 'number') return Number.isFinite(value) ? Math.trunc(value) : 0
  const parsed = Number.parseInt(wireText(value).trim(), 10)
  return Number.isFinite(parsed) ? parsed : 0
}

function presentText(value: unknown): string | undefined {
  const textValue = wireText(value)
  return textValue ? textValue : undefined
}

export function mapLoginResult(data: unknown): LoginResult {
  const source = isPlain(data) ? data : {}
  const result: LoginResult = {
    accessToken: wireText(source.access_token),
    refreshToken: wireText(source.refresh_token),
  }
  const userSig = presentText(source.user_sig)
  // A chat id of 0 names nobody: it is read like a missing one.
  const imUserId = [source.im_user_id, source.imUserId].map(presentText).find((value) => value !== undefined && value !== '0')
  if (userSig !== undefined) result.userSig = userSig
  if (imUserId !== undefined) result.imUserId = imUserId
  return result
}

function readRegisterConfig(source: Plain): RegisterConfig {
  return {
    registerUser: Boolean(source.registerUser),
    registerEmail: Boolean(source.registerEmail),
    registerSms: Boolean(source.registerSms),
    registerInviteCode: Boolean(source.registerInviteCode),
    inviteRequired: Boolean(source.inviteRequired),
  }
}

const NO_REGISTRATION: RegisterConfig = Object.freeze({
  registerUser: false,
  registerEmail: false,
  registerSms: false,
  registerInviteCode: false,
  inviteRequired: false,
})

let registerConfigCache: RegisterConfig | null = null

function readStoredJson(key: string): Plain | null {
  const raw = storage.get(key)
  if (!raw) return null
  try {
    const parsed: unknown = JSON.parse(raw)
    return isPlain(parsed) ? parsed : null
  } catch {
    return null
  }
}

async function loginCall(body: Plain, fallback: string): Promise<LoginAnswer> {
  const response = await http.post(ApiPath.authLogin, body, { headers: { isEncrypt: 'true' } })
  const envelope = mustSuccess(response.data, fallback)
  const msg = typeof envelope.msg === 'string' && envelope.msg.trim() ? envelope.msg : '登录成功'
  return { result: mapLoginResult(envelope.data), msg }
}

function messageOr(envelope: Plain, fallback: string): string {
  return typeof envelope.msg === 'string' && envelope.msg.trim() ? envelope.msg : fallback
}

/** The server's picture captcha as it is now, read by the one rule for its fields: enabled unless the server
 *  says so (a missing or null `captchaEnabled` means enabled), the picture and its id as texts. */
export async function fetchCaptchaImage(): Promise<CaptchaImage> {
  const response = await http.get(ApiPath.authCode)
  const envelope = mustSuccess(response.data, '获取验证码失败')
  const data = isPlain(envelope.data) ? envelope.data : {}
  return {
    captchaEnabled: data.captchaEnabled === undefined || data.captchaEnabled === null ? true : Boolean(data.captchaEnabled),
    imgBase64: wireText(data.img),
    uuid: wireText(data.uuid),
  }
}

export const authRepository = {
  async getCodeImg(): Promise<CaptchaImage> {
    try {
      const captcha = await fetchCaptchaImage()
      storage.set(StorageKeys.registerPrefetchCaptcha, JSON.stringify(captcha))
      return captcha
    } catch (error) {
      const stored = readStoredJson(StorageKeys.registerPrefetchCaptcha)
      if (stored) return { captchaEnabled: Boolean(stored.captchaEnabled), imgBase64: wireText(stored.imgBase64), uuid: wireText(stored.uuid) }
      throw error
    }
  },

  async getRegisterConfig(force = false): Promise<RegisterConfig> {
    if (!force && registerConfigCache) {
      storage.set(StorageKeys.registerPrefetchConfig, JSON.stringify(registerConfigCache))
      return { ...registerConfigCache }
    }
    try {
      const response = await http.get(ApiPath.authRegisterConfig)
      const envelope = mustSuccess(response.data, '获取注册配置失败')
      const config = readRegisterConfig(isPlain(envelope.data) ? envelope.data : {})
      registerConfigCache = config
      storage.set(StorageKeys.registerPrefetchConfig, JSON.stringify(config))
      return { ...config }
    } catch {
      // A failed load never advertises registration: only a stored copy that says "no" is reused.
      const stored = readStoredJson(StorageKeys.registerPrefetchConfig)
      registerConfigCache = stored && stored.registerUser === false ? readRegisterConfig(stored) : { ...NO_REGISTRATION }
      return { ...registerConfigCache }
    }
  },

  login(input: { username: string; password: string; rememberMe?: boolean; code: string; uuid: string }): Promise<LoginAnswer> {
    return loginCall(
      {
        username: input.username,
        password: input.password,
        rememberMe: input.rememberMe ?? false,
        code: input.code,
        uuid: input.uuid,
        clientId: getClientId(),
        grantType: GRANT_PASSWORD,
      },
      '登录失败',
    )
  },

  smsLogin(input: { phonenumber: string; smsCode: string }): Promise<LoginAnswer> {
    return loginCall({ phonenumber: input.phonenumber, smsCode: input.smsCode, clientId: getClientId(), grantType: GRANT_SMS }, '验证码登录失败')
  },

  exchangeScanLoginToken(input: { sid: string; secret: string }): Promise<LoginAnswer> {
    return loginCall({ sid: input.sid, secret: input.secret, clientId: getClientId(), grantType: GRANT_SCAN }, '扫码登录失败')
  },

  async createScanLoginSession(input: { clientType: string; clientName: string }): Promise<ScanLoginSession> {
    const response = await http.post(ApiPath.appScanLoginSession, { clientType: input.clientType, clientName: input.clientName })
    const envelope = mustSuccess(response.data, '创建扫码会话失败')
    const data = isPlain(envelope.data) ? envelope.data : {}
    return { sid: wireText(data.sid), secret: wireText(data.secret), qrUrl: wireText(data.qrUrl), expireAtMs: toInt(data.expireAt) }
  },

  async getScanLoginStatus(input: { sid: string; secret: string }): Promise<ScanLoginStatus> {
    const response = await http.get(ApiPath.appScanLoginStatus, { params: { sid: input.sid, secret: input.secret } })
    const envelope = mustSuccess(response.data, '获取扫码状态失败')
    const data = isPlain(envelope.data) ? envelope.data : {}
    const status: ScanLoginStatus = { sid: wireText(data.sid), status: wireText(data.status), expireAtMs: toInt(data.expireAt) }
    const confirmed = data.confirmedUserId ?? data.confirmed_user_id
    if (confirmed !== undefined && confirmed !== null) status.confirmedUserId = wireText(confirmed)
    return status
  },

  async getScanLoginInfo(input: { sid: string }): Promise<ScanLoginInfo> {
    const response = await http.get(ApiPath.appScanLoginInfo, { params: { sid: input.sid } })
    const envelope = mustSuccess(response.data, '获取扫码信息失败')
    const data = isPlain(envelope.data) ? envelope.data : {}
    const info: ScanLoginInfo = { sid: wireText(data.sid), expireAtMs: toInt(data.expireAt) }
    for (const key of ['clientType', 'clientName', 'status'] as const) {
      if (data[key] !== undefined && data[key] !== null) info[key] = wireText(data[key])
    }
    return info
  },

  async confirmScanLogin(input: { sid: string; secret: string }): Promise<string> {
    const response = await http.post(ApiPath.appScanLoginConfirm, { sid: input.sid, secret: input.secret })
    return messageOr(mustSuccess(response.data, '确认扫码登录失败'), '确认成功')
  },

  async cancelScanLogin(input: { sid: string; secret: string }): Promise<string> {
    const response = await http.post(ApiPath.appScanLoginCancel, { sid: input.sid, secret: input.secret })
    return messageOr(mustSuccess(response.data, '取消扫码登录失败'), '取消成功')
  },

  async sendSmsCode(input: { phonenumber: string; type: SmsCodeType; captchaId?: string; captchaCode?: string; fallback: string }): Promise<string> {
    const params: Record<string, string> = { phonenumber: input.phonenumber, type: input.type }
    if (input.captchaId) params.uuid = input.captchaId
    if (input.captchaCode) params.code = input.captchaCode
    const response = await http.get(ApiPath.smsCode, { params })
    const envelope = mustSuccess(response.data, input.fallback)
    return typeof envelope.msg === 'string' ? envelope.msg.trim() : ''
  },

  async getUserInfoWithAutoRefresh(): Promise<UserInfo> {
    const response = await http.get(ApiPath.appUserInfo)
    const envelope = mustSuccess(response.data, '获取用户信息失败')
    return isPlain(envelope.data) ? envelope.data : {}
  },

  async forgotResetPassword(input: { phonenumber: string; smsCode: string; newPassword: string }): Promise<string> {
    const response = await http.put(ApiPath.appUserSecurityPasswordForgot, {
      phonenumber: input.phonenumber,
      smsCode: input.smsCode,
      newPassword: input.newPassword,
    })
    return messageOr(mustSuccess(response.data, '重置密码失败'), '密码重置成功')
  },

  /** Ends the session on both sides; the local keys go whatever the server says. Never throws. */
  async logout(): Promise<boolean> {
    endAuthSession()
    discardActiveAccountRecord()
    let accepted = false
    try {
      const refreshToken = storage.get(StorageKeys.refreshToken)
      const response = await http.post(ApiPath.authLogout, refreshToken ? { refresh_token: refreshToken } : undefined, { silentUnauthorized: true })
      const body = response.data
      accepted = isSuccessEnvelope(body)
    } catch {
      accepted = false
    }
    for (const key of LOGOUT_KEYS) storage.remove(key)
    return accepted
  },

  saveLoginResult(result: LoginResult): void {
    storage.set(StorageKeys.accessToken, result.accessToken)
    storage.set(StorageKeys.refreshToken, result.refreshToken)
    if (result.userSig !== undefined) storage.set(StorageKeys.userSig, result.userSig)
    if (result.imUserId !== undefined) storage.set(StorageKeys.imUserId, result.imUserId)
  },

  resolveUserIdFromUserInfo,
  resolveImUserIdFromUserInfo,
}

/** What logging out removes from storage. */
export const LOGOUT_KEYS = CREDENTIAL_KEYS

export type AuthRepository = typeof authRepository

/** Tests: forget the page's copy of the registration switches. */
export function resetRegisterConfigCacheForTests(): void {
  registerConfigCache = null
}
