// The marketplace's detail sheets: a provider's page and the ranking. Loaded on first use, so the
// sheets' code stays out of the first screen.
import { defineAsyncComponent } from 'vue'
import { registerDetailSheetView } from '@/core/detailSheetViews'

export function registerMarketSheets(): () => void {
  const releases = [
    registerDetailSheetView('provider', {
      component: defineAsyncComponent(() => import('./components/ProviderProfileView.vue')),
      props: (target) => ({ publicUserId: String(target.publicUserId ?? '') }),
    }),
    registerDetailSheetView('providerRank', {
      component: defineAsyncComponent(() => import('./components/ProviderRankView.vue')),
      props: () => ({}),
    }),
  ]
  return () => releases.forEach((release) => release())
}
