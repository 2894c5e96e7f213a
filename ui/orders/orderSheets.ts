// The order detail sheet, loaded on first use so its code stays out of the first screen.
import { defineAsyncComponent } from 'vue'
import { registerDetailSheetView } from '@/core/detailSheetViews'

export function registerOrderSheets(): () => void {
  return registerDetailSheetView('order', {
    component: defineAsyncComponent(() => import('./components/ServiceOrderDetailView.vue')),
    props: (target) => ({ orderId: String(target.orderId ?? '') }),
  })
}
