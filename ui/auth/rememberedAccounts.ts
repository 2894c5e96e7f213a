// The accounts the sign-in view remembers, newest first, at most 20. On the desktop the host keeps them
// (passwords sealed at rest); in a browser they live under `remembered_accounts` without passwords.
import { invoke, isShellRuntime } from '@/core/shell'
import { jsonListItems, storage, StorageKeys } from '@/core/storage'

export const MAX_REMEMBERED = 20

export interface RememberedEntry {
  /** The account as typed (trimmed); unique key of the list. */
  u: string
  /** Its password, "" when none. */
  p: string
  uid?: string
  a?: string
  n?: string
}

interface HostRecord {
  account?: unknown
  password?: unknown
  uid?: unknown
  avatar?: unknown
  name?: unknown
}

function optionalText(value: unknown): string | undefined {
  return typeof value === 'string' && value !== '' ? value : undefined
}

function withOptional(entry: RememberedEntry, key: 'uid' | 'a' | 'n', value: unknown): void {
  const text = optionalText(value)
  if (text !== undefined) entry[key] = text
}

export function fromHostRecord(record: HostRecord): RememberedEntry | null {
  const account = typeof record.account === 'string' ? record.account.trim() : ''
  if (!account) return null
  const entry: RememberedEntry = { u: account, p: typeof record.password === 'string' ? record.password : '' }
  withOptional(entry, 'uid', record.uid)
  withOptional(entry, 'a', record.avatar)
  withOptional(entry, 'n', record.name)
  return entry
}

/** The browser list: entries whose `u` is a non-blank text. */
export function parseStoredList(raw: string | null): RememberedEntry[] {
  const out: RememberedEntry[] = []
  for (const item of jsonListItems(raw)) {
    if (!item || typeof item !== 'object') continue
    const source = item as Record<string, unknown>
    if (typeof source.u !== 'string' || !source.u.trim()) continue
    const entry: RememberedEntry = { u: source.u.trim(), p: typeof source.p === 'string' ? source.p : '' }
    withOptional(entry, 'uid', source.uid)
    withOptional(entry, 'a', source.a)
    withOptional(entry, 'n', source.n)
    out.push(entry)
  }
  return out
}

/** The list after saving `entry`: it goes first, an older entry of its account goes, at most 20 remain. */
export function withSavedEntry(list: RememberedEntry[], entry: RememberedEntry): RememberedEntry[] {
  return [entry, ...list.filter((item) => item.u !== entry.u)].slice(0, MAX_REMEMBERED)
}

export function withoutAccount(list: RememberedEntry[], account: string): RememberedEntry[] {
  return list.filter((item) => item.u !== account)
}

function writeBrowserList(list: RememberedEntry[]): void {
  // The browser keeps no passwords.
  storage.set(StorageKeys.rememberedAccounts, JSON.stringify(list.map((item) => ({ ...item, p: '' }))))
}

export const rememberedAccountStore = {
  async load(): Promise<RememberedEntry[]> {
    if (isShellRuntime()) {
      try {
        const rows = await invoke<unknown>('list_remembered_accounts')
        if (Array.isArray(rows)) {
          const out: RememberedEntry[] = []
          for (const row of rows) {
            const entry = row && typeof row === 'object' ? fromHostRecord(row as HostRecord) : null
            if (entry && !out.some((item) => item.u === entry.u)) out.push(entry)
          }
          return out.slice(0, MAX_REMEMBERED)
        }
      } catch {
        // The host's list cannot be read: the browser-style copy is the fallback.
      }
    }
    return parseStoredList(storage.get(StorageKeys.rememberedAccounts)).slice(0, MAX_REMEMBERED)
  },

  /** Saves `entry` and answers the new list; rejects when the host refuses the write. */
  async save(list: RememberedEntry[], entry: RememberedEntry): Promise<RememberedEntry[]> {
    const next = withSavedEntry(list, entry)
    if (isShellRuntime()) {
      await invoke('upsert_remembered_account', {
        record: { account: entry.u, password: entry.p ?? '', uid: entry.uid ?? null, avatar: entry.a ?? null, name: entry.n ?? null },
      })
    } else {
      writeBrowserList(next)
    }
    return next
  },

  async remove(list: RememberedEntry[], account: string): Promise<RememberedEntry[]> {
    const next = withoutAccount(list, account)
    if (isShellRuntime()) await invoke('delete_remembered_account', { account })
    else writeBrowserList(next)
    return next
  },
}
