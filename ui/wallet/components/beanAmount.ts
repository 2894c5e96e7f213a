// What `BeanAmount` shows for an amount in whole cents: everything is integer arithmetic (a compact figure
// is cut, never rounded).
import { compactBeanText, formatCents, formatGroupedCents } from '@/core/money'

export interface BeanAmountText {
  negative: boolean
  /** Above zero: a signed amount shows "+" before it. */
  positive: boolean
  figure: string
  /** The full value with grouping, when the figure is compact. */
  tooltip: string
}

export function beanAmountText(cents: number, compact = false): BeanAmountText {
  const abs = Math.abs(cents)
  const figure = compact ? compactBeanText(abs) : formatCents(abs)
  const isCompact = compact && abs >= 100_000 * 100
  return { negative: cents < 0, positive: cents > 0, figure, tooltip: isCompact ? formatGroupedCents(cents) : '' }
}
