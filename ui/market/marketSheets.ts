// The marketplace's detail sheets: a provider's page and the ranking. Loaded on first use, so the
// sheets' code stays out of the first screen. A provider's page lists the provider's community posts,
// which the registering side reads.
import { defineAsyncComponent } from 'vue'
import { registerDetailSheetView } from '@/core/detailSheetViews'
import type { ApiPage } from '@/core/envelope'
import type { MomentTile } from './providerProfile'

/** A provider's community posts, a page at a time. */
export type ProviderMoments = (publicUserId: string, pageNum: number, pageSize: number) => Promise<ApiPage<MomentTile>>

export function registerMarketSheets(providerMoments: ProviderMoments): () => void {
  const releases = [
    registerDetailSheetView('provider', {
      component: defineAsyncComponent(() => import('./components/ProviderProfileView.vue')),
      props: (target) => ({ publicUserId: String(target.publicUserId ?? ''), fetchMoments: providerMoments }),
    }),
    registerDetailSheetView('providerRank', {
      component: defineAsyncComponent(() => import('./components/ProviderRankView.vue')),
      props: () => ({}),
    }),
  ]
  return () => releases.forEach((release) => release())
}
