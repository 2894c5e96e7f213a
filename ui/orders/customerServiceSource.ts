// What the marketplace's "找客服" asks of the orders: whether the account is staff, and the open
// consultations it started from the home's custom order.
import type { CustomerServiceSource } from '@/market'
import { orderQuoteRepository } from './orderQuoteRepository'
import { isOpenQuote, isUnacceptedConsultation } from './quoteRules'
import { staffCapabilitiesStore } from './staffCapabilitiesStore'

export const customerServiceSource: CustomerServiceSource = {
  isStaff: async () => (await staffCapabilitiesStore.refresh()).staff,
  openConsultations: async () =>
    (await orderQuoteRepository.mine())
      .filter((quote) => quote.orderSource === 'HOME_CUSTOM' && isOpenQuote(quote))
      .map((quote) => ({ quoteId: quote.id, issuerImUserId: quote.issuerImUserId, csOffline: quote.csOffline, unaccepted: isUnacceptedConsultation(quote) })),
}
