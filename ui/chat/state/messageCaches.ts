// The per-conversation message caches of the main window and the pure rules that write them: page
// merges, incoming batches, updates (edits, revokes, silent deletes, peer reads) and the trim.

import type { AnyRecord, ChatMessage } from '@/im'
import { isSentMessage } from '../messageMenu'

export interface MessageCacheEntry {
  /** Oldest first, at most one entry per `messageID`. */
  messages: ChatMessage[]
  /** Cursor of the next older page ("" = none). */
  nextCursor: string
  /** No older history is left. */
  finished: boolean
  /** The entry has content worth showing. */
  initialized: boolean
  /** The entry holds at least one page fetched from the chat service. */
  sdkSynced: boolean
}

export type MergeMode = 'replace' | 'append' | 'prepend'

export const MESSAGE_PAGE_SIZE = 20
export const CACHED_CONVERSATIONS = 12
export const MESSAGES_KEPT_WHEN_CLOSED = 150

export function emptyEntry(synced = false): MessageCacheEntry {
  return { messages: [], nextCursor: '', finished: true, initialized: synced, sdkSynced: synced }
}

function hasId(message: ChatMessage | null | undefined): message is ChatMessage {
  return Boolean(message && typeof message.messageID === 'string' && message.messageID.trim())
}

/** A message only this client holds: still sending, or failed and waiting for a retry. */
function isLocalOnly(message: ChatMessage): boolean {
  return !isSentMessage(message)
}

/**
 * One list of the old and new messages: "replace" takes the new ones, "append" puts them after the
 * old ones, "prepend" before. Each id keeps the position of its first appearance and the value of its
 * last; messages without an id are dropped. "replace" keeps the old messages only this client holds
 * (sending or failed; the service's pages do not list them) by their time: a page that arrives after
 * a send started must not take the message and its retry mark away.
 */
export function mergeMessages(oldList: readonly ChatMessage[], newList: readonly ChatMessage[], mode: MergeMode): ChatMessage[] {
  const ordered = mode === 'replace' ? newList : mode === 'append' ? [...oldList, ...newList] : [...newList, ...oldList]
  const index = new Map<string, number>()
  let out: ChatMessage[] = []
  for (const message of ordered) {
    if (!hasId(message)) continue
    const at = index.get(message.messageID)
    if (at === undefined) {
      index.set(message.messageID, out.length)
      out.push(message)
    } else {
      out[at] = message
    }
  }
  if (mode === 'replace') {
    for (const message of oldList) {
      if (hasId(message) && isLocalOnly(message) && !index.has(message.messageID)) out = insertChronologically(out, message)
    }
  }
  return out
}

// ---- Ordering ----

function rawOf(message: ChatMessage): AnyRecord {
  return (message.rawMessage ?? {}) as AnyRecord
}

export function sequenceOf(message: ChatMessage): number {
  const own = Number(message.sequence)
  if (Number.isFinite(own) && own > 0) return own
  const raw = rawOf(message)
  const fromRaw = Number(raw.sequence ?? raw.seq)
  return Number.isFinite(fromRaw) && fromRaw > 0 ? fromRaw : 0
}

/** Negative when a is older than b: by time, then by sequence. */
export function compareChronological(a: ChatMessage, b: ChatMessage): number {
  const at = Number(a.timestampMs) || 0
  const bt = Number(b.timestampMs) || 0
  if (at !== bt) return at - bt
  return sequenceOf(a) - sequenceOf(b)
}

/** Newest first: by sequence when both are positive and differ, else by time, else by id descending. */
export function compareNewestFirst(a: ChatMessage, b: ChatMessage): number {
  const as = sequenceOf(a)
  const bs = sequenceOf(b)
  if (as > 0 && bs > 0 && as !== bs) return bs - as
  const at = Number(a.timestampMs) || 0
  const bt = Number(b.timestampMs) || 0
  if (at !== bt) return bt - at
  return b.messageID < a.messageID ? -1 : b.messageID > a.messageID ? 1 : 0
}

export function isOwn(message: ChatMessage): boolean {
  return Boolean(message.isSelf) || message.flow === 'out'
}

// ---- Updates ----

function updateKey(message: ChatMessage): string | null {
  const raw = rawOf(message)
  const sequence = sequenceOf(message)
  const random = Number(raw.random) || 0
  if (sequence === 0 && random === 0) return null
  return `${message.conversationID}|${sequence}|${random}`
}

