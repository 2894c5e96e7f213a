// The home frame's side of message attention: the unread totals on the launcher badge, the tray and the
// rail, the attention of each received batch (notifications or the in-app sound), business notices
// (revision, unread counts, their sender's rows read at once), the Windows popup's events, and opening
// the target of a clicked notification.
import { computed, ref, watch, type WatchStopHandle } from 'vue'
import { attentionSuppressedUntil, chatState } from '@/chat'
import { businessCardStateCache } from '@/orders'
import { appBootstrapConfigService } from '@/core/services/appBootstrapConfigService'
import { isShellRuntime, listen, type Unlisten } from '@/core/shell'
import { detectRuntimePlatform } from '@/core/platform'
import { pageInFront } from '@/core/pageInFront'
import { desktopMessageAttentionService, normalizeAttentionTarget, messageNotificationSoundService, imService, type ChatMessage } from '@/im'
import { bumpPlatformNoticeRevision, platformNoticeStore, refreshPlatformNoticeUnread } from '@/core/notices/platformNoticeStore'
import { isNoticeSenderRow, platformEntryShown } from '@/core/notices/platformEntry'
import { badgeTotal, buildAttentionBatch, type AttentionRow } from './attentionBatch'
import { refreshOrderGiftEffects } from '@/wallet'

export interface NotifyTargetNavigation {
  openProviderHall(): void
  showPlatformEntry(): void
  showContacts(panel: 'blacklist' | 'follows'): void
  openConversation(conversationId: string): void
}

export interface HomeAttentionOptions {
  communityUnread: () => number
  chatsTabActive: () => boolean
  scheduleRebuild(delayMs: number): void
  navigation: NotifyTargetNavigation
}

/** The chat unread count, re-read on demand: a late answer never overwrites a newer one. */
export const chatUnread = ref(0)
let unreadSeq = 0

export function setChatUnread(count: number): void {
  unreadSeq += 1
  chatUnread.value = Math.max(0, Math.floor(Number(count)) || 0)
}

export async function rereadChatUnread(): Promise<void> {
  const mine = ++unreadSeq
  const count = await imService.getTotalUnreadCount().catch(() => null)
  if (count === null || mine !== unreadSeq) return
  chatUnread.value = Math.max(0, Math.floor(Number(count)) || 0)
}

/** Opens what a clicked notification points to and dismisses its attention. */
export function openNotifyTarget(payload: unknown, navigation: NotifyTargetNavigation): void {
  const p = payload && typeof payload === 'object' ? (payload as Record<string, unknown>) : {}
  const conversationId = typeof p.conversationId === 'string' ? p.conversationId.trim() : ''
  const targetType = normalizeAttentionTarget(p.targetType)
  const targetValue = typeof p.targetValue === 'string' ? p.targetValue.trim() : ''
  if (targetType === 'platform-notice') {
    if (targetValue === 'provider-hall') navigation.openProviderHall()
    else navigation.showPlatformEntry()
  } else if (targetType === 'contact-panel') {
    navigation.showContacts(targetValue === 'blacklist' ? 'blacklist' : 'follows')
  } else if (conversationId) {
    navigation.openConversation(conversationId)
  }
  desktopMessageAttentionService.dismissMessageAttention(conversationId || undefined)
}

