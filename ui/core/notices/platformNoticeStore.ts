// The page's one record of platform notices: unread counts for the badges and the list entry, and a
// revision that the views showing notice-driven data watch to reload.
import { reactive } from 'vue'
import { platformNoticeRepository } from './platformNoticeRepository'

export const platformNoticeStore = reactive({ revision: 0, unreadTotal: 0, actionRequired: 0 })

let refreshing: Promise<void> | null = null

/** One refresh at a time; failures leave the counts as they were. */
export function refreshPlatformNoticeUnread(): Promise<void> {
  refreshing ??= (async () => {
    try {
      const counts = await platformNoticeRepository.unreadCounts()
      platformNoticeStore.unreadTotal = Math.max(0, counts.total ?? 0)
      platformNoticeStore.actionRequired = Math.max(0, counts.actionRequired ?? 0)
    } catch {
      // The badge keeps its last known count.
    } finally {
      refreshing = null
    }
  })()
  return refreshing
}

export function bumpPlatformNoticeRevision(): Promise<void> {
  platformNoticeStore.revision += 1
  return refreshPlatformNoticeUnread()
}

/** A new account starts without counts. */
export function resetPlatformNoticeStore(): void {
  platformNoticeStore.unreadTotal = 0
  platformNoticeStore.actionRequired = 0
  platformNoticeStore.revision += 1
}
