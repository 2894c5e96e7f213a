// The default emoji of message text: a token "[e:<id>]" stands for the bundled picture of that id.
import { jsonListItems, storage, StorageKeys, userScope } from '@/core/storage'

export interface DefaultEmojiRun {
  type: 'text' | 'emoji'
  value: string
}

const TOKEN = /\[e:([^\]]*)\]/g
// Ids come from other users' text and end up in a picture address: only letters and digits count.
const EMOJI_ID = /^[A-Za-z0-9]+$/

export function buildDefaultEmojiToken(id: string): string {
  const trimmed = (id ?? '').trim()
  return trimmed ? `[e:${trimmed}]` : ''
}

export function defaultEmojiAssetUrl(id: string): string {
  return `/emoji_default/72-72/${(id ?? '').trim()}.png`
}

/**
 * The runs of a text in order: text between tokens, and each token as an emoji run with its id. A
 * token whose id is empty or not letters and digits is no token; an empty text gives one empty text run.
 */
export function splitDefaultEmojiText(text: string): DefaultEmojiRun[] {
  const source = typeof text === 'string' ? text : ''
  const runs: DefaultEmojiRun[] = []
  let textStart = 0
  for (const match of source.matchAll(TOKEN)) {
    const id = match[1].trim()
    if (!EMOJI_ID.test(id)) continue
    const at = match.index
    if (at > textStart) runs.push({ type: 'text', value: source.slice(textStart, at) })
    runs.push({ type: 'emoji', value: id })
    textStart = at + match[0].length
  }
  if (textStart < source.length) runs.push({ type: 'text', value: source.slice(textStart) })
  if (runs.length === 0) runs.push({ type: 'text', value: '' })
  return runs
}

const ANY_TOKEN = /\[e:[^\]]*\]/g

/** The text as notifications show it: every token, whatever its id, reads "[表情]". */
export function defaultEmojiPlainText(text: string): string {
  return (typeof text === 'string' ? text : '').replace(ANY_TOKEN, '[表情]')
}

const DEFAULT_EMOJI_INDEX_URL = '/emoji_default/72-72/index.json'
const INDEX_ENTRY = /72-72\/([A-Za-z0-9]+)\.png$/

/** The ids of an index list, in file order: entries that are not a picture path of the set are left out. */
export function readDefaultEmojiIndex(list: unknown): string[] {
  if (!Array.isArray(list)) return []
  const ids: string[] = []
  for (const entry of list) {
    if (typeof entry !== 'string') continue
    const match = INDEX_ENTRY.exec(entry.trim())
    if (match) ids.push(match[1])
  }
  return ids
}

let cachedIds: string[] | null = null
let loadingIds: Promise<string[]> | null = null

/** The ids of the default set, read once per page; a failed read gives an empty list for the rest of the page. */
export function loadDefaultEmojiIds(fetcher: typeof fetch = fetch): Promise<string[]> {
  if (cachedIds) return Promise.resolve([...cachedIds])
  loadingIds ??= (async () => {
    try {
      const response = await fetcher(DEFAULT_EMOJI_INDEX_URL, { cache: 'force-cache' })
      if (!response.ok) throw new Error(`index ${response.status}`)
      cachedIds = readDefaultEmojiIndex(await response.json())
    } catch {
      cachedIds = []
    } finally {
      loadingIds = null
    }
    return [...cachedIds]
  })()
  return loadingIds
}

export function resetDefaultEmojiIdsForTests(): void {
  cachedIds = null
  loadingIds = null
}

const RECENT_LIMIT = 24

function recentKey(): string {
  return `${StorageKeys.recentDefaultEmojiPrefix}${userScope()}`
}

/** The current user's recently used default emoji ids, newest first. */
export function readRecentDefaultEmojiIds(limit = RECENT_LIMIT): string[] {
  const max = Math.max(1, Math.floor(limit) || 1)
  const ids: string[] = []
  for (const item of jsonListItems(storage.get(recentKey()))) {
    const id = typeof item === 'string' ? item.trim() : ''
    if (id && !ids.includes(id)) ids.push(id)
  }
  return ids.slice(0, max)
}

/** Puts an id first in the recent list (without a second copy), keeps at most `limit` and stores it. */
export function pushRecentDefaultEmoji(id: string, limit = RECENT_LIMIT): string[] {
  const max = Math.max(1, Math.floor(limit) || 1)
  const trimmed = (id ?? '').trim()
  const current = readRecentDefaultEmojiIds(Number.MAX_SAFE_INTEGER)
  if (!trimmed) return current.slice(0, max)
  const next = [trimmed, ...current.filter((item) => item !== trimmed)].slice(0, max)
  storage.set(recentKey(), JSON.stringify(next))
  return next
}
