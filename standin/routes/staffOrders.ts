// The order-service workbench: the staff member's own record (reception status, welcome and offline
// messages), the choices of their scope (games, service types, platform packages) that the in-chat order
// dialog and the entry read, the orders they follow with the card actions, and the entry of orders paid
// in an outside channel. Only accounts holding the ORDER_SERVICE role get answers; others are refused
// with 403.
import { ApiPath } from '../../ui/core/apiPath'
import { fail, ok, page, type RouteContext, type StandinApi } from '../api'
import { inflightAccount, ledgerOf, OUTSIDE } from '../ledger'
import { GAMES } from '../market/seed'
import type { StandinState, StandinUser } from '../state'
import { emptyStaffOrder, seedStaffOrders, serverClock, type StoredStaffOrder } from '../staffOrderSeed'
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
  orders: StoredStaffOrder[]
  nextId: number
  welcomeOf(userId: string, serviceLabel: string): string
}

/** The account whose orders the seed holds: the demo provider, who also works as order-service staff. */
const SEED_STAFF_PHONE = '13800000002'
/** What an unregistered buyer can later claim with: the outside number without white space. */
const CLAIMABLE_NUMBER = /^[A-Za-z0-9_-]{4,64}$/
const CUSTOM_MIN_CENTS = 100
const CUSTOM_MAX_CENTS = 5_000_000

function seedOrders(state: StandinState): StoredStaffOrder[] {
  const staff = state.users.find((user) => user.phone === SEED_STAFF_PHONE)
  return staff ? seedStaffOrders(staff.id) : []
}

/** Exact cents of a decimal yuan text with at most two decimals, or null. */
function centsOf(value: unknown): number | null {
  const match = /^(\d{1,9})(?:\.(\d{1,2}))?$/.exec(String(value ?? '').trim())
  if (!match) return null
  return Number(match[1]) * 100 + Number((match[2] ?? '').padEnd(2, '0'))
}

function yuan(cents: number): string {
  return `${Math.floor(cents / 100)}.${String(cents % 100).padStart(2, '0')}`
}

