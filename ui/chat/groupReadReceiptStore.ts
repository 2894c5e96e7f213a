// Read counts of the user's own group messages. Asking the chat service message by message is slow, so
// the visible rows' requests are collected for 60 ms and asked once per conversation; counts stay fresh
// for 15 s; pushed receipts update known messages; the first three readers of each message are fetched
// whenever its read count changes.
import { reactive } from 'vue'
import { imService, type ChatMessage } from '@/im'

export const READERS_SHOWN = 3
export const RECEIPT_FRESH_MS = 15_000
export const RECEIPT_FLUSH_MS = 60
export const MAX_REGISTERED_RECEIPTS = 500

export interface ReceiptReader {
  userId: string
  name: string
  avatar: string
}

export interface GroupReceipt {
  readCount: number
  unreadCount: number
  fetchedAt: number
  readers: ReceiptReader[]
  readersFor: number
}

export interface PushedReceipt {
  groupID: string
  messageID: string
  readCount: number
  unreadCount: number
}

export interface ReceiptOps {
  getGroupReadReceipts(messages: ChatMessage[]): Promise<Map<string, { readCount: number; unreadCount: number }> | Record<string, { readCount: number; unreadCount: number }>>
  getGroupReadMembers(message: ChatMessage, options: { read: boolean; cursor?: string; count?: number }): Promise<{ items: ReceiptReader[]; cursor: string; finished: boolean }>
  onGroupReadReceipt(listener: (receipts: PushedReceipt[]) => void): () => void
}

function countsFrom(answer: unknown, id: string): { readCount: number; unreadCount: number } | null {
  if (answer instanceof Map) return (answer.get(id) as { readCount: number; unreadCount: number } | undefined) ?? null
  if (answer && typeof answer === 'object') return ((answer as Record<string, { readCount: number; unreadCount: number }>)[id] ?? null)
  return null
}

const atLeastZero = (value: unknown) => {
  const n = Math.floor(Number(value))
  return Number.isFinite(n) && n > 0 ? n : 0
}

export function createGroupReadReceiptStore(ops: () => ReceiptOps, now: () => number = () => Date.now()) {
  const receipts = reactive(new Map<string, GroupReceipt>())
  const registered = new Map<string, ChatMessage>()
  let pending = new Map<string, ChatMessage>()
  let flushTimer: ReturnType<typeof setTimeout> | null = null
  const fetchingReaders = new Set<string>()
  let unsubscribe: (() => void) | null = null

  function register(message: ChatMessage): void {
    registered.delete(message.messageID)
    registered.set(message.messageID, message)
    while (registered.size > MAX_REGISTERED_RECEIPTS) {
      const oldest = registered.keys().next().value as string
      registered.delete(oldest)
    }
  }

  function store(id: string, readCount: number, unreadCount: number): GroupReceipt {
    const previous = receipts.get(id)
    const next: GroupReceipt = {
      readCount,
      unreadCount,
      fetchedAt: now(),
      readers: previous?.readers ?? [],
      readersFor: previous?.readersFor ?? -1,
    }
    receipts.set(id, next)
    return next
  }

  async function fetchReaders(message: ChatMessage, forCount: number): Promise<void> {
    const id = message.messageID
    if (fetchingReaders.has(id)) return
    fetchingReaders.add(id)
    try {
      const page = await ops().getGroupReadMembers(message, { read: true, count: READERS_SHOWN })
      const current = receipts.get(id)
      if (current) receipts.set(id, { ...current, readers: page.items.slice(0, READERS_SHOWN), readersFor: forCount })
    } catch {
      const current = receipts.get(id)
      if (current) receipts.set(id, { ...current, readersFor: forCount })
    } finally {
      fetchingReaders.delete(id)
    }
  }

  function readersIfChanged(message: ChatMessage | undefined, receipt: GroupReceipt): void {
    if (message && receipt.readCount > 0 && receipt.readCount !== receipt.readersFor) void fetchReaders(message, receipt.readCount)
  }

  async function flush(): Promise<void> {
    flushTimer = null
    const batch = [...pending.values()]
    pending = new Map()
    const byConversation = new Map<string, ChatMessage[]>()
    for (const message of batch) {
      const conversation = (message.conversationID ?? '').trim()
      if (!conversation) continue
      byConversation.set(conversation, [...(byConversation.get(conversation) ?? []), message])
    }
    for (const messages of byConversation.values()) {
      let answer: unknown = null
      try {
        answer = await ops().getGroupReadReceipts(messages)
      } catch {
        answer = null
      }
      for (const message of messages) {
        const counts = countsFrom(answer, message.messageID)
        const previous = receipts.get(message.messageID)
        const receipt = store(
          message.messageID,
          atLeastZero(counts?.readCount ?? previous?.readCount ?? 0),
          atLeastZero(counts?.unreadCount ?? previous?.unreadCount ?? 0),
        )
        readersIfChanged(message, receipt)
      }
    }
  }

  function onPushed(list: PushedReceipt[]): void {
    for (const entry of list ?? []) {
      const id = String(entry?.messageID ?? '')
      if (!id || (!receipts.has(id) && !registered.has(id))) continue
      const receipt = store(id, atLeastZero(entry.readCount), atLeastZero(entry.unreadCount))
      readersIfChanged(registered.get(id), receipt)
    }
  }

  return {
    receipts,
    /** Registers a message and asks for its counts unless they are fresh. */
    request(message: ChatMessage): void {
      if (!message?.messageID) return
      if (!unsubscribe) unsubscribe = ops().onGroupReadReceipt(onPushed)
      register(message)
      const receipt = receipts.get(message.messageID)
      if (receipt && now() - receipt.fetchedAt < RECEIPT_FRESH_MS) return
      pending.set(message.messageID, message)
      if (!flushTimer) flushTimer = setTimeout(() => void flush(), RECEIPT_FLUSH_MS)
    },
    get(messageId: string): GroupReceipt | undefined {
      return receipts.get(messageId)
    },
    isRegistered(messageId: string): boolean {
      return registered.has(messageId)
    },
    clear(): void {
      receipts.clear()
      registered.clear()
      pending = new Map()
      if (flushTimer) clearTimeout(flushTimer)
      flushTimer = null
    },
    /** For tests: the listener the chat service calls with pushed receipts. */
    push: onPushed,
  }
}

export const groupReadReceiptStore = createGroupReadReceiptStore(() => imService as unknown as ReceiptOps)

/** The strip's label: none while nobody read the message, "全部已读" when nobody is left, else the count. */
export function receiptLabel(receipt: Pick<GroupReceipt, 'readCount' | 'unreadCount'> | undefined): string {
  if (!receipt || receipt.readCount <= 0) return ''
  if (receipt.unreadCount <= 0) return '全部已读'
  return `${receipt.readCount}人已读`
}
