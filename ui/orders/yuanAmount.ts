// The text of a yuan amount: "¥12.50", "-¥3.00"; anything that is not a finite number reads "¥0.00".
// The amount is rounded to whole cents once and formatted with integer arithmetic.
export function yuanAmountText(yuan: unknown): string {
  const value = typeof yuan === 'number' && Number.isFinite(yuan) ? yuan : 0
  const cents = Math.round(Math.abs(value) * 100)
  const body = `¥${Math.floor(cents / 100)}.${String(cents % 100).padStart(2, '0')}`
  return value < 0 && cents > 0 ? `-${body}` : body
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
export function amountRangeProblem(cents: number, policy: { minAmount: number; maxAmount: number }): string | null {
  const min = Math.round(policy.minAmount * 100)
  const max = Math.round(policy.maxAmount * 100)
  if ((min > 0 && cents < min) || (max > 0 && cents > max)) return `金额范围为 ${policy.minAmount.toFixed(2)} ~ ${policy.maxAmount.toFixed(2)}`
  return null
}
