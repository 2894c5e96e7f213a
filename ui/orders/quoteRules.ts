// The quote record and the rules every quote view shares: what kind of quote it is, whether it is still
// open, its status text and tone, its title and the steps it has reached. A consultation is the quote a
// buyer opens with "找客服"; its children are the orders staff send from the private chat.
import { asObject, int, objects, text, upper } from '@/core/envelope'
import { formatCents, yuanToCents } from '@/core/money'

export type QuoteStatus = 'REQUESTED' | 'SENT' | 'PAID' | 'CANCELLED' | 'EXPIRED'
export type QuoteTone = 'attention' | 'danger' | 'success' | 'closed'

export interface OrderQuote {
  id: string
  quoteNo: string
  orderSource: string
  issuerType: string
  quoteKind: string
  viewerRole: string
  status: string
  gameId: string
  gameName: string
  serviceType: string
  zoneId: string
  zoneName: string
  requirementText: string
  title: string
  description: string
  serviceSpec: string
  /** The same amount in whole cents; null when the quote carries none or an unreadable one. */
  amountCents: number | null
  buyerName: string
  buyerAvatar: string
  issuerName: string
  issuerAvatar: string
  /** The chat user id of the member who issued the quote. */
  issuerImUserId: string
  buyerImUserId: string
  csAcceptedTime: string
  sentTime: string
  expireTime: string
  orderId: string
  orderNo: string
  endReason: string
  version: number
  createTime: string
  /** Whether the order-service member of the quote is offline. */
  csOffline: boolean
  parentQuoteId: string
  sentCount: number
  paidCount: number
  pendingCount: number
  children: OrderQuote[]
}

export interface QuotePolicy {
  minCents: number
  maxCents: number
  expireHours: number
}

export interface ReturnCsStaff {
  nickname: string
  avatar: string
  available: boolean
  unavailableReason: string
}

function amountCentsOf(value: unknown): number | null {
  if (value === undefined || value === null || (typeof value === 'string' && value.trim() === '')) return null
  return yuanToCents(value)
}

/** A quote of the server, or null when it has no id. */
export function normalizeOrderQuote(raw: unknown): OrderQuote | null {
  const data = asObject(raw)
  if (!data) return null
  const id = text(data.id)
  if (!id) return null
  const amountCents = amountCentsOf(data.amount)
  return {
    id,
    quoteNo: text(data.quoteNo),
    orderSource: upper(data.orderSource),
    issuerType: upper(data.issuerType),
    quoteKind: upper(data.quoteKind) || 'CUSTOM',
    viewerRole: upper(data.viewerRole),
    status: upper(data.status),
    gameId: text(data.gameId),
    gameName: text(data.gameName),
    serviceType: upper(data.serviceType),
    zoneId: text(data.zoneId),
    zoneName: text(data.zoneName),
    requirementText: text(data.requirementText),
    title: text(data.title),
    description: text(data.description),
    serviceSpec: text(data.serviceSpec),
    amountCents,
    buyerName: text(data.buyerName),
    buyerAvatar: text(data.buyerAvatar),
    issuerName: text(data.issuerName),
    issuerAvatar: text(data.issuerAvatar),
    issuerImUserId: text(data.issuerImUserId),
    buyerImUserId: text(data.buyerImUserId),
    csAcceptedTime: text(data.csAcceptedTime),
    sentTime: text(data.sentTime),
    expireTime: text(data.expireTime),
    orderId: text(data.orderId),
    orderNo: text(data.orderNo),
    endReason: text(data.endReason),
    version: int(data.version),
    createTime: text(data.createTime),
    csOffline: data.csOffline === true,
    parentQuoteId: text(data.parentQuoteId),
    sentCount: int(data.sentCount),
    paidCount: int(data.paidCount),
    pendingCount: int(data.pendingCount),
    children: objects(data.children, (child) => normalizeOrderQuote(child)).filter((child): child is OrderQuote => child !== null),
  }
}

export function normalizeQuotePolicy(raw: unknown): QuotePolicy {
  const data = asObject(raw) ?? {}
  const cents = (value: unknown) => amountCentsOf(value) ?? 0
  const hours = int(data.expireHours)
  return { minCents: cents(data.minAmount), maxCents: cents(data.maxAmount), expireHours: hours > 0 ? hours : 24 }
}

export function normalizeReturnCs(raw: unknown): ReturnCsStaff | null {
  const data = asObject(raw)
  if (!data) return null
  return { nickname: text(data.nickname), avatar: text(data.avatar), available: data.available === true, unavailableReason: text(data.unavailableReason) }
}

/** Hours a payer has for a quote: the policy's, 24 when it says 0 or nothing. */
export function quoteExpireHours(policy: Pick<QuotePolicy, 'expireHours'> | null | undefined): number {
  const hours = policy?.expireHours ?? 0
  return Number.isFinite(hours) && hours > 0 ? Math.trunc(hours) : 24
}

type QuoteFacts = Pick<OrderQuote, 'orderSource' | 'parentQuoteId'>

