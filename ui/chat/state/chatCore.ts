// The state every part of the chat state shares: the conversation rows, the message caches, the open
// conversation and what the message view shows of it, and the few steps all parts take on them
// (writing a cache entry, showing the open one again, marking it read, a short note to the user).

import { reactive, shallowRef } from 'vue'
import { pageInFront } from '@/core/pageInFront'
import { isTypingStatusCustomData, type ChatMessage } from '@/im'
import { type ConversationRow, conversationPreviewLine } from '../conversationRows'
import { chatOps } from './chatOps'
import type { ProfilePatch } from './memberDisplay'
import { type MergeMode, type MessageCacheEntry, compareChronological, emptyEntry, mergeMessages, trimCaches } from './messageCaches'

const READ_RECEIPT_DELAY_MS = 120
const TRIM_DELAY_MS = 1000

export interface ShownState {
  messages: ChatMessage[]
  nextCursor: string
  messageHistoryFinished: boolean
  loadingMessages: boolean
  loadingMoreMessages: boolean
  loadMoreFailed: boolean
  jumpFirstUnreadVisible: boolean
  jumpFirstUnreadLoading: boolean
  jumpFirstUnreadCount: number
  unreadDividerMessageId: string
  focusedMessageId: string
  searchJumpLocating: boolean
}

export function freshShown(): ShownState {
  return {
    messages: [],
    nextCursor: '',
    messageHistoryFinished: true,
    loadingMessages: false,
    loadingMoreMessages: false,
    loadMoreFailed: false,
    jumpFirstUnreadVisible: false,
    jumpFirstUnreadLoading: false,
    jumpFirstUnreadCount: 0,
    unreadDividerMessageId: '',
    focusedMessageId: '',
    searchJumpLocating: false,
  }
}

export function isTyping(message: ChatMessage): boolean {
  return Boolean(message.isTypingSignal) || (message.type === 'TIMCustomElem' && isTypingStatusCustomData(message.customData))
}

