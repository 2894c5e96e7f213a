// The program's own business cards inside chat messages (order progress, quotes, split invitations,
// shared moments, gifts, provider cards) and the group notice lines. Chat reads them to decide how a
// message is drawn; the wallet and order areas draw the cards themselves.

import { type AnyRecord, isRecord, parseJsonRecord, textOf } from '../im/fields'

export const GROUP_DISMISSED_EVENT = 'GROUP_DISMISSED'

export type BusinessCardKind = 'order-progress' | 'order-quote' | 'order-split' | 'moment' | 'gift' | 'provider-card'

export interface BusinessCard {
  kind: BusinessCardKind
  /** The card's fields as the sender wrote them, read by the bubble of its kind. */
  data: AnyRecord
}

const CARD_TYPES: Record<string, BusinessCardKind> = {
  bv_order_progress: 'order-progress',
  bv_order_quote: 'order-quote',
  bv_order_split: 'order-split',
  bv_moment: 'moment',
  bv_gift: 'gift',
  bv_card: 'provider-card',
}

function envelopeOf(text: unknown): AnyRecord | null {
  if (typeof text !== 'string') return null
  const trimmed = text.trim()
  if (!trimmed.startsWith('{')) return null
  return parseJsonRecord(trimmed)
}

function dataOf(envelope: AnyRecord): AnyRecord {
  const data = envelope.data
  if (isRecord(data)) return data
  if (typeof data === 'string') return parseJsonRecord(data) ?? {}
  return {}
}

function has(value: unknown): boolean {
  return textOf(value) !== ''
}

/** The business card carried by a custom element's data text, or null for anything else. */
export function parseBrenvoBusinessCard(text: unknown): BusinessCard | null {
  const envelope = envelopeOf(text)
  if (!envelope || Number(envelope.ver) !== 1) return null
  const kind = CARD_TYPES[textOf(envelope.type).toLowerCase()]
  if (!kind) return null
  const data = dataOf(envelope)
  switch (kind) {
    case 'order-progress':
      return has(data.orderId) && has(data.title) ? { kind, data } : null
    case 'order-quote':
      return has(data.quoteId) && has(data.title) ? { kind, data } : null
    case 'order-split':
      return has(data.orderId) && has(data.percent) ? { kind, data } : null
    case 'moment':
      return has(data.momentId) ? { kind, data } : null
    case 'gift':
      return has(data.giftName) || has(data.giftNo) || has(data.quantity) ? { kind, data } : null
    case 'provider-card':
      return data.provider === true && has(data.userId) ? { kind, data } : null
  }
}

export interface GroupNotice {
  text: string
  event: string
}

/** A group notice line ("bv_group_notice", version 1, with a text), or null. */
export function parseGroupNotice(text: unknown): GroupNotice | null {
  const envelope = envelopeOf(text)
  if (!envelope || Number(envelope.ver) !== 1) return null
  if (textOf(envelope.type).toLowerCase() !== 'bv_group_notice') return null
  const data = dataOf(envelope)
  const noticeText = textOf(data.text) || textOf(envelope.text)
  if (!noticeText) return null
  return { text: noticeText, event: textOf(data.event) || textOf(envelope.event) }
}
