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

// The contact refresh request's rules belong to the contacts area; the home view reads them from there.
export { readContactRefreshRequest } from '@/contacts'
export type { ContactScope } from '@/contacts'
