import { formatCents, formatCentsAsYuan } from '@/core/money'

// The text of an amount of cents in yuan: "¥12.50", "-¥3.00"; no amount reads "¥0.00".
export function yuanAmountText(cents: number | null | undefined): string {
  return formatCentsAsYuan(typeof cents === 'number' && Number.isFinite(cents) ? Math.trunc(cents) : 0)
}

/**
 * What the custom amount field keeps of typed text: digits and one decimal point, at most two decimals
 * ("12.345x" keeps "12.34", "1.2.3" keeps "1.23"); a leading point gains a zero.
 */
export function sanitizeCustomAmount(value: string): string {
  let seenPoint = false
  let out = ''
  for (const ch of value) {
    if (ch >= '0' && ch <= '9') {
      if (seenPoint && out.length - out.indexOf('.') > 2) continue
      out += ch
    } else if (ch === '.' && !seenPoint) {
      seenPoint = true
      out += out === '' ? '0.' : '.'
    }
  }
  return out
}

/** Cents of a sanitised custom amount, or null when it is no amount above 0. */
export function customAmountCents(value: string): number | null {
  const match = /^(\d{1,9})(?:\.(\d{0,2}))?$/.exec(value.trim())
  if (!match) return null
  const cents = Number(match[1]) * 100 + Number((match[2] ?? '').padEnd(2, '0'))
  return cents > 0 ? cents : null
}

/** "金额范围为 {min} ~ {max}" when the amount lies outside the policy's range, else null. */
export function amountRangeProblem(cents: number, policy: { minCents: number; maxCents: number }): string | null {
  const { minCents: min, maxCents: max } = policy
  if ((min > 0 && cents < min) || (max > 0 && cents > max)) return `金额范围为 ${formatCents(min)} ~ ${formatCents(max)}`
  return null
}
