// The community's detail sheet: one moment with its comments. Loaded on first use.
import { defineAsyncComponent } from 'vue'
import { registerDetailSheetView } from '@/core/detailSheetViews'

export function registerCommunitySheets(): () => void {
  return registerDetailSheetView('moment', {
    component: defineAsyncComponent(() => import('./detail/MomentDetailView.vue')),
    props: (target) => ({ momentId: String(target.momentId ?? '') }),
  })
}
