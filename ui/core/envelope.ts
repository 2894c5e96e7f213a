// Reading the platform's answers: the envelope {code, msg, data}, pages {rows, total}, field coercers that
// accept what the server sends in practice, the shared error type and a few text formatters.
import { formatDateTime } from './dateFormat'

export interface ApiEnvelope<T = unknown> {
  code: number | string
  msg?: string
  data?: T
}

export interface ApiPage<T> {
  rows: T[]
  total: number
}

/** A refused or unreadable answer of the platform, or a call that failed: the text to show and the
 *  envelope's code (the HTTP status when there was no envelope; -1 unknown). Every area throws this one. */
export class ApiError extends Error {
  readonly code: number
  readonly forbidden: boolean
  /** The request left but no answer came back (network failure, time-out): the server may have applied
   *  it. A money operation reloads what it changed before it lets the user try again. */
  readonly outcomeUnknown: boolean

  /** `httpStatus`: the answer's HTTP status, when the failure came with one. A 403 there forbids too,
   *  whatever code the body carries. */
  constructor(message: string, code = -1, options: { outcomeUnknown?: boolean; httpStatus?: number } = {}) {
    super(message)
    this.name = 'ApiError'
    this.code = Number.isFinite(code) ? code : -1
    this.forbidden = this.code === 403 || options.httpStatus === 403
    this.outcomeUnknown = options.outcomeUnknown === true
  }
}

/** Whether a failure left it open if the server applied the request. */
export function isOutcomeUnknown(error: unknown): boolean {
  if (error instanceof ApiError) return error.outcomeUnknown
  return isTransportFailure(error)
}

// The REST client's transport failures: an HttpError without an answer (ERR_NETWORK, ECONNABORTED).
function isTransportFailure(error: unknown): boolean {
  if (typeof error !== 'object' || error === null) return false
  const candidate = error as { name?: unknown; response?: unknown; code?: unknown; kind?: unknown }
  if (candidate.name === 'HttpError' && !candidate.response) return true
  return candidate.kind === 'network' || candidate.kind === 'timeout'
}

/** The staff workbench's name for the same error type. */
export const StaffWorkbenchError = ApiError
export type StaffWorkbenchError = ApiError

export type Plain = Record<string, unknown>

export function asObject(value: unknown): Plain | null {
  if (value === null || typeof value !== 'object' || Array.isArray(value)) return null
  const proto = Object.getPrototypeOf(value)
  return proto === Object.prototype || proto === null ? (value as Plain) : null
}

export function text(value: unknown): string {
  if (value === null || value === undefined) return ''
  return String(value).trim()
}

export function nullableText(value: unknown): string | null {
  const t = text(value)
  return t ? t : null
}

export function id(value: unknown, label: string): string {
  const t = text(value)
  if (!t) throw new ApiError(`${label} 格式异常`)
  return t
}

export function nullableInt(value: unknown): number | null {
  if (typeof value === 'number') return Number.isFinite(value) ? Math.trunc(value) : null
  if (typeof value === 'string') {
    const parsed = Number.parseInt(value.trim(), 10)
    return Number.isFinite(parsed) ? parsed : null
  }
  return null
}

export function int(value: unknown): number {
  return nullableInt(value) ?? 0
}

/** A plain decimal such as a percentage or a rate, 0 when there is none. Amounts are never read here: they
 *  become whole cents through `core/money.ts`. */
export function decimal(value: unknown): number {
  const parsed = typeof value === 'number' ? value : typeof value === 'string' ? Number.parseFloat(value.trim()) : Number.NaN
  return Number.isFinite(parsed) ? parsed : 0
}

export function bool(value: unknown): boolean {
  if (value === true || value === 1) return true
  if (typeof value === 'string') return ['1', 'true', 'yes', 'y'].includes(value.trim().toLowerCase())
  return false
}