export function register(api: StandinApi): void {
  const { state } = api
  const area: StaffArea = {
    profiles: new Map(),
    orders: seedOrders(state),
    nextId: 990_001,
    welcomeOf(userId, serviceLabel) {
      const profile = area.profiles.get(userId)
      const text = profile?.orderWelcomeMode === 'PERSONAL' && profile.orderWelcomeMessage ? profile.orderWelcomeMessage : PLATFORM_WELCOME
      return text.replaceAll('{服务}', serviceLabel)
    },
  }
  state.areas.set('staffOrders', area)
  state.onReset('staffOrders', () => {
    area.profiles.clear()
    area.orders = seedOrders(state)
    area.nextId = 990_001
  })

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

  api.route('GET', ApiPath.staffOrderMe, (ctx) => {
    const user = staff(ctx)
    return user ? ok(view(user)) : fail(403, '没有订单客服权限')
  }, { auth: true })

  api.route('GET', ApiPath.staffOrderOptions, (ctx) => {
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

  api.route('PUT', ApiPath.staffOrderWorkStatus, (ctx) => update(ctx, (p, body) => {
    const status = String(body.workStatus ?? '').toUpperCase()
    if (['AVAILABLE', 'BUSY', 'OFFLINE'].includes(status)) p.workStatus = status
  }), { auth: true })
  api.route('PUT', ApiPath.staffOrderWelcomeMessage, (ctx) => update(ctx, (p, body) => {
    p.orderWelcomeMode = mode(body.mode)
    p.orderWelcomeMessage = String(body.message ?? '').slice(0, 500) || p.orderWelcomeMessage
  }), { auth: true })
  api.route('PUT', ApiPath.staffOrderOfflineReply, (ctx) => update(ctx, (p, body) => {
    p.offlineReplyMode = mode(body.mode)
    p.offlineReplyMessage = String(body.message ?? '').slice(0, 500) || p.offlineReplyMessage
  }), { auth: true })

  // ---- Orders the staff member follows ----

  const orderView = (order: StoredStaffOrder) => ({
    id: order.id,
    orderNo: order.orderNo,
    status: order.status,
    orderSource: order.orderSource,
    gameId: order.gameId,
    gameName: order.gameName,
    serviceType: order.serviceType,
    packageName: order.packageName,
    serviceSpec: order.serviceSpec,
    totalAmount: yuan(order.totalCents),
    buyerUserId: order.buyerUserId,
    buyerNickname: order.buyerNickname,
    buyerAvatar: '',
    providerUserId: order.providerUserId,
    masterName: order.masterName,
    masterAvatar: '',
    zoneName: order.zoneName,
    region: order.region,
    roleName: order.roleName,
    currentRank: order.currentRank,
    targetRank: order.targetRank,
    preference: order.preference,
    durationText: '',
    scheduleText: order.scheduleText,
    buyerNote: order.buyerNote,
    createTime: order.createTime,
    payTime: order.payTime,
    csDispatchDeadline: order.csDispatchDeadline,
    hallPublishTime: order.hallPublishTime,
    hallDeadline: order.hallDeadline,
    grabTime: order.grabTime,
    grabSource: order.grabSource,
    groupNo: order.groupNo,
    accepted: order.providerUserId !== null,
    externalOrderNo: order.externalOrderNo,
    frozen: order.frozen ? '1' : '0',
    frozenReason: order.frozenReason,
    frozenTime: order.frozenTime,
    groupChatId: order.groupChatId,
    cancellable: order.cancellable,
    externalRefundPending: order.externalRefundPending,
    proofs: order.proofs,
    dispute: order.dispute,
    events: order.events,
    split: order.split,
    version: order.version,
  })
  const mine = (user: StandinUser) => area.orders.filter((order) => order.staffUserId === user.id)
  const ENDED = ['COMPLETED', 'CANCELLED', 'REFUNDED']

  api.route('GET', ApiPath.staffOrderSummary, (ctx) => {
    const user = staff(ctx)
    if (!user) return fail(403, '没有订单客服权限')
    const orders = mine(user)
    const count = (status: string) => orders.filter((order) => order.status === status).length
    return ok({
      pendingDispatchCount: count('PENDING_DISPATCH'),
      hallOpenCount: count('HALL_OPEN'),
      inProgressCount: count('IN_SERVICE'),
      submittedCount: count('SUBMITTED'),
      disputeCount: count('DISPUTE'),
      averageFirstHandlingSeconds30d: 252,
      firstHandlingSampleCount30d: 37,
      dispatchTimeoutCount30d: 2,
    })
  }, { auth: true })

  api.route('GET', ApiPath.staffOrderOrders, (ctx) => {
    const user = staff(ctx)
    if (!user) return fail(403, '没有订单客服权限')
    const status = (ctx.query.get('status') ?? '').trim().toUpperCase()
    const keyword = (ctx.query.get('keyword') ?? '').trim()
    const pageNum = Math.max(1, Number(ctx.query.get('pageNum') ?? 1) || 1)
    const pageSize = Math.min(100, Math.max(1, Number(ctx.query.get('pageSize') ?? 20) || 20))
    const rows = mine(user).filter((order) => (status ? order.status === status : true) && (!keyword || order.orderNo.includes(keyword) || order.externalOrderNo.includes(keyword)))
    return page(rows.slice((pageNum - 1) * pageSize, pageNum * pageSize).map(orderView), rows.length)
  }, { auth: true })

  // Finds the staff member's order of the path, or answers why not.
  const withOrder = (ctx: RouteContext, act: (order: StoredStaffOrder, body: Record<string, unknown>, user: StandinUser) => unknown) => {
    const user = staff(ctx)
    if (!user) return fail(403, '没有订单客服权限')
    const order = mine(user).find((entry) => entry.id === ctx.params.id)
    if (!order) return fail(404, '订单不存在或不在你的负责范围')
    return act(order, (ctx.body ?? {}) as Record<string, unknown>, user)
  }
  const event = (order: StoredStaffOrder, title: string, description = '') => {
    order.events = [...order.events, { title, description, time: serverClock(Date.now()) }]
    order.version += 1
  }
  const reasonOf = (body: Record<string, unknown>) => String(body.reason ?? '').trim().slice(0, 500)

  api.route('GET', `${ApiPath.staffOrderOrders}/:id`, (ctx) => withOrder(ctx, (order) => ok(orderView(order))), { auth: true })

  api.route('POST', `${ApiPath.staffOrderOrders}/:id/publish`, (ctx) => withOrder(ctx, (order) => {
    if (order.frozen) return fail(500, '订单已冻结，解冻后才能发布')
    if (order.status !== 'PENDING_DISPATCH') return fail(500, '只有待发布的订单可以发布到接单大厅')
    const now = Date.now()
    order.status = 'HALL_OPEN'
    order.hallPublishTime = serverClock(now)
    order.hallDeadline = serverClock(now + 30 * 60_000)
    order.csDispatchDeadline = ''
    event(order, '发布到接单大厅', '客服已发布，等待大神抢单')
    return ok()
  }), { auth: true })

  api.route('POST', `${ApiPath.staffOrderOrders}/:id/freeze`, (ctx) => withOrder(ctx, (order, body) => {
    const reason = reasonOf(body)
    if (!reason) return fail(500, '请填写冻结原因')
    if (order.frozen) return fail(500, '订单已冻结')
    if (ENDED.includes(order.status)) return fail(500, '订单已结束，不能冻结')
    Object.assign(order, { frozen: true, frozenReason: reason, frozenTime: serverClock(Date.now()) })
    event(order, '订单冻结', reason)
    return ok()
  }), { auth: true })

  api.route('POST', `${ApiPath.staffOrderOrders}/:id/unfreeze`, (ctx) => withOrder(ctx, (order, body) => {
    const reason = reasonOf(body)
    if (!reason) return fail(500, '请填写解冻原因')
    if (!order.frozen) return fail(500, '订单没有冻结')
    Object.assign(order, { frozen: false, frozenReason: '', frozenTime: '' })
    event(order, '解除冻结', reason)
    return ok()
  }), { auth: true })

  api.route('POST', `${ApiPath.staffOrderOrders}/:id/cancel`, (ctx) => withOrder(ctx, (order, body) => {
    const reason = reasonOf(body).slice(0, 200)
    if (!reason) return fail(500, '请填写撤销原因')
    if (!order.cancellable) return fail(500, '这一单不能撤销')
    order.status = 'CANCELLED'
    order.cancellable = false
    // An entered order's money came in through the outside channel: it goes back there, by hand.
    if (order.orderSource === 'EXTERNAL_CHANNEL') order.externalRefundPending = true
    event(order, '撤销录单', reason)
    return ok()
  }), { auth: true })

  api.route('POST', `${ApiPath.staffOrderOrders}/:id/external-refund`, (ctx) => withOrder(ctx, (order, body) => {
    if (!order.externalRefundPending) return fail(500, '这一单没有待处理的渠道退款')
    order.externalRefundPending = false
    const ledger = ledgerOf(state)
    const held = ledger.balance(inflightAccount(`external:${order.orderNo}`))
    if (held > 0) ledger.move(inflightAccount(`external:${order.orderNo}`), OUTSIDE, held, { bizType: 'external_refund', bizId: order.orderNo, title: '渠道退款' })
    event(order, '渠道退款已确认', String(body.remark ?? '').trim().slice(0, 200))
    return ok()
  }), { auth: true })

  api.route('GET', `${ApiPath.staffOrderOrders}/:id/im-target`, (ctx) => withOrder(ctx, (order) => {
    if (!order.groupChatId) return fail(500, '这一单还没有订单群')
    return ok({ conversationId: `GROUP${order.groupChatId}`, peerId: order.groupChatId, name: `订单群 · ${order.packageName}` })
  }), { auth: true })

  // ---- Entry of orders paid in an outside channel ----

  const liveNumber = (externalOrderNo: string) => area.orders.find((order) => order.externalOrderNo === externalOrderNo && order.status !== 'CANCELLED')

  api.route('GET', ApiPath.staffOrderBuyerLookup, (ctx) => {
    if (!staff(ctx)) return fail(403, '没有订单客服权限')
    const account = (ctx.query.get('account') ?? '').trim()
    // Exact accounts only: a phone number or a user name, never a part of one.
    const buyer = account ? state.users.find((user) => user.phone === account || user.username === account) : undefined
    if (!buyer) return fail(404, '未找到该账号')
    return ok({ userId: buyer.id, account: buyer.phone, nickname: buyer.nickname, avatar: buyer.avatar })
  }, { auth: true })

  api.route('GET', ApiPath.staffOrderExternalCheck, (ctx) => {
    if (!staff(ctx)) return fail(403, '没有订单客服权限')
    const number = (ctx.query.get('externalOrderNo') ?? '').trim()
    if (!number) return fail(500, '请填写第三方订单号')
    const used = liveNumber(number)
    return ok({ used: Boolean(used), message: used ? `该订单号已录入过（${used.orderNo}），请勿重复录单` : '' })
  }, { auth: true })

  api.route('POST', ApiPath.staffOrderOrders, (ctx) => {
    const user = staff(ctx)
    if (!user) return fail(403, '没有订单客服权限')
    const body = (ctx.body ?? {}) as Record<string, unknown>
    return ledgerOf(state).once(user.id, String(body.requestId ?? ''), body, () => {
      const refuse = (msg: string) => ({ applied: false, answer: fail(500, msg) })
      const game = GAMES.find((g) => g.id === String(body.gameId ?? ''))
      if (!game) return refuse('请先选择游戏')
      const serviceType = String(body.serviceType ?? '').toUpperCase()
      if (!['COMPANION', 'COACHING'].includes(serviceType)) return refuse('服务类型不正确')
      const zone = game.zones.find((z) => z.id === String(body.zoneId ?? ''))
      if (game.zones.length > 0 && !zone) return refuse('请选择区服')
      const externalOrderNo = String(body.externalOrderNo ?? '').trim()
      if (!externalOrderNo) return refuse('请填写第三方订单号')
      const buyerUserId = String(body.buyerUserId ?? '').trim()
      const buyer = buyerUserId ? state.users.find((u) => u.id === buyerUserId) : undefined
      const buyerRef = String(body.externalBuyerRef ?? '').trim()
      if (buyerUserId && !buyer) return refuse('买家账号不存在')
      if (!buyer && !buyerRef) return refuse('请填写买家标识')
      if (!buyer && !CLAIMABLE_NUMBER.test(externalOrderNo.replace(/\s+/g, ''))) return refuse('第三方订单号只能包含字母、数字、_ 和 -，长度 4~64')
      if (liveNumber(externalOrderNo)) return refuse('该订单号已录入过，请勿重复录单')
      let packageName: string
      let serviceSpec = ''
      let cents: number | null
      if (body.custom === true) {
        packageName = String(body.customTitle ?? '').trim().slice(0, 40)
        if (!packageName) return refuse('请填写订单标题')
        serviceSpec = String(body.customDescription ?? '').trim().slice(0, 300)
        cents = centsOf(body.customAmount)
        if (cents === null || cents < CUSTOM_MIN_CENTS || cents > CUSTOM_MAX_CENTS) return refuse(`订单金额需在 ¥${yuan(CUSTOM_MIN_CENTS)} ~ ¥${yuan(CUSTOM_MAX_CENTS)} 之间`)
      } else {
        const pkg = platformPackages(game.id, serviceType).find((p) => p.id === String(body.packageTemplateId ?? ''))
        if (!pkg) return refuse('请选择服务套餐')
        if (zone && pkg.zoneIds.length > 0 && !pkg.zoneIds.includes(zone.id)) return refuse('该套餐不适用于所选区服')
        packageName = pkg.packageName
        serviceSpec = pkg.serviceSpec
        cents = centsOf(pkg.price)
      }
      if (cents === null || cents <= 0) return refuse('订单金额不正确')
      const now = Date.now()
      const id = String(area.nextId++)
      const order = emptyStaffOrder({
        id,
        orderNo: `SO${String(now).slice(-8)}${id.slice(-4)}`,
        staffUserId: user.id,
        status: 'HALL_OPEN',
        orderSource: 'EXTERNAL_CHANNEL',
        gameId: game.id,
        gameName: game.gameName,
        serviceType,
        zoneName: zone?.zoneName ?? '',
        packageName,
        serviceSpec,
        totalCents: cents,
        buyerUserId: buyer?.id ?? null,
        buyerNickname: buyer?.nickname ?? buyerRef,
        externalBuyerRef: buyer ? '' : buyerRef,
        externalOrderNo,
        scheduleText: serviceType === 'COMPANION' ? String(body.scheduleText ?? '').trim().slice(0, 40) : '',
        buyerNote: String(body.buyerNote ?? '').trim().slice(0, 200),
        createTime: serverClock(now),
        payTime: serverClock(now),
        hallPublishTime: serverClock(now),
        hallDeadline: serverClock(now + 30 * 60_000),
        cancellable: true,
        events: [
          { title: '创建订单', description: '渠道录单，创建即视为已收款', time: serverClock(now) },
          { title: '发布到接单大厅', description: '录单后自动发布', time: serverClock(now) },
        ],
      })
      // The buyer paid the channel: the money enters the platform's books from outside, held for the order.
      ledgerOf(state).move(OUTSIDE, inflightAccount(`external:${order.orderNo}`), cents, { bizType: 'external_order', bizId: order.orderNo, title: '渠道录单收款' })
      area.orders.unshift(order)
      return { applied: true, answer: ok(order.orderNo) }
    })
  }, { auth: true })

  /** {externalOrderNo?}: the staff orders (all, or those of one outside number) as the workbench reads them. */
  api.control('staff-orders', (body) => {
    const number = String(body.externalOrderNo ?? '').trim()
    return area.orders.filter((order) => !number || order.externalOrderNo === number).map(orderView)
  })
}
