// Gifts in the stand-in: the gift list (pictures and SVGA animations made by tools/gift-art), paying a gift
// in a chat (answered with the `bv_gift` message payload the sender then delivers), one thank-you gift
// per reviewed order, and the order gift effects the provider has not seen yet. Money books through the
// ledger with the request-id rule, so a retried payment is charged once.
import { ApiPath } from '../../ui/core/apiPath'
import { readFileSync } from 'node:fs'
import { dirname, join } from 'node:path'
import { fileURLToPath } from 'node:url'
import { fail, ok, Reply, type RouteContext, type StandinApi } from '../api'
import { consumptionAccount, incomeAccount, ledgerOf } from '../ledger'
import type { StandinUser } from '../state'
import { sendBusinessNotice } from './notices'
import { ordersArea } from './orders'

interface Gift {
  id: string
  giftCode: string
  name: string
  png: string
  svga: string
  priceCents: number
}

interface OrderEffect {
  giftNo: string
  receiverUserId: string
  senderName: string
  rating: number
  customElemData: string
  shown: boolean
}

const GIFTS: Gift[] = [
  { id: '1', giftCode: 'rose', name: '玫瑰', png: 'rose.svg', svga: '', priceCents: 100 },
  { id: '2', giftCode: 'cola', name: '快乐水', png: 'cola.svg', svga: '', priceCents: 520 },
  { id: '3', giftCode: 'star', name: '星光', png: 'star.svg', svga: 'star.svga', priceCents: 1000 },
  { id: '4', giftCode: 'heart', name: '比心', png: 'heart.svg', svga: 'heart.svga', priceCents: 1314 },
  { id: '5', giftCode: 'crown', name: '王冠', png: 'crown.svg', svga: '', priceCents: 6600 },
  { id: '6', giftCode: 'rocket', name: '火箭', png: 'rocket.svg', svga: 'rocket.svga', priceCents: 20000 },
]

const ART_DIR = join(dirname(fileURLToPath(import.meta.url)), '..', 'fixtures', 'gifts')
const textOf = (value: unknown) => (value === undefined || value === null ? '' : String(value).trim())