export function objects<T>(list: unknown, mapper: (item: Plain) => T): T[] {
  if (!Array.isArray(list)) return []
  const out: T[] = []
  for (const item of list) {
    const obj = asObject(item)
    if (obj) out.push(mapper(obj))
  }
  return out
}

export function strings(list: unknown): string[] {
  if (!Array.isArray(list)) return []
  const out: string[] = []
  for (const item of list) {
    if (typeof item !== 'string' && typeof item !== 'number') continue
    const t = String(item).trim()
    if (t) out.push(t)
  }
  return out
}

/** A code the server may write in any case, upper-case. */
export function upper(value: unknown): string {
  return text(value).toUpperCase()
}

export function nullableUpper(value: unknown): string | null {
  return nullableText(value)?.toUpperCase() ?? null
}

// ---- Record readers ----
// A record is read field by field, each with one of the coercers above. `fieldsOf` reads a group of the
// server's fields with one coercer under their own names; `recordReader` turns a whole record's table of
// fields into its mapper, where a field may also come from a server field of another name.

/** Fields of a record read with one coercer each: `fieldsOf(o, int, 'a', 'b')` is `{ a: int(o.a), b: int(o.b) }`. */
export function fieldsOf<K extends string, T>(record: Plain, read: (value: unknown) => T, ...keys: K[]): Record<K, T> {
  const out = {} as Record<K, T>
  for (const key of keys) out[key] = read(record[key])
  return out
}

/** A key or, when it is absent or null, its snake_case twin. */
export function field(record: Plain, key: string): unknown {
  const value = record[key]
  if (value !== undefined && value !== null) return value
  return record[key.replace(/[A-Z]/g, (c) => `_${c.toLowerCase()}`)]
}

/** How one field of a record is read: with this reader from the server's field of the same name, or from the
 *  server's field named first. */
type FieldRead<V> = ((value: unknown) => V) | readonly [string, (value: unknown) => V]

/** A record's mapper written as the table of its fields; each is looked up with `lookup` (by default `field`). */
export function recordReader<T>(fields: { [K in keyof T]: FieldRead<T[K]> }, lookup: (record: Plain, key: string) => unknown = field): (record: Plain) => T {
  const table = Object.entries(fields as Record<string, FieldRead<unknown>>).map(([key, how]) => {
    const [name, read] = typeof how === 'function' ? [key, how] : how
    return { key, name, read }
  })
  return (record) => Object.fromEntries(table.map(({ key, name, read }) => [key, read(lookup(record, name))])) as T
}

/** A reader that answers `fallback` for an absent or null field and reads any other value with `read`. */
export function unlessAbsent<V>(read: (value: unknown) => V, fallback: V): (value: unknown) => V {
  return (value) => (value === undefined || value === null ? fallback : read(value))
}

const ZONE_SUFFIX = /(Z|[+-]\d{2}:?\d{2})$/i

/** Server times without a zone are UTC+08:00; a finite number is milliseconds since the epoch. */
export function serverTime(value: unknown): Date | null {
  if (typeof value === 'number') return Number.isFinite(value) ? new Date(value) : null
  if (typeof value !== 'string') return null
  let t = value.trim()
  if (!t) return null
  t = t.replace(' ', 'T')
  // A bare date reads as midnight of that day in the server's zone.
  if (/^\d{4}-\d{2}-\d{2}$/.test(t)) t += 'T00:00:00'
  if (!ZONE_SUFFIX.test(t)) t += '+08:00'
  const date = new Date(t)
  return Number.isNaN(date.getTime()) ? null : date
}

// ---- Envelope ----
// One rule for every answer: the code is a number or a text of a decimal integer ("200" reads as 200),
// and 200 and 0 are success.

export function envelopeCode(envelope: unknown): number {
  const obj = asObject(envelope)
  if (!obj) return -1
  const code = obj.code
  if (typeof code === 'number') return Number.isFinite(code) ? code : -1
  if (typeof code === 'string' && /^\s*-?\d+\s*$/.test(code)) return Number.parseInt(code, 10)
  return -1
}

