// The program's own business cards inside chat messages (order progress, quotes, split invitations,
// shared moments, gifts, provider cards) and the group notice lines. This module is their one reader:
// chat decides how a message is drawn from it, the conversation list and notifications take their
// preview line from it, and the card bubbles read their fields from it. Nothing here throws: a payload
// that does not read is no card, and the caller shows the message its own way.

import { recordReader } from '@/core/envelope'
import { type AnyRecord, isRecord } from '@/im'

export const ORDER_PROGRESS_TYPE = 'bv_order_progress'
export const ORDER_QUOTE_TYPE = 'bv_order_quote'
export const ORDER_SPLIT_TYPE = 'bv_order_split'
export const MOMENT_TYPE = 'bv_moment'
export const GIFT_TYPE = 'bv_gift'
export const PROVIDER_CARD_TYPE = 'bv_card'
export const GROUP_NOTICE_TYPE = 'bv_group_notice'
export const PROTOCOL_VERSION = 1
export const GROUP_DISMISSED_EVENT = 'GROUP_DISMISSED'

export type BusinessCardKind = 'order-progress' | 'order-quote' | 'order-split' | 'moment' | 'gift' | 'provider-card'

export interface OrderProgressCard {
  kind: 'order-progress'
  orderId: string
  orderNo: string
  action: string
  status: string
  title: string
  content: string
  imageUrl: string
  buyerIm: string
  providerIm: string
  atMs: number
}

export interface OrderQuoteCard {
  kind: 'order-quote'
  quoteId: string
  quoteNo: string
  orderSource: string
  issuerType: string
  quoteKind: string
  status: string
  title: string
  content: string
  /** Decimal yuan as the server wrote it. */
  amount: string
  expireAtMs: number
  zoneName: string
}

export interface OrderSplitCard {
  kind: 'order-split'
  orderId: string
  orderNo: string
  slotNo: number
  percent: string
  gameName: string
  title: string
  ownerName: string
  estimate: string
  invitee: string
  invitedAt: number | null
}

export interface MomentCard {
  kind: 'moment'
  momentId: string
  authorName: string
  authorAvatar: string
  content: string
  mediaKind: string
  coverUrl: string
  mediaCount: number
  gameName: string
  gameIconUrl: string
  gameThemeColor: string
}

export interface GiftCard {
  kind: 'gift'
  giftNo: string
  giftName: string
  quantity: number
  senderName: string
  /** Empty in a one-to-one chat. */
  receiverImUserId: string
  pngUrl: string
  svgaUrl: string
}

export interface ProviderCard {
  kind: 'provider-card'
  publicUserId: string
  displayName: string
  avatarUrl: string
  bio: string
  skillText: string
  imUserId: string
}

export type BusinessCard = OrderProgressCard | OrderQuoteCard | OrderSplitCard | MomentCard | GiftCard | ProviderCard

// ---- Field readers: they never fail ----

function str(value: unknown): string {
  if (value === undefined || value === null) return ''
  if (typeof value === 'object') return ''
  return String(value).trim()
}

function integer(value: unknown): number {
  if (typeof value === 'number') return Number.isFinite(value) ? Math.trunc(value) : 0
  const match = /^\s*([+-]?\d+)/.exec(str(value))
  if (!match) return 0
  const parsed = Number.parseInt(match[1], 10)
  return Number.isSafeInteger(parsed) ? parsed : 0
}

function flag(value: unknown): boolean {
  if (typeof value === 'boolean') return value
  const lower = str(value).toLowerCase()
  return lower === 'true' || lower === '1'
}

function objectFromText(value: unknown): AnyRecord | null {
  if (typeof value !== 'string') return null
  const trimmed = value.trim()
  if (!trimmed.startsWith('{')) return null
  try {
    const parsed: unknown = JSON.parse(trimmed)
    return isRecord(parsed) ? parsed : null
  } catch {
    return null
  }
}

/** The payload of an envelope of the given type and version 1: `data` as an object or as JSON text. */
function payloadOf(envelope: AnyRecord, type: string): AnyRecord | null {
  if (str(envelope.type).toLowerCase() !== type) return null
  if (integer(envelope.ver) !== PROTOCOL_VERSION) return null
  const data = envelope.data
  if (isRecord(data)) return data
  return objectFromText(data)
}

