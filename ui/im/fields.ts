// Field readers for the loosely shaped objects the chat SDK hands out. None of them throws: a
// missing, null or oddly typed field reads as the empty value.

export type AnyRecord = Record<string, unknown>

export function isRecord(value: unknown): value is AnyRecord {
  return typeof value === 'object' && value !== null && !Array.isArray(value)
}

export function asRecord(value: unknown): AnyRecord {
  return isRecord(value) ? value : {}
}

// The readers below look up many names that most records lack, on records of many shapes. Read
// as `record[key]`, each such miss goes through the engine's shared lookup cache for objects of
// unknown shape, which thrashes at this variety and falls back to a slow generic lookup almost
// every time. An own-property test answers a miss on a plain record without that cache; records
// with a prototype of their own (class instances with getters) are still read the ordinary way.
function isPlainRecord(record: AnyRecord): boolean {
  const prototype: unknown = Object.getPrototypeOf(record)
  return prototype === Object.prototype || prototype === null
}

function read(record: AnyRecord, key: string, plain: boolean): unknown {
  if (!plain) return record[key]
  return Object.hasOwn(record, key) ? record[key] : undefined
}

/** `record[key]`, cheaper for a name the record lacks. */
export function fieldOf(record: AnyRecord, key: string): unknown {
  return Object.hasOwn(record, key) || !isPlainRecord(record) ? record[key] : undefined
}

/** Text of a scalar, trimmed; records, lists and empty values give "". */
export function textOf(value: unknown): string {
  if (typeof value === 'string') return value.trim()
  if (typeof value === 'number') return Number.isFinite(value) ? String(value) : ''
  if (typeof value === 'bigint') return value.toString()
  if (typeof value === 'boolean') return String(value)
  return ''
}

/** The first key whose value, as trimmed text, is non-empty. */
export function firstText(record: unknown, keys: readonly string[]): string {
  if (!isRecord(record)) return ''
  const plain = isPlainRecord(record)
  for (const key of keys) {
    const text = textOf(read(record, key, plain))
    if (text) return text
  }
  return ''
}

/** First text over several records, each searched in order. */
export function firstTextOf(records: readonly unknown[], keys: readonly string[]): string {
  for (const record of records) {
    const text = firstText(record, keys)
    if (text) return text
  }
  return ''
}

function numberOf(value: unknown): number {
  if (typeof value === 'number') return value
  if (typeof value === 'string' && value.trim() !== '') return Number(value)
  return Number.NaN
}

/** The first key whose value is a finite number above 0, floored; else 0. */
export function firstNumber(record: unknown, keys: readonly string[]): number {
  if (!isRecord(record)) return 0
  const plain = isPlainRecord(record)
  for (const key of keys) {
    const value = read(record, key, plain)
    if (typeof value !== 'number' || !Number.isFinite(value) || value <= 0) continue
    return Math.floor(value)
  }
  return 0
}

/** Like `firstNumber` but also accepting numeric texts (sequences sometimes arrive as text). */
export function firstCount(record: unknown, keys: readonly string[]): number {
  if (!isRecord(record)) return 0
  const plain = isPlainRecord(record)
  for (const key of keys) {
    const value = numberOf(read(record, key, plain))
    if (Number.isFinite(value) && value > 0) return Math.floor(value)
  }
  return 0
}

/** The first key whose value is a finite number (0 included); else null. */
export function nullableNumber(record: unknown, keys: readonly string[]): number | null {
  if (!isRecord(record)) return null
  const plain = isPlainRecord(record)
  for (const key of keys) {
    const value = read(record, key, plain)
    if (typeof value === 'number' && Number.isFinite(value)) return value
  }
  return null
}

/** Non-negative integer of any numeric value or text; anything else 0. */
export function countOf(value: unknown): number {
  const n = numberOf(value)
  return Number.isFinite(n) && n > 0 ? Math.floor(n) : 0
}

export function toBoolean(value: unknown): boolean {
  if (typeof value === 'boolean') return value
  if (typeof value === 'number') return value !== 0
  if (typeof value === 'string') {
    const t = value.trim().toLowerCase()
    return t === 'true' || t === '1'
  }
  return false
}

const utf8 = new TextDecoder('utf-8')

/** A payload's data as text: strings trimmed, binary data decoded as UTF-8. */
export function payloadText(value: unknown): string {
  if (typeof value === 'string') return value.trim()
  try {
    if (value instanceof ArrayBuffer) return utf8.decode(new Uint8Array(value)).trim()
    if (ArrayBuffer.isView(value)) {
      return utf8.decode(new Uint8Array(value.buffer, value.byteOffset, value.byteLength)).trim()
    }
  } catch {
    return ''
  }
  return ''
}

/** JSON text → record, or null for anything that is not a JSON object. */
// The same custom data text is read by several display rules in a row: the last few parses are
// kept. Parsed records are shared, so callers treat them as read-only. Texts that cannot hold an
// object (most messages have empty custom data) are answered without touching the memo, so they
// never push out a parse that the next rule will ask for again.
const parseMemo: { text: string; value: AnyRecord | null }[] = []
const PARSE_MEMO_SIZE = 4

export function parseJsonRecord(text: unknown): AnyRecord | null {
  if (typeof text !== 'string') return isRecord(text) ? text : null
  if (text === '') return null
  for (const entry of parseMemo) if (entry.text === text) return entry.value
  const t = text.trim()
  if (!t.startsWith('{')) return null
  let value: AnyRecord | null = null
  try {
    const parsed: unknown = JSON.parse(t)
    value = isRecord(parsed) ? parsed : null
  } catch {
    value = null
  }
  parseMemo.unshift({ text, value })
  if (parseMemo.length > PARSE_MEMO_SIZE) parseMemo.pop()
  return value
}

/**
 * One view over the several shapes of an SDK message: live messages carry `payload`, stored last
 * messages and server-format records carry `elements` or `messageBody`.
 */
export function mergedSource(message: AnyRecord): AnyRecord {
  const copy: AnyRecord = { ...message }
  const elements = fieldOf(message, 'elements')
  if (isRecord(elements)) Object.assign(copy, elements)
  const ownPayload = asRecord(fieldOf(message, 'payload'))
  if (Array.isArray(elements) && isRecord(elements[0])) {
    const first = elements[0]
    Object.assign(copy, first)
    copy.payload = { ...asRecord(first.content), ...asRecord(first.payload), ...ownPayload }
    return copy
  }
  const body = fieldOf(message, 'messageBody')
  if (Array.isArray(body) && isRecord(body[0])) {
    const first = body[0]
    Object.assign(copy, first)
    if (isRecord(first.elements)) Object.assign(copy, first.elements)
    copy.payload = { ...asRecord(first.payload), ...ownPayload }
    return copy
  }
  copy.payload = fieldOf(message, 'payload')
  return copy
}

export function stringList(value: unknown): string[] {
  if (!Array.isArray(value)) return []
  return value.map(textOf).filter((s) => s !== '')
}
