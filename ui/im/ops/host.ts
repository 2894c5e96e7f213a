// What the operation modules need of the IM service: the SDK instance, its constants, the session,
// record normalisation and the listener sets. The service hands each module this one object, so the
// modules stay plain functions and the service keeps its session state private.

import { normalizeSdkErrorMessage } from '../errors'
import { asRecord, isRecord } from '../fields'
import type { NormalizeContext } from '../records'
import type { ChatSdkInstance } from '../sdk'

export interface ImHost {
  /** The SDK instance, or null before the first initialisation. */
  tim(): ChatSdkInstance | null
  isInitialized(): boolean
  isLoggedIn(): boolean
  loginUserId(): string
  /** Initialises the service when needed; false when that fails. */
  ensureInitialized(): Promise<boolean>
  sdkType<T extends string | number>(name: string, fallback: T): T
  normalizeContext(): NormalizeContext
  notifyGroupApplications(): void
}

/** The useful part of an SDK answer: the current package wraps it as `{code, data}`. */
export function answerOf(answer: unknown): unknown {
  if (isRecord(answer) && 'data' in answer && answer.data !== undefined && answer.data !== null) return answer.data
  return answer
}

export function answerRecord(answer: unknown): Record<string, unknown> {
  return asRecord(answerOf(answer))
}

/** The SDK instance's method bound to it, or null when the loaded SDK lacks it. */
export function method<F extends (...args: never[]) => unknown = (...args: unknown[]) => Promise<unknown>>(
  tim: ChatSdkInstance | null,
  name: string,
): F | null {
  const fn = tim ? tim[name] : undefined
  return typeof fn === 'function' ? ((fn as F).bind(tim) as F) : null
}

/** An error the service raises itself: its text is shown as it is. */
export class ImOperationError extends Error {
  readonly own = true
  constructor(message: string) {
    super(message)
    this.name = 'ImOperationError'
  }
}

export function fail(message: string): never {
  throw new ImOperationError(message)
}

/** Rethrows the service's own texts unchanged and turns SDK errors into the label's text. */
export function labelled(error: unknown, label: string): Error {
  if (error instanceof ImOperationError) return error
  return new Error(normalizeSdkErrorMessage(error, label), { cause: error })
}

/** Initialises and answers the SDK instance, or throws the usual texts. */
export async function requireInstance(host: ImHost): Promise<ChatSdkInstance> {
  if (!(await host.ensureInitialized())) fail('IM初始化失败')
  const tim = host.tim()
  if (!tim) fail('IM未初始化')
  return tim
}

/** The SDK instance when the service can start; null otherwise (for queries that never throw). */
export async function instanceOrNull(host: ImHost): Promise<ChatSdkInstance | null> {
  try {
    if (!(await host.ensureInitialized())) return null
    return host.tim()
  } catch {
    return null
  }
}

export function codeOf(error: unknown): number {
  const e = asRecord(error)
  const data = asRecord(e.data)
  const raw = e.code ?? data.code ?? e.ErrorCode
  const n = Number(raw)
  return Number.isFinite(n) ? n : NaN
}

export function errorMessageOf(error: unknown): string {
  if (error instanceof Error && error.message) return error.message
  const e = asRecord(error)
  for (const v of [e.message, e.ErrorInfo, asRecord(e.data).message]) if (typeof v === 'string' && v.trim()) return v.trim()
  return ''
}

export function uniqueIds(ids: unknown): string[] {
  const out = new Set<string>()
  for (const id of Array.isArray(ids) ? ids : []) {
    const t = typeof id === 'string' ? id.trim() : typeof id === 'number' || typeof id === 'bigint' ? String(id) : ''
    if (t) out.add(t)
  }
  return [...out]
}

export function chunks<T>(list: readonly T[], size: number): T[][] {
  const out: T[][] = []
  for (let i = 0; i < list.length; i += size) out.push(list.slice(i, i + size))
  return out
}

export function clampCount(value: unknown, min: number, max: number, fallback: number): number {
  const n = Math.floor(Number(value))
  if (value === undefined || value === null || value === '' || !Number.isFinite(n)) return fallback
  return Math.min(max, Math.max(min, n))
}
