// The orders area's public face for the layers above it.
export { registerCreationSheets } from './creationSheets'
export { registerOrderSheets } from './orderSheets'
// Quotes and consultations in the chat, the quotes a conversation awaits and the staff's capabilities.
export { orderQuoteRepository } from './orderQuoteRepository'
export { consultationSummaryText, isUnacceptedConsultation, normalizeOrderQuote, quotePendingCount } from './quoteRules'
export type { OrderQuote } from './quoteRules'
export { awaitingQuoteStore } from './awaitingQuoteStore'
export { staffCapabilitiesStore } from './staffCapabilitiesStore'
// The answers the marketplace's "找客服" asks of the orders.
export { customerServiceSource } from './customerServiceSource'
// The provider's custom order dialog, the order hall and the workbench panes, loaded when first shown.
export { loadProviderCustomOrderDialog, loadProviderOrderHall, loadWorkbenchPanes } from './lazyViews'
// Whether the order hall is pinned to the side navigation, and the staff's capabilities as stored.
export { providerHallPinned, reloadProviderHallPinned } from './providerHallPinned'
export { readCachedCapabilities, readStaffCapabilities } from './staffCapabilitiesStore'
// The service orders as the me hub takes them: their calls and the list's counts (both loaded with their
// first use), the list itself (loaded when first shown).
export { serviceOrderRepository } from './serviceOrderRepository'
export type { OrderListTab } from './serviceOrderRules'
export { loadServiceOrderCounts, loadServiceOrderList } from './lazyViews'
// The live states of the quote and split cards the chat shows, the quotes' change event and the request to
// open an order in the workbench.
export { businessCardStateCache, cardStateRepository, notifyOrderQuotesChanged, openWorkbenchOrder } from './cardStates'
export type { CardStateLabel } from './cardStates'
// What the provider desk takes from the orders: the list's tabs and counts, the change event of the
// orders and the accept-limit dialog.
export { groupStatusCounts, orderTabs } from './serviceOrderRules'
export { notifyServiceOrdersChanged, SERVICE_ORDERS_CHANGED_EVENT } from './serviceOrderRepository'
export { handleAcceptLimitError, showAcceptLimitDialog } from './acceptLimit'
