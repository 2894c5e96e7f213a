// The orders area's public face for the layers above it.
export { registerCreationSheets } from './creationSheets'
export { registerOrderSheets } from './orderSheets'
// Quotes and consultations in the chat, the quotes a conversation awaits and the staff's capabilities.
export { orderQuoteRepository } from './orderQuoteRepository'
export { consultationSummaryText, isUnacceptedConsultation, normalizeOrderQuote, quotePendingCount } from './quoteRules'
export type { OrderQuote } from './quoteRules'
export { awaitingQuoteStore } from './awaitingQuoteStore'
export { staffCapabilitiesStore } from './staffCapabilitiesStore'
// The provider's custom order dialog, loaded when the chat first opens it.
export const loadProviderCustomOrderDialog = () => import('./create/ProviderCustomOrderDialog.vue')
