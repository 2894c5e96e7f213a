// Which message groups the conversation list shows, and in what order. "all" always comes first and
// is always shown. The list is kept per user; without an active user the default list is used, nothing
// is stored, and changes are still announced so that open views follow.
import { ref } from 'vue'
import { MESSAGE_GROUPING_UPDATED_EVENT } from '@/core/events'
import { emit, listen } from '@/core/shell'
import { storage, storedText, StorageKeys } from '@/core/storage'

export type MessageGroupKey = 'all' | 'pinned' | 'group' | 'care'

export const MESSAGE_GROUP_LABELS: Readonly<Record<MessageGroupKey, string>> = Object.freeze({ all: '全部', pinned: '置顶', group: '群聊', care: '密友' })
export const DEFAULT_MESSAGE_GROUPS: readonly MessageGroupKey[] = Object.freeze(['all', 'pinned', 'group', 'care'])

const KEY_PREFIX = 'message_filter_order_v1'
const STORED_NAME: Record<Exclude<MessageGroupKey, 'all'>, string> = { pinned: 'pinned', group: 'group', care: 'specialCare' }
const FROM_STORED: Record<string, Exclude<MessageGroupKey, 'all'>> = { pinned: 'pinned', group: 'group', specialCare: 'care' }
const MEMORY_KEYS = new Set<string>(['pinned', 'group', 'care'])

export function messageGroupStorageKey(): string | null {
  const user = storedText(StorageKeys.activeUserId)
  return user ? `${KEY_PREFIX}_${user}` : null
}

/** The stored text as a list: absent, broken or not an array gives the default four. */
export function parseStoredGroups(raw: string | null): MessageGroupKey[] {
  if (raw === null) return [...DEFAULT_MESSAGE_GROUPS]
  let parsed: unknown
  try {
    parsed = JSON.parse(raw)
  } catch {
    return [...DEFAULT_MESSAGE_GROUPS]
  }
  if (!Array.isArray(parsed)) return [...DEFAULT_MESSAGE_GROUPS]
  const out: MessageGroupKey[] = ['all']
  for (const name of parsed) {
    const key = typeof name === 'string' ? FROM_STORED[name] : undefined
    if (key && !out.includes(key)) out.push(key)
  }
  return out
}

/** "all" first, then the others once each, in the given order. */
export function normalizeGroups(keys: readonly unknown[]): MessageGroupKey[] {
  const out: MessageGroupKey[] = ['all']
  for (const key of keys) {
    if (typeof key === 'string' && MEMORY_KEYS.has(key) && !out.includes(key as MessageGroupKey)) out.push(key as MessageGroupKey)
  }
  return out
}

const groups = ref<MessageGroupKey[]>([...DEFAULT_MESSAGE_GROUPS])

function reload(): MessageGroupKey[] {
  const key = messageGroupStorageKey()
  groups.value = key ? parseStoredGroups(storage.get(key)) : [...DEFAULT_MESSAGE_GROUPS]
  return groups.value
}

function save(next: readonly MessageGroupKey[]): void {
  const list = normalizeGroups(next)
  groups.value = list
  const key = messageGroupStorageKey()
  if (key) storage.set(key, JSON.stringify(list.map((item) => (item === 'all' ? 'all' : STORED_NAME[item]))))
  window.dispatchEvent(new Event(MESSAGE_GROUPING_UPDATED_EVENT))
  void emit(MESSAGE_GROUPING_UPDATED_EVENT, list).catch(() => {})
}

export const messageGroupingSettings = {
  groups,
  reload,
  setVisible(key: MessageGroupKey, visible: boolean): void {
    if (key === 'all') return
    const list = [...groups.value]
    const at = list.indexOf(key)
    if (visible === at >= 0) return
    if (visible) list.push(key)
    else list.splice(at, 1)
    save(list)
  },
  move(key: MessageGroupKey, step: -1 | 1): void {
    if (key === 'all') return
    const list = [...groups.value]
    const at = list.indexOf(key)
    const to = at + step
    if (at < 1 || to < 1 || to >= list.length) return
    list.splice(at, 1)
    list.splice(to, 0, key)
    save(list)
  },
  /** Follows changes of other views (window event) and other windows (shell event). */
  listen(): () => void {
    const onWindow = () => void reload()
    window.addEventListener(MESSAGE_GROUPING_UPDATED_EVENT, onWindow)
    let unlisten: (() => void) | null = null
    try {
      unlisten = listen<unknown>(MESSAGE_GROUPING_UPDATED_EVENT, (payload) => {
        groups.value = normalizeGroups(Array.isArray(payload) ? payload.filter((item) => item !== 'all') : [])
      })
    } catch {
      unlisten = null
    }
    return () => {
      window.removeEventListener(MESSAGE_GROUPING_UPDATED_EVENT, onWindow)
      unlisten?.()
    }
  },
}
