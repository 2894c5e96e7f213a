// The chat state of the main window: the conversation rows, the message caches, the open
// conversation and what the message view shows of it, and the reactions to what the chat service
// reports. The chat views hold none of it: they get it as props and report the user's choices.
// Its parts: the shared state (chatCore), the conversation list (conversationListing), loading and
// jumping in a conversation (messageLoading), background loading (prefetch) and changes to cached
// messages (messageChanges).

import { triggerRef } from 'vue'
import { formatConversationTime, sortConversationRows } from '../conversationRows'
import { createChatCore } from './chatCore'
import { createConversationListing } from './conversationListing'
import { createMessageChanges } from './messageChanges'
import { createMessageLoading } from './messageLoading'
import { createPrefetch } from './prefetch'

function createChatState() {
  const core = createChatCore()
  const { rows, view } = core
  const listing = createConversationListing(core, {
    armPrefetch: (delayMs) => prefetch.armPrefetch(delayMs),
    rowsArrivedDuringStartup: () => prefetch.rowsArrivedDuringStartup(),
  })
  const loading = createMessageLoading(core, listing)
  const prefetch = createPrefetch(core, listing, loading)
  const changes = createMessageChanges(core, listing)

  function setChatsTabActive(active: boolean): void {
    view.chatsTabActive = active
    if (active && view.openId) readOnFocus()
  }

  /** Reading on focus: the open row's unread goes to 0 and it is marked read while it can be seen. */
  function readOnFocus(): void {
    if (!view.openId || !core.canReadNow()) return
    core.clearOpenUnread()
    core.markRead(view.openId)
  }

  function reset(): void {
    listing.cancel()
    prefetch.reset()
    loading.reset()
    core.reset()
  }

  return {
    rows,
    caches: core.caches,
    list: core.list,
    view,
    shown: core.shown,
    info: core.info,
    memberProfilePatches: core.memberProfilePatches,
    entryOf: core.entryOf,
    writeEntry: core.writeEntry,
    loadFirstPage: listing.loadFirstPage,
    loadMoreConversations: listing.loadMoreConversations,
    fullRefresh: listing.fullRefresh,
    scheduleConversationRefresh: listing.scheduleConversationRefresh,
    onConversationsChanged: listing.onConversationsChanged,
    onConversationSyncCompleted: prefetch.onConversationSyncCompleted,
    openConversation: loading.openConversation,
    loadConversationMessages: loading.loadConversationMessages,
    runStartup: prefetch.runStartup,
    armPrefetch: prefetch.armPrefetch,
    jumpFirstUnread: loading.jumpFirstUnread,
    locateMessage: loading.locateMessage,
    jumpConversationAt: loading.jumpConversationAt,
    returnLatest: loading.returnLatest,
    ...changes,
    setChatsTabActive,
    readOnFocus,
    setReadStatusEnabled: core.setReadStatusEnabled,
    reset,
    /** Rows touched from outside (decoration, online state) are written through here. */
    setRows: core.setRows,
    /** Puts the row decoration in place (null: none) and applies it to the rows at hand. */
    setRowDecorator: core.setRowDecorator,
    /** Applies the decoration again after the relations behind it changed. */
    redecorateRows() {
      core.setRows(rows.value)
    },
    touchRows() {
      triggerRef(rows)
    },
    relabelTimes(now = Date.now()) {
      core.setRows(sortConversationRows(rows.value.map((row) => ({ ...row, time: formatConversationTime(row.sortTimeMs, now) }))))
    },
  }
}

export type ChatState = ReturnType<typeof createChatState>

/** The one chat state of the main window. */
export const chatState: ChatState = createChatState()

/** A separate state for tests and benchmarks. */
export function createChatStateForTests(): ChatState {
  return createChatState()
}
