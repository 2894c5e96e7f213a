// Timing rules of the home view's background work: the throttled conversation-list rebuild and the
// scopes and delay of a contact refresh request.

export const REBUILD_MIN_GAP_MS = 3000
export const REBUILD_DEFAULT_DELAY_MS = 240

/**
 * One pending rebuild at a time: a new request replaces it and fires after the largest of 60 ms, its
 * own delay and what is left of 3 s since the previous rebuild began, so rebuilds start at most once
 * every 3 s.
 */
export class RebuildScheduler {
  private timer: ReturnType<typeof setTimeout> | null = null
  private lastStartedAt = Number.NEGATIVE_INFINITY

  constructor(
    private readonly rebuild: () => void | Promise<void>,
    private readonly now: () => number = () => Date.now(),
  ) {}

  request(delayMs = REBUILD_DEFAULT_DELAY_MS): void {
    if (this.timer !== null) clearTimeout(this.timer)
    const wait = Math.max(60, delayMs, this.lastStartedAt + REBUILD_MIN_GAP_MS - this.now())
    this.timer = setTimeout(() => {
      this.timer = null
      this.lastStartedAt = this.now()
      void Promise.resolve()
        .then(this.rebuild)
        .catch(() => {})
    }, wait)
  }

  cancel(): void {
    if (this.timer !== null) clearTimeout(this.timer)
    this.timer = null
  }
}

export type ContactScope = 'friends' | 'blocks' | 'groups' | 'care' | 'conversations' | 'online-status' | 'total-unread'

export const CONTACT_SCOPES: readonly ContactScope[] = ['friends', 'blocks', 'groups', 'care', 'conversations', 'online-status', 'total-unread']

export interface ContactRefreshRequest {
  scopes: ContactScope[]
  delayMs: number
}

/** The known scopes of a request (all seven when none is known) and its delay (120 by default, at least 40). */
export function readContactRefreshRequest(detail: unknown): ContactRefreshRequest {
  const o = detail && typeof detail === 'object' ? (detail as Record<string, unknown>) : {}
  const asked = Array.isArray(o.scopes) ? o.scopes : []
  const scopes = CONTACT_SCOPES.filter((scope) => asked.includes(scope))
  const delay = typeof o.delayMs === 'number' && Number.isFinite(o.delayMs) ? o.delayMs : 120
  return { scopes: scopes.length ? scopes : [...CONTACT_SCOPES], delayMs: Math.max(40, Math.floor(delay)) }
}

/** Status ids worth asking about: no empty ids, no local row ids ("conv-", "friend-", "group-"), no blanks. */
export function statusIds(ids: readonly string[]): string[] {
  const out = new Set<string>()
  for (const raw of ids) {
    const id = String(raw ?? '').trim()
    if (!id || /\s/.test(String(raw)) || id.startsWith('conv-') || id.startsWith('friend-') || id.startsWith('group-')) continue
    out.add(id)
  }
  return [...out]
}
