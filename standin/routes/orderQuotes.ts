// Quotes between buyers, order-service staff and providers: consultations ("找客服") with their reception
// and child quotes, the package and custom orders sent from the private chat, their payment (through the
// ledger, replaying a repeated request id), their end, and the live states of quote cards. Issuing a quote
// pushes a quote card into the private chat; receiving a consultation sends the staff member's welcome.
// Demo seed: 13800000001 has an open consultation with 13800000002 and quotes in every status.
import { ApiPath } from '../../ui/core/apiPath'
import { fail, ok, type RouteContext, type StandinApi } from '../api'
import { consumptionAccount, ledgerOf } from '../ledger'
import type { StandinState, StandinUser } from '../state'
import { GAMES } from '../market/seed'
import { marketOf } from '../marketWorld'
import { platformPackages } from './packageTemplates'
import { escrowPayment, placeServiceOrder } from '../serviceOrderSink'
import { holdCardStateAnswer, quoteCardOverride, registerCardStateControl } from '../cardStates'

export interface Quote {
  id: string
  quoteNo: string
  orderSource: string
  issuerType: string
  quoteKind: string
  status: string
  issuerUserId: string
  buyerUserId: string
  gameId: string
  serviceType: string
  zoneId: string | null
  requirementText: string
  title: string
  description: string
  serviceSpec: string
  packageTemplateId: string | null
  authorizationId: string | null
  /** Whole cents; null for a consultation without an amount. */
  amountCents: number | null
  csAcceptedTime: string | null
  sentTime: string | null
  expireTime: string | null
  createTime: string
  orderId: string | null
  orderNo: string | null
  endReason: string
  version: number
  parentQuoteId: string | null
  csPreference: string
}

export interface QuotePolicy {
  minAmount: string
  maxAmount: string
  expireHours: number
}

interface QuoteArea {
  quotes: Quote[]
  nextId: number
  policy: QuotePolicy
  /** Staff who went offline (their consultations are not assigned anew). */
  offlineStaff: Set<string>
}

type Body = Record<string, unknown>

const pad = (n: number) => String(n).padStart(2, '0')

export function serverTime(ms: number): string {
  // The platform writes times in UTC+08:00 without a zone.
  const d = new Date(ms + 8 * 3600_000)
  return `${d.getUTCFullYear()}-${pad(d.getUTCMonth() + 1)}-${pad(d.getUTCDate())} ${pad(d.getUTCHours())}:${pad(d.getUTCMinutes())}:${pad(d.getUTCSeconds())}`
}

function textOf(value: unknown): string {
  return value === null || value === undefined ? '' : String(value).trim()
}

/** Exact cents of a yuan text or number with at most two decimals; null otherwise. */
export function centsOf(value: unknown): number | null {
  const match = /^(\d{1,9})(?:\.(\d{1,2}))?$/.exec(textOf(value))
  if (!match) return null
  return Number(match[1]) * 100 + Number((match[2] ?? '').padEnd(2, '0'))
}

function yuan(cents: number | null): string | null {
  if (cents === null) return null
  return `${Math.floor(cents / 100)}.${String(cents % 100).padStart(2, '0')}`
}

export function quoteArea(state: StandinState): QuoteArea {
  return state.areas.get('orderQuotes') as QuoteArea
}

function roleHolders(state: StandinState, role: string): string[] {
  const home = state.areas.get('home') as { roles: Map<string, string[]> } | undefined
  if (!home) return []
  return [...home.roles].filter(([, roles]) => roles.includes(role)).map(([userId]) => userId)
}

function gameName(gameId: string): string {
  return GAMES.find((game) => game.id === gameId)?.gameName ?? ''
}

function zoneName(gameId: string, zoneId: string | null): string {
  if (!zoneId) return ''
  return GAMES.find((game) => game.id === gameId)?.zones.find((zone) => zone.id === zoneId)?.zoneName ?? ''
}

