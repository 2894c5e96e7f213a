// Account-security endpoints of the stand-in: the verification policy, codes for the bound phone, phone,
// login password and fund password changes, and the account
// cancellation with its review. Codes for a new phone come from the sign-in area's SMS route.
import { ApiPath } from '../../ui/core/apiPath'
import { fail, ok, type RouteContext, type StandinApi } from '../api'
import { readFixture, type StandinState, type StandinUser } from '../state'
import { userInfo } from './core'

const CODE_LIFETIME_MS = 5 * 60 * 1000

type BoundCodePurpose = 'phone' | 'password' | 'fundPassword' | 'cancel'

interface BoundCode {
  userId: string
  purpose: BoundCodePurpose
  code: string
  issuedAt: number
  used: boolean
}

interface CancelApplication {
  status: string
  reason: string
  auditNote: string
  createTime: string
}

interface SecurityArea {
  policy: Record<string, string>
  codes: BoundCode[]
  cancels: Map<string, CancelApplication>
}

const DEFAULT_POLICY = {
  phoneUpdateVerifyMode: 'sms',
  passwordUpdateVerifyMode: 'sms',
  fundPasswordVerifyMode: 'sms',
  forgotPasswordVerifyMode: 'sms',
  forgotFundPasswordVerifyMode: 'sms',
}

function seed(): SecurityArea {
  return { policy: { ...DEFAULT_POLICY }, codes: [], cancels: new Map() }
}

function area(state: StandinState): SecurityArea {
  let value = state.areas.get('security') as SecurityArea | undefined
  if (!value) {
    value = seed()
    state.areas.set('security', value)
  }
  return value
}

function body(ctx: RouteContext): Record<string, unknown> {
  return ctx.body && typeof ctx.body === 'object' && !Array.isArray(ctx.body) ? (ctx.body as Record<string, unknown>) : {}
}

function text(value: unknown): string {
  return typeof value === 'string' ? value.trim() : typeof value === 'number' ? String(value) : ''
}

function masked(phone: string): string {
  return phone.length < 7 ? phone : `${phone.slice(0, 3)}****${phone.slice(-4)}`
}

/** The server's own time format: local wall time without a zone. */
function serverNow(): string {
  return new Date(Date.now() + 8 * 3600 * 1000).toISOString().slice(0, 19).replace('T', ' ')
}

