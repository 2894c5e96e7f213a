// The detail sheets of the ways to an order: the self order and "找客服", a provider's direct order, the
// quote sheet and the split editor. Loaded on first use, together, so they share one chunk.
import { defineAsyncComponent } from 'vue'
import { registerDetailSheetView } from '@/core/detailSheetViews'

export function registerCreationSheets(): () => void {
  const dispatch = defineAsyncComponent(() => import('./create/DispatchOrderCreateView.vue'))
  const releases = [
    registerDetailSheetView('dispatch', {
      component: dispatch,
      props: (target) => ({ serviceType: String(target.serviceType ?? 'COMPANION') }),
    }),
    registerDetailSheetView('customerService', {
      component: dispatch,
      props: (target) => ({ serviceType: String(target.serviceType ?? 'COMPANION'), consult: true }),
    }),
    registerDetailSheetView('providerOrder', {
      component: defineAsyncComponent(() => import('./create/ProviderOrderCreateView.vue')),
      props: (target) => ({ publicUserId: String(target.publicUserId ?? ''), packageTemplateId: String(target.packageTemplateId ?? ''), zoneId: String(target.zoneId ?? '') }),
    }),
    registerDetailSheetView('quote', {
      component: defineAsyncComponent(() => import('./quotes/OrderQuoteDetailView.vue')),
      props: (target) => ({ quoteId: String(target.quoteId ?? '') }),
    }),
    registerDetailSheetView('orderSplit', {
      component: defineAsyncComponent(() => import('./split/OrderSplitView.vue')),
      props: (target) => ({ orderId: String(target.orderId ?? '') }),
    }),
  ]
  return () => releases.forEach((release) => release())
}