function mergeRecord(base: unknown, over: unknown): unknown {
  if (base && over && typeof base === 'object' && typeof over === 'object' && !Array.isArray(base) && !Array.isArray(over)) {
    return { ...(base as AnyRecord), ...(over as AnyRecord) }
  }
  return over ?? base
}

/** The update over the cached message; a revoke keeps who sent it, names fall back to the cached ones. */
export function mergeUpdatedMessage(cached: ChatMessage, update: ChatMessage, revokedText: (message: ChatMessage) => string): ChatMessage {
  const merged: ChatMessage = {
    ...cached,
    ...update,
    rawMessage: mergeRecord(cached.rawMessage, update.rawMessage) as AnyRecord,
    sdkMessage: mergeRecord(cached.sdkMessage, update.sdkMessage),
  }
  if (update.isRevoked) {
    merged.from = cached.from
    merged.to = cached.to
    merged.userID = cached.userID
    merged.flow = cached.flow
    merged.isSelf = cached.isSelf
  }
  merged.nick = update.nick || cached.nick
  merged.nameCard = update.nameCard || cached.nameCard
  merged.avatar = update.avatar || cached.avatar
  if (merged.isRevoked) {
    const line = revokedText(merged)
    merged.text = line
    merged.previewText = line
  }
  if (cached.isPeerRead || update.isPeerRead) {
    merged.isPeerRead = true
    merged.needReadReceipt = false
  }
  return merged
}

/** Puts a message among the others by time and sequence (after those of equal rank). */
export function insertChronologically(list: ChatMessage[], message: ChatMessage): ChatMessage[] {
  let at = list.length
  while (at > 0 && compareChronological(list[at - 1], message) > 0) at -= 1
  return [...list.slice(0, at), message, ...list.slice(at)]
}

/**
 * Applies one conversation's updates to its entry. A matched message takes the update's fields; a
 * silent delete removes it. An unmatched update that is neither a revoke nor a silent delete is
 * placed by its time and sequence, not at the end, so that a late edit or read mark of an old
 * message does not show it as the newest; while older history remains, one older than the entry's
 * oldest message is left to the page that brings it.
 */
export function applyUpdatesToEntry(
  entry: MessageCacheEntry | undefined,
  updates: readonly ChatMessage[],
  revokedText: (message: ChatMessage) => string,
): MessageCacheEntry {
  const base = entry ?? emptyEntry()
  let messages = [...base.messages]
  for (const update of updates) {
    if (!update) continue
    const key = updateKey(update)
    const at = messages.findIndex((cached) => (hasId(update) && cached.messageID === update.messageID) || (key !== null && updateKey(cached) === key))
    if (update.isSilentDeleted) {
      if (at >= 0) messages.splice(at, 1)
      continue
    }
    if (at >= 0) {
      messages[at] = mergeUpdatedMessage(messages[at], update, revokedText)
      continue
    }
    if (update.isRevoked || !hasId(update)) continue
    const oldest = messages[0]
    if (oldest && !base.finished && compareChronological(update, oldest) < 0) continue
    messages = insertChronologically(messages, update)
  }
  return {
    ...base,
    messages,
    initialized: base.initialized || updates.length > 0,
  }
}

/** Peer-read flags of the updates merged into a list (read once either side says so). */
export function mergePeerRead(messages: readonly ChatMessage[], updates: readonly ChatMessage[]): ChatMessage[] {
  const read = new Set(updates.filter((update) => update?.isPeerRead && hasId(update)).map((update) => update.messageID))
  if (read.size === 0) return messages as ChatMessage[]
  return messages.map((message) => (read.has(message.messageID) && !message.isPeerRead ? { ...message, isPeerRead: true, needReadReceipt: false } : message))
}

// ---- Incoming batches ----

export interface IncomingSplit {
  /** Silently deleted messages, by conversation. */
  deleted: Map<string, ChatMessage[]>
  /** Messages to append, by conversation (typing signals and messages without an id left out). */
  appended: Map<string, ChatMessage[]>
}

