// Followers the user has not seen yet, per chat account: the red dot on "我的粉丝", the "新关注" rows
// and part of the contacts badge. The first full list only sets the baseline, so a new account marks
// nobody; later lists and the chat service's follower changes add to the unseen ids.
import { computed, ref } from 'vue'
import { storage } from '@/core/storage'

export const UNSEEN_FOLLOWERS_PREFIX = 'social_unseen_followers_v1'
export const KNOWN_FOLLOWERS_PREFIX = 'social_known_followers_v1'

const unseenKey = (account: string) => `${UNSEEN_FOLLOWERS_PREFIX}::${account}`
const knownKey = (account: string) => `${KNOWN_FOLLOWERS_PREFIX}::${account}`

/** A stored list: null when missing, empty when unreadable; items as trimmed non-empty texts. */
function readList(key: string): string[] | null {
  const raw = storage.get(key)
  if (raw === null) return null
  try {
    const parsed: unknown = JSON.parse(raw)
    if (!Array.isArray(parsed)) return []
    return parsed.map((item) => (item === null || item === undefined ? '' : String(item).trim())).filter(Boolean)
  } catch {
    return []
  }
}

function cleanIds(ids: readonly unknown[]): string[] {
  return [...new Set(ids.map((id) => (id === null || id === undefined ? '' : String(id).trim())).filter(Boolean))]
}

function createNewFollowerStore() {
  let account = ''
  let known: Set<string> | null = null
  const unseen = ref<string[]>([])

  function write(): void {
    if (!account) return
    storage.set(unseenKey(account), JSON.stringify(unseen.value))
    if (known) storage.set(knownKey(account), JSON.stringify([...known]))
  }

  return {
    unseenIds: unseen,
    count: computed(() => unseen.value.length),

    bindAccount(id: string): void {
      const next = String(id ?? '').trim()
      if (next === account) return
      account = next
      if (!next) {
        unseen.value = []
        known = null
        return
      }
      unseen.value = readList(unseenKey(next)) ?? []
      const stored = readList(knownKey(next))
      known = stored ? new Set(stored) : null
    },

    reset(): void {
      account = ''
      known = null
      unseen.value = []
    },

    /** The full follower list arrived. */
    reconcile(ids: readonly unknown[]): void {
      if (!account) return
      const list = cleanIds(ids)
      if (!known) {
        known = new Set(list)
        unseen.value = []
      } else {
        const before = known
        const present = new Set(list)
        const fresh = list.filter((id) => !before.has(id))
        unseen.value = [...new Set([...unseen.value.filter((id) => present.has(id)), ...fresh])]
        known = present
      }
      write()
    },

    /** The chat service reported followers added or removed. */
    applyChange(ids: readonly unknown[], added: boolean): void {
      const list = cleanIds(ids)
      if (!account || list.length === 0) return
      if (!known) known = new Set()
      if (added) {
        const baseline = known
        const fresh = list.filter((id) => !baseline.has(id) && !unseen.value.includes(id))
        for (const id of list) baseline.add(id)
        if (fresh.length) unseen.value = [...unseen.value, ...fresh]
      } else {
        for (const id of list) known.delete(id)
        unseen.value = unseen.value.filter((id) => !list.includes(id))
      }
      write()
    },

    isUnseen(id: string): boolean {
      return unseen.value.includes(String(id ?? '').trim())
    },

    markSeen(): void {
      if (unseen.value.length === 0) return
      unseen.value = []
      write()
    },
  }
}

export type NewFollowerStore = ReturnType<typeof createNewFollowerStore>

export const newFollowerStore: NewFollowerStore = createNewFollowerStore()
export { createNewFollowerStore }
