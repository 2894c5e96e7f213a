// Object URLs of media this page made for sending. The sender keeps seeing a local picture while the
// upload runs and afterwards; a URL is released only once no message shows it any more and it is old
// enough that a send still in flight cannot need it.

export const RELEASE_GRACE_MS = 120_000

const tracked = new Map<string, number>()

/** Remembers `url` (made elsewhere) with the time it was made; a URL already tracked keeps its time. */
export function trackObjectUrl(url: string, at: number = Date.now()): void {
  if (url.startsWith('blob:') && !tracked.has(url)) tracked.set(url, at)
}

export function createTrackedObjectUrl(blob: Blob): string {
  const url = URL.createObjectURL(blob)
  tracked.set(url, Date.now())
  return url
}

export function hasTrackedObjectUrls(): boolean {
  return tracked.size > 0
}

export function isTrackedObjectUrl(url: string): boolean {
  return tracked.has(url)
}

/** Revokes every tracked URL not in `referenced` and at least the grace period old; answers how many. */
export function releaseUnreferencedObjectUrls(referenced: ReadonlySet<string>, now: number = Date.now()): number {
  let released = 0
  for (const [url, at] of [...tracked]) {
    if (referenced.has(url) || now - at < RELEASE_GRACE_MS) continue
    try {
      URL.revokeObjectURL(url)
    } catch {
      // A URL the browser already dropped needs no revoking.
    }
    tracked.delete(url)
    released += 1
  }
  return released
}

export function resetTrackedObjectUrlsForTests(): void {
  tracked.clear()
}