// ---- Card mappers: null unless the required fields are there ----

/** A card's fields are read under their own names, never a snake_case twin. */
const own = (d: AnyRecord, key: string): unknown => d[key]

const readOrderProgress = recordReader<OrderProgressCard>(
  {
    kind: () => 'order-progress',
    orderId: str,
    orderNo: str,
    action: str,
    status: str,
    title: str,
    content: str,
    imageUrl: str,
    buyerIm: str,
    providerIm: str,
    atMs: ['at', integer],
  },
  own,
)

function orderProgress(d: AnyRecord): OrderProgressCard | null {
  const card = readOrderProgress(d)
  return card.orderId && card.title ? card : null
}

const readOrderQuote = recordReader<OrderQuoteCard>(
  {
    kind: () => 'order-quote',
    quoteId: str,
    quoteNo: str,
    orderSource: str,
    issuerType: str,
    quoteKind: (value) => str(value).toUpperCase() || 'CUSTOM',
    status: str,
    title: str,
    content: str,
    amount: str,
    expireAtMs: ['expireAt', integer],
    zoneName: str,
  },
  own,
)

function orderQuote(d: AnyRecord): OrderQuoteCard | null {
  const card = readOrderQuote(d)
  return card.quoteId && card.title ? card : null
}

const readOrderSplit = recordReader<OrderSplitCard>(
  {
    kind: () => 'order-split',
    orderId: str,
    orderNo: str,
    slotNo: integer,
    percent: str,
    gameName: str,
    title: str,
    ownerName: str,
    estimate: str,
    invitee: str,
    invitedAt: (value) => (str(value) ? integer(value) : null),
  },
  own,
)

function orderSplit(d: AnyRecord): OrderSplitCard | null {
  const card = readOrderSplit(d)
  return card.orderId && card.percent ? card : null
}

const readMoment = recordReader<MomentCard>(
  {
    kind: () => 'moment',
    momentId: str,
    authorName: str,
    authorAvatar: str,
    content: str,
    mediaKind: str,
    coverUrl: str,
    mediaCount: integer,
    gameName: str,
    gameIconUrl: str,
    gameThemeColor: str,
  },
  own,
)

function moment(d: AnyRecord): MomentCard | null {
  const card = readMoment(d)
  return card.momentId ? card : null
}

function gift(d: AnyRecord): GiftCard | null {
  const giftNo = str(d.giftNo)
  const giftName = str(d.giftName)
  if (!giftNo && !giftName) return null
  const quantity = integer(d.quantity)
  return {
    kind: 'gift',
    giftNo,
    giftName: giftName || '礼物',
    quantity: quantity >= 1 ? quantity : 1,
    senderName: str(d.senderName),
    receiverImUserId: str(d.receiverImUserId),
    pngUrl: str(d.pngOssId),
    svgaUrl: str(d.svgaOssId),
  }
}

function providerCard(d: AnyRecord): ProviderCard | null {
  const userId = str(d.userId)
  if (!flag(d.provider) || !userId) return null
  return {
    kind: 'provider-card',
    publicUserId: userId,
    displayName: str(d.nickname) || userId,
    avatarUrl: str(d.avatar),
    bio: str(d.bio),
    skillText: str(d.skillText),
    imUserId: str(d.imUserId),
  }
}

const READERS: ReadonlyArray<[string, (data: AnyRecord) => BusinessCard | null]> = [
  [ORDER_PROGRESS_TYPE, orderProgress],
  [ORDER_QUOTE_TYPE, orderQuote],
  [ORDER_SPLIT_TYPE, orderSplit],
  [MOMENT_TYPE, moment],
  [GIFT_TYPE, gift],
  [PROVIDER_CARD_TYPE, providerCard],
]

/** The business card carried by a custom element's data text, or null for anything else. */
export function parseBrenvoBusinessCard(text: unknown): BusinessCard | null {
  const envelope = objectFromText(text)
  if (!envelope) return null
  for (const [type, read] of READERS) {
    const payload = payloadOf(envelope, type)
    if (!payload) continue
    const card = read(payload)
    if (card) return card
  }
  return null
}

