// The quote calls: consultations ("找客服"), the orders staff and providers send from the private chat,
// their payment, reception and end. Every answer is read by the quote reader; every failure becomes an
// ApiError with the server's message or the operation's own fallback text.
import { syncBalanceAfterPayment } from '@/auth'
import { callApi } from '@/core/apiCall'
import { ApiPath } from '@/core/apiPath'
import { ApiError, asObject, decodeData, objects, text } from '@/core/envelope'
import { http } from '@/core/http'
import { normalizeOrderQuote, normalizeQuotePolicy, normalizeReturnCs, type OrderQuote, type QuotePolicy, type ReturnCsStaff } from './quoteRules'
import { normalizeServiceOrder, type ServiceOrder } from './serviceOrder'

export * from './quoteRules'

/** The order content of a provider's or a staff member's quote: a package, or a title, text and amount. */
export type QuoteBody = { zoneId: string | null } & ({ packageTemplateId: string } | { title: string; description: string; amount: string })

export interface RequirementRequest {
  gameId: string
  serviceType: string
  requirement: string
  requestId: string
  csPreference?: 'RETURN' | 'OTHER'
}

export type ProviderQuoteRequest = { buyerPublicUserId: string; authorizationId: string; requestId: string } & QuoteBody
export type DirectQuoteRequest = { buyerPublicUserId: string; gameId: string; serviceType: string; requestId: string } & QuoteBody

export interface QuotePayment {
  requestId: string
  fundPassword: string
  buyerNote: string
}

function quotePath(id: string, action = ''): string {
  return `${ApiPath.orderQuotes}/${encodeURIComponent(id)}${action ? `/${action}` : ''}`
}

function readQuote(fallback: string) {
  return (raw: unknown): OrderQuote => {
    const quote = normalizeOrderQuote(decodeData(raw, fallback))
    if (!quote) throw new ApiError(fallback)
    return quote
  }
}

function readQuoteList(fallback: string) {
  return (raw: unknown): OrderQuote[] => {
    const data = decodeData(raw, fallback)
    const rows = Array.isArray(data) ? data : asObject(data)?.rows
    return objects(rows, (row) => normalizeOrderQuote(row)).filter((quote): quote is OrderQuote => quote !== null)
  }
}

function statusParams(status?: string): Record<string, unknown> | undefined {
  const value = text(status)
  return value ? { status: value } : undefined
}

function postQuote(path: string, body: unknown, fallback: string): Promise<OrderQuote> {
  return callApi(fallback, () => http.post(path, body), readQuote(fallback))
}

export const orderQuoteRepository = {
  createRequirement(request: RequirementRequest): Promise<OrderQuote> {
    const body = { ...request, csPreference: request.csPreference ?? 'RETURN' }
    return postQuote(ApiPath.orderQuoteRequirements, body, '提交自定义需求失败')
  },

  returnCs(gameId: string, serviceType: string): Promise<ReturnCsStaff | null> {
    const fallback = '获取上次的客服失败'
    return callApi(fallback, () => http.get(ApiPath.orderQuoteReturnCs, { params: { gameId, serviceType } }), (raw) => normalizeReturnCs(decodeData(raw, fallback)))
  },

  createByProvider(request: ProviderQuoteRequest): Promise<OrderQuote> {
    return postQuote(ApiPath.orderQuoteProvider, request, '发送订单失败')
  },

  issueDirect(request: DirectQuoteRequest): Promise<OrderQuote> {
    return postQuote(ApiPath.orderQuoteDirect, request, '发送订单失败')
  },

  async pay(quote: Pick<OrderQuote, 'id' | 'version'>, payment: QuotePayment): Promise<ServiceOrder> {
    const fallback = '支付自定义订单失败'
    const body = { requestId: payment.requestId, fundPassword: payment.fundPassword, version: quote.version, buyerNote: payment.buyerNote, scheduleText: '' }
    const order = await callApi(fallback, () => http.post(quotePath(quote.id, 'pay'), body), (raw) => normalizeServiceOrder(decodeData(raw, fallback)))
    syncBalanceAfterPayment()
    return order
  },

  detail(id: string): Promise<OrderQuote> {
    const fallback = '获取报价单失败'
    return callApi(fallback, () => http.get(quotePath(id)), readQuote(fallback))
  },

  policy(): Promise<QuotePolicy> {
    const fallback = '获取报价规则失败'
    return callApi(fallback, () => http.get(ApiPath.orderQuotePolicy), (raw) => normalizeQuotePolicy(decodeData(raw, fallback)))
  },

  mine(status?: string): Promise<OrderQuote[]> {
    const fallback = '获取我的报价单失败'
    return callApi(fallback, () => http.get(ApiPath.orderQuoteMine, { params: statusParams(status) }), readQuoteList(fallback))
  },

  issued(status?: string): Promise<OrderQuote[]> {
    const fallback = '获取报价单失败'
    return callApi(fallback, () => http.get(ApiPath.orderQuoteIssued, { params: statusParams(status) }), readQuoteList(fallback))
  },

  accept(quote: Pick<OrderQuote, 'id'>): Promise<OrderQuote> {
    return postQuote(quotePath(quote.id, 'accept'), {}, '接待咨询失败')
  },

  awaitingAccept(): Promise<OrderQuote[]> {
    const fallback = '获取待接待咨询失败'
    return callApi(fallback, () => http.get(ApiPath.orderQuoteAwaitingAccept), readQuoteList(fallback))
  },

  consultWith(peer: string): Promise<OrderQuote | null> {
    const fallback = '获取咨询失败'
    return callApi(fallback, () => http.get(ApiPath.orderQuoteConsult, { params: { peer } }), (raw) => normalizeOrderQuote(decodeData(raw, fallback)))
  },

  cancel(quote: Pick<OrderQuote, 'id'>, reason = ''): Promise<OrderQuote> {
    return postQuote(quotePath(quote.id, 'cancel'), { reason }, '取消报价单失败')
  },

  /** Withdraws a quote known only by its id (a chat card's quote). */
  cancelById(id: string, reason = ''): Promise<OrderQuote> {
    return postQuote(quotePath(id, 'cancel'), { reason }, '取消报价单失败')
  },
}
