// Creating service orders: a buyer's self order of a platform package (to the hall once paid) and a
// direct order of one provider's package. Both replay a repeated request id and refuse it with another
// body; the created order waits for payment in the service-order area, which pays it.
import { ApiPath } from '../../ui/core/apiPath'
import { fail, ok, type RouteContext, type StandinApi } from '../api'
import { ledgerOf } from '../ledger'
import { GAMES } from '../market/seed'
import { marketOf } from '../marketWorld'
import { placeServiceOrder } from '../serviceOrderSink'
import type { StandinUser } from '../state'
import { centsOf } from './orderQuotes'
import { platformPackages } from './packageTemplates'

type Body = Record<string, unknown>

const textOf = (value: unknown) => (value === null || value === undefined ? '' : String(value).trim())

export function register(api: StandinApi): void {
  const { state } = api
  const me = (ctx: RouteContext) => ctx.user as StandinUser

  function staffRefusal(user: StandinUser) {
    const home = state.areas.get('home') as { roles: Map<string, string[]> } | undefined
    return (home?.roles.get(user.id) ?? []).length > 0 ? fail(403, '平台客服账号不能下单') : null
  }

  function requirement(body: Body, serviceType: string): { scheduleText: string; buyerNote: string } | string {
    const scheduleText = serviceType === 'COMPANION' ? textOf(body.scheduleText) : ''
    const buyerNote = textOf(body.buyerNote)
    if (scheduleText.length > 40) return '预约时间最多 40 个字'
    if (buyerNote.length > 200) return '备注最多 200 个字'
    return { scheduleText, buyerNote }
  }

  api.route('POST', ApiPath.serviceOrderDispatch, (ctx) => {
    const body = (ctx.body ?? {}) as Body
    const buyer = me(ctx)
    return ledgerOf(state).once(buyer.id, textOf(body.requestId), { path: ctx.path, ...body }, () => {
      const refusal = staffRefusal(buyer)
      if (refusal) return { applied: false, answer: refusal }
      const gameId = textOf(body.gameId)
      const serviceType = textOf(body.serviceType).toUpperCase()
      const game = GAMES.find((g) => g.id === gameId)
      if (!game) return { applied: false, answer: fail(400, '请选择游戏') }
      const zoneId = textOf(body.zoneId)
      if (game.zones.length > 0 && !game.zones.some((zone) => zone.id === zoneId)) return { applied: false, answer: fail(400, '请选择区服') }
      const pkg = platformPackages(gameId, serviceType).find((p) => p.id === textOf(body.packageTemplateId))
      if (!pkg || (zoneId && pkg.zoneIds.length > 0 && !pkg.zoneIds.includes(zoneId))) return { applied: false, answer: fail(400, '请选择服务套餐') }
      const need = requirement(body, serviceType)
      if (typeof need === 'string') return { applied: false, answer: fail(400, need) }
      const placed = placeServiceOrder(state, {
        buyerUserId: buyer.id,
        providerUserId: null,
        orderSource: 'HOME_DISPATCH',
        status: 'PENDING_PAYMENT',
        gameId,
        serviceType,
        zoneId: zoneId || null,
        packageName: pkg.packageName,
        serviceSpec: pkg.serviceSpec,
        totalCents: centsOf(pkg.price) ?? 0,
        ...need,
      })
      return { applied: true, answer: ok(placed.view(buyer.id)) }
    })
  }, { auth: true })

  api.route('POST', ApiPath.serviceOrders, (ctx) => {
    const body = (ctx.body ?? {}) as Body
    const buyer = me(ctx)
    return ledgerOf(state).once(buyer.id, textOf(body.requestId), { path: ctx.path, ...body }, () => {
      const refusal = staffRefusal(buyer)
      if (refusal) return { applied: false, answer: refusal }
      const authorizationId = textOf(body.authorizationId)
      const provider = marketOf(state, api.origin()).providers.find((row) => ((row.packages as Body[]) ?? []).some((p) => p.authorizationId === authorizationId))
      const pkg = ((provider?.packages as Body[]) ?? []).find((p) => p.authorizationId === authorizationId && p.packageTemplateId === textOf(body.packageTemplateId))
      if (!provider || !pkg) return { applied: false, answer: fail(400, '请选择服务套餐') }
      const providerUser = state.users.find((user) => user.publicUserId === provider.publicUserId)
      if (providerUser?.id === buyer.id) return { applied: false, answer: fail(400, '不能给自己下单') }
      const zoneId = textOf(body.zoneId)
      const zones = ((pkg.zoneIds as string[]) ?? []).map(String)
      if (zones.length > 0 && !zones.includes(zoneId)) return { applied: false, answer: fail(400, '请选择区服') }
      const serviceType = textOf(pkg.serviceType).toUpperCase()
      const need = requirement(body, serviceType)
      if (typeof need === 'string') return { applied: false, answer: fail(400, need) }
      const placed = placeServiceOrder(state, {
        buyerUserId: buyer.id,
        // Market providers without an account stand for providers the stand-in does not sign in as.
        providerUserId: providerUser?.id ?? `market:${String(provider.publicUserId)}`,
        orderSource: 'PROFILE_PACKAGE',
        status: 'PENDING_PAYMENT',
        gameId: textOf(pkg.gameId),
        serviceType,
        zoneId: zoneId || null,
        packageName: textOf(pkg.packageName),
        serviceSpec: textOf(pkg.serviceSpec),
        totalCents: centsOf(textOf(pkg.price)) ?? Math.round(Number(pkg.price) * 100),
        ...need,
      })
      return { applied: true, answer: ok(placed.view(buyer.id)) }
    })
  }, { auth: true })
}
