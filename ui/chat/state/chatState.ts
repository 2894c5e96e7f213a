// The chat state of the main window: the conversation rows, the message caches, the open
// conversation and what the message view shows of it, and the reactions to what the chat service
// reports. The chat views hold none of it: they get it as props and report the user's choices.

import { reactive, shallowRef, triggerRef } from 'vue'
import { isTypingStatusCustomData, type ChatConversation, type ChatMessage } from '@/im'
import { type ConversationRow, ConversationRefreshThrottle, conversationPreviewLine, formatConversationTime, mergeConversationRows, replaceConversationRows, sortConversationRows } from '../conversationRows'
import { chatOps } from './chatOps'
import { type ProfileChangeLike, type ProfilePatch, patchSenders, profilePatchesOf } from './memberDisplay'
import {
  type MergeMode,
  type MessageCacheEntry,
  MESSAGE_PAGE_SIZE,
  applyUpdatesToEntry,
  compareChronological,
  emptyEntry,
  mergeMessages,
  mergePeerRead,
  nthIncomingMessageId,
  removeMessages,
  revokedMessageText,
  splitIncoming,
  trimCaches,
} from './messageCaches'

export const FIRST_PAGE_COUNT = 40
export const NEXT_PAGE_COUNT = 60
export const FULL_REFRESH_PAGE = 100
export const FULL_REFRESH_LIMIT = 300
export const JUMP_PROMPT_MIN_UNREAD = 11
export const STARTUP_PREFETCH = 5
export const PREFETCH_WORKERS = 2
export const READ_RECEIPT_DELAY_MS = 120
export const TRIM_DELAY_MS = 1000
export const LOCATE_ROUNDS = 400
export const FIRST_UNREAD_PAGES = 1200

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

export interface StartupProgress {
  onMessagesPhase(total: number): void
  onProgress(loaded: number): void
}

