// The conversation list of the chat state: its first page, further pages, a full refresh (throttled,
// after the service reports changes), and the rows the service pushes.

import type { ChatConversation } from '@/im'
import { ConversationRefreshThrottle, mergeConversationRows, replaceConversationRows } from '../conversationRows'
import type { ChatCore } from './chatCore'
import { chatOps } from './chatOps'

const FIRST_PAGE_COUNT = 40
const NEXT_PAGE_COUNT = 60
const FULL_REFRESH_PAGE = 100
const FULL_REFRESH_LIMIT = 300

export interface ListingHooks {
  /** Background loading of the conversations' latest messages, after this many milliseconds. */
  armPrefetch(delayMs: number): void
  /** Rows arrived while start-up still waits for them. */
  rowsArrivedDuringStartup(): void
}

export function createConversationListing(core: ChatCore, hooks: ListingHooks) {
  const { rows, list, view, tokens } = core
  const refresher = new ConversationRefreshThrottle(() => fullRefresh())

  async function loadFirstPage(): Promise<void> {
    const ops = chatOps()
    if (!ops.isLoggedIn() || list.loading) return
    list.loading = true
    const at = tokens.epoch
    try {
      const page = await ops.getConversationList({ count: FIRST_PAGE_COUNT })
      if (at !== tokens.epoch) return
      core.setRows(replaceConversationRows(rows.value, page.list))
      list.cursor = page.nextCursor
      list.finished = page.finished || !page.nextCursor
    } finally {
      if (at === tokens.epoch) list.loading = false
    }
  }

  async function loadMoreConversations(): Promise<void> {
    if (list.loading || list.loadingMore || list.finished || !list.cursor) return
    list.loadingMore = true
    const at = tokens.epoch
    try {
      const page = await chatOps().getConversationList({ cursor: list.cursor, count: NEXT_PAGE_COUNT })
      if (at !== tokens.epoch) return
      if (page.list.length > 0) {
        core.setRows(mergeConversationRows(rows.value, page.list))
        hooks.armPrefetch(180)
      }
      list.cursor = page.nextCursor
      list.finished = page.finished || !page.nextCursor
    } finally {
      if (at === tokens.epoch) list.loadingMore = false
    }
  }

  async function fullRefresh(): Promise<void> {
    if (list.loading) return
    list.loading = true
    const at = tokens.epoch
    const collected: ChatConversation[] = []
    try {
      let cursor = ''
      for (;;) {
        const page = await chatOps().getConversationList({ cursor, count: FULL_REFRESH_PAGE })
        if (at !== tokens.epoch) return
        collected.push(...page.list)
        if (page.list.length === 0 || page.finished || !page.nextCursor || collected.length >= FULL_REFRESH_LIMIT) {
          cursor = page.nextCursor
          list.cursor = cursor
          list.finished = page.finished || !cursor
          break
        }
        cursor = page.nextCursor
      }
    } finally {
      if (at === tokens.epoch) list.loading = false
    }
    if (collected.length > 0) {
      core.setRows(replaceConversationRows(rows.value, collected.slice(0, FULL_REFRESH_LIMIT)))
      hooks.armPrefetch(180)
    } else if (rows.value.length === 0) {
      await loadFirstPage()
    }
  }

  function scheduleConversationRefresh(delayMs = 240): void {
    refresher.schedule(delayMs)
  }

  function onConversationsChanged(conversations: ChatConversation[]): void {
    core.setRows(replaceConversationRows(rows.value, conversations))
    if (view.phase !== 'ready') {
      if (conversations.length > 0) hooks.rowsArrivedDuringStartup()
      return
    }
    hooks.armPrefetch(conversations.length === 0 ? 120 : 220)
    scheduleConversationRefresh(conversations.length === 0 ? 200 : 640)
  }

  /** Puts a conversation the list has not loaded yet among the rows (a conversation opened by id). */
  async function fetchMissingRow(id: string): Promise<void> {
    const conversation = await chatOps()
      .getConversation(id)
      .catch(() => null)
    if (conversation && view.openId === id) core.setRows(mergeConversationRows(rows.value, [conversation]))
    scheduleConversationRefresh(80)
  }

  return {
    loadFirstPage,
    loadMoreConversations,
    fullRefresh,
    scheduleConversationRefresh,
    onConversationsChanged,
    fetchMissingRow,
    cancel: () => refresher.cancel(),
  }
}

export type ConversationListing = ReturnType<typeof createConversationListing>