export function isConsultationQuote(quote: QuoteFacts | null | undefined): boolean {
  return !!quote && quote.orderSource.toUpperCase() === 'HOME_CUSTOM' && !quote.parentQuoteId
}

export function isChildQuote(quote: Pick<OrderQuote, 'parentQuoteId'>): boolean {
  return Boolean(quote.parentQuoteId)
}

export function isCustomOrderQuote(quote: Pick<OrderQuote, 'orderSource'>): boolean {
  return quote.orderSource.toUpperCase() === 'CUSTOM_ORDER'
}

export function isPackageQuote(quote: Pick<OrderQuote, 'quoteKind'>): boolean {
  return quote.quoteKind.toUpperCase() === 'PACKAGE'
}

export function isOpenQuote(quote: Pick<OrderQuote, 'status'>): boolean {
  const status = quote.status.toUpperCase()
  return status === 'REQUESTED' || status === 'SENT'
}

export function isEndedQuote(quote: Pick<OrderQuote, 'status'>): boolean {
  return !isOpenQuote(quote) && quote.status.toUpperCase() !== 'PAID'
}

export function isUnacceptedConsultation(quote: (QuoteFacts & Pick<OrderQuote, 'status' | 'csAcceptedTime'>) | null | undefined): boolean {
  return !!quote && isConsultationQuote(quote) && quote.status.toUpperCase() === 'REQUESTED' && !quote.csAcceptedTime
}

export function quotePendingCount(quote: QuoteFacts & Pick<OrderQuote, 'status' | 'pendingCount'>): number {
  return isConsultationQuote(quote) && quote.status.toUpperCase() === 'SENT' ? 1 : quote.pendingCount
}

/** "本次咨询已发 n 单 · 已付 n · 待付款 n" for a consultation that sent something; else empty. */
export function consultationProgressText(quote: (QuoteFacts & Pick<OrderQuote, 'sentCount' | 'paidCount' | 'pendingCount'>) | null | undefined): string {
  if (!quote || !isConsultationQuote(quote) || quote.sentCount <= 0) return ''
  const parts = [`本次咨询已发 ${quote.sentCount} 单`, `已付 ${quote.paidCount}`]
  if (quote.pendingCount > 0) parts.push(`待付款 ${quote.pendingCount}`)
  return parts.join(' · ')
}

/** The chat pane's name for the same text. */
export const consultationSummaryText = consultationProgressText

const STATUS_TEXTS: Record<string, string> = { REQUESTED: '咨询中', SENT: '待支付', PAID: '已支付', CANCELLED: '已取消', EXPIRED: '已超时' }

export function quoteStatusText(quote: QuoteFacts & Pick<OrderQuote, 'status' | 'csAcceptedTime'>): string {
  const status = quote.status.toUpperCase()
  if (isConsultationQuote(quote) && status === 'REQUESTED') return quote.csAcceptedTime ? '咨询中' : '待接待'
  return STATUS_TEXTS[status] ?? quote.status
}

export function quoteTone(quote: Pick<OrderQuote, 'status'>): QuoteTone {
  switch (quote.status.toUpperCase()) {
    case 'REQUESTED':
      return 'attention'
    case 'SENT':
      return 'danger'
    case 'PAID':
      return 'success'
    default:
      return 'closed'
  }
}

export function quoteTitle(quote: QuoteFacts & Pick<OrderQuote, 'title' | 'gameName' | 'requirementText'>): string {
  if (quote.title) return quote.title
  if (isConsultationQuote(quote)) return `${quote.gameName}咨询`
  return quote.requirementText || '自定义需求'
}

const CUSTOM_ORDER_STEPS = ['大神发单', '确认支付', '自动接单']
const CONSULTATION_STEPS = ['客服接待', '发专属订单', '确认支付', '生成订单']

/** The steps of a quote and how many of them are reached (0 for an ended quote). */
export function quoteSteps(quote: QuoteFacts & Pick<OrderQuote, 'status' | 'csAcceptedTime'>): { steps: string[]; reached: number } {
  const custom = isCustomOrderQuote(quote)
  const steps = custom ? CUSTOM_ORDER_STEPS : CONSULTATION_STEPS
  let reached = 0
  switch (quote.status.toUpperCase()) {
    case 'REQUESTED':
      reached = isUnacceptedConsultation(quote) ? 0 : 1
      break
    case 'SENT':
      reached = custom ? 1 : 2
      break
    case 'PAID':
      reached = steps.length
      break
    default:
      reached = 0
  }
  return { steps, reached }
}

/** "月-日 时:分", the month without a leading zero; empty for no time. */
export function quoteShortTime(date: Date | null): string {
  if (!date) return ''
  const two = (n: number) => String(n).padStart(2, '0')
  return `${date.getMonth() + 1}-${two(date.getDate())} ${two(date.getHours())}:${two(date.getMinutes())}`
}

/** The yuan of a quote for display with two decimals, or "—" without an amount. */
export function quoteAmountText(quote: Pick<OrderQuote, 'amountCents'>): string {
  return formatCents(quote.amountCents)
}
