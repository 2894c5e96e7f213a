// What a business card bubble shows: the head (symbol, label, number, state chip), the body lines and the
// footer action, decided from the card and its live state. Amounts are read into whole cents once.
import { formatCents, parseCentsExact } from '@/core/money'
import { orderProgressStatusLabel, orderProgressStep, orderProgressTone, shortOrderNo, type BusinessCard, type MomentCard, type OrderQuoteCard, type OrderSplitCard } from '@/wallet'
import type { CardStateLabel } from '@/orders'

export type CardTone = 'active' | 'success' | 'danger' | 'closed'
export type CardSymbol = 'people' | 'receipt' | 'document' | 'split'

export interface CardHead {
  symbol: CardSymbol
  label: string
  /** "No.123456", "第 2 份" or "". */
  number: string
  chip: string
  tone: CardTone
}

export function quoteLabel(card: Pick<OrderQuoteCard, 'quoteKind' | 'issuerType'>): string {
  const provider = card.issuerType.toUpperCase() === 'PROVIDER'
  if (card.quoteKind.toUpperCase() === 'PACKAGE') return provider ? '大神套餐' : '客服推荐套餐'
  return provider ? '自定义订单' : '客服报价'
}

export function cardHead(card: BusinessCard, live: CardStateLabel | null): CardHead | null {
  switch (card.kind) {
    case 'order-progress': {
      const number = shortOrderNo(card.orderNo)
      return {
        symbol: card.action === 'GROUP_CREATED' ? 'people' : 'receipt',
        label: '订单进度',
        number: number ? `No.${number}` : '',
        chip: orderProgressStatusLabel(card.status),
        tone: orderProgressTone(card.status),
      }
    }
    case 'order-quote':
      return {
        symbol: 'document',
        label: quoteLabel(card),
        number: card.quoteNo.length > 6 ? `No.${card.quoteNo.slice(-6)}` : '',
        chip: live?.label ?? '',
        tone: live?.tone ?? 'active',
      }
    case 'order-split':
      return { symbol: 'split', label: '订单分份邀请', number: card.slotNo > 0 ? `第 ${card.slotNo} 份` : '', chip: live?.label ?? '', tone: live?.tone ?? 'active' }
    default:
      return null
  }
}

/** The quote's amount in cents, or null when it is no exact number. */
export function quoteAmountCents(card: Pick<OrderQuoteCard, 'amount'>): number | null {
  return parseCentsExact(card.amount)
}

/** The viewer pays: the buyer asked for the quote (own message while "REQUESTED") or received it. */
export function viewerIsBuyer(card: Pick<OrderQuoteCard, 'status'>, ownMessage: boolean): boolean {
  return card.status.toUpperCase() === 'REQUESTED' ? ownMessage : !ownMessage
}

export interface QuoteAmount {
  /** Beans for the buyer, "¥" for the provider. */
  form: 'beans' | 'yuan'
  cents: number
  /** "12.50" for beans, "¥12.50" for yuan. */
  text: string
}

export function quoteAmount(card: OrderQuoteCard, ownMessage: boolean): QuoteAmount | null {
  const cents = quoteAmountCents(card)
  if (cents === null) return null
  return viewerIsBuyer(card, ownMessage) ? { form: 'beans', cents, text: formatCents(cents) } : { form: 'yuan', cents, text: `¥${formatCents(cents)}` }
}

/** The content, unless it only repeats the amount ("¥" and the same number). */
export function quoteDescription(card: OrderQuoteCard): string {
  const content = card.content.trim()
  if (!content) return ''
  if (content.startsWith('¥')) {
    const amount = quoteAmountCents(card)
    const repeated = parseCentsExact(content.slice(1).trim())
    if (amount !== null && repeated !== null && amount === repeated) return ''
  }
  return content
}

export function splitLines(card: OrderSplitCard): { title: string; origin: string; share: string } {
  const origin = [card.gameName, card.ownerName ? `来自 ${card.ownerName}` : ''].filter(Boolean).join(' · ')
  const estimate = card.estimate.trim()
  const share = `分得 ${card.percent}%${estimate ? ` · 预计 ¥${estimate}` : ''}`
  return { title: card.title || '订单', origin, share }
}

/** `gameThemeColor` as CSS: eight hex digits are alpha first and become "#RRGGBBAA"; six stay; else "". */
export function gameColorCss(value: string): string {
  const hex = String(value ?? '').trim().replace(/^#/, '')
  if (/^[0-9a-fA-F]{8}$/.test(hex)) return `#${hex.slice(2)}${hex.slice(0, 2)}`
  if (/^[0-9a-fA-F]{6}$/.test(hex)) return `#${hex}`
  return ''
}

export function momentFooter(card: MomentCard): string {
  const place = card.gameName ? `${card.gameName}社区` : '社区'
  if (!(card.mediaCount > 0)) return place
  return `${place} · ${card.mediaCount} ${card.mediaKind === '2' ? '个视频' : '张图'}`
}

export function progressSteps(status: string): { index: number; reached: boolean; current: boolean }[] | null {
  const step = orderProgressStep(status)
  if (step === null) return null
  return [0, 1, 2, 3].map((index) => ({ index, reached: index <= step, current: index === step }))
}

/** The footer's action text for the card kinds that have one. */
export function cardActionText(card: BusinessCard, live: CardStateLabel | null): string {
  if (card.kind === 'order-progress') return '查看订单详情'
  if (card.kind === 'order-split' && (!live || live.label === '待回应')) return '查看并回应'
  return '查看详情'
}

/** Withdrawing is offered on the sender's own quote card while it waits for payment. */
export function canWithdrawQuote(card: BusinessCard, ownMessage: boolean, live: CardStateLabel | null): boolean {
  return card.kind === 'order-quote' && ownMessage && live?.label === '待支付'
}

export const SPLIT_GONE_WARNING = '这份邀请已失效，可能已被主接单人收回、超时或订单已变化'
