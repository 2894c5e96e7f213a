// Keyword history per search scope, newest first, at most ten, kept per active user.
import { storage, StorageKeys, storedText, jsonListItems } from '@/core/storage'

export const SEARCH_HISTORY_LIMIT = 10

function keyOf(scope: string): string {
  const user = storedText(StorageKeys.activeUserId)
  return user ? `search_history_${scope}_${user}` : ''
}

function store(scope: string, list: string[]): void {
  const key = keyOf(scope)
  if (key) storage.set(key, JSON.stringify(list))
}

export const searchHistoryStore = {
  load(scope: string): string[] {
    const key = keyOf(scope)
    if (!key) return []
    return jsonListItems(storage.get(key))
      .map((item) => (typeof item === 'string' ? item.trim() : ''))
      .filter(Boolean)
      .slice(0, SEARCH_HISTORY_LIMIT)
  },
  add(scope: string, text: string): string[] {
    const entry = (text ?? '').trim()
    const list = this.load(scope)
    if (!entry) return list
    const next = [entry, ...list.filter((item) => item.toLowerCase() !== entry.toLowerCase())].slice(0, SEARCH_HISTORY_LIMIT)
    store(scope, next)
    return next
  },
  remove(scope: string, text: string): string[] {
    const next = this.load(scope).filter((item) => item !== text)
    store(scope, next)
    return next
  },
  clear(scope: string): void {
    const key = keyOf(scope)
    if (key) storage.remove(key)
  },
}
