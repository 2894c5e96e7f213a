// The home frame's background reloads: the throttled rebuild of the conversation list, the contact
// refresh requests (friends, blocks, joined groups, conversations, online statuses), the online
// statuses while the settings and the account's features show them, and what a page coming back into
// view re-reads. Every timer it starts is cancelled by `cancel`.
import { computed, watch } from 'vue'
import { endStatusSubscriptions, refreshStatuses } from '@/chat'
import { planContactRefresh, relationStore, requestContactRefresh as sendContactRefresh } from '@/contacts'
import { homeChat } from '@/core/homeChat'
import { appFeatureEntitlementService, FeatureCode } from '@/core/services/appFeatureEntitlementService'
import { homeSettings } from '@/home'
import { providerIdentityStore } from '@/market'
import { staffCapabilitiesStore } from '@/orders'
import { RebuildScheduler, type ContactScope } from './timing'

export interface BackgroundRefreshOptions {
  /** Whether the contacts tab shows: it re-reads its lists when the page comes back into view. */
  contactsShown(): boolean
}

export function useBackgroundRefresh(options: BackgroundRefreshOptions) {
  const rebuilds = new RebuildScheduler(() => homeChat().rebuildConversationList())
  const timers = new Set<ReturnType<typeof setTimeout>>()
  let groupTimer: ReturnType<typeof setTimeout> | null = null

  function later(ms: number, run: () => void): void {
    const timer = setTimeout(() => {
      timers.delete(timer)
      run()
    }, ms)
    timers.add(timer)
  }

  const statusShown = computed(
    () => homeSettings.showOnlineStatus && appFeatureEntitlementService.onlineStatusEnabled && appFeatureEntitlementService.canUse(FeatureCode.onlineStatus),
  )
  const statusContext = { shown: () => statusShown.value, deviceModel: () => appFeatureEntitlementService.canUse(FeatureCode.deviceModel) }

  function refreshOnlineStatuses(): Promise<void> {
    return refreshStatuses(statusContext)
  }

  watch(statusShown, (shown) => {
    if (!shown) void endStatusSubscriptions(true)
    else void refreshOnlineStatuses()
  })

  /** Sent as the window event (and the shell event), so an open contacts pane reloads as well. */
  function requestContactRefresh(scopes: ContactScope[], delayMs: number, reason = ''): void {
    void sendContactRefresh({ scopes, delayMs, reason })
  }

  /** The joined-group list: one timer, restarted by each request, feeding the refresh queue. */
  function scheduleGroupReload(delayMs: number): void {
    if (groupTimer !== null) clearTimeout(groupTimer)
    groupTimer = setTimeout(() => {
      groupTimer = null
      void relationStore.enqueue(() => homeChat().getGroupList())
    }, Math.max(120, delayMs))
  }

  /** Runs a contact refresh request, from this window or another. */
  function runContactRefresh(detail: unknown): void {
    for (const { action, delayMs } of planContactRefresh(detail).actions) {
      if (action === 'social') relationStore.scheduleSocialRefresh(delayMs)
      else if (action === 'blacklist') relationStore.scheduleBlacklistRefresh(delayMs)
      else if (action === 'groups') scheduleGroupReload(delayMs)
      else if (action === 'conversations') rebuilds.request(delayMs)
      else if (action === 'online-status' && statusShown.value) later(delayMs, () => void refreshOnlineStatuses())
      // The total unread count is read by the attention area once it lands.
    }
  }

  /** The page came back into view: relations, the conversation list, the roles and an open contacts tab. */
  function onPageVisible(): void {
    relationStore.onPageAttention()
    rebuilds.request(120)
    void staffCapabilitiesStore.refresh().catch(() => null)
    void providerIdentityStore.refresh().catch(() => false)
    if (options.contactsShown()) requestContactRefresh(['friends', 'blocks', 'groups'], 120, 'contacts-visible')
  }

  function cancel(): void {
    rebuilds.cancel()
    if (groupTimer !== null) clearTimeout(groupTimer)
    groupTimer = null
    for (const timer of timers) clearTimeout(timer)
    timers.clear()
  }

  return {
    statusShown,
    refreshOnlineStatuses,
    requestRebuild: (delayMs?: number) => rebuilds.request(delayMs),
    requestContactRefresh,
    runContactRefresh,
    onPageVisible,
    cancel,
  }
}