export function isSuccessCode(code: number): boolean {
  return code === 200 || code === 0
}

/** Whether an answer is an envelope whose code says success. */
export function isSuccessEnvelope(raw: unknown): boolean {
  return asObject(raw) !== null && isSuccessCode(envelopeCode(raw))
}

export function envelopeBody(raw: unknown, fallback: string): Plain {
  const obj = asObject(raw)
  if (!obj) throw new ApiError(fallback)
  const code = envelopeCode(obj)
  if (!isSuccessCode(code)) throw new ApiError(text(obj.msg) || fallback, code)
  return obj
}

export function decodeData(raw: unknown, fallback: string): unknown {
  return envelopeBody(raw, fallback).data
}

export function decodeObject<T>(raw: unknown, mapper: (item: Plain) => T, label: string): T {
  const data = asObject(decodeData(raw, label))
  if (!data) throw new ApiError(`${label}：对象格式异常`)
  return mapper(data)
}

export function decodePage<T>(raw: unknown, mapper: (item: Plain) => T, label: string): ApiPage<T> {
  const body = envelopeBody(raw, label)
  const page = body.rows !== undefined ? body : asObject(body.data)
  if (!page) throw new ApiError(`${label}：分页 data 格式异常`)
  if (!Array.isArray(page.rows)) throw new ApiError(`${label}：rows 格式异常`)
  return { rows: objects(page.rows, mapper), total: int(page.total) }
}

interface ErrorWithResponse {
  response?: { status?: number; data?: unknown }
  message?: unknown
}

function isTransportText(message: string): boolean {
  const lower = message.trim().toLowerCase()
  return lower.startsWith('request failed') || lower.startsWith('network error')
}

/** Any failure as an ApiError: the server's message and code when the failure carries an answer. */
export function toApiError(error: unknown, fallback: string): ApiError {
  if (error instanceof ApiError) return error
  const candidate = (error ?? {}) as ErrorWithResponse
  if (typeof error === 'object' && error !== null && candidate.response) {
    const response = candidate.response
    let body: unknown = response.data
    if (typeof body === 'string') {
      try {
        body = JSON.parse(body)
      } catch {
        body = null
      }
    }
    const obj = asObject(body)
    const message = text(obj?.msg) || fallback
    const bodyCode = obj ? envelopeCode(obj) : -1
    const status = typeof response.status === 'number' && response.status > 0 ? response.status : -1
    return new ApiError(message, bodyCode > 0 ? bodyCode : status, { httpStatus: status })
  }
  if (isTransportFailure(error)) return new ApiError(fallback, -1, { outcomeUnknown: true })
  const message = typeof error === 'string' ? error.trim() : error instanceof Error ? error.message.trim() : text(candidate.message)
  if (!message || isTransportText(message)) return new ApiError(fallback)
  return new ApiError(message)
}

/** The staff workbench's name for toApiError. */
export const toWorkbenchError = toApiError

export function errorMessage(error: unknown, fallback = '操作失败'): string {
  return toApiError(error, fallback).message || fallback
}

// ---- Formatters ----

export function formatStaffDate(date: Date | null | undefined, options: { dateOnly?: boolean } = {}): string {
  return formatDateTime(date, options)
}

export const SERVICE_TYPE_COLORS: Readonly<Record<string, string>> = Object.freeze({ COACHING: '#FF6B35', COMPANION: '#EC4899' })

export function serviceTypeLabel(type: unknown): string {
  return text(type).toUpperCase() === 'COMPANION' ? '陪' : '练'
}

export const serviceTypeTag = serviceTypeLabel

export function serviceTypeColor(type: unknown): string {
  return SERVICE_TYPE_COLORS[text(type).toUpperCase()] ?? '#FF6B35'
}
