// The first page of the feed, kept per user and game, so the community opens at once with what was
// shown last time while the fresh page loads.
import { asObject, int } from '@/core/envelope'
import { storage, storedText, StorageKeys } from '@/core/storage'
import { readCommunityMoment, type CommunityMoment } from './communityRecords'

export const FEED_CACHE_PREFIX = 'community_feed_v1'
/** A cached first page younger than this is shown without asking the server for the page. */
export const FEED_CACHE_FRESH_MS = 600_000

export interface CachedFeed {
  items: CommunityMoment[]
  total: number
  savedAt: number
}

/** The storage key of a game's cached feed; none without an active user. */
export function feedCacheKey(gameId = ''): string | null {
  const user = storedText(StorageKeys.activeUserId)
  if (!user) return null
  const game = gameId.trim()
  return `${FEED_CACHE_PREFIX}${game ? `_g${game}` : ''}_${user}`
}

export const communityFeedCache = {
  read(gameId = ''): CachedFeed | null {
    const key = feedCacheKey(gameId)
    if (!key) return null
    let stored: Record<string, unknown> | null
    try {
      stored = asObject(JSON.parse(storage.get(key) ?? 'null'))
    } catch {
      return null
    }
    if (!stored || !Array.isArray(stored.rows) || stored.rows.length === 0) return null
    if (typeof stored.savedAt !== 'number' || !Number.isFinite(stored.savedAt)) return null
    const items: CommunityMoment[] = []
    for (const row of stored.rows) {
      const obj = asObject(row)
      if (!obj) continue
      try {
        items.push(readCommunityMoment(obj))
      } catch {
        // A row that no longer reads is left out.
      }
    }
    if (items.length === 0) return null
    return { items, total: int(stored.total), savedAt: stored.savedAt }
  },

  writeFromRaw(raw: unknown, gameId = ''): void {
    const key = feedCacheKey(gameId)
    if (!key) return
    const answer = asObject(raw)
    if (!answer) return
    const page = Array.isArray(answer.rows) ? answer : asObject(answer.data)
    if (!page || !Array.isArray(page.rows)) return
    const rows = page.rows.filter((row) => asObject(row) !== null)
    if (rows.length === 0) return
    const total = page.total === undefined || page.total === null ? rows.length : int(page.total)
    try {
      storage.set(key, JSON.stringify({ rows, total, savedAt: Date.now() }))
    } catch {
      // The cache is a convenience: a failed write only means the next opening waits for the server.
    }
  },
}
