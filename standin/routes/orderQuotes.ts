// Consultations between a buyer and the order-service staff: the open consultation with a peer, its
// acceptance (reception) and its end, and the buyers still waiting for reception. A control opens a waiting consultation for tests and demos.
import { fail, ok, type RouteContext, type StandinApi } from '../api'

export interface Consultation {
  id: string
  quoteNo: string
  staffUserId: string
  buyerImUserId: string
  status: string
  orderSource: string
  parentQuoteId: string | null
  csAcceptedTime: string | null
  sentCount: number
  paidCount: number
  pendingCount: number
  cancelReason: string
}

export function register(api: StandinApi): void {
  const { state } = api
  const quotes: Consultation[] = []
  let nextId = 1
  state.areas.set('orderQuotes', quotes)
  state.onReset('orderQuotes', () => {
    quotes.splice(0)
    nextId = 1
  })
  const me = (ctx: RouteContext) => (ctx.user as { id: string }).id
  const open = (quote: Consultation) => quote.status !== 'CANCELLED' && quote.status !== 'COMPLETED'
  const view = (quote: Consultation) => ({ ...quote, id: quote.id, staffUserId: undefined, buyerImUserId: quote.buyerImUserId })

  api.route('GET', '/app/order-quotes/consult', (ctx) => {
    const peer = (ctx.query.get('peer') ?? '').trim()
    const quote = quotes.find((q) => q.staffUserId === me(ctx) && q.buyerImUserId === peer && open(q))
    return ok(quote ? view(quote) : null)
  }, { auth: true })

  /** The buyers whose consultation with this staff account waits for reception. */
  api.route('GET', '/app/order-quotes/awaiting-accept', (ctx) => {
    const waiting = quotes.filter((q) => q.staffUserId === me(ctx) && q.status === 'REQUESTED' && !q.csAcceptedTime && q.orderSource === 'HOME_CUSTOM' && !q.parentQuoteId)
    return ok(waiting.map(view))
  }, { auth: true })

  function mine(ctx: RouteContext): Consultation | string {
    const quote = quotes.find((q) => q.id === ctx.params.id)
    if (!quote) return '报价单不存在'
    if (quote.staffUserId !== me(ctx)) return '无权操作该报价单'
    return quote
  }

  api.route('POST', '/app/order-quotes/:id/accept', (ctx) => {
    const quote = mine(ctx)
    if (typeof quote === 'string') return fail(400, quote)
    if (!open(quote)) return fail(400, '这次咨询已经结束')
    if (!quote.csAcceptedTime) quote.csAcceptedTime = new Date().toISOString()
    return ok(view(quote))
  }, { auth: true })

  api.route('POST', '/app/order-quotes/:id/cancel', (ctx) => {
    const quote = mine(ctx)
    if (typeof quote === 'string') return fail(400, quote)
    quote.status = 'CANCELLED'
    quote.cancelReason = String(((ctx.body ?? {}) as Record<string, unknown>).reason ?? '')
    return ok(view(quote))
  }, { auth: true })

  /** {staff, buyer} (phone or id): a waiting consultation of that buyer with that staff account. */
  api.control('order-quote-consult', (body) => {
    const staff = state.findUserByAccount(String(body.staff ?? ''))
    const buyer = state.findUserByAccount(String(body.buyer ?? ''))
    if (!staff || !buyer) throw new Error('unknown staff or buyer')
    const quote: Consultation = {
      id: String(nextId),
      quoteNo: `Q${String(nextId).padStart(6, '0')}`,
      staffUserId: staff.id,
      buyerImUserId: buyer.imUserId,
      status: String(body.status ?? 'REQUESTED'),
      orderSource: 'HOME_CUSTOM',
      parentQuoteId: null,
      csAcceptedTime: null,
      sentCount: Number(body.sentCount ?? 0),
      paidCount: Number(body.paidCount ?? 0),
      pendingCount: Number(body.pendingCount ?? 0),
      cancelReason: '',
    }
    nextId += 1
    quotes.push(quote)
    return quote
  })

  api.control('order-quotes', () => quotes)
}
