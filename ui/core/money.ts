// Exact money. Amounts travel as integer cents; the server's decimal texts are read digit by digit, so
// no amount ever passes through a binary fraction. Views format cents with integer arithmetic only.

export const BEAN_UNIT_TEXT = '金豆'
export const BEAN_RATE_TEXT = '1 金豆 = 1 元'
/** Shown in place of an amount the server sent but nobody can read. */
export const UNREADABLE_AMOUNT_TEXT = '—'

const DECIMAL = /^([+-]?)(\d+)(?:\.(\d+))?$/

/**
 * A decimal yuan text as cents, or null when it is no exact amount: at most two significant decimals
 * (1.500 reads 150, 1.005 has no value) and a result within the safe integers.
 */
export function parseCentsExact(value: unknown): number | null {
  const source = typeof value === 'string' ? value.trim() : typeof value === 'number' || typeof value === 'bigint' ? String(value) : ''
  const match = DECIMAL.exec(source)
  if (!match) return null
  const [, sign, whole, fraction = ''] = match
  if (/[^0]/.test(fraction.slice(2))) return null
  const cents = BigInt(whole) * 100n + BigInt(fraction.slice(0, 2).padEnd(2, '0'))
  if (cents > BigInt(Number.MAX_SAFE_INTEGER)) return null
  const result = Number(cents)
  return sign === '-' && result !== 0 ? -result : result
}

/**
 * Any yuan amount other areas receive (orders, quotes, packages, deposits) as whole cents: a text is read
 * exactly; a number, which the JSON reader already made binary, is rounded to the nearest cent once.
 * Null when there is nothing readable.
 */
export function yuanToCents(value: unknown): number | null {
  if (typeof value === 'number') {
    if (!Number.isFinite(value)) return null
    const cents = Math.round(value * 100)
    return Number.isSafeInteger(cents) ? cents : null
  }
  if (typeof value === 'string') {
    const exact = parseCentsExact(value)
    if (exact !== null) return exact
    // A number written with more decimals than cents: rounded once, like a numeric field.
    const trimmed = value.trim()
    return /^[+-]?\d+\.\d+$/.test(trimmed) ? yuanToCents(Number(trimmed)) : null
  }
  return null
}

/** A yuan amount (text or number) as whole cents, 0 when there is nothing readable. */
export function yuanCents(value: unknown): number {
  return yuanToCents(value) ?? 0
}

/**
 * A server amount as cents: absent (undefined, null, empty text) reads 0; present but unreadable reads
 * null, which views show as "—" rather than a fake zero.
 */
export function readCentsField(value: unknown): number | null {
  if (value === undefined || value === null) return 0
  if (typeof value === 'string' && value.trim() === '') return 0
  return parseCentsExact(value)
}

/** An integer cents field ("…Cents"): the base-10 integer prefix of the text, 0 when none. */
export function intCents(value: unknown): number {
  if (typeof value === 'number') return Number.isFinite(value) ? Math.trunc(value) : 0
  if (typeof value === 'string') {
    const match = /^\s*([+-]?\d+)/.exec(value)
    if (!match) return 0
    const parsed = Number.parseInt(match[1], 10)
    return Number.isSafeInteger(parsed) ? parsed : 0
  }
  return 0
}

function unsigned(cents: number): string {
  const abs = Math.abs(Math.trunc(cents))
  const whole = Math.floor(abs / 100)
  const rest = abs % 100
  return `${whole}.${rest < 10 ? '0' : ''}${rest}`
}

/** "-12.05" for minus 1205 cents; "—" for an unreadable amount. */
export function formatCents(cents: number | null): string {
  if (cents === null || !Number.isFinite(cents)) return UNREADABLE_AMOUNT_TEXT
  return `${cents < 0 ? '-' : ''}${unsigned(cents)}`
}

/** "12.05 金豆". */
export function formatBeanCents(cents: number | null): string {
  if (cents === null || !Number.isFinite(cents)) return UNREADABLE_AMOUNT_TEXT
  return `${formatCents(cents)} ${BEAN_UNIT_TEXT}`
}

/** "¥12.05", "-¥0.05". */
export function formatCentsAsYuan(cents: number | null): string {
  if (cents === null || !Number.isFinite(cents)) return UNREADABLE_AMOUNT_TEXT
  return `${cents < 0 ? '-' : ''}¥${unsigned(cents)}`
}

/** "+¥12.05" for income, "-¥12.05" for spending, "¥0.00" without a sign. */
export function formatSignedCents(cents: number | null): string {
  if (cents === null || !Number.isFinite(cents)) return UNREADABLE_AMOUNT_TEXT
  return `${cents > 0 ? '+' : ''}${formatCentsAsYuan(cents)}`
}

/** The zero decimals of a whole amount's text ("12.00"), for the views that show it as "12". */
export const WHOLE_DECIMALS = /\.00$/

const AMOUNT_PREFIX = /^\d{0,9}(?:\.\d{0,2})?/

/** What an amount field keeps of what was typed: digits and one point, up to 9 whole digits and 2 decimals. */
export function sanitizeAmountInput(value: string): string {
  const cleaned = value.replace(/[^0-9.]/g, '')
  return AMOUNT_PREFIX.exec(cleaned)?.[0] ?? ''
}

/** The cents an amount field holds, or null. */
export function parseAmountInput(value: string): number | null {
  return parseCentsExact(value.trim())
}

// ---- Compact bean amounts ----

function groupThousands(digits: string): string {
  return digits.replace(/\B(?=(\d{3})+(?!\d))/g, ',')
}

/** "1,288.50": Chinese grouping, two decimals, a minus sign for negatives. */
export function formatGroupedCents(cents: number): string {
  const abs = Math.abs(Math.trunc(cents))
  const whole = groupThousands(String(Math.floor(abs / 100)))
  const rest = abs % 100
  return `${cents < 0 ? '-' : ''}${whole}.${rest < 10 ? '0' : ''}${rest}`
}

/** The figure of a compact bean amount without sign: "12.34万" from 10 万 up, "1.20亿" from 1 亿 up, cut not rounded. */
export function compactBeanText(cents: number): string {
  const abs = Math.abs(Math.trunc(cents))
  // Hundredths of 亿 are cents / 10^8, hundredths of 万 are cents / 10^4.
  if (abs >= 100_000_000 * 100) return `${unsigned(Math.floor(abs / 100_000_000))}亿`
  if (abs >= 100_000 * 100) return `${unsigned(Math.floor(abs / 10_000))}万`
  return unsigned(abs)
}
