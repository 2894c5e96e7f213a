// Youth-mode endpoints of the stand-in: a per-user state that the heartbeat counts down, the guardian
// password (checked, never answered), the unlock for the rest of the day and the password reset by SMS
// code. The password and reset bodies must arrive encrypted, as the platform requires.
import { ApiPath } from '../../ui/core/apiPath'
import { fail, ok, type RouteContext, type StandinApi } from '../api'
import type { StandinState, StandinUser } from '../state'

interface YouthState {
  enabled: boolean
  forced: boolean
  password: string
  promptEnabled: boolean
  dailyMinutes: number
  usedSeconds: number
  lockReason: 'NONE' | 'DAILY_LIMIT' | 'CURFEW'
  unlockedToday: boolean
  resetCooldownHours: number
  resetEffectiveTime: string | null
  resetCode: string
}

const MAX_BEAT_SECONDS = 90

function seedState(): YouthState {
  return {
    enabled: false,
    forced: false,
    password: '',
    promptEnabled: false,
    dailyMinutes: 40,
    usedSeconds: 0,
    lockReason: 'NONE',
    unlockedToday: false,
    resetCooldownHours: 24,
    resetEffectiveTime: null,
    resetCode: '',
  }
}

function body(ctx: RouteContext): Record<string, unknown> {
  return ctx.body && typeof ctx.body === 'object' && !Array.isArray(ctx.body) ? (ctx.body as Record<string, unknown>) : {}
}

function text(value: unknown): string {
  return typeof value === 'string' ? value.trim() : typeof value === 'number' ? String(value) : ''
}

/** The server's own time format: wall time of UTC+08:00 without a zone. */
function serverTime(ms: number): string {
  return new Date(ms + 8 * 3600 * 1000).toISOString().slice(0, 19).replace('T', ' ')
}

function remaining(youth: YouthState): number {
  return Math.max(0, youth.dailyMinutes * 60 - youth.usedSeconds)
}

function answer(youth: YouthState) {
  return {
    enabled: youth.enabled,
    forced: youth.forced,
    passwordSet: youth.password !== '',
    promptEnabled: youth.promptEnabled,
    dailyMinutes: youth.dailyMinutes,
    usedSeconds: youth.usedSeconds,
    remainingSeconds: remaining(youth),
    curfewStart: '22:00',
    curfewEnd: '06:00',
    lockReason: youth.enabled ? youth.lockReason : 'NONE',
    resetCooldownHours: youth.resetCooldownHours,
    resetEffectiveTime: youth.resetEffectiveTime,
  }
}

export function register(api: StandinApi): void {
  const { state } = api
  const users = new Map<string, YouthState>()
  state.onReset('youth', () => users.clear())

  function youthOf(userId: string): YouthState {
    let youth = users.get(userId)
    if (!youth) {
      youth = seedState()
      users.set(userId, youth)
    }
    return youth
  }

  const route = (method: 'GET' | 'POST', path: string, handler: (youth: YouthState, ctx: RouteContext) => unknown, encrypted = false) =>
    api.route(
      method,
      path,
      (ctx) => {
        if (encrypted && ctx.headers.isencrypt !== 'true') return fail(400, '请求必须加密')
        return handler(youthOf((ctx.user as StandinUser).id), ctx)
      },
      { auth: true },
    )

  function passwordMatches(youth: YouthState, ctx: RouteContext): boolean {
    const given = text(body(ctx).password)
    if (!youth.password || given !== youth.password) return false
    // A right password withdraws a pending reset.
    youth.resetEffectiveTime = null
    return true
  }

  route('GET', ApiPath.appMinorStatus, (youth) => ok(answer(youth)))

  route(
    'POST',
    ApiPath.appMinorEnable,
    (youth, ctx) => {
      const password = text(body(ctx).password)
      if (!/^\d{4}$/.test(password)) return fail(500, '监护密码须为 4 位数字')
      if (password !== text(body(ctx).confirmPassword)) return fail(500, '两次输入的监护密码不一致')
      youth.enabled = true
      youth.password = password
      youth.promptEnabled = false
      return ok(answer(youth))
    },
    true,
  )

  route(
    'POST',
    ApiPath.appMinorDisable,
    (youth, ctx) => {
      if (youth.forced) return fail(500, '根据实名信息，青少年模式暂不能关闭')
      if (!passwordMatches(youth, ctx)) return fail(500, '监护密码错误')
      youth.enabled = false
      youth.lockReason = 'NONE'
      return ok(answer(youth))
    },
    true,
  )

  route(
    'POST',
    ApiPath.appMinorUnlock,
    (youth, ctx) => {
      if (!passwordMatches(youth, ctx)) return fail(500, '监护密码错误')
      youth.lockReason = 'NONE'
      youth.unlockedToday = true
      return ok(answer(youth))
    },
    true,
  )

  route('POST', ApiPath.appMinorHeartbeat, (youth, ctx) => {
    const seconds = Math.min(MAX_BEAT_SECONDS, Math.max(0, Math.floor(Number(body(ctx).seconds) || 0)))
    if (youth.enabled && youth.lockReason === 'NONE' && !youth.unlockedToday) {
      youth.usedSeconds += seconds
      if (remaining(youth) === 0) youth.lockReason = 'DAILY_LIMIT'
    }
    return ok(answer(youth))
  })

  route('GET', ApiPath.appMinorResetSmsCode, (youth) => {
    if (!youth.password) return fail(500, '尚未设置监护密码')
    youth.resetCode = state.smsCode
    return ok(undefined, '验证码已发送')
  })

  route(
    'POST',
    ApiPath.appMinorResetRequest,
    (youth, ctx) => {
      const code = text(body(ctx).smsCode)
      if (!youth.resetCode || code !== youth.resetCode) return fail(500, '验证码错误或已失效')
      youth.resetCode = ''
      youth.resetEffectiveTime = serverTime(Date.now() + youth.resetCooldownHours * 3600 * 1000)
      return ok(answer(youth))
    },
    true,
  )

  // ---- Controls ----

  function userOf(input: Record<string, unknown>, st: StandinState): StandinUser {
    const user = st.findUserByAccount(text(input.userId) || text(input.phone))
    if (!user) throw new Error('unknown user')
    return user
  }

  /** Sets a user's youth state: enabled, forced, password, promptEnabled, dailyMinutes, remainingSeconds, lockReason. */
  api.control('youth-set', (input, st) => {
    const youth = youthOf(userOf(input, st).id)
    if (typeof input.enabled === 'boolean') youth.enabled = input.enabled
    if (typeof input.forced === 'boolean') youth.forced = input.forced
    if (typeof input.password === 'string') youth.password = input.password
    if (typeof input.promptEnabled === 'boolean') youth.promptEnabled = input.promptEnabled
    if (typeof input.dailyMinutes === 'number') youth.dailyMinutes = input.dailyMinutes
    if (typeof input.remainingSeconds === 'number') youth.usedSeconds = Math.max(0, youth.dailyMinutes * 60 - input.remainingSeconds)
    if (input.lockReason === 'NONE' || input.lockReason === 'DAILY_LIMIT' || input.lockReason === 'CURFEW') youth.lockReason = input.lockReason
    youth.unlockedToday = false
    return answer(youth)
  })

  api.control('youth-state', (input, st) => answer(youthOf(userOf(input, st).id)))

  api.control('youth-reset-code', (input, st) => youthOf(userOf(input, st).id).resetCode)
}
