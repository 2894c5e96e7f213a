// Console diagnostics of message shapes the previews cannot read well: group tips that stay generic,
// conversation snapshots whose last message looks like a system tip, and the payloads of modified,
// revoked or revoke-like received messages. Each kind stops after a few warnings per page, and dumped
// values are cut short, so that a busy group cannot flood the console.

const BUDGETS = { 'generic-tip': 12, 'tip-snapshot': 12, 'payload-dump': 20 } as const
export type DiagnosticKind = keyof typeof BUDGETS

const used = new Map<DiagnosticKind, number>()
const seen = new Set<string>()

const MAX_LIST = 6
const MAX_KEYS = 40

/** A copy of `value` with at most 6 list entries, 40 keys per record and `depth` levels of nesting. */
export function cutForLog(value: unknown, depth = 2): unknown {
  if (value === null || typeof value !== 'object') return typeof value === 'function' ? '[function]' : value
  if (depth < 0) return Array.isArray(value) ? `[list of ${value.length}]` : '[record]'
  if (Array.isArray(value)) {
    const head = value.slice(0, MAX_LIST).map((v) => cutForLog(v, depth - 1))
    return value.length > MAX_LIST ? [...head, `… ${value.length - MAX_LIST} more`] : head
  }
  const out: Record<string, unknown> = {}
  const keys = Object.keys(value)
  for (const key of keys.slice(0, MAX_KEYS)) out[key] = cutForLog((value as Record<string, unknown>)[key], depth - 1)
  if (keys.length > MAX_KEYS) out['…'] = `${keys.length - MAX_KEYS} more keys`
  return out
}

/**
 * Writes one warning of `kind` unless its budget for this page is spent; answers whether it wrote. With a
 * `subject` (a conversation id, say), a kind warns about the same subject once per page: conversation
 * lists are read again on every sync and account switch, and the same snapshot would repeat.
 */
export function diagnose(kind: DiagnosticKind, note: string, value: unknown, depth = 2, subject?: string): boolean {
  const count = used.get(kind) ?? 0
  if (count >= BUDGETS[kind]) return false
  if (subject !== undefined) {
    const key = `${kind}\u0000${subject}`
    if (seen.has(key)) return false
    seen.add(key)
  }
  used.set(kind, count + 1)
  try {
    console.warn(`[imService] ${note}`, cutForLog(value, depth))
  } catch {
    // Diagnostics never disturb the caller.
  }
  return true
}

export function resetDiagnosticsForTests(): void {
  used.clear()
  seen.clear()
}