export interface GroupNotice {
  text: string
  event: string
}

/** A group notice line ("bv_group_notice", version 1, with a text), or null. */
export function parseGroupNotice(text: unknown): GroupNotice | null {
  const envelope = objectFromText(text)
  if (!envelope) return null
  const payload = payloadOf(envelope, GROUP_NOTICE_TYPE)
  if (!payload) return null
  const noticeText = str(payload.text)
  if (!noticeText) return null
  return { text: noticeText, event: str(payload.event) }
}

// ---- Preview lines ----

const MOMENT_PREVIEW_CHARS = 24

function cutCodePoints(value: string, limit: number): string {
  const points = Array.from(value)
  return points.length > limit ? `${points.slice(0, limit).join('')}…` : value
}

/** The one-line preview conversation lists and notifications show for a card. */
export function businessCardSummary(card: BusinessCard): string {
  switch (card.kind) {
    case 'order-progress':
      return card.content ? `[订单进度] ${card.title} · ${card.content}` : `[订单进度] ${card.title}`
    case 'order-quote': {
      const prefix = card.quoteKind === 'PACKAGE' ? '[套餐]' : '[自定义订单]'
      return card.amount ? `${prefix} ${card.title} · ¥${card.amount}` : `${prefix} ${card.title}`
    }
    case 'order-split':
      return `[订单分份] 邀请你分得 ${card.percent}%`
    case 'moment': {
      const content = cutCodePoints(card.content, MOMENT_PREVIEW_CHARS)
      if (card.authorName && content) return `[社区动态] ${card.authorName}：${content}`
      if (content) return `[社区动态] ${content}`
      if (card.authorName) return `[社区动态] ${card.authorName}`
      return '[社区动态]'
    }
    case 'gift':
      return `[礼物] ${card.giftName}`
    case 'provider-card':
      return `[大神卡] ${card.displayName}`
  }
}

/** The preview text of a custom element for the IM service: group notices first, then cards. */
export function businessPreviewText(dataText: string): string | null {
  const notice = parseGroupNotice(dataText)
  if (notice) return notice.text
  const card = parseBrenvoBusinessCard(dataText)
  return card ? businessCardSummary(card) : null
}

// ---- Order-card labels (cards only; the order views and the workbench have their own sets) ----

export const ORDER_STATUS_LABELS: Readonly<Record<string, string>> = Object.freeze({
  PENDING_PAYMENT: '待支付',
  PENDING_DISPATCH: '待分配',
  HALL_OPEN: '大厅待抢',
  WAITING_ACCEPT: '待接单',
  ACCEPTED: '已接单',
  IN_SERVICE: '服务中',
  SUBMITTED: '待确认',
  REVIEW: '待评价',
  COMPLETED: '已完成',
  CANCELLED: '已取消',
  REFUNDED: '已退款',
  DISPUTE: '纠纷中',
})

export const ORDER_PROGRESS_STEPS: readonly string[] = Object.freeze(['已接单', '服务中', '待确认', '已完成'])

const STEP_OF: Readonly<Record<string, number>> = { ACCEPTED: 0, IN_SERVICE: 1, SUBMITTED: 2, REVIEW: 3, COMPLETED: 3 }

export function orderProgressStatusLabel(status: string): string {
  return Object.prototype.hasOwnProperty.call(ORDER_STATUS_LABELS, status) ? ORDER_STATUS_LABELS[status] : ''
}

/** The index into `ORDER_PROGRESS_STEPS`, or null when no step line is drawn. */
export function orderProgressStep(status: string): number | null {
  return Object.prototype.hasOwnProperty.call(STEP_OF, status) ? STEP_OF[status] : null
}

export type OrderProgressTone = 'success' | 'danger' | 'closed' | 'active'

export function orderProgressTone(status: string): OrderProgressTone {
  if (status === 'REVIEW' || status === 'COMPLETED') return 'success'
  if (status === 'DISPUTE') return 'danger'
  if (status === 'CANCELLED' || status === 'REFUNDED') return 'closed'
  return 'active'
}

/** The last 6 characters of a long order or quote number. */
export function shortOrderNo(value: string): string {
  return value.length > 6 ? value.slice(-6) : value
}
