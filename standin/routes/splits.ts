// The owner's side of splitting an accepted order: creating shares, sharing one with a provider through a
// private chat (the invitation card is pushed unless the invitee blocked the owner), reclaiming, cancelling,
// and the live states of split invitation cards. Members accept and reject in the service-order area.
import { ApiPath } from '../../ui/core/apiPath'
import { fail, ok, type RouteContext, type StandinApi } from '../api'
import type { StandinUser } from '../state'
import { holdCardStateAnswer, splitCardOverride } from '../cardStates'
import { ordersArea, SPLIT_MAX_PARTS, type StoredOrder } from './orders'

type Body = Record<string, unknown>
const textOf = (value: unknown) => (value === null || value === undefined ? '' : String(value).trim())

export function register(api: StandinApi): void {
  const { state } = api
  const me = (ctx: RouteContext) => ctx.user as StandinUser
  const view = (order: StoredOrder, userId: string) => {
    const render = state.services.get('serviceOrderView') as ((order: StoredOrder, userId: string) => Record<string, unknown>) | undefined
    return (render?.(order, userId).split as Record<string, unknown> | null) ?? {}
  }

  function ownedOrder(ctx: RouteContext): StoredOrder | ReturnType<typeof fail> {
    const order = ordersArea(state).orders.find((item) => item.id === ctx.params.orderId)
    if (!order) return fail(404, '订单不存在')
    if (order.providerUserId !== me(ctx).id) return fail(403, '只有主接单人可以拆分订单')
    if (!['ACCEPTED', 'IN_SERVICE'].includes(order.status)) return fail(400, '订单已提交完成或已结束，分配已锁定。')
    return order
  }
  const isFail = (value: unknown): value is ReturnType<typeof fail> => typeof (value as { code?: unknown }).code === 'number'

  function bump(order: StoredOrder, title: string): void {
    order.version += 1
    order.events.push({ title, description: '', time: Date.now() })
  }

  api.route('POST', ApiPath.orderSplitCardStates, async (ctx) => {
    await holdCardStateAnswer(state)
    const cards = Array.isArray((ctx.body as Body | undefined)?.cards) ? ((ctx.body as Body).cards as Body[]) : []
    return ok(cards.map((card) => {
      const override = splitCardOverride(state, textOf(card.orderId), card.slotNo)
      if (override) return { state: override }
      const order = ordersArea(state).orders.find((item) => item.id === textOf(card.orderId))
      const slot = order?.slots.find((item) => item.slotNo === Number(card.slotNo))
      if (!order || ['COMPLETED', 'CANCELLED', 'REFUNDED', 'REVIEW'].includes(order.status)) return { state: 'ORDER_CLOSED' }
      if (!slot || slot.memberUserId !== me(ctx).id) return { state: 'INVALID' }
      return { state: slot.status === 'ACCEPTED' ? 'ACCEPTED' : slot.status === 'INVITED' ? 'PENDING' : 'INVALID' }
    }))
  }, { auth: true })

  api.route('POST', `${ApiPath.orderSplits}/:orderId`, (ctx) => {
    const order = ownedOrder(ctx)
    if (isFail(order)) return order
    const body = (ctx.body ?? {}) as Body
    if (Number(body.version) !== order.version) return fail(409, '订单已更新，请刷新后重试')
    const percents = Array.isArray(body.percents) ? body.percents.map(Number) : []
    const taken = order.slots.reduce((sum, slot) => sum + slot.percent, 0)
    const owner = 100 - taken - percents.reduce((sum, p) => sum + p, 0)
    if (percents.length === 0 || percents.some((p) => !Number.isInteger(p) || p < 1 || p > 98) || owner < 1) return fail(400, '每份比例需在 1%~98% 之间，且你自己至少留 1%')
    if (order.slots.length + percents.length + 1 > SPLIT_MAX_PARTS) return fail(400, `最多拆成 ${SPLIT_MAX_PARTS} 份`)
    let next = order.slots.reduce((max, slot) => Math.max(max, slot.slotNo), 0)
    for (const percent of percents) order.slots.push({ slotNo: ++next, status: 'OPEN', percent, memberUserId: '', startProof: false, finishProof: false, stalledReclaimable: false })
    bump(order, '订单已拆分')
    return ok(view(order, me(ctx).id))
  }, { auth: true })

  api.route('POST', `${ApiPath.orderSplits}/:orderId/cancel`, (ctx) => {
    const order = ownedOrder(ctx)
    if (isFail(order)) return order
    if (order.status === 'IN_SERVICE' && order.slots.some((slot) => slot.status === 'ACCEPTED')) return fail(400, '服务中已有成员接受，不能取消拆分')
    order.slots = []
    bump(order, '已取消拆分')
    return ok(view(order, me(ctx).id))
  }, { auth: true })

  api.route('POST', `${ApiPath.orderSplits}/:orderId/slots/:slotNo/share`, (ctx) => {
    const order = ownedOrder(ctx)
    if (isFail(order)) return order
    const slot = order.slots.find((item) => item.slotNo === Number(ctx.params.slotNo))
    if (!slot) return fail(404, '分份不存在')
    if (slot.status === 'ACCEPTED') return fail(400, '这一份已被接受')
    // The client sends the chosen private chat's user id; a public id is accepted as well.
    const wanted = textOf(((ctx.body ?? {}) as Body).inviteePublicUserId)
    const invitee = state.users.find((user) => user.imUserId === wanted) ?? state.findUserByAccount(wanted)
    if (!invitee) return fail(404, '找不到这位大神')
    if (invitee.id === me(ctx).id) return fail(400, '不能分享给自己')
    if (order.slots.some((item) => item !== slot && item.memberUserId === invitee.id && item.status !== 'OPEN')) return fail(400, '对方已在这单里')
    slot.status = 'INVITED'
    slot.memberUserId = invitee.id
    bump(order, '分份已分享')
    const social = state.areas.get('social') as { blocks?: Map<string, number> } | undefined
    const blocked = Boolean(social?.blocks?.has(`${invitee.id}>${me(ctx).id}`))
    const world = state.services.get('chatWorld') as { injectMessage(input: Record<string, unknown>): unknown } | undefined
    let cardSent = false
    if (!blocked && world) {
      const card = { type: 'bv_order_split', ver: 1, data: { orderId: order.id, orderNo: order.orderNo, slotNo: slot.slotNo, percent: slot.percent, gameName: order.gameName, title: order.packageName, ownerName: me(ctx).nickname, estimate: ((Math.floor((order.incomeCents * slot.percent) / 100)) / 100).toFixed(2), invitee: invitee.imUserId, invitedAt: Date.now() } }
      world.injectMessage({ from: me(ctx).imUserId, to: invitee.imUserId, type: 'TIMCustomElem', payload: { data: JSON.stringify(card), description: '[分份邀请]', extension: '' } })
      cardSent = true
    }
    return ok({ plan: view(order, me(ctx).id), invitee: { userId: invitee.id, publicUserId: invitee.publicUserId, nickname: invitee.nickname, avatar: invitee.avatar }, cardSent })
  }, { auth: true })

  api.route('POST', `${ApiPath.orderSplits}/:orderId/slots/:slotNo/reclaim`, (ctx) => {
    const order = ownedOrder(ctx)
    if (isFail(order)) return order
    const slot = order.slots.find((item) => item.slotNo === Number(ctx.params.slotNo))
    if (!slot) return fail(404, '分份不存在')
    if (slot.status === 'ACCEPTED') return fail(400, '已接受的成员不能收回')
    slot.status = 'OPEN'
    slot.memberUserId = ''
    bump(order, '分份已收回')
    return ok(view(order, me(ctx).id))
  }, { auth: true })

  /** {userId, peerId} (phone or id): userId blocks peerId, on the contacts area's block list. */
  api.control('block', (body) => {
    const user = state.findUserByAccount(textOf(body.userId))
    const peer = state.findUserByAccount(textOf(body.peerId))
    const social = state.areas.get('social') as { blocks: Map<string, number>; seq: number } | undefined
    if (!user || !peer || !social) throw new Error('unknown user or peer')
    social.seq += 1
    social.blocks.set(`${user.id}>${peer.id}`, social.seq)
    return true
  })
}
