// Service orders in the stand-in: a small state machine with versions (a stale version is refused and
// changes nothing), pages with cursors, counts, proofs (at most 9 per phase), disputes with evidence,
// reviews, the hall, the order group and split answers. Money books through the ledger: paying moves the
// buyer's beans to the order's escrow, cancelling or refunding moves them back, settling moves them to
// the provider's income (the platform keeps the difference).
import { ApiPath } from '../../ui/core/apiPath'
import { ensureHallChannel, hallLeaves, hallScopes, seedHallOrders } from '../hallWorld'
import { fail, ok, type RouteContext, type StandinApi } from '../api'
import { consumptionAccount, incomeAccount, inflightAccount, type Ledger, ledgerOf, PLATFORM, yuanText } from '../ledger'
import type { StandinState, StandinUser } from '../state'
import { walletArea } from './wallet'

export interface StoredProof {
  kind: string
  url: string
  uploaderUserId: string
  uploadedAt: number
}

export interface StoredDispute {
  id: string
  disputeNo: string
  version: number
  status: string
  reason: string
  description: string
  evidenceOssIds: string[]
  createTime: number
  /** The order's status before the dispute; a withdrawn dispute restores it. */
  previousStatus: string
  openerUserId: string
}

export interface StoredSlot {
  slotNo: number
  status: string
  percent: number
  memberUserId: string
  startProof: boolean
  finishProof: boolean
  stalledReclaimable: boolean
}

export interface StoredOrder {
  id: string
  orderNo: string
  buyerUserId: string
  providerUserId: string
  status: string
  orderSource: string
  gameId: string
  gameName: string
  serviceType: string
  orderKind: string
  zoneName: string
  region: string
  packageName: string
  serviceSpec: string
  roleName: string
  currentRank: string
  buyerNote: string
  scheduleText: string
  durationText: string
  totalCents: number
  incomeCents: number
  progress: number
  proofs: StoredProof[]
  events: { title: string; description: string; time: number }[]
  dispute: StoredDispute | null
  slots: StoredSlot[]
  reviewed: boolean
  rating: number | null
  reviewText: string
  giftName: string
  frozen: string
  frozenReason: string
  groupChatId: string
  groupNo: string
  createTime: number
  payTime: number | null
  acceptTime: number | null
  completeTime: number | null
  settled: boolean
  settledCents: number
  settledAt: number | null
  afterSaleDeadline: number | null
  autoConfirmTime: number | null
  payDeadline: number | null
  version: number
  /** Cents the ledger holds for this order (the escrow account's balance). */
  escrowCents: number
}

export interface OrdersArea {
  orders: StoredOrder[]
  ledger: Ledger
  nextId: number
}

const MAX_PROOFS = 9
/** Parts of a split, the owner's included. */
export const SPLIT_MAX_PARTS = 3
const START_KINDS = new Set(['LOGIN', 'START'])
const FINISH_KINDS = new Set(['FINISH', 'END'])
const PAID_STATUSES = new Set(['PENDING_DISPATCH', 'HALL_OPEN', 'WAITING_ACCEPT', 'ACCEPTED', 'IN_SERVICE', 'SUBMITTED', 'DISPUTE'])
const DAY = 24 * 60 * 60 * 1000

export const escrowAccount = (orderId: string) => inflightAccount(`order-escrow:${orderId}`)

const textOf = (value: unknown) => (value === undefined || value === null ? '' : String(value).trim())
const bodyOf = (ctx: RouteContext) => ((ctx.body ?? {}) as Record<string, unknown>)
const time = (ms: number | null) => (ms === null ? null : ms)

/** A new unpaid order with demo defaults; seeds and creations set what differs. */
export function blankOrder(id: string, now: number): StoredOrder {
  return {
    id,
    orderNo: `SO${String(now).slice(-8)}${id.padStart(4, '0')}`,
    buyerUserId: '',
    providerUserId: '',
    status: 'PENDING_PAYMENT',
    orderSource: 'PROFILE_PACKAGE',
    gameId: 'g1',
    gameName: '星陨战场',
    serviceType: 'COACHING',
    orderKind: 'COACHING',
    zoneName: 'QQ 区',
    region: '华东',
    packageName: '钻石上星耀 · 5 星',
    serviceSpec: '5 星',
    roleName: '',
    currentRank: '钻石 II',
    buyerNote: '',
    scheduleText: '',
    durationText: '',
    totalCents: 8800,
    incomeCents: 7040,
    progress: 0,
    proofs: [],
    events: [],
    dispute: null,
    slots: [],
    reviewed: false,
    rating: null,
    reviewText: '',
    giftName: '',
    frozen: '0',
    frozenReason: '',
    groupChatId: '',
    groupNo: '',
    createTime: now,
    payTime: null,
    acceptTime: null,
    completeTime: null,
    settled: false,
    settledCents: 0,
    settledAt: null,
    afterSaleDeadline: null,
    autoConfirmTime: null,
    payDeadline: null,
    version: 1,
    escrowCents: 0,
  }
}