export function register(api: StandinApi): void {
  const { state } = api
  const effects: OrderEffect[] = []
  let emptyPayloads = 0
  let sequence = 0
  state.onReset('gifts', () => {
    effects.splice(0)
    emptyPayloads = 0
    sequence = 0
  })

  const artUrl = (ctx: RouteContext, name: string) => (name ? `${ctx.origin}/standin-gifts/${name}` : '')
  const giftView = (ctx: RouteContext, gift: Gift) => ({
    id: gift.id,
    giftCode: gift.giftCode,
    name: gift.name,
    pngUrl: artUrl(ctx, gift.png),
    svgaUrl: artUrl(ctx, gift.svga),
    assetKind: gift.svga ? 'SVGA' : 'PNG',
    priceCents: gift.priceCents,
  })
  const payload = (ctx: RouteContext, gift: Gift, giftNo: string, sender: StandinUser, quantity: number, receiverImUserId: string) =>
    JSON.stringify({
      type: 'bv_gift',
      ver: 1,
      data: { giftNo, giftName: gift.name, quantity, senderName: sender.nickname, receiverImUserId, pngOssId: artUrl(ctx, gift.png), svgaOssId: artUrl(ctx, gift.svga) },
    })

  api.route('GET', '/standin-gifts/:name', (ctx) => {
    const name = ctx.params.name
    if (!/^[a-z0-9-]+\.(svg|svga)$/.test(name)) return new Reply(404, 'not found', { 'Content-Type': 'text/plain' })
    try {
      const bytes = readFileSync(join(ART_DIR, name))
      return new Reply(200, bytes, { 'Content-Type': name.endsWith('.svg') ? 'image/svg+xml' : 'application/octet-stream', 'Access-Control-Allow-Origin': '*' })
    } catch {
      return new Reply(404, 'not found', { 'Content-Type': 'text/plain' })
    }
  })

  api.route('GET', ApiPath.giftList, (ctx) => ok(GIFTS.map((gift) => giftView(ctx, gift))), { auth: true })

  function charge(ctx: RouteContext, input: Record<string, unknown>, receiverUserId: string, cents: number, bizId: string) {
    const user = ctx.user as StandinUser
    if (!user.fundPassword) return fail(500, '请先设置资金密码')
    if (textOf(input.fundPassword) !== user.fundPassword) return fail(500, '资金密码错误')
    const ledger = ledgerOf(state)
    if (ledger.balance(consumptionAccount(user.id)) < cents) return fail(400, '金豆余额不足')
    ledger.move(consumptionAccount(user.id), incomeAccount(receiverUserId), cents, { bizType: 'gift_send', bizId, title: '送出礼物' })
    return null
  }

  api.route('POST', ApiPath.giftSend, (ctx) => {
    const user = ctx.user as StandinUser
    const input = (ctx.body ?? {}) as Record<string, unknown>
    return ledgerOf(state).once(user.id, textOf(input.requestId), { path: ctx.path, ...input }, () => {
      const gift = GIFTS.find((item) => item.id === textOf(input.giftId))
      if (!gift) return { applied: false, answer: fail(400, '礼物不存在') }
      const receiver = textOf(input.receiverImUserId)
      if (!receiver || receiver === user.imUserId) return { applied: false, answer: fail(400, '请选择收礼人') }
      const quantity = Math.max(1, Math.trunc(Number(input.quantity ?? 1)) || 1)
      const giftNo = `GF${Date.now()}${String(++sequence).padStart(3, '0')}`
      const refused = charge(ctx, input, receiver, gift.priceCents * quantity, giftNo)
      if (refused) return { applied: false, answer: refused }
      const empty = emptyPayloads > 0
      if (empty) emptyPayloads -= 1
      const scene = textOf(input.scene)
      return {
        applied: true,
        answer: ok({ giftNo, giftName: gift.name, totalCents: gift.priceCents * quantity, customElemData: empty ? '' : payload(ctx, gift, giftNo, user, quantity, scene === 'group' ? receiver : '') }),
      }
    })
  }, { auth: true })

  api.route('POST', ApiPath.giftOrderSend, (ctx) => {
    const user = ctx.user as StandinUser
    const input = (ctx.body ?? {}) as Record<string, unknown>
    return ledgerOf(state).once(user.id, textOf(input.requestId), { path: ctx.path, ...input }, () => {
      const order = ordersArea(state).orders.find((item) => item.id === textOf(input.orderId))
      if (!order || order.buyerUserId !== user.id) return { applied: false, answer: fail(404, '订单不存在') }
      if (!order.reviewed || !order.providerUserId) return { applied: false, answer: fail(400, '评价后才能送礼物') }
      if (order.giftName) return { applied: false, answer: fail(400, '这一单已经送过礼物了') }
      const gift = GIFTS.find((item) => item.id === textOf(input.giftId))
      if (!gift) return { applied: false, answer: fail(400, '礼物不存在') }
      const giftNo = `GO${Date.now()}${String(++sequence).padStart(3, '0')}`
      const refused = charge(ctx, input, order.providerUserId, gift.priceCents, giftNo)
      if (refused) return { applied: false, answer: refused }
      order.giftName = gift.name
      order.version += 1
      const customElemData = payload(ctx, gift, giftNo, user, 1, '')
      effects.push({ giftNo, receiverUserId: order.providerUserId, senderName: user.nickname, rating: order.rating ?? 0, customElemData, shown: false })
      // The provider hears of the gift at once: the business notice tells an open client to fetch and
      // play the pending effect without waiting for a focus change.
      sendBusinessNotice(state, {
        userId: order.providerUserId,
        domain: 'ORDER',
        receiverRole: 'PROVIDER',
        bizType: 'ORDER_REVIEW_GIFT',
        bizNo: order.orderNo,
        title: '收到感谢礼物',
        content: `${user.nickname} 送你「${gift.name}」`,
        targetType: 'ORDER_DETAIL',
        targetId: order.id,
      })
      return { applied: true, answer: ok({ giftNo, giftName: gift.name, totalCents: gift.priceCents, customElemData }) }
    })
  }, { auth: true })

  api.route('GET', ApiPath.giftOrderEffectsPending, (ctx) => {
    const userId = (ctx.user as StandinUser).id
    return ok(effects.filter((effect) => effect.receiverUserId === userId && !effect.shown).map(({ giftNo, senderName, rating, customElemData }) => ({ giftNo, senderName, rating, customElemData })))
  }, { auth: true })

  api.route('POST', ApiPath.giftOrderEffectsShown, (ctx) => {
    const userId = (ctx.user as StandinUser).id
    const input = (ctx.body ?? {}) as Record<string, unknown>
    const numbers = new Set(Array.isArray(input.giftNos) ? input.giftNos.map(textOf) : [])
    for (const effect of effects) if (effect.receiverUserId === userId && numbers.has(effect.giftNo)) effect.shown = true
    return ok()
  }, { auth: true })

  /** {times}: the next gift payments are charged but answer an empty message payload. */
  api.control('gift-payload-empty', (body) => {
    emptyPayloads = Math.max(0, Number(body.times ?? 1))
    return emptyPayloads
  })

  /** {userId?}: the order gift effects, shown or not. */
  api.control('gift-effects', (body) => effects.filter((effect) => !body.userId || effect.receiverUserId === textOf(body.userId)))
}