function freshShown(): ShownState {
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

const wait = (ms: number): Promise<void> => new Promise((resolve) => setTimeout(resolve, ms))

function isTyping(message: ChatMessage): boolean {
  return Boolean(message.isTypingSignal) || (message.type === 'TIMCustomElem' && isTypingStatusCustomData(message.customData))
}

function createChatState() {
  const rows = shallowRef<ConversationRow[]>([])
  const caches = shallowRef(new Map<string, MessageCacheEntry>())
  const writtenAt = new Map<string, number>()
  const list = reactive({ cursor: '', finished: false, loading: false, loadingMore: false })
  const view = reactive({ openId: '', chatsTabActive: true, phase: 'list' as 'list' | 'messages' | 'ready' })
  const shown = reactive<ShownState>(freshShown())
  const info = shallowRef<{ text: string; at: number } | null>(null)
  // Nick and picture of users whose profile changed while this session ran, by user id.
  const memberProfilePatches = shallowRef(new Map<string, Partial<ProfilePatch>>())

  let loadToken = 0
  let locateToken = 0
  let trimTimer: ReturnType<typeof setTimeout> | null = null
  let prefetchTimer: ReturnType<typeof setTimeout> | null = null
  let prefetchRunning = false
  let prefetchAgain = false
  let startupPrefetchStarted = false
  const latestInFlight = new Map<string, Promise<Awaited<ReturnType<ReturnType<typeof chatOps>['getMessageList']>>>>()
  const refresher = new ConversationRefreshThrottle(() => fullRefresh())
  let epoch = 0

  // ---- Caches ----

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

  // ---- Rows ----

  // The relations (remarks, friends' names, VIP marks) are applied to every row set here; the home
  // view puts the decoration in place, tests leave the rows as the chat service gives them.
  let decorate: (rows: ConversationRow[]) => ConversationRow[] = (list) => list

  function setRows(next: ConversationRow[]): void {
    rows.value = decorate(next)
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

  function checkOpenId(): void {
    if (view.openId && !rows.value.some((row) => row.id === view.openId) && !shown.loadingMessages) {
      // The open conversation stays open while its row is merely missing from the first page.
    }
  }

  async function loadFirstPage(): Promise<void> {
    const ops = chatOps()
    if (!ops.isLoggedIn() || list.loading) return
    list.loading = true
    const at = epoch
    try {
      const page = await ops.getConversationList({ count: FIRST_PAGE_COUNT })
      if (at !== epoch) return
      setRows(replaceConversationRows(rows.value, page.list))
      list.cursor = page.nextCursor
      list.finished = page.finished || !page.nextCursor
      checkOpenId()
    } finally {
      if (at === epoch) list.loading = false
    }
  }

  async function loadMoreConversations(): Promise<void> {
    if (list.loading || list.loadingMore || list.finished || !list.cursor) return
    list.loadingMore = true
    const at = epoch
    try {
      const page = await chatOps().getConversationList({ cursor: list.cursor, count: NEXT_PAGE_COUNT })
      if (at !== epoch) return
      if (page.list.length > 0) {
        setRows(mergeConversationRows(rows.value, page.list))
        armPrefetch(180)
      }
      list.cursor = page.nextCursor
      list.finished = page.finished || !page.nextCursor
    } finally {
      if (at === epoch) list.loadingMore = false
    }
  }

  async function fullRefresh(): Promise<void> {
    if (list.loading) return
    list.loading = true
    const at = epoch
    const collected: ChatConversation[] = []
    try {
      let cursor = ''
      for (;;) {
        const page = await chatOps().getConversationList({ cursor, count: FULL_REFRESH_PAGE })
        if (at !== epoch) return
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
      if (at === epoch) list.loading = false
    }
    if (collected.length > 0) {
      setRows(replaceConversationRows(rows.value, collected.slice(0, FULL_REFRESH_LIMIT)))
      armPrefetch(180)
    } else if (rows.value.length === 0) {
      await loadFirstPage()
    }
  }

  function scheduleConversationRefresh(delayMs = 240): void {
    refresher.schedule(delayMs)
  }

  function onConversationsChanged(conversations: ChatConversation[]): void {
    setRows(replaceConversationRows(rows.value, conversations))
    if (view.phase !== 'ready') {
      if (conversations.length > 0 && !startupPrefetchStarted && pendingStartup) pendingStartup()
      return
    }
    armPrefetch(conversations.length === 0 ? 120 : 220)
    scheduleConversationRefresh(conversations.length === 0 ? 200 : 640)
  }

  // ---- Loading a conversation ----

  function loadLatestPage(id: string) {
    const running = latestInFlight.get(id)
    if (running) return running
    const request = chatOps()
      .getMessageList(id, '', MESSAGE_PAGE_SIZE)
      .finally(() => latestInFlight.delete(id))
    latestInFlight.set(id, request)
    return request
  }

  function canReadNow(): boolean {
    if (!view.chatsTabActive) return false
    if (typeof document === 'undefined') return true
    return document.visibilityState === 'visible' && (typeof document.hasFocus !== 'function' || document.hasFocus())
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

  let readStatusEnabled: () => boolean = () => true

  async function loadConversationMessages(older: boolean, retry = 0, requestedId?: string): Promise<void> {
    const id = requestedId ?? view.openId
    if (!id) {
      Object.assign(shown, freshShown())
      return
    }
    const token = ++loadToken
    const entry = entryOf(id)
    if (older) {
      if (shown.loadingMoreMessages || !entry.sdkSynced || entry.finished) return
      shown.loadingMoreMessages = true
      shown.loadMoreFailed = false
    } else {
      shown.loadingMessages = true
      shown.loadMoreFailed = false
      if (entry.initialized) showOpen()
      else shown.messages = []
    }
    try {
      const page = older ? await chatOps().getMessageList(id, entry.nextCursor, MESSAGE_PAGE_SIZE) : await loadLatestPage(id)
      if (token !== loadToken && id === view.openId) return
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
      writeEntry(id, {
        messages: mergeMessages(current.messages, page.list, older ? 'prepend' : 'replace'),
        nextCursor: page.nextCursor,
        finished: page.finished,
        initialized: true,
        sdkSynced: true,
      })
      if (id === view.openId) {
        showOpen()
        shown.loadMoreFailed = false
        markRead(id)
      }
    } finally {
      if (token === loadToken && id === view.openId) {
        shown.loadingMessages = false
        shown.loadingMoreMessages = false
      }
    }
  }

  async function openConversation(id: string): Promise<void> {
    const target = String(id ?? '').trim()
    loadToken += 1
    locateToken += 1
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
    showOpen()
    if (!row) {
      const conversation = await chatOps()
        .getConversation(target)
        .catch(() => null)
      if (conversation && view.openId === target) setRows(mergeConversationRows(rows.value, [conversation]))
      scheduleConversationRefresh(80)
    }
    if (view.openId !== target) return
    const at = rows.value.findIndex((candidate) => candidate.id === target)
    if (at >= 0 && rows.value[at].unread > 0) {
      const copy = [...rows.value]
      copy[at] = { ...copy[at], unread: 0 }
      rows.value = copy
    }
    const entry = entryOf(target)
    if (!(entry.initialized && entry.sdkSynced)) void loadConversationMessages(false, 0, target)
    markRead(target)
  }

  // ---- Chat service events ----

  function onMessagesReceived(batch: readonly ChatMessage[]): void {
    const { deleted, appended } = splitIncoming(batch ?? [], isTyping)
    for (const [id, removed] of deleted) {
      const entry = caches.value.get(id)
      if (entry) writeEntry(id, removeMessages(entry, removed))
    }
    let openReceived = false
    for (const [id, messages] of appended) {
      const entry = caches.value.get(id)
      if (!(entry?.initialized || id === view.openId)) continue
      mergeInto(id, messages, 'append')
      if (id === view.openId) openReceived = true
    }
    if (openReceived) {
      showOpen()
      markRead(view.openId)
    }
    if (deleted.size > 0 || appended.size > 0) scheduleConversationRefresh(80)
  }

  function kindOf(id: string): 'c2c' | 'group' {
    return id.startsWith('GROUP') ? 'group' : 'c2c'
  }

  function onMessagesUpdated(batch: readonly ChatMessage[]): void {
    const byConversation = new Map<string, ChatMessage[]>()
    for (const message of batch ?? []) {
      if (!message?.conversationID) continue
      const group = byConversation.get(message.conversationID)
      if (group) group.push(message)
      else byConversation.set(message.conversationID, [message])
    }
    for (const [id, updates] of byConversation) {
      const kind = kindOf(id)
      const entry = caches.value.get(id)
      const next = applyUpdatesToEntry(entry, updates, (message) => revokedMessageText(message, kind))
      const withReads = entry?.initialized || id === view.openId ? { ...next, messages: mergePeerRead(next.messages, updates) } : next
      writeEntry(id, withReads)
      if (id === view.openId) showOpen()
    }
    if (byConversation.size > 0) scheduleConversationRefresh(80)
  }

  // ---- Prefetch and start-up ----

  function prefetchCandidates(): string[] {
    const ids: string[] = []
    const want = (id: string): void => {
      const entry = entryOf(id)
      if (id && !(entry.initialized && entry.sdkSynced) && !ids.includes(id)) ids.push(id)
    }
    if (view.openId) want(view.openId)
    for (const row of rows.value) want(row.id)
    return ids
  }

  async function prefetchOne(id: string): Promise<void> {
    const before = entryOf(id)
    const page = await loadLatestPage(id).catch(() => null)
    if (!page?.ok) return
    const entry = entryOf(id)
    if (entry.initialized && entry.sdkSynced && !before.sdkSynced && entry !== before) return
    const messages = entry.initialized ? mergeMessages(page.list, entry.messages, 'append') : page.list
    writeEntry(id, { messages, nextCursor: page.nextCursor, finished: page.finished, initialized: true, sdkSynced: true })
    if (id === view.openId && !shown.loadingMessages) showOpen()
  }

  async function runPrefetch(ids: string[], onDone?: (done: number) => void): Promise<void> {
    let next = 0
    let done = 0
    const worker = async (): Promise<void> => {
      while (next < ids.length) {
        const id = ids[next++]
        await prefetchOne(id).catch(() => undefined)
        done += 1
        onDone?.(done)
      }
    }
    await Promise.all(Array.from({ length: Math.min(PREFETCH_WORKERS, ids.length) }, worker))
  }

  function armPrefetch(delayMs = 220): void {
    if (view.phase !== 'ready') return
    if (prefetchRunning) {
      prefetchAgain = true
      return
    }
    if (prefetchTimer) clearTimeout(prefetchTimer)
    prefetchTimer = setTimeout(
      () => {
        prefetchTimer = null
        void backgroundPrefetch()
      },
      Math.max(80, delayMs),
    )
  }

  async function backgroundPrefetch(): Promise<void> {
    prefetchRunning = true
    try {
      do {
        prefetchAgain = false
        await runPrefetch(prefetchCandidates())
      } while (prefetchAgain)
    } finally {
      prefetchRunning = false
    }
  }

  let pendingStartup: (() => void) | null = null

  async function runStartup(progress: StartupProgress): Promise<void> {
    view.phase = 'list'
    startupPrefetchStarted = false
    await loadFirstPage()
    const startPrefetch = async (): Promise<void> => {
      if (startupPrefetchStarted) return
      startupPrefetchStarted = true
      pendingStartup = null
      const ids = prefetchCandidates().slice(0, STARTUP_PREFETCH)
      view.phase = 'messages'
      progress.onMessagesPhase(ids.length)
      await runPrefetch(ids, (done) => progress.onProgress(done))
    }
    if (rows.value.length > 0) {
      await startPrefetch()
    } else {
      // With no rows yet the card stays until the service's list arrives (or its sync completes).
      await new Promise<void>((resolve) => {
        pendingStartup = () => {
          void startPrefetch().finally(resolve)
        }
        syncCompleted = () => {
          pendingStartup = null
          syncCompleted = null
          resolve()
        }
      })
    }
    view.phase = 'ready'
    armPrefetch(80)
  }

  let syncCompleted: (() => void) | null = null

  function onConversationSyncCompleted(): void {
    if (syncCompleted && !startupPrefetchStarted) {
      syncCompleted()
      scheduleConversationRefresh(80)
    }
  }

  // ---- Jumps ----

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
        const countSoFar = nthCount(collected)
        if (countSoFar >= n || page.finished || !page.nextCursor) break
        cursor = page.nextCursor
      }
      let target = nthIncomingMessageId(collected, n)
      if (!target) target = nthIncomingMessageId(entryOf(id).messages, n)
      if (!target) {
        notify('未定位到首条未读消息')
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

  function nthCount(messages: readonly ChatMessage[]): number {
    const ids = new Set<string>()
    for (const message of messages) if (!message.isSelf && message.flow !== 'out' && message.messageID) ids.add(message.messageID)
    return ids.size
  }

  async function locateMessage(id: string, messageId: string, failure: string): Promise<boolean> {
    const token = ++locateToken
    shown.searchJumpLocating = true
    shown.focusedMessageId = ''
    try {
      for (let round = 0; round < LOCATE_ROUNDS; round += 1) {
        if (token !== locateToken || view.openId !== id) return false
        const entry = entryOf(id)
        if (entry.messages.some((message) => message.messageID === messageId)) {
          showOpen()
          await Promise.resolve()
          shown.focusedMessageId = messageId
          return true
        }
        if (!entry.sdkSynced) await loadConversationMessages(false, 0, id)
        else if (entry.finished) break
        else await loadConversationMessages(true, 0, id)
        if (shown.loadMoreFailed) break
      }
      if (token === locateToken) notify(failure)
      return false
    } finally {
      if (token === locateToken) shown.searchJumpLocating = false
    }
  }

  function returnLatest(): void {
    locateToken += 1
    shown.searchJumpLocating = false
    shown.unreadDividerMessageId = ''
    shown.focusedMessageId = ''
  }

  function notify(text: string): void {
    info.value = { text, at: Date.now() }
  }

  // ---- Operations of the send pipeline and message actions ----

  function appendMessage(id: string, message: ChatMessage): void {
    mergeInto(id, [message], 'append')
    setTimeout(() => markRead(id), 0)
    scheduleConversationRefresh(80)
  }

  function upsertMessage(id: string, message: ChatMessage): void {
    const entry = entryOf(id)
    if (entry.messages.some((cached) => cached.messageID === message.messageID)) patchMessage(id, message.messageID, () => message)
    else appendMessage(id, message)
  }

  function patchMessage(id: string, messageId: string, patch: (message: ChatMessage) => ChatMessage): void {
    const entry = entryOf(id)
    const at = entry.messages.findIndex((message) => message.messageID === messageId)
    if (at < 0) return
    const messages = [...entry.messages]
    messages[at] = patch(messages[at])
    writeEntry(id, { ...entry, messages })
    if (id === view.openId) showOpen()
  }

  function setMessageStatus(id: string, messageId: string, status: string): void {
    patchMessage(id, messageId, (message) => ({ ...message, status }))
  }

  function removeMessage(id: string, messageId: string): void {
    const entry = entryOf(id)
    writeEntry(id, { ...entry, messages: entry.messages.filter((message) => message.messageID !== messageId) })
    if (id === view.openId) showOpen()
  }

  function dropEntry(id: string): void {
    const next = new Map(caches.value)
    next.delete(id)
    caches.value = next
    writtenAt.delete(id)
    if (id === view.openId) showOpen()
  }

  /** Profile changes reach every cached and shown message of those users (own messages: `selfId`'s). */
  function applyProfileChanges(changes: readonly ProfileChangeLike[], selfId: string): void {
    const patches = profilePatchesOf(changes)
    if (patches.size === 0) return
    const merged = new Map(memberProfilePatches.value)
    for (const [id, patch] of patches) merged.set(id, { ...merged.get(id), ...patch })
    memberProfilePatches.value = merged
    const self = { id: selfId, patch: selfId ? patches.get(selfId) : undefined }
    let next: Map<string, MessageCacheEntry> | null = null
    for (const [id, entry] of caches.value) {
      const messages = patchSenders(entry.messages, patches, self)
      if (messages === entry.messages) continue
      next ??= new Map(caches.value)
      next.set(id, { ...entry, messages: [...messages] })
    }
    if (!next) return
    caches.value = next
    if (view.openId && next.has(view.openId)) showOpen()
  }

  function setChatsTabActive(active: boolean): void {
    view.chatsTabActive = active
    if (active && view.openId) readOnFocus()
  }

  /** Reading on focus: the open row's unread goes to 0 and it is marked read while it can be seen. */
  function readOnFocus(): void {
    if (!view.openId || !canReadNow()) return
    const at = rows.value.findIndex((row) => row.id === view.openId)
    if (at >= 0 && rows.value[at].unread > 0) {
      const copy = [...rows.value]
      copy[at] = { ...copy[at], unread: 0 }
      rows.value = copy
    }
    markRead(view.openId)
  }

  function reset(): void {
    epoch += 1
    loadToken += 1
    locateToken += 1
    refresher.cancel()
    if (trimTimer) clearTimeout(trimTimer)
    if (prefetchTimer) clearTimeout(prefetchTimer)
    trimTimer = null
    prefetchTimer = null
    prefetchRunning = false
    prefetchAgain = false
    startupPrefetchStarted = false
    pendingStartup = null
    syncCompleted = null
    latestInFlight.clear()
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
    list,
    view,
    shown,
    info,
    memberProfilePatches,
    applyProfileChanges,
    entryOf,
    writeEntry,
    loadFirstPage,
    loadMoreConversations,
    fullRefresh,
    scheduleConversationRefresh,
    onConversationsChanged,
    onConversationSyncCompleted,
    openConversation,
    loadConversationMessages,
    onMessagesReceived,
    onMessagesUpdated,
    runStartup,
    armPrefetch,
    jumpFirstUnread,
    locateMessage,
    returnLatest,
    appendMessage,
    upsertMessage,
    patchMessage,
    setMessageStatus,
    removeMessage,
    dropEntry,
    setChatsTabActive,
    readOnFocus,
    setReadStatusEnabled(test: () => boolean) {
      readStatusEnabled = test
    },
    reset,
    /** Rows touched from outside (decoration, online state) are written through here. */
    setRows,
    /** Puts the row decoration in place (null: none) and applies it to the rows at hand. */
    setRowDecorator(next: ((rows: ConversationRow[]) => ConversationRow[]) | null) {
      decorate = next ?? ((list) => list)
      setRows(rows.value)
    },
    /** Applies the decoration again after the relations behind it changed. */
    redecorateRows() {
      setRows(rows.value)
    },
    touchRows() {
      triggerRef(rows)
    },
    relabelTimes(now = Date.now()) {
      setRows(sortConversationRows(rows.value.map((row) => ({ ...row, time: formatConversationTime(row.sortTimeMs, now) }))))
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