export function createHomeAttention(options: HomeAttentionOptions) {
  const total = computed(() => badgeTotal(chatUnread.value, platformNoticeStore.unreadTotal, options.communityUnread()))
  const releases: (() => void)[] = []
  const stops: WatchStopHandle[] = []
  const windows = isShellRuntime() && detectRuntimePlatform() === 'windows'

  function rowsById(): Map<string, AttentionRow> {
    const map = new Map<string, AttentionRow>()
    for (const row of chatState.rows.value) {
      map.set(row.id, { id: row.id, kind: row.kind, title: row.title, avatar: row.avatar, unread: row.unread, muted: row.muted, preview: row.preview, previewBody: row.previewBody })
    }
    return map
  }

  function handleBatch(batch: readonly ChatMessage[]): void {
    const usable = desktopMessageAttentionService.canUseSystemAttention
    const shown = options.chatsTabActive() && pageInFront()
    const result = buildAttentionBatch({
      batch,
      rows: rowsById(),
      selfId: imService.getLoginUserId(),
      openShownId: shown && !platformEntryShown.value ? chatState.view.openId : '',
      platformPaneShown: shown && platformEntryShown.value,
      now: Date.now(),
      muteSuppressedUntil: attentionSuppressedUntil(),
      systemAttentionUsable: usable,
      platformUnread: platformNoticeStore.unreadTotal,
      isNoticeSender: (id) => appBootstrapConfigService.isBusinessNoticeSender(id),
    })
    if (result.notices.length > 0) {
      void bumpPlatformNoticeRevision()
      for (const id of new Set(result.notices.map((message) => message.conversationID))) if (id) void imService.markConversationAsRead(id)
    }
    // A buyer's thank-you gift arrives as a notice; its effect plays from the provider's gift inbox.
    if (result.reviewGift) void refreshOrderGiftEffects()
    options.scheduleRebuild(80)
    if (usable) void desktopMessageAttentionService.notify(result.items)
    else if (result.playSound) messageNotificationSoundService.play()
  }

  function markNoticeRowsRead(): void {
    for (const row of chatState.rows.value) if (row.unread > 0 && isNoticeSenderRow(row)) void imService.markConversationAsRead(row.id)
  }

  return {
    total,
    handleBatch,
    /** Mount: tracking, counts and their watchers; answers nothing, `dispose` undoes it. */
    install(): void {
      void desktopMessageAttentionService.initMainWindowTracking()
      imService.setOnTotalUnreadChangedCallback((count) => setChatUnread(count))
      releases.push(() => imService.setOnTotalUnreadChangedCallback(null as never))
      void rereadChatUnread()
      void refreshPlatformNoticeUnread()
      stops.push(
        watch(
          total,
          (count) => {
            void desktopMessageAttentionService.syncDockBadge(count)
            void desktopMessageAttentionService.syncTopBarUnread(count)
          },
          { immediate: true },
        ),
      )
      stops.push(watch(() => chatState.rows.value, markNoticeRowsRead, { immediate: true }))
      // Card states shown in chats (quotes, splits) may have moved with any notice.
      stops.push(watch(() => platformNoticeStore.revision, () => businessCardStateCache.invalidate()))
      if (windows) {
        stops.push(
          watch(
            () => {
              const byId: Record<string, number> = {}
              for (const row of chatState.rows.value) if (row.unread > 0) byId[row.id] = row.unread
              return { conversationUnreadById: byId, platformNoticeUnread: platformNoticeStore.unreadTotal }
            },
            (counts) => desktopMessageAttentionService.reconcileWindowsAttention(counts),
            { deep: true },
          ),
        )
      }
    },
    /** Desktop: the tray's and the popup's events. */
    installShellListeners(): void {
      if (!isShellRuntime()) return
      const unlisten: Unlisten[] = [
        listen('bv:dismiss-notify-popup', () => desktopMessageAttentionService.dismissMessageAttention()),
        listen('bv:tray-hover-state', (payload) => void desktopMessageAttentionService.handleTrayHover(payload)),
        listen('bv:notify-popup-hover', (payload) =>
          desktopMessageAttentionService.setPopupHovered(Boolean(payload && typeof payload === 'object' && (payload as { hovered?: unknown }).hovered === true)),
        ),
        listen('bv:notify-popup-ready', () => void desktopMessageAttentionService.handlePopupReady()),
        listen('bv:open-notify-conversation', (payload) => openNotifyTarget(payload, options.navigation)),
      ]
      releases.push(() => unlisten.forEach((stop) => stop()))
    },
    dispose(): void {
      for (const stop of stops.splice(0)) stop()
      for (const release of releases.splice(0)) release()
      desktopMessageAttentionService.dispose()
    },
  }
}
