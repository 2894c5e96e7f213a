// Consultations of the order service: the open consultation with a buyer, its reception and its end;
// and the buyer's own quotes (the marketplace's "找客服" continues an open consultation).
import { ApiPath } from '@/core/apiPath'
import { asObject, bool, decodeData, int, objects, text, toApiError } from '@/core/envelope'
import { http } from '@/core/http'

export interface OrderQuote {
  id: string
  status: string
  csAcceptedTime: string
  sentCount: number
  paidCount: number
  pendingCount: number
  orderSource: string
  parentQuoteId: string
  /** Whether the order-service member of the quote is offline. */
  csOffline: boolean
  /** The chat user id of the member who issued the quote. */
  issuerImUserId: string
}

export function mapOrderQuote(raw: unknown): OrderQuote | null {
  const data = asObject(raw)
  if (!data) return null
  const id = text(data.id)
  if (!id) return null
  return {
    id,
    status: text(data.status).toUpperCase(),
    csAcceptedTime: text(data.csAcceptedTime),
    sentCount: int(data.sentCount),
    paidCount: int(data.paidCount),
    pendingCount: int(data.pendingCount),
    orderSource: text(data.orderSource),
    parentQuoteId: text(data.parentQuoteId),
    csOffline: bool(data.csOffline),
    issuerImUserId: text(data.issuerImUserId),
  }
}

export function isOpenQuote(quote: Pick<OrderQuote, 'status'>): boolean {
  return quote.status === 'REQUESTED' || quote.status === 'SENT'
}

function isConsultation(quote: OrderQuote): boolean {
  return quote.orderSource === 'HOME_CUSTOM' && !quote.parentQuoteId
}

export function isUnacceptedConsultation(quote: OrderQuote | null): boolean {
  return !!quote && isConsultation(quote) && quote.status === 'REQUESTED' && !quote.csAcceptedTime
}

export function quotePendingCount(quote: OrderQuote): number {
  return isConsultation(quote) && quote.status === 'SENT' ? 1 : quote.pendingCount
}

export function consultationSummaryText(quote: OrderQuote | null): string {
  if (!quote || !isConsultation(quote) || quote.sentCount <= 0) return ''
  const parts = [`本次咨询已发 ${quote.sentCount} 单`, `已付 ${quote.paidCount}`]
  if (quote.pendingCount > 0) parts.push(`待付款 ${quote.pendingCount}`)
  return parts.join(' · ')
}

async function post(path: string, body: unknown, fallback: string): Promise<OrderQuote> {
  try {
    const response = await http.post(path, body)
    const quote = mapOrderQuote(decodeData(response.data, fallback))
    if (!quote) throw new Error(fallback)
    return quote
  } catch (error) {
    throw toApiError(error, fallback)
  }
}

function cancelQuoteById(quoteId: string, reason = ''): Promise<OrderQuote> {
  return post(`${ApiPath.orderQuotes}/${encodeURIComponent(quoteId)}/cancel`, { reason }, '取消报价单失败')
}

export const orderQuoteRepository = {
  async mine(): Promise<OrderQuote[]> {
    try {
      const response = await http.get(ApiPath.orderQuoteMine)
      const data = decodeData(response.data, '获取我的报价单失败')
      const rows = Array.isArray(data) ? data : asObject(data)?.rows
      return objects(rows, (row) => mapOrderQuote(row)).filter((quote): quote is OrderQuote => quote !== null)
    } catch (error) {
      throw toApiError(error, '获取我的报价单失败')
    }
  },
  async consultWith(peer: string): Promise<OrderQuote | null> {
    try {
      const response = await http.get(ApiPath.orderQuoteConsult, { params: { peer } })
      return mapOrderQuote(decodeData(response.data, '获取咨询失败'))
    } catch (error) {
      throw toApiError(error, '获取咨询失败')
    }
  },
  accept(quote: OrderQuote): Promise<OrderQuote> {
    return post(`${ApiPath.orderQuotes}/${encodeURIComponent(quote.id)}/accept`, {}, '接待咨询失败')
  },
  cancel(quote: OrderQuote, reason = ''): Promise<OrderQuote> {
    return cancelQuoteById(quote.id, reason)
  },
  /** Withdraws an issued quote that is still unpaid, known only by its id (a chat card). */
  cancelById: cancelQuoteById,
}