function seed(state: StandinState): QuoteArea {
  const area: QuoteArea = { quotes: [], nextId: 1, policy: { minAmount: '1.00', maxAmount: '50000.00', expireHours: 24 }, offlineStaff: new Set() }
  const buyer = state.findUserByAccount('13800000001')
  const staff = state.findUserByAccount('13800000002')
  if (!buyer || !staff) return area
  const now = Date.now()
  const add = (fields: Partial<Quote>): Quote => {
    const quote = newQuote(area, { issuerUserId: staff.id, buyerUserId: buyer.id, gameId: '101', serviceType: 'COMPANION', createTime: serverTime(now - 3600_000), ...fields })
    return quote
  }
  const consult = add({ orderSource: 'HOME_CUSTOM', issuerType: 'STAFF', status: 'REQUESTED', csAcceptedTime: serverTime(now - 3000_000), requirementText: '来自首页「找客服」', expireTime: serverTime(now + 20 * 3600_000) })
  add({ orderSource: 'HOME_CUSTOM', issuerType: 'STAFF', parentQuoteId: consult.id, status: 'SENT', title: '双排开黑 10 局', description: '晚上 8 点后', amountCents: 12000, zoneId: '1011', sentTime: serverTime(now - 2000_000), expireTime: serverTime(now + 20 * 3600_000) })
  add({ orderSource: 'HOME_CUSTOM', issuerType: 'STAFF', parentQuoteId: consult.id, status: 'CANCELLED', title: '上分陪练 5 局', amountCents: 6600, zoneId: '1011', endReason: '客服撤回' })
  add({ orderSource: 'CUSTOM_ORDER', issuerType: 'PROVIDER', quoteKind: 'PACKAGE', status: 'PAID', title: '娱乐陪玩 1 小时', amountCents: 2000, zoneId: '1012', orderId: 'SEED-Q-PAID', orderNo: 'SO20261201000001' })
  add({ orderSource: 'CUSTOM_ORDER', issuerType: 'PROVIDER', status: 'EXPIRED', title: '周末连麦', amountCents: 5000, endReason: '超时未支付，已自动关闭' })
  add({ orderSource: 'CUSTOM_ORDER', issuerType: 'PROVIDER', status: 'SENT', title: '<b>夜猫</b>专属陪玩', description: '<img src=x onerror=alert(1)>', amountCents: 8850, zoneId: '1013', expireTime: serverTime(now + 10 * 3600_000) })
  return area
}

function newQuote(area: QuoteArea, fields: Partial<Quote> & Pick<Quote, 'issuerUserId' | 'buyerUserId' | 'gameId' | 'serviceType'>): Quote {
  const id = `Q${String(area.nextId).padStart(4, '0')}`
  const quote: Quote = {
    id,
    quoteNo: `QN2026120${String(area.nextId).padStart(6, '0')}`,
    orderSource: 'CUSTOM_ORDER',
    issuerType: 'PROVIDER',
    quoteKind: 'CUSTOM',
    status: 'SENT',
    zoneId: null,
    requirementText: '',
    title: '',
    description: '',
    serviceSpec: '',
    packageTemplateId: null,
    authorizationId: null,
    amountCents: null,
    csAcceptedTime: null,
    sentTime: null,
    expireTime: null,
    createTime: serverTime(Date.now()),
    orderId: null,
    orderNo: null,
    endReason: '',
    version: 1,
    parentQuoteId: null,
    csPreference: 'RETURN',
    ...fields,
  }
  area.nextId += 1
  area.quotes.push(quote)
  return quote
}

