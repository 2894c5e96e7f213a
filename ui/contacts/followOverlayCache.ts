// Looked-up relations of the signed-in chat account, kept in the web view's own local storage so that a
// restart shows remarks and relation marks before the first lookup answers. Fresh for 12 hours; at most
// 2,000 entries per account; written at most once per 300 ms.
import type { FollowRelation } from './types'

export const OVERLAY_KEY_PREFIX = 'social_follow_overlay_v2'
export const OVERLAY_FRESH_MS = 43_200_000
export const OVERLAY_MAX_ENTRIES = 2000
export const OVERLAY_SAVE_DELAY_MS = 300

interface Entry {
  at: number
  value: FollowRelation
}

export interface OverlayCacheOptions {
  storage?: () => Pick<Storage, 'getItem' | 'setItem'> | null
  now?: () => number
}

function defaultStorage(): Pick<Storage, 'getItem' | 'setItem'> | null {
  try {
    return typeof localStorage === 'undefined' ? null : localStorage
  } catch {
    return null
  }
}

export function overlayKey(account: string): string {
  return `${OVERLAY_KEY_PREFIX}::${account}`
}

export function createFollowOverlayCache(options: OverlayCacheOptions = {}) {
  const store = options.storage ?? defaultStorage
  const now = options.now ?? (() => Date.now())
  let account = ''
  let entries = new Map<string, Entry>()
  let saveTimer: ReturnType<typeof setTimeout> | null = null
  // A reset or a new account makes a pending save stale; it then writes nothing.
  let generation = 0

  const isFresh = (entry: Entry | undefined) => entry !== undefined && now() - entry.at < OVERLAY_FRESH_MS

  function load(): FollowRelation[] {
    let parsed: unknown
    try {
      const raw = store()?.getItem(overlayKey(account))
      parsed = raw ? JSON.parse(raw) : []
    } catch {
      return []
    }
    if (!Array.isArray(parsed)) return []
    for (const pair of parsed) {
      if (!Array.isArray(pair) || pair.length < 2) continue
      const key = typeof pair[0] === 'string' ? pair[0].trim() : ''
      const entry = pair[1] as Partial<Entry> | null
      if (!key || !entry || typeof entry !== 'object' || !entry.value || typeof entry.value !== 'object') continue
      const at = Number(entry.at)
      if (!Number.isFinite(at)) continue
      const candidate = { at, value: entry.value as FollowRelation }
      if (isFresh(candidate) && !entries.has(key)) entries.set(key, candidate)
    }
    return [...entries.values()].map((entry) => entry.value)
  }

  function save(): void {
    if (!account || saveTimer !== null) return
    const mine = generation
    saveTimer = setTimeout(() => {
      saveTimer = null
      if (mine !== generation || !account) return
      const newest = [...entries].sort((a, b) => b[1].at - a[1].at).slice(0, OVERLAY_MAX_ENTRIES)
      entries = new Map(newest)
      try {
        store()?.setItem(overlayKey(account), JSON.stringify(newest))
      } catch {
        // A full storage only costs the next restart its head start.
      }
    }, OVERLAY_SAVE_DELAY_MS)
  }

  function forget(): void {
    generation += 1
    if (saveTimer !== null) clearTimeout(saveTimer)
    saveTimer = null
    entries = new Map()
  }

  return {
    bindAccount(next: string): FollowRelation[] {
      forget()
      account = String(next ?? '').trim()
      return account ? load() : []
    },
    reset(): void {
      forget()
      account = ''
    },
    put(relations: readonly FollowRelation[]): void {
      if (!account || relations.length === 0) return
      const at = now()
      for (const relation of relations) {
        const id = relation?.imUserId?.trim()
        if (id) entries.set(id, { at, value: relation })
      }
      save()
    },
    invalidate(imUserId: string): void {
      if (entries.delete(String(imUserId ?? '').trim())) save()
    },
    staleIds(imUserIds: readonly unknown[]): string[] {
      const out = new Set<string>()
      for (const raw of imUserIds) {
        const id = raw === null || raw === undefined ? '' : String(raw).trim()
        if (id && !isFresh(entries.get(id))) out.add(id)
      }
      return [...out]
    },
    /** Tests and benchmarks: how many entries are held. */
    size(): number {
      return entries.size
    },
  }
}

export type FollowOverlayCache = ReturnType<typeof createFollowOverlayCache>

export const followOverlayCache: FollowOverlayCache = createFollowOverlayCache()
