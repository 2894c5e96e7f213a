// Gifts that were paid but not yet delivered as a message. They are kept per user in storage, so a
// restart or an account switch between payment and delivery never loses a paid gift: the next gift
// button in that conversation offers it again without a second payment.
import { createKeyedRequestIds, type KeyedRequestIds } from '@/core/requestIdKeeper'
import { StorageKeys, storage, userScope } from '@/core/storage'

export interface GiftItem {
  id?: string | number
  giftId?: string | number
  name?: string
  giftName?: string
  [key: string]: unknown
}

export interface GiftPayment {
  customElemData?: string
  [key: string]: unknown
}

export interface PendingGiftDelivery {
  gift: GiftItem
  result: GiftPayment
  receiverImUserId: string
  receiverName: string
  /** The id of the gift message whose sending failed, removed when delivery is tried again. */
  failedMessageId: string
}

export function giftIdOf(gift: GiftItem): string {
  return String(gift.id ?? gift.giftId ?? '')
}

export function giftNameOf(gift: GiftItem): string {
  return String(gift.name ?? gift.giftName ?? '').trim() || '礼物'
}

function key(): string {
  return `${StorageKeys.imPendingGiftDeliveriesPrefix}${userScope()}`
}

function readAll(): Record<string, PendingGiftDelivery> {
  try {
    const parsed: unknown = JSON.parse(storage.get(key()) ?? '{}')
    if (!parsed || typeof parsed !== 'object' || Array.isArray(parsed)) return {}
    const out: Record<string, PendingGiftDelivery> = {}
    for (const [conversationId, value] of Object.entries(parsed as Record<string, unknown>)) {
      const entry = value as Partial<PendingGiftDelivery> | null
      if (!entry || typeof entry !== 'object' || !entry.gift || !entry.result || !entry.receiverImUserId) continue
      out[conversationId] = {
        gift: entry.gift,
        result: entry.result,
        receiverImUserId: String(entry.receiverImUserId),
        receiverName: String(entry.receiverName ?? ''),
        failedMessageId: String(entry.failedMessageId ?? ''),
      }
    }
    return out
  } catch {
    return {}
  }
}

function writeAll(all: Record<string, PendingGiftDelivery>): void {
  if (Object.keys(all).length === 0) storage.remove(key())
  else storage.set(key(), JSON.stringify(all))
}

export const pendingGiftDeliveries = {
  get(conversationId: string): PendingGiftDelivery | null {
    return readAll()[conversationId] ?? null
  },
  set(conversationId: string, entry: PendingGiftDelivery): void {
    writeAll({ ...readAll(), [conversationId]: entry })
  },
  markFailed(conversationId: string, messageId: string): void {
    const all = readAll()
    const entry = all[conversationId]
    if (!entry) return
    all[conversationId] = { ...entry, failedMessageId: messageId }
    writeAll(all)
  },
  delete(conversationId: string): void {
    const all = readAll()
    if (!(conversationId in all)) return
    delete all[conversationId]
    writeAll(all)
  },
  /** Forgets the delivery whose failed gift message is this one (it was resent by hand). */
  forgetByFailedMessage(messageId: string): void {
    const all = readAll()
    const match = Object.entries(all).find(([, entry]) => entry.failedMessageId === messageId)
    if (!match) return
    delete all[match[0]]
    writeAll(all)
  },
}

/** The millisecond of the last gift request id minted in this page, and the endings used in it. */
let mintedAt = -1
const endingsUsed = new Set<number>()

/**
 * The gift payment's request id: milliseconds followed by a random integer 0 to 999, not padded. Two
 * purchases started within one millisecond never share one (the server would take the second for a
 * retry of the first): an ending already used in that millisecond moves on to the next free one.
 */
export function mintGiftRequestId(now: () => number = () => Date.now(), random: () => number = Math.random): string {
  // Never back to an earlier millisecond (a clock set back), and on to the next one when this one has
  // no ending left.
  let at = Math.max(now(), mintedAt)
  if (at === mintedAt && endingsUsed.size >= 1000) at += 1
  if (at !== mintedAt) {
    mintedAt = at
    endingsUsed.clear()
  }
  let ending = Math.floor(random() * 1000) % 1000
  while (endingsUsed.has(ending)) ending = (ending + 1) % 1000
  endingsUsed.add(ending)
  return `${at}${ending}`
}

/**
 * One request id per purchase (gift, receiver, conversation), each kept until it is paid: a gift sent
 * elsewhere while one answer is lost never takes that purchase's id away.
 */
export function createGiftRequestIds(now?: () => number): KeyedRequestIds {
  return createKeyedRequestIds(() => mintGiftRequestId(now))
}