export function register(api: StandinApi): void {
  const { state } = api
  let area = seed(state)
  state.areas.set('orderQuotes', area)
  state.onReset('orderQuotes', () => {
    area = seed(state)
    state.areas.set('orderQuotes', area)
  })

  const me = (ctx: RouteContext) => ctx.user as StandinUser
  const user = (id: string) => state.findUser(id)
  const isOpen = (quote: Quote) => quote.status === 'REQUESTED' || quote.status === 'SENT'
  const isConsultation = (quote: Quote) => quote.orderSource === 'HOME_CUSTOM' && !quote.parentQuoteId
  const childrenOf = (quote: Quote) => area.quotes.filter((q) => q.parentQuoteId === quote.id)
  const chat = () => state.services.get('chatWorld') as { injectMessage(input: Record<string, unknown>): unknown } | undefined

  function expireDue(): void {
    const now = serverTime(Date.now())
    for (const quote of area.quotes) {
      if (isOpen(quote) && quote.expireTime && quote.expireTime < now) {
        quote.status = 'EXPIRED'
        quote.endReason = '超时未处理，已自动关闭'
      }
    }
  }

  function view(quote: Quote, viewer: StandinUser | null, withChildren = true): Record<string, unknown> {
    const buyer = user(quote.buyerUserId)
    const issuer = user(quote.issuerUserId)
    const children = childrenOf(quote)
    const sent = children.filter((c) => c.sentTime || c.status !== 'REQUESTED')
    return {
      id: quote.id,
      quoteNo: quote.quoteNo,
      orderSource: quote.orderSource,
      issuerType: quote.issuerType,
      quoteKind: quote.quoteKind,
      viewerRole: viewer && viewer.id === quote.issuerUserId ? 'ISSUER' : 'BUYER',
      status: quote.status,
      gameId: quote.gameId,
      gameName: gameName(quote.gameId),
      serviceType: quote.serviceType,
      zoneId: quote.zoneId,
      zoneName: zoneName(quote.gameId, quote.zoneId),
      requirementText: quote.requirementText,
      title: quote.title,
      description: quote.description,
      serviceSpec: quote.serviceSpec,
      amount: yuan(quote.amountCents),
      buyerName: buyer?.nickname ?? '',
      buyerAvatar: buyer?.avatar ?? '',
      issuerName: issuer?.nickname ?? '',
      issuerAvatar: issuer?.avatar ?? '',
      issuerImUserId: issuer?.imUserId ?? '',
      buyerImUserId: buyer?.imUserId ?? '',
      csAcceptedTime: quote.csAcceptedTime,
      sentTime: quote.sentTime,
      expireTime: quote.expireTime,
      orderId: quote.orderId,
      orderNo: quote.orderNo,
      endReason: quote.endReason,
      version: quote.version,
      createTime: quote.createTime,
      csOffline: area.offlineStaff.has(quote.issuerUserId),
      parentQuoteId: quote.parentQuoteId,
      sentCount: isConsultation(quote) ? sent.length : 0,
      paidCount: isConsultation(quote) ? children.filter((c) => c.status === 'PAID').length : 0,
      pendingCount: isConsultation(quote) ? children.filter((c) => c.status === 'SENT').length : 0,
      children: withChildren && isConsultation(quote) ? children.map((c) => view(c, viewer, false)) : [],
    }
  }

  /** Sends the quote card of a quote from its issuer into the private chat with the buyer. */
  function pushCard(quote: Quote): void {
    const issuer = user(quote.issuerUserId)
    const buyer = user(quote.buyerUserId)
    const world = chat()
    if (!issuer || !buyer || !world) return
    const card = {
      type: 'bv_order_quote',
      ver: 1,
      data: {
        quoteId: quote.id,
        quoteNo: quote.quoteNo,
        orderSource: quote.orderSource,
        issuerType: quote.issuerType,
        quoteKind: quote.quoteKind,
        status: quote.status,
        title: quote.title,
        content: quote.description,
        amount: yuan(quote.amountCents),
        expireAtMs: quote.expireTime ? Date.now() + area.policy.expireHours * 3600_000 : null,
        zoneName: zoneName(quote.gameId, quote.zoneId),
      },
    }
    world.injectMessage({ from: issuer.imUserId, to: buyer.imUserId, type: 'TIMCustomElem', payload: { data: JSON.stringify(card), description: `[订单] ${quote.title}`, extension: '' } })
  }

  function sendText(from: StandinUser, to: StandinUser, text: string): void {
    chat()?.injectMessage({ from: from.imUserId, to: to.imUserId, type: 'TIMTextElem', payload: { text } })
  }

  function ownQuote(ctx: RouteContext, role: 'issuer' | 'buyer' | 'either'): Quote | ReturnType<typeof fail> {
    expireDue()
    const quote = area.quotes.find((q) => q.id === ctx.params.id)
    if (!quote) return fail(404, '报价单不存在')
    const id = me(ctx).id
    const allowed = role === 'either' ? quote.issuerUserId === id || quote.buyerUserId === id : role === 'issuer' ? quote.issuerUserId === id : quote.buyerUserId === id
    if (!allowed) return fail(403, '无权操作该报价单')
    return quote
  }

  // ---- Reading ----

  api.route('GET', ApiPath.orderQuotePolicy, () => ok(area.policy), { auth: true })

  api.route('GET', ApiPath.orderQuoteConsult, (ctx) => {
    expireDue()
    const peer = textOf(ctx.query.get('peer'))
    const buyer = state.users.find((u) => u.imUserId === peer)
    const quote = buyer ? area.quotes.find((q) => isConsultation(q) && q.issuerUserId === me(ctx).id && q.buyerUserId === buyer.id && isOpen(q)) : undefined
    return ok(quote ? view(quote, me(ctx)) : null)
  }, { auth: true })

  /** The consultations with this staff account that wait for reception. */
  api.route('GET', ApiPath.orderQuoteAwaitingAccept, (ctx) => {
    expireDue()
    const waiting = area.quotes.filter((q) => isConsultation(q) && q.issuerUserId === me(ctx).id && q.status === 'REQUESTED' && !q.csAcceptedTime)
    return ok(waiting.map((q) => view(q, me(ctx))))
  }, { auth: true })

  const listOf = (ctx: RouteContext, side: 'buyerUserId' | 'issuerUserId') => {
    expireDue()
    const status = textOf(ctx.query.get('status')).toUpperCase()
    const rows = area.quotes
      .filter((q) => q[side] === me(ctx).id && !q.parentQuoteId && (!status || q.status === status))
      .sort((a, b) => b.createTime.localeCompare(a.createTime) || b.id.localeCompare(a.id))
    return ok(rows.map((q) => view(q, me(ctx))))
  }
  api.route('GET', ApiPath.orderQuoteMine, (ctx) => listOf(ctx, 'buyerUserId'), { auth: true })
  api.route('GET', ApiPath.orderQuoteIssued, (ctx) => listOf(ctx, 'issuerUserId'), { auth: true })

  registerCardStateControl(api)
  api.route('GET', ApiPath.orderQuoteCardStates, async (ctx) => {
    await holdCardStateAnswer(state)
    expireDue()
    const ids = textOf(ctx.query.get('ids')).split(',').map((id) => id.trim()).filter(Boolean)
    return ok(ids.flatMap((id) => {
      const status = quoteCardOverride(state, id) ?? area.quotes.find((q) => q.id === id)?.status
      return status ? [{ quoteId: id, status }] : []
    }))
  }, { auth: true })

  api.route('GET', ApiPath.orderQuoteReturnCs, (ctx) => {
    const gameId = textOf(ctx.query.get('gameId'))
    const serviceType = textOf(ctx.query.get('serviceType')).toUpperCase()
    const last = [...area.quotes].reverse().find((q) => isConsultation(q) && q.buyerUserId === me(ctx).id && q.gameId === gameId && q.serviceType === serviceType)
    const staff = last ? user(last.issuerUserId) : undefined
    if (!staff) return ok(null)
    const available = roleHolders(state, 'ORDER_SERVICE').includes(staff.id) && !area.offlineStaff.has(staff.id)
    return ok({ nickname: staff.nickname, avatar: staff.avatar, available, unavailableReason: available ? '' : '客服已离线' })
  }, { auth: true })

  api.route('GET', `${ApiPath.orderQuotes}/:id`, (ctx) => {
    const quote = ownQuote(ctx, 'either')
    if ('code' in quote) return quote
    return ok(view(quote, me(ctx)))
  }, { auth: true })

  // ---- Creating ----

  const ledger = () => ledgerOf(state)

  api.route('POST', ApiPath.orderQuoteRequirements, (ctx) => {
    const body = (ctx.body ?? {}) as Body
    const buyer = me(ctx)
    return ledger().once(buyer.id, textOf(body.requestId), body, () => {
      const gameId = textOf(body.gameId)
      const serviceType = textOf(body.serviceType).toUpperCase()
      if (!GAMES.some((game) => game.id === gameId)) return { applied: false, answer: fail(400, '请选择游戏') }
      const preference = textOf(body.csPreference).toUpperCase() === 'OTHER' ? 'OTHER' : 'RETURN'
      const online = roleHolders(state, 'ORDER_SERVICE').filter((id) => id !== buyer.id && !area.offlineStaff.has(id))
      const last = [...area.quotes].reverse().find((q) => isConsultation(q) && q.buyerUserId === buyer.id && q.gameId === gameId && q.serviceType === serviceType)
      let staffId: string | undefined
      if (preference === 'RETURN' && last && online.includes(last.issuerUserId)) staffId = last.issuerUserId
      else if (preference === 'OTHER') {
        const others = online.filter((id) => id !== last?.issuerUserId)
        if (others.length === 0 && last && online.includes(last.issuerUserId)) {
          return { applied: false, answer: fail(4092, `目前只有上次为你服务的客服「${user(last.issuerUserId)?.nickname ?? ''}」在线`) }
        }
        staffId = others[0]
      } else staffId = online[0]
      if (!staffId) return { applied: false, answer: fail(500, '暂时没有在线的订单客服，请稍后再试') }
      // An open consultation with the same staff member continues instead of opening a second one.
      const open = area.quotes.find((q) => isConsultation(q) && isOpen(q) && q.buyerUserId === buyer.id && q.issuerUserId === staffId)
      const quote =
        open ??
        newQuote(area, {
          orderSource: 'HOME_CUSTOM',
          issuerType: 'STAFF',
          status: 'REQUESTED',
          issuerUserId: staffId,
          buyerUserId: buyer.id,
          gameId,
          serviceType,
          requirementText: textOf(body.requirement) || '来自首页「找客服」',
          csPreference: preference,
          expireTime: serverTime(Date.now() + area.policy.expireHours * 3600_000),
        })
      return { applied: true, answer: ok(view(quote, buyer)) }
    })
  }, { auth: true })

  /** A quote body: a package of the list, or a title, a description and an amount within the policy. */
  function quoteContent(body: Body, packages: { id: string; packageName: string; description: string; serviceSpec: string; priceCents: number }[]): Partial<Quote> | string {
    const packageTemplateId = textOf(body.packageTemplateId)
    if (packageTemplateId) {
      const pkg = packages.find((p) => p.id === packageTemplateId)
      if (!pkg) return '套餐不存在或已下架'
      return { quoteKind: 'PACKAGE', packageTemplateId, title: pkg.packageName, description: pkg.description, serviceSpec: pkg.serviceSpec, amountCents: pkg.priceCents }
    }
    const title = textOf(body.title)
    if (!title) return '请填写订单标题'
    if (title.length > 40) return '订单标题最多 40 个字'
    const description = textOf(body.description)
    if (description.length > 300) return '服务说明最多 300 个字'
    const cents = centsOf(body.amount)
    const min = centsOf(area.policy.minAmount) ?? 0
    const max = centsOf(area.policy.maxAmount) ?? 0
    if (cents === null || cents <= 0) return '请填写正确的金额'
    if (cents < min || cents > max) return `金额范围为 ${area.policy.minAmount} ~ ${area.policy.maxAmount}`
    return { quoteKind: 'CUSTOM', title, description, amountCents: cents }
  }

  function issue(ctx: RouteContext, kind: 'provider' | 'direct') {
    const body = (ctx.body ?? {}) as Body
    const issuer = me(ctx)
    return ledger().once(issuer.id, textOf(body.requestId), body, () => {
      const buyer = state.findUserByAccount(textOf(body.buyerPublicUserId))
      if (!buyer || buyer.id === issuer.id) return { applied: false, answer: fail(400, '找不到这位买家') }
      let gameId = textOf(body.gameId)
      let serviceType = textOf(body.serviceType).toUpperCase()
      let parentQuoteId: string | null = null
      let orderSource = 'CUSTOM_ORDER'
      let packages: { id: string; packageName: string; description: string; serviceSpec: string; priceCents: number; zoneIds: string[] }[]
      if (kind === 'direct') {
        if (!roleHolders(state, 'ORDER_SERVICE').includes(issuer.id)) return { applied: false, answer: fail(403, '只有订单客服可以发单') }
        if (!GAMES.some((game) => game.id === gameId) || !serviceType) return { applied: false, answer: fail(400, '请选择游戏和服务类型') }
        const consult = area.quotes.find((q) => isConsultation(q) && isOpen(q) && q.issuerUserId === issuer.id && q.buyerUserId === buyer.id)
        parentQuoteId = consult?.id ?? null
        orderSource = 'HOME_CUSTOM'
        packages = platformPackages(gameId, serviceType).map((p) => ({ ...p, priceCents: centsOf(p.price) ?? 0 }))
      } else {
        const authorization = providerAuthorization(state, issuer, textOf(body.authorizationId))
        if (!authorization) return { applied: false, answer: fail(400, '服务授权无效') }
        gameId = authorization.gameId
        serviceType = authorization.serviceType
        packages = authorization.packages
      }
      const content = quoteContent(body, packages)
      if (typeof content === 'string') return { applied: false, answer: fail(400, content) }
      const zoneId = textOf(body.zoneId) || null
      const quote = newQuote(area, {
        ...content,
        orderSource,
        issuerType: kind === 'direct' ? 'STAFF' : 'PROVIDER',
        status: 'SENT',
        issuerUserId: issuer.id,
        buyerUserId: buyer.id,
        gameId,
        serviceType,
        zoneId,
        authorizationId: kind === 'provider' ? textOf(body.authorizationId) : null,
        parentQuoteId,
        sentTime: serverTime(Date.now()),
        expireTime: serverTime(Date.now() + area.policy.expireHours * 3600_000),
      })
      if (parentQuoteId) {
        const consult = area.quotes.find((q) => q.id === parentQuoteId)
        if (consult) {
          consult.version += 1
          consult.expireTime = serverTime(Date.now() + area.policy.expireHours * 3600_000)
        }
      }
      pushCard(quote)
      return { applied: true, answer: ok(view(quote, issuer)) }
    })
  }

  api.route('POST', ApiPath.orderQuoteProvider, (ctx) => issue(ctx, 'provider'), { auth: true })
  api.route('POST', ApiPath.orderQuoteDirect, (ctx) => issue(ctx, 'direct'), { auth: true })

  // ---- Acting on one quote ----

  api.route('POST', `${ApiPath.orderQuotes}/:id/accept`, (ctx) => {
    const quote = ownQuote(ctx, 'issuer')
    if ('code' in quote) return fail(400, quote.msg)
    if (!isOpen(quote)) return fail(400, '这次咨询已经结束')
    if (!quote.csAcceptedTime) {
      quote.csAcceptedTime = serverTime(Date.now())
      quote.version += 1
      const buyer = user(quote.buyerUserId)
      const staffArea = state.areas.get('staffOrders') as { welcomeOf?(userId: string, serviceLabel: string): string } | undefined
      const label = quote.serviceType === 'COMPANION' ? '陪玩' : '教学'
      const welcome = staffArea?.welcomeOf?.(me(ctx).id, label) ?? `你好，我是订单客服${me(ctx).nickname}，这次${label}有什么需求可以直接告诉我～`
      if (buyer) sendText(me(ctx), buyer, welcome)
    }
    return ok(view(quote, me(ctx)))
  }, { auth: true })

  api.route('POST', `${ApiPath.orderQuotes}/:id/cancel`, (ctx) => {
    const quote = ownQuote(ctx, 'either')
    if ('code' in quote) return fail(400, quote.msg)
    if (!isOpen(quote)) return fail(400, '报价单已结束')
    const reason = textOf(((ctx.body ?? {}) as Body).reason)
    const byIssuer = quote.issuerUserId === me(ctx).id
    quote.status = 'CANCELLED'
    quote.version += 1
    quote.endReason = reason || (isConsultation(quote) ? '咨询已结束' : byIssuer ? '发单人已撤回' : '买家已取消')
    if (isConsultation(quote)) {
      for (const child of childrenOf(quote)) {
        if (child.status === 'SENT') {
          child.status = 'CANCELLED'
          child.version += 1
          child.endReason = '咨询已结束'
        }
      }
    }
    return ok(view(quote, me(ctx)))
  }, { auth: true })

  api.route('POST', `${ApiPath.orderQuotes}/:id/pay`, (ctx) => {
    const body = (ctx.body ?? {}) as Body
    const buyer = me(ctx)
    const found = ownQuote(ctx, 'buyer')
    if ('code' in found) return found
    const quote = found
    // A retry is the same payment whatever the buyer's free-text note says by then: what is paid for is
    // the quote in the version that was shown.
    return ledger().once(buyer.id, textOf(body.requestId), { quoteId: quote.id, version: body.version }, () => {
      if (quote.status !== 'SENT' || quote.amountCents === null) return { applied: false, answer: fail(400, quote.status === 'PAID' ? '报价单已支付' : '报价单已结束，无法支付') }
      if (Number(body.version) !== quote.version) return { applied: false, answer: fail(409, '报价单已更新，请刷新后再试') }
      if (!buyer.fundPassword) return { applied: false, answer: fail(500, '请先设置资金密码') }
      if (textOf(body.fundPassword) !== buyer.fundPassword) return { applied: false, answer: fail(500, '资金密码错误') }
      if (ledger().balance(consumptionAccount(buyer.id)) < quote.amountCents) return { applied: false, answer: fail(500, '余额不足，请先充值') }
      const buyerNote = textOf(body.buyerNote).slice(0, 200)
      const placed = placeServiceOrder(state, {
        buyerUserId: buyer.id,
        providerUserId: quote.orderSource === 'CUSTOM_ORDER' ? quote.issuerUserId : null,
        orderSource: quote.orderSource === 'CUSTOM_ORDER' ? 'CUSTOM_ORDER' : 'HOME_CUSTOM',
        status: quote.orderSource === 'CUSTOM_ORDER' ? 'ACCEPTED' : 'HALL_OPEN',
        gameId: quote.gameId,
        serviceType: quote.serviceType,
        zoneId: quote.zoneId,
        packageName: quote.title,
        serviceSpec: quote.serviceSpec,
        totalCents: quote.amountCents,
        buyerNote,
        scheduleText: '',
      })
      escrowPayment(state, placed.order, consumptionAccount(buyer.id))
      quote.status = 'PAID'
      quote.version += 1
      quote.orderId = placed.order.id
      quote.orderNo = placed.order.orderNo
      return { applied: true, answer: ok(placed.view(buyer.id)) }
    })
  }, { auth: true })

  // ---- Controls ----

  /** {staff, buyer} (phone or id), optional status and counts: a waiting consultation of that buyer with that staff account. */
  api.control('order-quote-consult', (body) => {
    const staff = state.findUserByAccount(String(body.staff ?? ''))
    const buyer = state.findUserByAccount(String(body.buyer ?? ''))
    if (!staff || !buyer) throw new Error('unknown staff or buyer')
    const quote = newQuote(area, {
      orderSource: 'HOME_CUSTOM',
      issuerType: 'STAFF',
      status: String(body.status ?? 'REQUESTED'),
      issuerUserId: staff.id,
      buyerUserId: buyer.id,
      gameId: String(body.gameId ?? '101'),
      serviceType: String(body.serviceType ?? 'COMPANION'),
      requirementText: '来自首页「找客服」',
      expireTime: serverTime(Date.now() + area.policy.expireHours * 3600_000),
    })
    return view(quote, staff)
  })

  /** {id, ...fields}: changes a quote as the server would (status, amount in cents, expiry ...); {policy}: the quote policy. */
  api.control('quote-put', (body) => {
    if (body.policy && typeof body.policy === 'object') Object.assign(area.policy, body.policy)
    if (body.offlineStaff !== undefined) {
      const staff = state.findUserByAccount(String(body.offlineStaff))
      if (staff) area.offlineStaff.add(staff.id)
    }
    if (!body.id) return area.policy
    const quote = area.quotes.find((q) => q.id === String(body.id))
    if (!quote) throw new Error(`unknown quote ${String(body.id)}`)
    const { id: _id, policy: _policy, offlineStaff: _offline, ...fields } = body
    Object.assign(quote, fields)
    return quote
  })

  api.control('order-quotes', () => area.quotes)
}

