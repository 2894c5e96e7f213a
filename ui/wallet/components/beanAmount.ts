// What `BeanAmount` shows for a yuan value: the value becomes whole cents once, and everything after is
// integer arithmetic (a compact figure is cut, never rounded).
import { compactBeanText, formatCents, formatGroupedCents, yuanToCents } from '@/core/money'

export interface BeanAmountText {
  negative: boolean
  figure: string
  /** The full value with grouping, when the figure is compact. */
  tooltip: string
}

export function beanAmountText(yuan: unknown, compact = false): BeanAmountText {
  const cents = yuanToCents(yuan) ?? 0
  const abs = Math.abs(cents)
  const negative = cents < 0
  const figure = compact ? compactBeanText(abs) : formatCents(abs)
  const isCompact = compact && abs >= 100_000 * 100
  return { negative, figure, tooltip: isCompact ? formatGroupedCents(cents) : '' }
}
