// Sign-in endpoints of the stand-in: the picture captcha, registration switches, the three login grants
// (the body must arrive encrypted), logout, SMS codes, scan-login sessions and the forgotten-password
// reset. Tests read back captcha answers and SMS codes and flip scan sessions through the control API.
import { ApiPath } from '../../ui/core/apiPath'
import { randomBytes, randomInt } from 'node:crypto'
import { deflateSync } from 'node:zlib'
import { fail, ok, type RouteContext, type StandinApi } from '../api'
import type { StandinState } from '../state'

const SMS_CODE_LIFETIME_MS = 5 * 60 * 1000
const SCAN_SESSION_LIFETIME_MS = 3 * 60 * 1000

interface Captcha {
  uuid: string
  answer: string
}

interface SmsCode {
  phone: string
  type: string
  code: string
  issuedAt: number
  expired: boolean
  used: boolean
}

interface ScanSession {
  sid: string
  secret: string
  clientType: string
  clientName: string
  status: string
  confirmedUserId: string | null
  expireAt: number
  exchanges: number
}

interface AuthArea {
  captchas: Map<string, Captcha>
  lastCaptcha: Captcha | null
  smsCodes: SmsCode[]
  scanSessions: ScanSession[]
  /** The next login answers leave these fields out (tests of incomplete answers). */
  omitFields: string[]
  omitTimes: number
  registerUser: boolean
}

function seed(): AuthArea {
  return { captchas: new Map(), lastCaptcha: null, smsCodes: [], scanSessions: [], omitFields: [], omitTimes: 0, registerUser: false }
}

function area(state: StandinState): AuthArea {
  let value = state.areas.get('auth') as AuthArea | undefined
  if (!value) {
    value = seed()
    state.areas.set('auth', value)
  }
  return value
}

// ---- A small PNG for the captcha picture (a tinted card; the answer comes from the control API) ----

const CRC_TABLE = Array.from({ length: 256 }, (_, n) => {
  let c = n
  for (let k = 0; k < 8; k += 1) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1
  return c >>> 0
})

function crc32(bytes: Buffer): number {
  let c = 0xffffffff
  for (const byte of bytes) c = CRC_TABLE[(c ^ byte) & 0xff] ^ (c >>> 8)
  return (c ^ 0xffffffff) >>> 0
}

function chunk(type: string, data: Buffer): Buffer {
  const head = Buffer.alloc(8)
  head.writeUInt32BE(data.length, 0)
  head.write(type, 4, 'ascii')
  const crc = Buffer.alloc(4)
  crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])), 0)
  return Buffer.concat([head, data, crc])
}

function captchaPicture(answer: string): string {
  const width = 160
  const height = 60
  const rows: Buffer[] = []
  const seed = Number(answer) || 1
  for (let y = 0; y < height; y += 1) {
    const row = Buffer.alloc(1 + width * 3)
    for (let x = 0; x < width; x += 1) {
      const stripe = ((x + y + seed) % 23) < 3
      row[1 + x * 3] = stripe ? 180 : 238
      row[2 + x * 3] = stripe ? 170 : 234
      row[3 + x * 3] = stripe ? 250 : 255
    }
    rows.push(row)
  }
  const ihdr = Buffer.alloc(13)
  ihdr.writeUInt32BE(width, 0)
  ihdr.writeUInt32BE(height, 4)
  ihdr[8] = 8
  ihdr[9] = 2
  const png = Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', ihdr),
    chunk('IDAT', deflateSync(Buffer.concat(rows))),
    chunk('IEND', Buffer.alloc(0)),
  ])
  return png.toString('base64')
}

function newCaptcha(auth: AuthArea): Captcha {
  const captcha = { uuid: randomBytes(12).toString('hex'), answer: String(randomInt(1000, 10000)) }
  auth.captchas.set(captcha.uuid, captcha)
  auth.lastCaptcha = captcha
  return captcha
}

/** An answer is good for one try: the captcha is gone whatever the outcome. */
function checkCaptcha(auth: AuthArea, uuid: unknown, code: unknown): boolean {
  const id = typeof uuid === 'string' ? uuid : ''
  const captcha = auth.captchas.get(id)
  auth.captchas.delete(id)
  return Boolean(captcha && typeof code === 'string' && code.trim() === captcha.answer)
}

function body(ctx: RouteContext): Record<string, unknown> {
  return ctx.body && typeof ctx.body === 'object' ? (ctx.body as Record<string, unknown>) : {}
}

function text(value: unknown): string {
  return typeof value === 'string' ? value.trim() : typeof value === 'number' ? String(value) : ''
}