export function register(api: StandinApi): void {
  const { state } = api
  const security = area(state)
  state.onReset('security', () => Object.assign(security, seed()))

  function issueBoundCode(user: StandinUser, purpose: BoundCodePurpose) {
    if (!user.phone) return fail(500, '当前账号未绑定手机号')
    security.codes.push({ userId: user.id, purpose, code: state.smsCode, issuedAt: Date.now(), used: false })
    return null
  }

  /** Takes a matching code sent to the user's bound phone; answers the problem's text or null. */
  function useBoundCode(user: StandinUser, purpose: BoundCodePurpose, code: string): string | null {
    const entry = [...security.codes].reverse().find((item) => item.userId === user.id && item.purpose === purpose && !item.used && item.code === code)
    if (!entry) return '验证码错误'
    if (Date.now() - entry.issuedAt > CODE_LIFETIME_MS) return '验证码已失效，请重新获取'
    entry.used = true
    return null
  }

  /** A code the sign-in area's SMS route sent to a new phone. */
  function useNewPhoneCode(phone: string, code: string): string | null {
    const auth = state.areas.get('auth') as { smsCodes?: { phone: string; type: string; code: string; issuedAt: number; expired: boolean; used: boolean }[] } | undefined
    const entry = [...(auth?.smsCodes ?? [])].reverse().find((item) => item.phone === phone && item.type === 'bind_phone_new' && !item.used && item.code === code)
    if (!entry) return '新手机号验证码错误'
    if (entry.expired || Date.now() - entry.issuedAt > CODE_LIFETIME_MS) return '验证码已失效，请重新获取'
    entry.used = true
    return null
  }

  const userOf = (ctx: RouteContext) => ctx.user as StandinUser

  api.route('GET', ApiPath.appUserSecurityVerifyPolicy, () => ok({ ...security.policy }), { auth: true })

  api.route('GET', ApiPath.appUserSecurityPhoneSmsCode, (ctx) => issueBoundCode(userOf(ctx), 'phone') ?? ok(undefined, '发送成功'), { auth: true })
  api.route('GET', ApiPath.appUserSecurityPasswordSmsCode, (ctx) => issueBoundCode(userOf(ctx), 'password') ?? ok(undefined, '发送成功'), { auth: true })
  api.route('GET', ApiPath.appUserSecurityFundPasswordSmsCode, (ctx) => issueBoundCode(userOf(ctx), 'fundPassword') ?? ok(undefined, '发送成功'), {
    auth: true,
  })

  api.route(
    'PUT',
    ApiPath.appUserSecurityPhone,
    (ctx) => {
      const user = userOf(ctx)
      const input = body(ctx)
      const phone = text(input.phonenumber)
      if (!/^1[3-9]\d{9}$/.test(phone)) return fail(400, '手机号格式不正确')
      if (phone === user.phone) return fail(500, '新手机号不能与当前手机号相同')
      if (state.users.some((other) => other.id !== user.id && other.phone === phone)) return fail(500, '该手机号已绑定其他账号')
      if (user.phone) {
        const problem = useBoundCode(user, 'phone', text(input.smsCode))
        if (problem) return fail(500, `原手机号${problem}`)
      }
      const newProblem = useNewPhoneCode(phone, text(input.newPhoneCode))
      if (newProblem) return fail(500, newProblem)
      if (text(security.policy.phoneUpdateVerifyMode).toLowerCase() === 'sms_login_password') {
        if (typeof input.loginPassword !== 'string' || input.loginPassword !== user.password) return fail(500, '登录密码错误')
      }
      user.phone = phone
      // Sessions end with the change: the user signs in again with the new phone.
      state.revokeUser(user.id)
      return ok(userInfo(user), '手机号已更新')
    },
    { auth: true },
  )

  api.route(
    'PUT',
    ApiPath.appUserSecurityPassword,
    (ctx) => {
      const user = userOf(ctx)
      const input = body(ctx)
      const password = typeof input.newPassword === 'string' ? input.newPassword : ''
      if (password.length < 6 || password.length > 32) return fail(400, '新密码长度需为 6-32 位')
      const problem = useBoundCode(user, 'password', text(input.smsCode))
      if (problem) return fail(500, problem)
      user.password = password
      state.revokeUser(user.id)
      return ok(undefined, '密码已更新')
    },
    { auth: true },
  )

  api.route(
    'PUT',
    ApiPath.appUserSecurityFundPassword,
    (ctx) => {
      const user = userOf(ctx)
      const input = body(ctx)
      const password = text(input.newPassword)
      if (!/^\d{6}$/.test(password)) return fail(400, '资金密码需为 6 位数字')
      if (password !== text(input.confirmPassword)) return fail(400, '两次输入的资金密码不一致')
      const problem = useBoundCode(user, 'fundPassword', text(input.smsCode))
      if (problem) return fail(500, problem)
      user.fundPassword = password
      return ok(userInfo(user), '资金密码已设置')
    },
    { auth: true },
  )

  // ---- Cancellation ----

  api.route(
    'GET',
    ApiPath.appSettingCancelSmsCode,
    (ctx) => {
      const user = userOf(ctx)
      return issueBoundCode(user, 'cancel') ?? ok({ message: `验证码已发送至 ${masked(user.phone)}` })
    },
    { auth: true },
  )

  api.route(
    'POST',
    ApiPath.appSettingCancel,
    (ctx) => {
      const user = userOf(ctx)
      const input = body(ctx)
      if (security.cancels.get(user.id)?.status === 'applied') return fail(500, '已有注销申请正在审核')
      const problem = useBoundCode(user, 'cancel', text(input.smsCode))
      if (problem) return fail(500, problem)
      const reason = text(input.reason).slice(0, 500)
      security.cancels.set(user.id, { status: 'applied', reason, auditNote: '', createTime: serverNow() })
      return ok(undefined, '注销申请已提交')
    },
    { auth: true },
  )

  api.route('GET', ApiPath.appSettingCancel, (ctx) => ok(security.cancels.get(userOf(ctx).id) ?? null), { auth: true })

  api.route(
    'PUT',
    ApiPath.appSettingCancelRevoke,
    (ctx) => {
      const application = security.cancels.get(userOf(ctx).id)
      if (!application || application.status !== 'applied') return fail(500, '当前没有待审核的注销申请')
      application.status = 'withdrawn'
      return ok(undefined, '注销申请已撤销')
    },
    { auth: true },
  )

  // ---- Control ----

  api.control('security-policy', (input) => {
    for (const key of Object.keys(DEFAULT_POLICY)) if (typeof input[key] === 'string') security.policy[key] = input[key] as string
    return { ...security.policy }
  })

  api.control('cancel-decide', (input) => {
    const application = security.cancels.get(text(input.userId))
    if (!application) throw new Error('no cancellation application')
    application.status = text(input.status) || 'approved'
    application.auditNote = text(input.auditNote)
    return { ...application }
  })

  api.control('security-codes', (input) => security.codes.filter((entry) => !input.userId || entry.userId === text(input.userId)))

  // Puts a demo account back as the fixtures have it (phone, password, fund password, no cancellation),
  // so that journeys which change an account leave the next ones an unchanged world.
  api.control('security-restore', (input) => {
    const userId = text(input.userId)
    const user = state.findUser(userId)
    const original = readFixture<{ users: StandinUser[] }>('accounts.json').users.find((item) => item.id === userId)
    if (!user || !original) throw new Error(`unknown user ${userId}`)
    user.phone = original.phone
    user.password = original.password
    user.fundPassword = original.fundPassword
    security.cancels.delete(userId)
    security.policy = { ...DEFAULT_POLICY }
    return { phone: user.phone }
  })
}