export function createChatCore() {
  const rows = shallowRef<ConversationRow[]>([])
  const caches = shallowRef(new Map<string, MessageCacheEntry>())
  const writtenAt = new Map<string, number>()
  const list = reactive({ cursor: '', finished: false, loading: false, loadingMore: false })
  const view = reactive({ openId: '', chatsTabActive: true, phase: 'list' as 'list' | 'messages' | 'ready' })
  const shown = reactive<ShownState>(freshShown())
  const info = shallowRef<{ text: string; at: number } | null>(null)
  // Nick and picture of users whose profile changed while this session ran, by user id.
  const memberProfilePatches = shallowRef(new Map<string, Partial<ProfilePatch>>())
  /** Counters that let only the latest load, locate and session apply their answers. */
  const tokens = { load: 0, locate: 0, epoch: 0 }

  let trimTimer: ReturnType<typeof setTimeout> | null = null
  let readStatusEnabled: () => boolean = () => true
  // The relations (remarks, friends' names, VIP marks) are applied to every row set here; the home
  // view puts the decoration in place, tests leave the rows as the chat service gives them.
  let decorate: (rows: ConversationRow[]) => ConversationRow[] = (list) => list

  function entryOf(id: string): MessageCacheEntry {
    if (!id || !id.trim()) return emptyEntry()
    return caches.value.get(id) ?? emptyEntry()
  }

  function writeEntry(id: string, entry: MessageCacheEntry): void {
    if (!id) return
    const next = new Map(caches.value)
    next.set(id, entry)
    caches.value = next
    writtenAt.set(id, Date.now())
    decorateFromCache(id)
    armTrim()
  }

  function armTrim(): void {
    if (trimTimer) return
    trimTimer = setTimeout(() => {
      trimTimer = null
      caches.value = trimCaches(caches.value, writtenAt, view.openId)
      for (const id of writtenAt.keys()) if (!caches.value.has(id)) writtenAt.delete(id)
    }, TRIM_DELAY_MS)
  }

  function showOpen(): void {
    const entry = entryOf(view.openId)
    shown.messages = [...entry.messages]
    shown.nextCursor = entry.sdkSynced ? entry.nextCursor : ''
    shown.messageHistoryFinished = entry.sdkSynced ? entry.finished : true
  }

  /** Appends (or with "prepend"/"replace" merges) messages into a conversation's entry. */
  function mergeInto(id: string, messages: readonly ChatMessage[], mode: MergeMode): void {
    const entry = entryOf(id)
    writeEntry(id, { ...entry, messages: mergeMessages(entry.messages, messages, mode), finished: mode === 'append' ? false : entry.finished, initialized: true })
    if (id === view.openId) showOpen()
  }

  function setRows(next: ConversationRow[]): void {
    rows.value = decorate(next)
  }

  function setRowDecorator(next: ((rows: ConversationRow[]) => ConversationRow[]) | null): void {
    decorate = next ?? ((list) => list)
    setRows(rows.value)
  }

  /** A row whose last message says nothing useful takes its preview from the newest cached message. */
  function decorateFromCache(id: string): void {
    const at = rows.value.findIndex((row) => row.id === id)
    if (at < 0) return
    const row = rows.value[at]
    const body = String(row.previewBody ?? '').trim()
    if (!row.lastMessageIsSilentDeleted && body && body !== '[消息]') return
    const entry = entryOf(id)
    const usable = [...entry.messages]
      .sort(compareChronological)
      .reverse()
      .find((message) => !message.isSilentDeleted && !message.isRevoked && !isTyping(message) && (message.previewText || message.text) && (message.previewText || message.text) !== '[消息]')
    let next: ConversationRow
    if (usable) {
      next = {
        ...row,
        previewBody: usable.previewText || usable.text,
        lastMessageType: usable.type,
        lastMessageIsSelf: usable.isSelf,
        lastMessageSenderId: usable.from,
        lastMessageSenderNick: usable.nick,
        lastMessageSenderNameCard: usable.nameCard,
        lastMessageIsRevoked: false,
        lastMessageIsSilentDeleted: false,
      }
    } else if (entry.initialized || entry.sdkSynced) {
      next = { ...row, previewBody: '', time: '', lastMessageType: '', lastMessageIsSelf: false, lastMessageSenderId: '' }
    } else {
      return
    }
    next.preview = conversationPreviewLine(next)
    const copy = [...rows.value]
    copy[at] = next
    setRows(copy)
  }

  /** The open row's unread count goes to 0 at once (the service's count follows the read mark). */
  function clearOpenUnread(): void {
    const at = rows.value.findIndex((row) => row.id === view.openId)
    if (at >= 0 && rows.value[at].unread > 0) {
      const copy = [...rows.value]
      copy[at] = { ...copy[at], unread: 0 }
      rows.value = copy
    }
  }

  function canReadNow(): boolean {
    if (!view.chatsTabActive) return false
    return pageInFront()
  }

  function markRead(id: string): void {
    if (!id || !canReadNow()) return
    const ops = chatOps()
    void ops.markConversationAsRead(id).catch(() => undefined)
    const loginUserId = ops.loginUserId()
    ops.scheduleSendReadReceipts(
      {
        isReadStatusEnabled: () => readStatusEnabled(),
        isLoggedIn: () => ops.isLoggedIn(),
        loginUserId: () => loginUserId,
        currentConversationId: () => view.openId,
        getMessages: () => shown.messages.map((message) => message.sdkMessage ?? message.rawMessage),
      },
      READ_RECEIPT_DELAY_MS,
    )
  }

  function notify(text: string): void {
    info.value = { text, at: Date.now() }
  }

  function reset(): void {
    tokens.epoch += 1
    tokens.load += 1
    tokens.locate += 1
    if (trimTimer) clearTimeout(trimTimer)
    trimTimer = null
    writtenAt.clear()
    caches.value = new Map()
    memberProfilePatches.value = new Map()
    rows.value = []
    Object.assign(list, { cursor: '', finished: false, loading: false, loadingMore: false })
    view.openId = ''
    view.phase = 'list'
    Object.assign(shown, freshShown())
    info.value = null
  }

  return {
    rows,
    caches,
    writtenAt,
    list,
    view,
    shown,
    info,
    memberProfilePatches,
    tokens,
    entryOf,
    writeEntry,
    showOpen,
    mergeInto,
    setRows,
    setRowDecorator,
    clearOpenUnread,
    canReadNow,
    markRead,
    notify,
    setReadStatusEnabled(test: () => boolean) {
      readStatusEnabled = test
    },
    reset,
  }
}

export type ChatCore = ReturnType<typeof createChatCore>
