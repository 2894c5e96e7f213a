// Loading the messages of a conversation: opening it, its latest page (one request per conversation
// at a time), older pages, and the jumps to the first unread message, to a message found by search and
// to a group message that mentions the user.

import type { AtInfo, ChatMessage } from '@/im'
import { withoutAtInfo } from '../conversationRows'
import { type ChatCore, freshShown } from './chatCore'
import { chatOps } from './chatOps'
import type { ConversationListing } from './conversationListing'
import { MESSAGE_PAGE_SIZE, mergeMessages, nthIncomingMessageId } from './messageCaches'

const JUMP_PROMPT_MIN_UNREAD = 11
const LOCATE_ROUNDS = 400
const FIRST_UNREAD_PAGES = 1200

type MessagePage = Awaited<ReturnType<ReturnType<typeof chatOps>['getMessageList']>>

const wait = (ms: number): Promise<void> => new Promise((resolve) => setTimeout(resolve, ms))

/** How many different incoming messages a list holds. */
function incomingCount(messages: readonly ChatMessage[]): number {
  const ids = new Set<string>()
  for (const message of messages) if (!message.isSelf && message.flow !== 'out' && message.messageID) ids.add(message.messageID)
  return ids.size
}

export function createMessageLoading(core: ChatCore, listing: ConversationListing) {
  const { rows, view, shown, tokens, entryOf } = core
  const latestInFlight = new Map<string, Promise<MessagePage>>()

  function loadLatestPage(id: string): Promise<MessagePage> {
    const running = latestInFlight.get(id)
    if (running) return running
    const request = chatOps()
      .getMessageList(id, '', MESSAGE_PAGE_SIZE)
      .finally(() => latestInFlight.delete(id))
    latestInFlight.set(id, request)
    return request
  }

  async function loadConversationMessages(older: boolean, retry = 0, requestedId?: string): Promise<void> {
    const id = requestedId ?? view.openId
    if (!id) {
      Object.assign(shown, freshShown())
      return
    }
    const token = ++tokens.load
    const entry = entryOf(id)
    if (older) {
      if (shown.loadingMoreMessages || !entry.sdkSynced || entry.finished) return
      shown.loadingMoreMessages = true
      shown.loadMoreFailed = false
    } else {
      shown.loadingMessages = true
      shown.loadMoreFailed = false
      if (entry.initialized) core.showOpen()
      else shown.messages = []
    }
    try {
      const page = older ? await chatOps().getMessageList(id, entry.nextCursor, MESSAGE_PAGE_SIZE) : await loadLatestPage(id)
      if (token !== tokens.load && id === view.openId) return
      if (!page.ok) {
        if (older) {
          if (id === view.openId) shown.loadMoreFailed = true
        } else if (retry === 0) {
          await wait(180)
          if (id === view.openId && !entryOf(id).sdkSynced) await loadConversationMessages(false, 1, id)
        }
        return
      }
      const current = entryOf(id)
      core.writeEntry(id, {
        messages: mergeMessages(current.messages, page.list, older ? 'prepend' : 'replace'),
        nextCursor: page.nextCursor,
        finished: page.finished,
        initialized: true,
        sdkSynced: true,
      })
      if (id === view.openId) {
        core.showOpen()
        shown.loadMoreFailed = false
        core.markRead(id)
      }
    } finally {
      if (token === tokens.load && id === view.openId) {
        shown.loadingMessages = false
        shown.loadingMoreMessages = false
      }
    }
  }

  async function openConversation(id: string): Promise<void> {
    const target = String(id ?? '').trim()
    tokens.load += 1
    tokens.locate += 1
    const row = rows.value.find((candidate) => candidate.id === target)
    if (!target) {
      view.openId = ''
      Object.assign(shown, freshShown())
      return
    }
    const changed = view.openId !== target
    if (changed) Object.assign(shown, freshShown())
    shown.loadingMessages = false
    shown.loadingMoreMessages = false
    const unread = row?.unread ?? 0
    shown.jumpFirstUnreadCount = unread
    shown.jumpFirstUnreadVisible = unread >= JUMP_PROMPT_MIN_UNREAD
    view.openId = target
    core.showOpen()
    if (!row) await listing.fetchMissingRow(target)
    if (view.openId !== target) return
    core.clearOpenUnread()
    const entry = entryOf(target)
    if (!(entry.initialized && entry.sdkSynced)) void loadConversationMessages(false, 0, target)
    core.markRead(target)
  }

  async function jumpFirstUnread(): Promise<string> {
    if (shown.jumpFirstUnreadLoading || (!shown.jumpFirstUnreadVisible && shown.jumpFirstUnreadCount <= 0)) return ''
    const id = view.openId
    const n = Math.max(1, shown.jumpFirstUnreadCount)
    shown.jumpFirstUnreadLoading = true
    try {
      const collected: ChatMessage[] = []
      let cursor = ''
      for (let pageNo = 0; pageNo < FIRST_UNREAD_PAGES; pageNo += 1) {
        const page = await chatOps().getMessageList(id, cursor, MESSAGE_PAGE_SIZE)
        if (!page.ok || view.openId !== id) break
        collected.push(...page.list)
        if (incomingCount(collected) >= n || page.finished || !page.nextCursor) break
        cursor = page.nextCursor
      }
      let target = nthIncomingMessageId(collected, n)
      if (!target) target = nthIncomingMessageId(entryOf(id).messages, n)
      if (!target) {
        core.notify('未定位到首条未读消息')
        return ''
      }
      shown.unreadDividerMessageId = target
      const found = await locateMessage(id, target, '首条未读消息超出当前可拉取范围')
      if (!found) {
        shown.unreadDividerMessageId = ''
        return ''
      }
      shown.jumpFirstUnreadVisible = false
      setTimeout(() => {
        if (shown.focusedMessageId === target && !shown.searchJumpLocating) shown.focusedMessageId = ''
      }, 680)
      return target
    } finally {
      shown.jumpFirstUnreadLoading = false
    }
  }

  /** Pages back through the conversation until a message matches; answers its id, or '' after the failure text. */
  async function locateWhere(id: string, matches: (message: ChatMessage) => boolean, failure: string): Promise<string> {
    const token = ++tokens.locate
    shown.searchJumpLocating = true
    shown.focusedMessageId = ''
    try {
      for (let round = 0; round < LOCATE_ROUNDS; round += 1) {
        if (token !== tokens.locate || view.openId !== id) return ''
        const entry = entryOf(id)
        const found = entry.messages.find(matches)
        if (found) {
          core.showOpen()
          await Promise.resolve()
          shown.focusedMessageId = found.messageID
          return found.messageID
        }
        if (!entry.sdkSynced) await loadConversationMessages(false, 0, id)
        else if (entry.finished) break
        else await loadConversationMessages(true, 0, id)
        if (shown.loadMoreFailed) break
      }
      if (token === tokens.locate) core.notify(failure)
      return ''
    } finally {
      if (token === tokens.locate) shown.searchJumpLocating = false
    }
  }

  async function locateMessage(id: string, messageId: string, failure: string): Promise<boolean> {
    return (await locateWhere(id, (message) => message.messageID === messageId, failure)) !== ''
  }

  /**
   * The group's "@" tip: locates the mentioned message by its sequence, then drops that mention from the
   * row. A mention without a sequence is only dropped; one that cannot be located stays on the row.
   */
  async function jumpConversationAt(tip: AtInfo): Promise<void> {
    const id = view.openId
    if (!id) return
    if (tip.sequence > 0) {
      const found = await locateWhere(id, (message) => message.sequence === tip.sequence, '未定位到该条 @ 消息，可能已超出当前可拉取范围')
      if (!found) return
    }
    const at = rows.value.findIndex((row) => row.id === id)
    if (at < 0) return
    const copy = [...rows.value]
    copy[at] = withoutAtInfo(copy[at], tip)
    core.setRows(copy)
  }

  function returnLatest(): void {
    tokens.locate += 1
    shown.searchJumpLocating = false
    shown.unreadDividerMessageId = ''
    shown.focusedMessageId = ''
  }

  return {
    loadLatestPage,
    loadConversationMessages,
    openConversation,
    jumpFirstUnread,
    locateMessage,
    jumpConversationAt,
    returnLatest,
    reset: () => latestInFlight.clear(),
  }
}

export type MessageLoading = ReturnType<typeof createMessageLoading>