export function splitIncoming(batch: readonly ChatMessage[], isTyping: (message: ChatMessage) => boolean): IncomingSplit {
  const deleted = new Map<string, ChatMessage[]>()
  const appended = new Map<string, ChatMessage[]>()
  const add = (map: Map<string, ChatMessage[]>, message: ChatMessage): void => {
    const list = map.get(message.conversationID)
    if (list) list.push(message)
    else map.set(message.conversationID, [message])
  }
  for (const message of batch) {
    if (!message || !message.conversationID) continue
    if (message.isSilentDeleted) {
      add(deleted, message)
      continue
    }
    if (isTyping(message) || !hasId(message)) continue
    add(appended, message)
  }
  return { deleted, appended }
}

export function removeMessages(entry: MessageCacheEntry, removed: readonly ChatMessage[]): MessageCacheEntry {
  const ids = new Set(removed.filter(hasId).map((message) => message.messageID))
  const keys = new Set(removed.map(updateKey).filter((key): key is string => key !== null))
  const messages = entry.messages.filter((message) => !ids.has(message.messageID) && !keys.has(updateKey(message) ?? '\u0000'))
  return messages.length === entry.messages.length ? entry : { ...entry, messages }
}

// ---- Trim ----

/**
 * Evicts the entries other than the open one beyond the most recently written, and cuts every other
 * kept entry to its newest messages, pointing the cursor at the oldest kept message. An entry holding
 * a message only this client has (sending or failed) is never evicted: no page could bring it back.
 */
export function trimCaches(caches: ReadonlyMap<string, MessageCacheEntry>, writtenAt: ReadonlyMap<string, number>, openId: string): Map<string, MessageCacheEntry> {
  const others = [...caches.keys()].filter((id) => id !== openId)
  const holding = new Set(others.filter((id) => caches.get(id)?.messages.some(isLocalOnly)))
  const rest = others.filter((id) => !holding.has(id))
  rest.sort((a, b) => (writtenAt.get(b) ?? 0) - (writtenAt.get(a) ?? 0))
  const room = Math.max(0, (caches.has(openId) ? CACHED_CONVERSATIONS - 1 : CACHED_CONVERSATIONS) - holding.size)
  const kept = new Set([...holding, ...rest.slice(0, room)])
  const out = new Map<string, MessageCacheEntry>()
  for (const [id, entry] of caches) {
    if (id === openId) {
      out.set(id, entry)
      continue
    }
    if (!kept.has(id)) continue
    if (entry.messages.length <= MESSAGES_KEPT_WHEN_CLOSED) {
      out.set(id, entry)
      continue
    }
    const messages = entry.messages.slice(-MESSAGES_KEPT_WHEN_CLOSED)
    const oldestId = messages[0]?.messageID?.trim() ?? ''
    out.set(id, oldestId ? { ...entry, messages, nextCursor: oldestId, finished: false } : { ...entry, messages })
  }
  return out
}

// ---- Revoke lines ----

export interface RevokeContext {
  byAdmin?: boolean
  remarkOf?: (userId: string) => string
}

function revokedByAdmin(message: ChatMessage): boolean {
  try {
    const data = JSON.parse(message.cloudCustomData || '{}') as AnyRecord
    const flag = data?.revokeByAdmin
    return flag === true || flag === 1 || flag === 'true'
  } catch {
    return false
  }
}

export function revokedMessageText(message: ChatMessage, kind: 'c2c' | 'group', context: RevokeContext = {}): string {
  const own = isOwn(message)
  if (kind === 'c2c') return own ? '您撤回了一条消息' : '对方撤回了一条消息'
  if (context.byAdmin || revokedByAdmin(message)) return '管理员撤回了一条消息'
  if (own) return '您撤回了一条消息'
  const name = [context.remarkOf?.(message.from) ?? '', message.nameCard, message.nick, message.from].map((value) => String(value ?? '').trim()).find(Boolean) ?? '有人'
  return `${name}撤回了一条消息`
}

// ---- First unread ----

/**
 * The id of the n-th newest message of others among pages ordered newest first (repeated ids counted
 * once), or the oldest one counted when fewer exist.
 */
export function nthIncomingMessageId(messages: readonly ChatMessage[], n: number): string {
  const sorted = [...messages].sort(compareNewestFirst)
  const seen = new Set<string>()
  let last = ''
  let count = 0
  for (const message of sorted) {
    if (!hasId(message) || seen.has(message.messageID)) continue
    seen.add(message.messageID)
    if (isOwn(message)) continue
    count += 1
    last = message.messageID
    if (count >= Math.max(1, n)) return last
  }
  return last
}
