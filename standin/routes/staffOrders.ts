// The order-service staff member's own record (reception status, welcome and offline messages) and the
// choices of their scope (games, service types, platform packages) that the in-chat order dialog reads.
// Only accounts holding the ORDER_SERVICE role get answers; others are refused with 403.
import { fail, ok, type RouteContext, type StandinApi } from '../api'
import { GAMES } from '../market/seed'
import type { StandinUser } from '../state'
import { platformPackages } from './packageTemplates'

interface StaffProfile {
  workStatus: string
  version: number
  orderWelcomeMode: string
  orderWelcomeMessage: string | null
  offlineReplyMode: string
  offlineReplyMessage: string | null
}

const PLATFORM_WELCOME = '你好，我是订单客服，关于{服务}的需求可以直接告诉我，我来为你发专属订单～'
const PLATFORM_OFFLINE = '客服暂时离线，上线后会第一时间回复你。'

interface StaffArea {
  profiles: Map<string, StaffProfile>
  welcomeOf(userId: string, serviceLabel: string): string
}

export function register(api: StandinApi): void {
  const { state } = api
  const area: StaffArea = {
    profiles: new Map(),
    welcomeOf(userId, serviceLabel) {
      const profile = area.profiles.get(userId)
      const text = profile?.orderWelcomeMode === 'PERSONAL' && profile.orderWelcomeMessage ? profile.orderWelcomeMessage : PLATFORM_WELCOME
      return text.replaceAll('{服务}', serviceLabel)
    },
  }
  state.areas.set('staffOrders', area)
  state.onReset('staffOrders', () => area.profiles.clear())

  const holdsRole = (user: StandinUser) => {
    const home = state.areas.get('home') as { roles: Map<string, string[]> } | undefined
    return (home?.roles.get(user.id) ?? []).includes('ORDER_SERVICE')
  }
  const profileOf = (user: StandinUser): StaffProfile => {
    let profile = area.profiles.get(user.id)
    if (!profile) {
      profile = { workStatus: 'AVAILABLE', version: 1, orderWelcomeMode: 'PLATFORM', orderWelcomeMessage: null, offlineReplyMode: 'PLATFORM', offlineReplyMessage: null }
      area.profiles.set(user.id, profile)
    }
    return profile
  }
  const view = (user: StandinUser) => {
    const p = profileOf(user)
    return {
      staffId: `S${user.id.slice(-4)}`,
      staffNo: `CS${user.id.slice(-4)}`,
      nickname: user.nickname,
      avatar: user.avatar,
      ...p,
      activeTaskCount: 0,
      maxActiveTasks: 20,
      weight: null,
      scopes: GAMES.flatMap((game) => ['COMPANION', 'COACHING'].map((serviceType) => ({ gameId: game.id, gameName: game.gameName, serviceType }))),
      platformWelcomeMessage: PLATFORM_WELCOME,
      effectiveWelcomeMessage: p.orderWelcomeMode === 'PERSONAL' && p.orderWelcomeMessage ? p.orderWelcomeMessage : PLATFORM_WELCOME,
      platformOfflineReply: PLATFORM_OFFLINE,
      effectiveOfflineReply: p.offlineReplyMode === 'PERSONAL' && p.offlineReplyMessage ? p.offlineReplyMessage : PLATFORM_OFFLINE,
    }
  }
  const staff = (ctx: RouteContext): StandinUser | null => {
    const user = ctx.user as StandinUser
    return holdsRole(user) ? user : null
  }

  api.route('GET', '/app/staff/order/me', (ctx) => {
    const user = staff(ctx)
    return user ? ok(view(user)) : fail(403, '没有订单客服权限')
  }, { auth: true })

  api.route('GET', '/app/staff/order/options', (ctx) => {
    const user = staff(ctx)
    if (!user) return fail(403, '没有订单客服权限')
    const gameId = (ctx.query.get('gameId') ?? '').trim()
    const serviceType = (ctx.query.get('serviceType') ?? '').trim().toUpperCase()
    const packages = gameId && serviceType ? platformPackages(gameId, serviceType).map(({ description: _d, gameId: _g, serviceType: _s, ...pkg }) => pkg) : []
    return ok({ games: GAMES.map((game) => ({ gameId: game.id, gameName: game.gameName })), serviceTypes: ['COMPANION', 'COACHING'], packages, customMinAmount: '1.00', customMaxAmount: '50000.00' })
  }, { auth: true })

  const update = (ctx: RouteContext, apply: (profile: StaffProfile, body: Record<string, unknown>) => void) => {
    const user = staff(ctx)
    if (!user) return fail(403, '没有订单客服权限')
    const body = (ctx.body ?? {}) as Record<string, unknown>
    const profile = profileOf(user)
    if (Number(body.version) !== profile.version) return fail(409, '资料已更新，请刷新后再试')
    apply(profile, body)
    profile.version += 1
    return ok(view(user))
  }
  const mode = (value: unknown) => (String(value ?? '').toUpperCase() === 'PERSONAL' ? 'PERSONAL' : 'PLATFORM')

  api.route('PUT', '/app/staff/order/work-status', (ctx) => update(ctx, (p, body) => {
    const status = String(body.workStatus ?? '').toUpperCase()
    if (['AVAILABLE', 'BUSY', 'OFFLINE'].includes(status)) p.workStatus = status
  }), { auth: true })
  api.route('PUT', '/app/staff/order/welcome-message', (ctx) => update(ctx, (p, body) => {
    p.orderWelcomeMode = mode(body.mode)
    p.orderWelcomeMessage = String(body.message ?? '').slice(0, 500) || p.orderWelcomeMessage
  }), { auth: true })
  api.route('PUT', '/app/staff/order/offline-reply', (ctx) => update(ctx, (p, body) => {
    p.offlineReplyMode = mode(body.mode)
    p.offlineReplyMessage = String(body.message ?? '').slice(0, 500) || p.offlineReplyMessage
  }), { auth: true })
}
