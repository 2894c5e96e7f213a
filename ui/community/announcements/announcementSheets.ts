// The announcement sheets: the list with its banners and one announcement's page. Loaded on first use.
import { defineAsyncComponent } from 'vue'
import { registerDetailSheetView } from '@/core/detailSheetViews'

export function registerAnnouncementSheets(): () => void {
  const releases = [
    registerDetailSheetView('announcements', {
      component: defineAsyncComponent(() => import('./AnnouncementListView.vue')),
      props: () => ({}),
    }),
    registerDetailSheetView('announcement', {
      component: defineAsyncComponent(() => import('./AnnouncementDetailView.vue')),
      props: (target) => ({ announcementId: String(target.announcementId ?? '') }),
    }),
  ]
  return () => releases.forEach((release) => release())
}
