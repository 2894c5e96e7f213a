// The first unfiltered page of providers, kept per active user so the masters pane can show it at once
// on the next start. Written by every default-view page call wherever it comes from; expired (never
// deleted) when provider data changes, so an expired page still shows at once and is then replaced.
import { ref } from 'vue'
import { asObject } from '@/core/envelope'
import { storage, StorageKeys, storedText } from '@/core/storage'
import { readProviderRows } from './providerRecords'
import type { ProviderPageQuery, PublicProvider } from './types'

export const PROVIDER_PAGE_KEY_PREFIX = 'public_provider_page_v1'

export interface StoredProviderPage {
  items: PublicProvider[]
  total: number
  savedAt: number
}

function keyOf(): string | null {
  const user = storedText(StorageKeys.activeUserId)
  return user ? `${PROVIDER_PAGE_KEY_PREFIX}_${user}` : null
}

const FILTER_KEYS = ['keyword', 'gameId', 'zoneId', 'serviceType', 'gender', 'badgeCode'] as const

export const providerPageCache = {
  isDefaultView(query: ProviderPageQuery): boolean {
    return query.pageNum === 1 && FILTER_KEYS.every((key) => !(query[key] ?? '').toString().trim())
  },

  writeFromRaw(raw: unknown, now = Date.now()): void {
    const key = keyOf()
    const body = asObject(raw)
    if (!key || !body) return
    const page = Array.isArray(body.rows) ? body : asObject(body.data)
    if (!page || !Array.isArray(page.rows)) return
    const rows = page.rows.filter((row) => asObject(row) !== null)
    if (rows.length === 0) return
    const total = typeof page.total === 'number' && Number.isFinite(page.total) ? page.total : rows.length
    try {
      storage.set(key, JSON.stringify({ rows, total, savedAt: now }))
    } catch {
      // The stored page is only a head start; the list still loads from the server.
    }
  },

  read(): StoredProviderPage | null {
    const key = keyOf()
    if (!key) return null
    try {
      const stored = asObject(JSON.parse(storage.get(key) ?? ''))
      if (!stored || !Array.isArray(stored.rows) || stored.rows.length === 0) return null
      if (typeof stored.savedAt !== 'number' || !Number.isFinite(stored.savedAt)) return null
      const items = readProviderRows(stored.rows)
      if (items.length === 0) return null
      const total = typeof stored.total === 'number' && Number.isFinite(stored.total) ? stored.total : items.length
      return { items, total, savedAt: stored.savedAt }
    } catch {
      return null
    }
  },

  expire(): void {
    const key = keyOf()
    if (!key) return
    const raw = storage.get(key)
    if (raw === null) return
    try {
      const stored = asObject(JSON.parse(raw))
      if (!stored) throw new Error('unreadable')
      storage.set(key, JSON.stringify({ ...stored, savedAt: 0 }))
    } catch {
      storage.remove(key)
    }
  },
}

/** Raised by every change of the user's own provider data; the masters pane reloads when it moves. */
export const providerDataRevision = ref(0)

export function markProviderDataChanged(): void {
  providerPageCache.expire()
  providerDataRevision.value += 1
}
