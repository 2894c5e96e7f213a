// The moderation sheets: the blackroom list and record, the user's reports and one report. Loaded on
// first use, so their code stays out of the first screen.
import { defineAsyncComponent } from 'vue'
import { registerDetailSheetView } from '@/core/detailSheetViews'

export function registerReportSheets(): () => void {
  const releases = [
    registerDetailSheetView('blackrooms', {
      component: defineAsyncComponent(() => import('./BlackroomListView.vue')),
      props: () => ({}),
    }),
    registerDetailSheetView('blackroom', {
      component: defineAsyncComponent(() => import('./BlackroomDetailView.vue')),
      props: (target) => ({ recordId: String(target.recordId ?? ''), initial: target.initial ?? null }),
    }),
    registerDetailSheetView('myReports', {
      component: defineAsyncComponent(() => import('./MyReportsView.vue')),
      props: () => ({}),
    }),
    registerDetailSheetView('report', {
      component: defineAsyncComponent(() => import('./ReportDetailView.vue')),
      props: (target) => ({ reportId: String(target.reportId ?? '') }),
    }),
  ]
  return () => releases.forEach((release) => release())
}