/** Whether an order's money sits in escrow (paid and neither refunded nor settled). */
function holdsEscrow(order: StoredOrder): boolean {
  return PAID_STATUSES.has(order.status)
}

function seedOrders(state: StandinState, ledger: Ledger): StoredOrder[] {
  const buyer = state.findUserByAccount('13800000001')
  const provider = state.findUserByAccount('13800000002')
  if (!buyer || !provider) return []
  const now = Date.now()
  let n = 0
  const make = (fields: Partial<StoredOrder>): StoredOrder => {
    n += 1
    const order = { ...blankOrder(String(1000 + n), now - n * 60_000), buyerUserId: buyer.id, providerUserId: provider.id, ...fields }
    if (order.status !== 'PENDING_PAYMENT' && order.payTime === null && order.status !== 'CANCELLED') order.payTime = order.createTime + 60_000
    if (['ACCEPTED', 'IN_SERVICE', 'SUBMITTED', 'REVIEW', 'COMPLETED', 'DISPUTE'].includes(order.status)) order.acceptTime = order.createTime + 120_000
    return order
  }
  const proof = (kind: string, who: string, name: string): StoredProof => ({ kind, url: `/standin-gifts/${name}`, uploaderUserId: who, uploadedAt: now - 30 * 60_000 })
  const orders = [
    make({ status: 'PENDING_PAYMENT', packageName: '星耀冲王者 · 3 星', totalCents: 12800, incomeCents: 10240, providerUserId: '', payDeadline: now + 2 * 60 * 60_000 }),
    make({ status: 'WAITING_ACCEPT', packageName: '钻石上星耀 · 5 星', roleName: '夜行者', buyerNote: '晚上八点后在线' }),
    make({ status: 'WAITING_ACCEPT', packageName: '铂金上钻石 · 4 星', roleName: '小满' }),
    make({ status: 'ACCEPTED', packageName: '语音陪玩 · 2 小时', orderKind: 'COMPANION', serviceType: 'COMPANION', scheduleText: '今晚 21:00', durationText: '2 小时', orderSource: 'HOME_DISPATCH', groupChatId: 'order_grp_1004', groupNo: '1004' }),
    make({
      status: 'IN_SERVICE',
      packageName: '星耀冲王者 · 5 星',
      progress: 40,
      proofs: [proof('LOGIN', provider.id, 'proof-start.svg')],
      events: [{ title: '大神已接单', description: '订单群已建立', time: now - 50 * 60_000 }, { title: '开始服务', description: '', time: now - 40 * 60_000 }],
      slots: [{ slotNo: 1, status: 'ACCEPTED', percent: 30, memberUserId: '1790000000000001001', startProof: true, finishProof: false, stalledReclaimable: false }],
    }),
    make({ status: 'SUBMITTED', packageName: '钻石上星耀 · 3 星', frozen: '1', frozenReason: '凭证待核实', proofs: [proof('LOGIN', provider.id, 'proof-start.svg'), proof('FINISH', provider.id, 'proof-finish.svg')], autoConfirmTime: now + DAY }),
    make({ status: 'SUBMITTED', packageName: '铂金上钻石 · 2 星', proofs: [proof('LOGIN', provider.id, 'proof-start.svg'), proof('FINISH', provider.id, 'proof-finish.svg')], autoConfirmTime: now + DAY }),
    make({ status: 'REVIEW', packageName: '黄金上铂金 · 4 星', afterSaleDeadline: now + 3 * DAY, proofs: [proof('LOGIN', provider.id, 'proof-start.svg'), proof('FINISH', provider.id, 'proof-finish.svg')] }),
    make({ status: 'COMPLETED', packageName: '语音陪玩 · 1 小时', orderKind: 'COMPANION', serviceType: 'COMPANION', reviewed: true, rating: 5, reviewText: '很耐心', settled: true, settledCents: 7040, completeTime: now - 2 * DAY, afterSaleDeadline: now + DAY }),
    make({ status: 'DISPUTE', packageName: '钻石上星耀 · 2 星' }),
    make({ status: 'CANCELLED', packageName: '白银上黄金 · 3 星', payTime: now - 3 * DAY }),
    make({ status: 'REFUNDED', packageName: '青铜上白银 · 3 星' }),
  ]
  const dispute = orders.find((order) => order.status === 'DISPUTE')
  if (dispute) {
    dispute.dispute = { id: 'D9001', disputeNo: 'DP9001', version: 1, status: 'OPEN', reason: '大神迟到一小时', description: '大神迟到一小时', evidenceOssIds: [], createTime: now - 60 * 60_000, previousStatus: 'IN_SERVICE', openerUserId: buyer.id }
  }
  // Seeded paid orders were paid before the ledger's history begins: their escrow is an opening entry,
  // so the demo wallets keep their seeded balances.
  for (const order of orders) {
    if (!holdsEscrow(order)) continue
    ledger.open(escrowAccount(order.id), order.totalCents, { bizType: 'order_pay_opening', at: order.payTime ?? now })
    order.escrowCents = order.totalCents
  }
  return orders
}