/** One active authorisation of a provider with its listed packages (from the provider desk when it keeps them, else the marketplace's seed). */
export function providerAuthorization(
  state: StandinState,
  provider: StandinUser,
  authorizationId: string,
): { gameId: string; serviceType: string; zoneIds: string[]; packages: { id: string; packageName: string; description: string; serviceSpec: string; priceCents: number; zoneIds: string[] }[] } | null {
  const market = marketOf(state)
  const row = market.providers.find((p) => p.publicUserId === provider.publicUserId)
  const packages = ((row?.packages as Record<string, unknown>[] | undefined) ?? []).filter((p) => String(p.authorizationId ?? '') === authorizationId)
  if (!authorizationId || packages.length === 0) return null
  const first = packages[0]
  return {
    gameId: String(first.gameId),
    serviceType: String(first.serviceType),
    zoneIds: [...new Set(packages.flatMap((p) => (p.zoneIds as string[]) ?? []))],
    packages: packages.map((p) => ({
      id: String(p.packageTemplateId),
      packageName: String(p.packageName ?? ''),
      description: String(p.description ?? ''),
      serviceSpec: String(p.serviceSpec ?? ''),
      priceCents: centsOf(String(p.price)) ?? Math.round(Number(p.price) * 100),
      zoneIds: ((p.zoneIds as string[]) ?? []).map(String),
    })),
  }
}
