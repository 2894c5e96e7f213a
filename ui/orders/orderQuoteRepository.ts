// Quotes and consultations between buyers and the order service. The least the marketplace's "找客服"
// entry needs: the buyer's own quotes and the two rules that read them.
import { ApiPath } from '@/core/apiPath'
import { bool, decodeData, objects, text, toApiError } from '@/core/envelope'
import { http } from '@/core/http'

export interface OrderQuote {
  id: string
  status: string
  orderSource: string
  parentQuoteId: string
  csAcceptedTime: string
  csOffline: boolean
  issuerImUserId: string
}

export function readOrderQuote(row: Record<string, unknown>): OrderQuote {
  return {
    id: text(row.id),
    status: text(row.status).toUpperCase(),
    orderSource: text(row.orderSource).toUpperCase(),
    parentQuoteId: text(row.parentQuoteId),
    csAcceptedTime: text(row.csAcceptedTime),
    csOffline: bool(row.csOffline),
    issuerImUserId: text(row.issuerImUserId),
  }
}

export function isOpenQuote(quote: Pick<OrderQuote, 'status'>): boolean {
  return quote.status === 'REQUESTED' || quote.status === 'SENT'
}

export function isUnacceptedConsultation(quote: OrderQuote): boolean {
  return quote.orderSource === 'HOME_CUSTOM' && !quote.parentQuoteId && quote.status === 'REQUESTED' && !quote.csAcceptedTime
}

export const orderQuoteRepository = {
  async mine(): Promise<OrderQuote[]> {
    try {
      const response = await http.get(ApiPath.orderQuoteMine)
      const data = decodeData(response.data, '获取我的报价单失败')
      const rows = Array.isArray(data) ? data : (data as { rows?: unknown } | null)?.rows
      return objects(rows, readOrderQuote)
    } catch (error) {
      throw toApiError(error, '获取我的报价单失败')
    }
  },
}