/** Takes the matching code for the phone and purpose; answers the problem's text or null. */
function useSmsCode(auth: AuthArea, phone: string, type: string, code: string): string | null {
  const candidates = auth.smsCodes.filter((entry) => entry.phone === phone && entry.type === type && !entry.used)
  const entry = candidates.reverse().find((item) => item.code === code)
  if (!entry) return '验证码错误'
  if (entry.expired || Date.now() - entry.issuedAt > SMS_CODE_LIFETIME_MS) return '验证码已失效，请重新获取'
  entry.used = true
  return null
}

export function register(api: StandinApi): void {
  const { state } = api
  const auth = area(state)
  state.onReset('auth', () => Object.assign(auth, seed()))

  function sessionAnswer(userId: string) {
    const tokens = state.issueSession(userId) as unknown as Record<string, unknown>
    if (auth.omitTimes > 0) {
      auth.omitTimes -= 1
      for (const field of auth.omitFields) delete tokens[field]
    }
    return ok(tokens, '登录成功')
  }

  api.route('GET', ApiPath.authCode, () => {
    if (!state.captchaEnabled) return ok({ captchaEnabled: false, img: '', uuid: '' })
    const captcha = newCaptcha(auth)
    return ok({ captchaEnabled: true, img: captchaPicture(captcha.answer), uuid: captcha.uuid })
  })

  api.route('GET', ApiPath.authRegisterConfig, () =>
    ok({ registerUser: auth.registerUser, registerEmail: false, registerSms: auth.registerUser, registerInviteCode: false, inviteRequired: false }),
  )

  api.route('POST', ApiPath.authLogin, (ctx) => {
    if (String(ctx.headers.isencrypt ?? '') !== 'true') return fail(400, '登录请求必须加密')
    const input = body(ctx)
    const grant = text(input.grantType)
    if (!text(input.clientId)) return fail(400, '客户端标识不能为空')
    if (grant === 'frontendPassword') {
      if (state.captchaEnabled && !checkCaptcha(auth, input.uuid, input.code)) return fail(500, '验证码错误')
      const user = state.findUserByAccount(text(input.username))
      if (!user || user.password !== input.password) return fail(500, '用户不存在/密码错误')
      return sessionAnswer(user.id)
    }
    if (grant === 'frontendSms') {
      const phone = text(input.phonenumber)
      const user = state.users.find((candidate) => candidate.phone === phone)
      if (!user && !auth.registerUser) return fail(500, '该手机号未注册')
      const problem = useSmsCode(auth, phone, 'login', text(input.smsCode))
      if (problem) return fail(500, problem)
      if (!user) return fail(500, '该手机号未注册')
      return sessionAnswer(user.id)
    }
    if (grant === 'frontendScanLogin') {
      const session = auth.scanSessions.find((item) => item.sid === text(input.sid))
      if (!session || session.secret !== text(input.secret)) return fail(500, '扫码会话不存在')
      session.exchanges += 1
      if (session.status !== 'confirmed' || !session.confirmedUserId) return fail(500, '扫码会话未确认或已使用')
      session.status = 'consumed'
      return sessionAnswer(session.confirmedUserId)
    }
    return fail(400, '不支持的登录方式')
  })

  api.route('POST', ApiPath.authLogout, (ctx) => {
    if (ctx.user) state.revokeUser(ctx.user.id)
    return ok(undefined, '退出成功')
  })

  api.route('GET', ApiPath.smsCode, (ctx) => {
    const phone = text(ctx.query.get('phonenumber'))
    const type = text(ctx.query.get('type'))
    if (!/^\d{6,20}$/.test(phone)) return fail(400, '手机号格式不正确')
    if (!['login', 'forgot', 'bind_phone_new'].includes(type)) return fail(400, '短信类型不正确')
    if (state.captchaEnabled && !checkCaptcha(auth, ctx.query.get('uuid'), ctx.query.get('code') ?? '')) return fail(500, '图形验证码错误')
    if (type === 'forgot' && !state.users.some((user) => user.phone === phone)) return fail(500, '该手机号未绑定账号')
    auth.smsCodes.push({ phone, type, code: state.smsCode, issuedAt: Date.now(), expired: false, used: false })
    return ok(undefined, '')
  })

  api.route('PUT', ApiPath.appUserSecurityPasswordForgot, (ctx) => {
    const input = body(ctx)
    const phone = text(input.phonenumber)
    const password = typeof input.newPassword === 'string' ? input.newPassword : ''
    if (password.length < 6 || password.length > 32) return fail(400, '新密码长度需为 6-32 位')
    const problem = useSmsCode(auth, phone, 'forgot', text(input.smsCode))
    if (problem) return fail(500, problem)
    const user = state.users.find((candidate) => candidate.phone === phone)
    if (!user) return fail(500, '该手机号未绑定账号')
    user.password = password
    state.revokeUser(user.id)
    return ok(undefined, '密码重置成功')
  })

  // ---- Scan login: the desktop opens and polls; the phone (or a test) confirms ----

  api.route('POST', ApiPath.appScanLoginSession, (ctx) => {
    const input = body(ctx)
    const session: ScanSession = {
      sid: randomBytes(10).toString('hex'),
      secret: randomBytes(16).toString('hex'),
      clientType: text(input.clientType),
      clientName: text(input.clientName),
      status: 'created',
      confirmedUserId: null,
      expireAt: Date.now() + SCAN_SESSION_LIFETIME_MS,
      exchanges: 0,
    }
    auth.scanSessions.push(session)
    return ok({ sid: session.sid, secret: session.secret, qrUrl: `orvane://scan-login?sid=${session.sid}`, expireAt: session.expireAt })
  })

  api.route('GET', ApiPath.appScanLoginStatus, (ctx) => {
    const session = auth.scanSessions.find((item) => item.sid === ctx.query.get('sid'))
    if (!session || session.secret !== ctx.query.get('secret')) return fail(404, '扫码会话不存在')
    const data: Record<string, unknown> = { sid: session.sid, status: session.status, expireAt: session.expireAt }
    if (session.confirmedUserId) data.confirmedUserId = session.confirmedUserId
    return ok(data)
  })

  api.route(
    'GET',
    ApiPath.appScanLoginInfo,
    (ctx) => {
      const session = auth.scanSessions.find((item) => item.sid === ctx.query.get('sid'))
      if (!session) return fail(404, '扫码会话不存在')
      return ok({ sid: session.sid, clientType: session.clientType, clientName: session.clientName, status: session.status, expireAt: session.expireAt })
    },
    { auth: true },
  )

  const phoneAction = (status: 'confirmed' | 'cancelled', message: string) => (ctx: RouteContext) => {
    const input = body(ctx)
    const session = auth.scanSessions.find((item) => item.sid === text(input.sid))
    if (!session || session.secret !== text(input.secret)) return fail(404, '扫码会话不存在')
    if (session.status !== 'created' && session.status !== 'scanned') return fail(500, '扫码会话已结束')
    session.status = status
    if (status === 'confirmed') session.confirmedUserId = ctx.user?.id ?? null
    return ok(undefined, message)
  }
  api.route('POST', ApiPath.appScanLoginConfirm, phoneAction('confirmed', '确认成功'), { auth: true })
  api.route('POST', ApiPath.appScanLoginCancel, phoneAction('cancelled', '取消成功'), { auth: true })

  // ---- Controls for tests ----

  /** {uuid?}: the answer of that captcha (else of the latest one). */
  api.control('captcha-answer', (input) => {
    const captcha = input.uuid === undefined ? auth.lastCaptcha : auth.captchas.get(String(input.uuid)) ?? null
    return captcha ? { uuid: captcha.uuid, answer: captcha.answer } : null
  })

  /** {phone?}: SMS codes issued so far (for one phone, or all), oldest first. */
  api.control('sms-codes', (input) => auth.smsCodes.filter((entry) => input.phone === undefined || entry.phone === String(input.phone)))

  /** {phone?}: every code issued so far stops working. */
  api.control('expire-sms-codes', (input) => {
    let count = 0
    for (const entry of auth.smsCodes) {
      if (input.phone === undefined || entry.phone === String(input.phone)) {
        entry.expired = true
        count += 1
      }
    }
    return count
  })

  /** Scan sessions opened so far, oldest first. */
  api.control('scan-sessions', () => auth.scanSessions.map((session) => ({ ...session })))

  /** {sid?, status, userId?}: sets a session's status (the latest session without sid); "confirmed" needs a user. */
  api.control('scan-set', (input) => {
    const session = input.sid === undefined ? auth.scanSessions[auth.scanSessions.length - 1] : auth.scanSessions.find((item) => item.sid === String(input.sid))
    if (!session) throw new Error('no scan session')
    const status = text(input.status)
    if (!status) throw new Error('status is required')
    if (status === 'confirmed') {
      const userId = text(input.userId) || state.users[0].id
      if (!state.findUser(userId)) throw new Error(`unknown user ${userId}`)
      session.confirmedUserId = userId
    }
    session.status = status
    return { sid: session.sid, status: session.status }
  })

  /** {fields, times?}: the next login answers leave out these fields ("user_sig", "im_user_id"). */
  api.control('login-omit', (input) => {
    auth.omitFields = Array.isArray(input.fields) ? input.fields.map(String) : []
    auth.omitTimes = Math.max(0, Number(input.times ?? 1))
    return auth.omitFields
  })

  /** {registerUser}: the registration switch of the sign-in view. */
  api.control('register-config', (input) => {
    auth.registerUser = Boolean(input.registerUser)
    return auth.registerUser
  })
}