export function ordersArea(state: StandinState): OrdersArea {
  // The wallet area owns the ledger and makes a fresh one on its reset; the orders follow that ledger.
  walletArea(state)
  const ledger = ledgerOf(state)
  let area = state.areas.get('orders') as OrdersArea | undefined
  if (!area || area.ledger !== ledger) {
    area = { orders: seedOrders(state, ledger), ledger, nextId: 2000 }
    const fresh = area
    seedHallOrders(fresh, state, (fields) => ({ ...blankOrder(String(fresh.nextId++), Date.now()), ...fields }))
    state.areas.set('orders', area)
  }
  return area
}

export function register(api: StandinApi): void {
  const { state } = api
  state.onReset('orders', () => {
    state.areas.delete('orders')
  })
  const area = () => ordersArea(state)
  const me = (ctx: RouteContext) => (ctx.user as StandinUser).id

  function roleOf(order: StoredOrder, userId: string): string {
    if (order.providerUserId === userId) return 'PROVIDER'
    if (order.slots.some((slot) => slot.memberUserId === userId && slot.status !== 'OPEN')) return 'MEMBER'
    if (order.buyerUserId === userId) return 'BUYER'
    return ''
  }

  function person(userId: string) {
    const user = state.findUser(userId)
    const chat = state.services.get('chatWorld') as { users?: Map<string, { nick?: string; avatar?: string }> } | undefined
    const profile = chat?.users?.get(userId)
    if (!userId) return null
    return { userId, publicUserId: user?.publicUserId ?? userId, nickname: user?.nickname ?? profile?.nick ?? `用户${userId.slice(-4)}`, avatar: user?.avatar || profile?.avatar || '' }
  }

  function view(order: StoredOrder, userId: string, origin = api.origin()) {
    const role = roleOf(order, userId)
    const buyer = person(order.buyerUserId)
    const provider = person(order.providerUserId)
    const mySlot = order.slots.find((slot) => slot.memberUserId === userId)
    // The owner of an accepted order gets an empty plan to split from; members see the plan they joined.
    const splittable = role === 'PROVIDER' && ['ACCEPTED', 'IN_SERVICE'].includes(order.status)
    const split =
      (order.slots.length > 0 && (role === 'PROVIDER' || role === 'MEMBER')) || splittable
        ? {
            orderId: order.id,
            orderNo: order.orderNo,
            parts: order.slots.length + 1,
            ownerPercent: 100 - order.slots.reduce((sum, slot) => sum + slot.percent, 0),
            owner: provider,
            slots: order.slots.map((slot) => ({
              id: `${order.id}-${slot.slotNo}`,
              slotNo: slot.slotNo,
              status: slot.status,
              percent: slot.percent,
              member: slot.memberUserId ? person(slot.memberUserId) : null,
              amount: yuanText(Math.floor((order.incomeCents * slot.percent) / 100)),
              startProof: slot.startProof,
              finishProof: slot.finishProof,
              stalledReclaimable: slot.stalledReclaimable,
            })),
            viewerRole: role === 'PROVIDER' ? 'OWNER' : 'MEMBER',
            editable: ['ACCEPTED', 'IN_SERVICE'].includes(order.status),
            inService: order.status === 'IN_SERVICE',
            allAccepted: order.slots.every((slot) => slot.status === 'ACCEPTED'),
            canCreate: role === 'PROVIDER' && order.status === 'IN_SERVICE' && order.slots.length > 0 && order.slots.length + 1 < SPLIT_MAX_PARTS,
            maxParts: SPLIT_MAX_PARTS,
            viewerProofDone: false,
            viewerSlotNo: mySlot?.slotNo ?? null,
            viewerSlotStatus: mySlot?.status ?? '',
            proofTimeoutHours: 2,
          }
        : null
    const providerSide = role === 'PROVIDER' || role === 'MEMBER'
    return {
      id: order.id,
      orderNo: order.orderNo,
      buyerUserId: buyer?.publicUserId ?? '',
      status: order.status,
      viewerRole: role,
      orderSource: order.orderSource,
      gameId: order.gameId,
      gameName: order.gameName,
      serviceType: order.serviceType,
      zoneName: order.zoneName,
      orderKind: order.orderKind,
      packageName: order.packageName,
      serviceSpec: order.serviceSpec,
      totalAmount: yuanText(order.totalCents),
      providerIncomeAmount: providerSide ? yuanText(order.incomeCents) : '0.00',
      progress: order.progress,
      providerUserId: provider?.publicUserId ?? '',
      masterName: provider?.nickname ?? '',
      masterAvatar: provider?.avatar ?? '',
      customerName: buyer?.nickname ?? '',
      customerAvatar: buyer?.avatar ?? '',
      csStaffName: order.orderSource === 'HOME_DISPATCH' ? '订单客服小林' : '',
      counterpartImUserId: providerSide ? order.buyerUserId : order.providerUserId,
      groupNo: order.groupNo,
      groupChatId: order.groupChatId,
      region: order.region,
      roleName: order.roleName,
      currentRank: order.currentRank,
      buyerNote: order.buyerNote,
      scheduleText: order.scheduleText,
      durationText: order.durationText,
      reviewed: order.reviewed,
      rating: order.rating,
      reviewText: order.reviewText,
      giftName: order.giftName,
      settled: order.settled,
      settledAmount: yuanText(order.settledCents),
      settledAt: time(order.settledAt),
      afterSaleDeadline: time(order.afterSaleDeadline),
      frozen: order.frozen,
      frozenReason: order.frozenReason,
      proofs: order.proofs.map((proof) => ({ kind: proof.kind, url: proof.url.startsWith('/') ? `${origin}${proof.url}` : proof.url, uploadedAt: proof.uploadedAt, uploaderUserId: proof.uploaderUserId, mine: proof.uploaderUserId === userId })),
      events: order.events,
      dispute: order.dispute
        ? { ...order.dispute, evidenceUrls: order.dispute.evidenceOssIds, canCancel: order.dispute.openerUserId === userId && ['OPEN', 'PROCESSING'].includes(order.dispute.status) }
        : null,
      split,
      splitPartners: role === 'BUYER' ? order.slots.filter((slot) => slot.status === 'ACCEPTED').map((slot) => person(slot.memberUserId)) : [],
      createTime: order.createTime,
      payTime: time(order.payTime),
      acceptTime: time(order.acceptTime),
      completeTime: time(order.completeTime),
      autoConfirmTime: time(order.autoConfirmTime),
      payDeadline: time(order.payDeadline),
      version: order.version,
    }
  }
  // Quotes and creations answer with the order as this area shows it.
  state.services.set('serviceOrderView', view)

  function visible(order: StoredOrder, userId: string): boolean {
    return roleOf(order, userId) !== ''
  }

  function find(ctx: RouteContext, id: string): StoredOrder | Reply {
    const order = area().orders.find((item) => item.id === id)
    if (!order || !visible(order, me(ctx))) return fail(404, '订单不存在')
    return order
  }
  type Reply = ReturnType<typeof fail>
  const isReply = (value: unknown): value is Reply => !(value as StoredOrder).orderNo

  function stale(order: StoredOrder, version: unknown): Reply | null {
    return Number(version) === order.version ? null : fail(409, '订单已更新，请刷新后重试')
  }

  /**
   * What a write to the order of the path starts from: the order, the caller, the caller's role and the
   * body; or the refusal when the order is not the caller's or the body's version is stale.
   */
  function orderToWrite(ctx: RouteContext): { order: StoredOrder; userId: string; role: string; input: Record<string, unknown> } | Reply {
    const order = find(ctx, ctx.params.id)
    if (isReply(order)) return order
    const input = bodyOf(ctx)
    const staleReply = stale(order, input.version)
    if (staleReply) return staleReply
    const userId = me(ctx)
    return { order, userId, role: roleOf(order, userId), input }
  }

  function bump(order: StoredOrder, title: string, description = ''): void {
    order.version += 1
    order.events.push({ title, description, time: Date.now() })
  }

  function releaseEscrow(order: StoredOrder, to: string, bizType: string): void {
    if (order.escrowCents <= 0) return
    area().ledger.move(escrowAccount(order.id), to, order.escrowCents, { bizType, bizId: order.orderNo })
    order.escrowCents = 0
  }

  function settle(order: StoredOrder): void {
    if (order.escrowCents <= 0) return
    const income = Math.min(order.incomeCents, order.escrowCents)
    const ledger = area().ledger
    if (income > 0) ledger.move(escrowAccount(order.id), incomeAccount(order.providerUserId), income, { bizType: 'order_income', bizId: order.orderNo, title: '服务订单收入' })
    if (order.escrowCents > income) ledger.move(escrowAccount(order.id), PLATFORM, order.escrowCents - income, { bizType: 'order_fee', bizId: order.orderNo })
    order.escrowCents = 0
    order.settled = true
    order.settledCents = income
    order.settledAt = Date.now()
  }

  // ---- Lists ----

  function sideOrders(ctx: RouteContext, providerSide: boolean): StoredOrder[] {
    const userId = me(ctx)
    return area().orders.filter((order) => {
      const role = roleOf(order, userId)
      return providerSide ? role === 'PROVIDER' || role === 'MEMBER' : role === 'BUYER'
    })
  }

  api.route('GET', `${ApiPath.serviceOrders}/page`, (ctx) => {
    const providerSide = ctx.query.get('side') === 'provider'
    const statuses = (ctx.query.get('statuses') ?? '').split(',').filter(Boolean)
    const excluded = (ctx.query.get('excludeStatuses') ?? '').split(',').filter(Boolean)
    const limit = Math.max(1, Math.min(100, Number(ctx.query.get('limit') ?? 20) || 20))
    const cursor = Number(ctx.query.get('cursor') ?? 0) || 0
    const rows = sideOrders(ctx, providerSide)
      .filter((order) => (statuses.length ? statuses.includes(order.status) : !excluded.includes(order.status)))
      .sort((a, b) => b.createTime - a.createTime || Number(b.id) - Number(a.id))
    const slice = rows.slice(cursor, cursor + limit)
    return ok({ rows: slice.map((order) => view(order, me(ctx))), nextCursor: cursor + limit < rows.length ? String(cursor + limit) : '' })
  }, { auth: true })

  api.route('GET', `${ApiPath.serviceOrders}/status-counts`, (ctx) => {
    const counts: Record<string, number> = {}
    for (const order of sideOrders(ctx, ctx.query.get('side') === 'provider')) counts[order.status] = (counts[order.status] ?? 0) + 1
    return ok(counts)
  }, { auth: true })

  // The hall shows open orders in the viewer's authorised directions; its realtime channel is a chat
  // room of the chat world (see ./hall.ts).
  api.route('GET', `${ApiPath.serviceOrders}/hall`, (ctx) => {
    const scopes = hallScopes(state, ctx.user as StandinUser, api.origin())
    const rows = area().orders.filter((order) => order.status === 'HALL_OPEN' && scopes.has(`${order.gameId}#${order.serviceType}`))
    return ok(rows.map((order) => view(order, me(ctx))))
  }, { auth: true })
  api.route('GET', `${ApiPath.serviceOrders}/hall/channel`, (ctx) => {
    const scopes = [...hallScopes(state, ctx.user as StandinUser, api.origin())].map((scope) => ({ gameId: scope.split('#')[0], serviceType: scope.split('#')[1] }))
    return ok({ groupId: scopes.length ? ensureHallChannel(state) : '', scopes })
  }, { auth: true })
  api.route('POST', `${ApiPath.serviceOrders}/hall/leave`, (ctx) => {
    hallLeaves(state).push(me(ctx))
    return ok()
  }, { auth: true })

  api.route('POST', `${ApiPath.serviceOrders}/disputes/:disputeId/cancel`, (ctx) => {
    const order = area().orders.find((item) => item.dispute?.id === ctx.params.disputeId && visible(item, me(ctx)))
    if (!order || !order.dispute) return fail(404, '纠纷不存在')
    const dispute = order.dispute
    const input = bodyOf(ctx)
    if (Number(input.version) !== dispute.version) return fail(409, '纠纷已更新，请刷新后重试')
    if (dispute.openerUserId !== me(ctx) || !['OPEN', 'PROCESSING'].includes(dispute.status)) return fail(400, '当前纠纷不能撤回')
    dispute.status = 'CANCELLED'
    dispute.version += 1
    order.status = dispute.previousStatus
    bump(order, '纠纷已撤回', textOf(input.reason))
    return ok()
  }, { auth: true })

  // ---- One order ----

  api.route('GET', `${ApiPath.serviceOrders}/:id`, (ctx) => {
    const order = find(ctx, ctx.params.id)
    return isReply(order) ? order : ok(view(order, me(ctx)))
  }, { auth: true })

  api.route('POST', `${ApiPath.serviceOrders}/:id/pay`, (ctx) => {
    const user = ctx.user as StandinUser
    const input = bodyOf(ctx)
    const ledger = area().ledger
    return ledger.once(user.id, textOf(input.requestId), { path: ctx.path, ...input }, () => {
      const order = find(ctx, ctx.params.id)
      if (isReply(order)) return { applied: false, answer: order }
      if (order.buyerUserId !== user.id) return { applied: false, answer: fail(403, '无权支付该订单') }
      if (!user.fundPassword) return { applied: false, answer: fail(500, '请先设置资金密码') }
      if (textOf(input.fundPassword) !== user.fundPassword) return { applied: false, answer: fail(500, '资金密码错误') }
      if (order.status !== 'PENDING_PAYMENT') return { applied: false, answer: fail(400, '订单当前状态不能支付') }
      if (ledger.balance(consumptionAccount(user.id)) < order.totalCents) return { applied: false, answer: fail(400, '金豆余额不足') }
      ledger.move(consumptionAccount(user.id), escrowAccount(order.id), order.totalCents, { bizType: 'order_pay', bizId: order.orderNo, title: '服务订单支付' })
      order.escrowCents = order.totalCents
      order.payTime = Date.now()
      order.status = order.providerUserId ? 'WAITING_ACCEPT' : 'HALL_OPEN'
      bump(order, '订单已支付')
      return { applied: true, answer: ok(view(order, user.id)) }
    })
  }, { auth: true })

  api.route('POST', `${ApiPath.serviceOrders}/:id/actions`, (ctx) => {
    const write = orderToWrite(ctx)
    if ('code' in write) return write
    const { order, userId, role, input } = write
    const action = textOf(input.action).toUpperCase()
    const refuse = () => fail(400, '订单当前状态不能执行该操作')
    const buyer = role === 'BUYER'
    const provider = role === 'PROVIDER'
    switch (action) {
      case 'ACCEPT': {
        if (!provider || order.status !== 'WAITING_ACCEPT') return refuse()
        const busy = area().orders.filter((item) => item.providerUserId === userId && ['ACCEPTED', 'IN_SERVICE'].includes(item.status)).length
        if (busy >= 3) return fail(4291, '你手上已有 3 单进行中，完成后再接新单')
        order.status = 'ACCEPTED'
        order.acceptTime = Date.now()
        bump(order, '大神已接单')
        break
      }
      case 'REJECT':
        if (!provider || order.status !== 'WAITING_ACCEPT') return refuse()
        releaseEscrow(order, consumptionAccount(order.buyerUserId), 'order_refund')
        order.status = 'REFUNDED'
        bump(order, '大神拒绝接单', textOf(input.reason))
        break
      case 'START':
        if (!provider || order.status !== 'ACCEPTED') return refuse()
        if (order.slots.some((slot) => slot.status !== 'ACCEPTED')) return fail(400, '还有分份没被接受')
        order.status = 'IN_SERVICE'
        bump(order, '开始服务')
        break
      case 'SUBMIT':
        if (!provider || order.status !== 'IN_SERVICE') return refuse()
        order.status = 'SUBMITTED'
        order.autoConfirmTime = Date.now() + DAY
        bump(order, '大神申请结单')
        break
      case 'CONFIRM':
        if (!buyer || order.status !== 'SUBMITTED') return refuse()
        settle(order)
        order.status = 'REVIEW'
        order.completeTime = Date.now()
        order.afterSaleDeadline = Date.now() + 3 * DAY
        bump(order, '老板确认完成')
        break
      case 'CANCEL':
        if (!buyer || !['PENDING_PAYMENT', 'PENDING_DISPATCH', 'HALL_OPEN', 'WAITING_ACCEPT'].includes(order.status)) return refuse()
        releaseEscrow(order, consumptionAccount(order.buyerUserId), 'order_refund')
        order.status = 'CANCELLED'
        bump(order, '订单已取消', textOf(input.reason))
        break
      case 'REVIEW': {
        if (!buyer || order.status !== 'REVIEW') return refuse()
        const rating = Number(input.rating)
        if (!Number.isInteger(rating) || rating < 1 || rating > 5) return fail(400, '评分须为 1 到 5 星')
        order.rating = rating
        order.reviewText = textOf(input.reviewText).slice(0, 1000)
        order.reviewed = true
        order.status = 'COMPLETED'
        bump(order, '老板已评价')
        break
      }
      default:
        return fail(400, '不支持的操作')
    }
    return ok(view(order, userId))
  }, { auth: true })

  api.route('POST', `${ApiPath.serviceOrders}/:id/proofs`, (ctx) => {
    const write = orderToWrite(ctx)
    if ('code' in write) return write
    const { order, userId, role, input } = write
    if (role !== 'PROVIDER' && role !== 'MEMBER') return fail(403, '无权上传凭证')
    if (!['ACCEPTED', 'IN_SERVICE'].includes(order.status)) return fail(400, '订单当前状态不能上传凭证')
    const kind = textOf(input.proofKind).toUpperCase()
    const set = START_KINDS.has(kind) ? START_KINDS : FINISH_KINDS.has(kind) ? FINISH_KINDS : null
    if (!set) return fail(400, '凭证类型不正确')
    const ids = Array.isArray(input.ossIds) ? input.ossIds.map(textOf).filter(Boolean) : []
    if (ids.length === 0) return fail(400, '请选择凭证图片')
    const uploads = state.services.get('uploads') as Map<string, { fileName: string }> | undefined
    if (ids.some((id) => !uploads?.has(id))) return fail(400, '凭证文件不存在')
    const own = order.proofs.filter((proof) => proof.uploaderUserId === userId && set.has(proof.kind)).length
    if (own + ids.length > MAX_PROOFS) return fail(400, `每类凭证最多 ${MAX_PROOFS} 张`)
    for (const id of ids) {
      const file = uploads?.get(id)
      order.proofs.push({ kind, url: `${ctx.origin}/standin-files/${id}/${encodeURIComponent(file?.fileName ?? 'proof')}`, uploaderUserId: userId, uploadedAt: Date.now() })
    }
    const slot = order.slots.find((item) => item.memberUserId === userId)
    if (slot) {
      if (START_KINDS.has(kind)) slot.startProof = true
      else slot.finishProof = true
    }
    bump(order, '上传服务凭证')
    return ok(view(order, userId))
  }, { auth: true })

  api.route('POST', `${ApiPath.serviceOrders}/:id/disputes`, (ctx) => {
    const order = find(ctx, ctx.params.id)
    if (isReply(order)) return order
    const userId = me(ctx)
    const input = bodyOf(ctx)
    const reason = textOf(input.reason)
    if (!reason) return fail(400, '请填写纠纷原因')
    if (reason.length > 500) return fail(400, '纠纷原因最多 500 字')
    const evidence = Array.isArray(input.evidenceOssIds) ? input.evidenceOssIds.map(textOf).filter(Boolean) : []
    if (evidence.length > 9) return fail(400, '证据最多 9 份')
    if (!['ACCEPTED', 'IN_SERVICE', 'SUBMITTED', 'REVIEW', 'COMPLETED'].includes(order.status)) return fail(400, '订单当前状态不能发起纠纷')
    const n = area().nextId++
    order.dispute = { id: `D${n}`, disputeNo: `DP${n}`, version: 1, status: 'OPEN', reason, description: textOf(input.description) || reason, evidenceOssIds: evidence, createTime: Date.now(), previousStatus: order.status, openerUserId: userId }
    order.status = 'DISPUTE'
    bump(order, '发起纠纷', reason)
    return ok()
  }, { auth: true })

  api.route('POST', `${ApiPath.serviceOrders}/:id/grab`, (ctx) => {
    const order = area().orders.find((item) => item.id === ctx.params.id)
    if (!order) return fail(404, '订单不存在')
    const staleReply = stale(order, bodyOf(ctx).version)
    if (order.status !== 'HALL_OPEN' || order.providerUserId) return fail(400, '这一单已被其他大神接单')
    if (!hallScopes(state, ctx.user as StandinUser, api.origin()).has(`${order.gameId}#${order.serviceType}`)) return fail(403, '没有这个方向的接单授权')
    if (staleReply) return staleReply
    order.providerUserId = me(ctx)
    order.status = 'ACCEPTED'
    order.acceptTime = Date.now()
    bump(order, '大神抢单成功')
    return ok(view(order, me(ctx)))
  }, { auth: true })

  api.route('POST', `${ApiPath.serviceOrders}/:id/group/join`, (ctx) => {
    const order = find(ctx, ctx.params.id)
    if (isReply(order)) return order
    if (order.orderSource === 'EXTERNAL_CHANNEL' && order.providerUserId && !order.groupChatId) {
      order.groupChatId = `order_grp_${order.id}`
      order.groupNo = order.id
      order.version += 1
    }
    return ok(view(order, me(ctx)))
  }, { auth: true })

  // ---- Split answers ----

  function slotOf(ctx: RouteContext): { order: StoredOrder; slot: StoredSlot } | Reply {
    const order = find(ctx, ctx.params.orderId)
    if (isReply(order)) return order
    const slot = order.slots.find((item) => item.slotNo === Number(ctx.params.slotNo))
    if (!slot) return fail(404, '分份不存在')
    return { order, slot }
  }

  api.route('POST', `${ApiPath.orderSplits}/:orderId/slots/:slotNo/accept`, (ctx) => {
    const found = slotOf(ctx)
    if ('code' in found) return found
    if (found.slot.memberUserId !== me(ctx) || found.slot.status !== 'INVITED') return fail(400, '这份邀请已失效')
    found.slot.status = 'ACCEPTED'
    bump(found.order, '分份已接受')
    return ok()
  }, { auth: true })

  api.route('POST', `${ApiPath.orderSplits}/:orderId/slots/:slotNo/reject`, (ctx) => {
    const found = slotOf(ctx)
    if ('code' in found) return found
    if (found.slot.memberUserId !== me(ctx)) return fail(400, '这份邀请已失效')
    found.slot.status = 'OPEN'
    found.slot.memberUserId = ''
    bump(found.order, '分份已退回')
    return ok()
  }, { auth: true })

  api.route('POST', `${ApiPath.orderSplits}/:orderId/slots/:slotNo/reclaim-stalled`, (ctx) => {
    const found = slotOf(ctx)
    if ('code' in found) return found
    if (found.order.providerUserId !== me(ctx) || !found.slot.stalledReclaimable) return fail(400, '这一份还不能收回')
    found.order.slots = found.order.slots.filter((slot) => slot !== found.slot)
    bump(found.order, '已收回超时分份')
    return ok()
  }, { auth: true })

  // ---- Controls ----

  /** {order}: creates an order (no id, or an unknown one) or patches an existing one; a paid status holds its escrow. */
  api.control('order-put', (body) => {
    const input = (body.order ?? {}) as Record<string, unknown>
    const orders = area().orders
    const resolveUser = (value: unknown) => (value === undefined ? undefined : state.findUserByAccount(textOf(value))?.id ?? textOf(value))
    let order = orders.find((item) => item.id === textOf(input.id))
    if (!order) {
      order = blankOrder(textOf(input.id) || String(area().nextId++), Date.now())
      orders.push(order)
    }
    const { id: _id, buyer, provider, ...fields } = input
    Object.assign(order, fields)
    const buyerId = resolveUser(buyer)
    const providerId = resolveUser(provider)
    if (buyerId !== undefined) order.buyerUserId = buyerId
    if (providerId !== undefined) order.providerUserId = providerId
    if (holdsEscrow(order) && order.escrowCents === 0 && order.buyerUserId) {
      area().ledger.open(escrowAccount(order.id), order.totalCents, { bizType: 'order_pay_opening' })
      order.escrowCents = order.totalCents
      if (order.payTime === null) order.payTime = Date.now()
    }
    return { id: order.id, version: order.version, status: order.status }
  })

  /** {id}: one stored order as the server keeps it (escrow included). */
  api.control('order-get', (body) => area().orders.find((item) => item.id === textOf(body.id)) ?? null)
}
