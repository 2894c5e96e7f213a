// Per-user, per-host device decisions (location, camera, microphone, album) for embedded web pages and
// mini programs, and the record of the mini programs the user opened. Hosts are normalised on writing
// and on reading, so "WWW.Example.com:8080" and "example.com" are one record. Without an active user
// nothing is read or written. Every write is announced to the other windows, which copy the text.
import { ref } from 'vue'
import { WEB_AUTHORIZATION_UPDATED_EVENT } from '@/core/events'
import { emit, listen } from '@/core/shell'
import { storage, storedText, StorageKeys } from '@/core/storage'

export type WebAuthorizationScope = 'miniProgram' | 'web'
export type PermissionType = 'location' | 'camera' | 'microphone' | 'album'
export type PermissionDecision = 'allow' | 'deny'

export const PERMISSION_TYPES: readonly PermissionType[] = Object.freeze(['location', 'camera', 'microphone', 'album'])
export const PERMISSION_LABELS: Readonly<Record<PermissionType, string>> = Object.freeze({ location: '位置', camera: '摄像头', microphone: '麦克风', album: '相册/文件' })

export interface WebAuthorizationRecord {
  host: string
  rules: Partial<Record<PermissionType, PermissionDecision>>
  updatedAtMs: number
}

export interface MiniProgramRecord {
  host: string
  title: string
  icon: string
  description: string
  updatedAtMs: number
}

const PREFIX = { web: 'web_authorizations_', miniProgram: 'mini_authorizations_', programs: 'mini_program_records_' } as const
const PREFIXES = Object.values(PREFIX)

/** Lower case, without a leading "www." and without the port. */
export function normalizeAuthorizationHost(host: unknown): string {
  const text = typeof host === 'string' ? host.trim().toLowerCase() : ''
  return text.replace(/^www\./, '').split(':')[0]
}

function key(prefix: string): string | null {
  const user = storedText(StorageKeys.activeUserId)
  return user ? prefix + user : null
}

function readObject(storageKey: string | null): Record<string, unknown> {
  if (!storageKey) return {}
  try {
    const parsed: unknown = JSON.parse(storage.get(storageKey) ?? '')
    return parsed && typeof parsed === 'object' && !Array.isArray(parsed) ? (parsed as Record<string, unknown>) : {}
  } catch {
    return {}
  }
}

function readRecord(value: unknown): WebAuthorizationRecord | null {
  if (!value || typeof value !== 'object') return null
  const o = value as Record<string, unknown>
  const host = normalizeAuthorizationHost(o.host)
  if (!host) return null
  const rules: WebAuthorizationRecord['rules'] = {}
  const raw = o.rules && typeof o.rules === 'object' ? (o.rules as Record<string, unknown>) : {}
  for (const type of PERMISSION_TYPES) {
    if (raw[type] === 'allow' || raw[type] === 'deny') rules[type] = raw[type]
  }
  return { host, rules, updatedAtMs: typeof o.updatedAtMs === 'number' && Number.isFinite(o.updatedAtMs) ? o.updatedAtMs : 0 }
}

function readProgram(value: unknown): MiniProgramRecord | null {
  if (!value || typeof value !== 'object') return null
  const o = value as Record<string, unknown>
  const host = normalizeAuthorizationHost(o.host)
  if (!host) return null
  const str = (field: unknown) => (typeof field === 'string' ? field : '')
  return { host, title: str(o.title), icon: str(o.icon), description: str(o.description), updatedAtMs: typeof o.updatedAtMs === 'number' && Number.isFinite(o.updatedAtMs) ? o.updatedAtMs : 0 }
}

function records(scope: WebAuthorizationScope): Map<string, WebAuthorizationRecord> {
  const out = new Map<string, WebAuthorizationRecord>()
  for (const value of Object.values(readObject(key(PREFIX[scope])))) {
    const record = readRecord(value)
    // Two stored spellings of one host read as the newer record.
    if (record && (out.get(record.host)?.updatedAtMs ?? -1) <= record.updatedAtMs) out.set(record.host, record)
  }
  return out
}

function programs(): Map<string, MiniProgramRecord> {
  const out = new Map<string, MiniProgramRecord>()
  for (const value of Object.values(readObject(key(PREFIX.programs)))) {
    const record = readProgram(value)
    if (record && (out.get(record.host)?.updatedAtMs ?? -1) <= record.updatedAtMs) out.set(record.host, record)
  }
  return out
}

const revision = ref(0)

function write(storageKey: string, map: Map<string, unknown>): void {
  const text = JSON.stringify(Object.fromEntries(map))
  storage.set(storageKey, text)
  revision.value += 1
  void emit(WEB_AUTHORIZATION_UPDATED_EVENT, { key: storageKey, value: text }).catch(() => {})
}

function newestFirst<T extends { updatedAtMs: number }>(list: T[]): T[] {
  return list.sort((a, b) => b.updatedAtMs - a.updatedAtMs)
}

export const webAuthorizationStore = {
  /** Rises on every change here or in another window, so views can recompute. */
  revision,
  /** Whether a user is active, i.e. whether anything can be read or stored. */
  hasActiveUser(): boolean {
    return storedText(StorageKeys.activeUserId) !== ''
  },
  list(scope: WebAuthorizationScope): WebAuthorizationRecord[] {
    return newestFirst([...records(scope).values()])
  },
  get(host: string, scope: WebAuthorizationScope): WebAuthorizationRecord | null {
    return records(scope).get(normalizeAuthorizationHost(host)) ?? null
  },
  /** Answers false when nothing was stored (no active user, no host). */
  setDecision(input: { host: string; type: PermissionType; decision: PermissionDecision; scope: WebAuthorizationScope }): boolean {
    const storageKey = key(PREFIX[input.scope])
    const host = normalizeAuthorizationHost(input.host)
    if (!storageKey || !host) return false
    const map = records(input.scope)
    const record = map.get(host) ?? { host, rules: {}, updatedAtMs: 0 }
    map.set(host, { host, rules: { ...record.rules, [input.type]: input.decision }, updatedAtMs: Date.now() })
    write(storageKey, map)
    return true
  },
  clearDecision(input: { host: string; type: PermissionType; scope: WebAuthorizationScope }): boolean {
    const storageKey = key(PREFIX[input.scope])
    const host = normalizeAuthorizationHost(input.host)
    const map = records(input.scope)
    const record = map.get(host)
    if (!storageKey || !record) return false
    const rules = { ...record.rules }
    delete rules[input.type]
    if (Object.keys(rules).length === 0) map.delete(host)
    else map.set(host, { host, rules, updatedAtMs: Date.now() })
    write(storageKey, map)
    return true
  },
  deleteRecord(host: string, scope: WebAuthorizationScope): boolean {
    const storageKey = key(PREFIX[scope])
    const map = records(scope)
    if (!storageKey || !map.delete(normalizeAuthorizationHost(host))) return false
    write(storageKey, map)
    return true
  },
  listMiniPrograms(): MiniProgramRecord[] {
    return newestFirst([...programs().values()])
  },
  /** The visited mini programs; the same list as `listMiniPrograms`. */
  records(): MiniProgramRecord[] {
    return this.listMiniPrograms()
  },
  recordMiniProgram(input: { host: string; title: string; icon: string; description: string }): void {
    const storageKey = key(PREFIX.programs)
    const host = normalizeAuthorizationHost(input.host)
    if (!storageKey || !host) return
    const map = programs()
    map.set(host, { host, title: input.title, icon: input.icon, description: input.description, updatedAtMs: Date.now() })
    write(storageKey, map)
  },
  deleteMiniProgram(host: string): boolean {
    const storageKey = key(PREFIX.programs)
    const map = programs()
    if (!storageKey || !map.delete(normalizeAuthorizationHost(host))) return false
    write(storageKey, map)
    return true
  },
  /** The device permissions of an embedded frame: "camera", "microphone", "geolocation", in that order. */
  iframeAllow(host: string, scope: WebAuthorizationScope): string {
    const rules = this.get(host, scope)?.rules ?? {}
    const allowed: string[] = []
    if (rules.camera === 'allow') allowed.push('camera')
    if (rules.microphone === 'allow') allowed.push('microphone')
    if (rules.location === 'allow') allowed.push('geolocation')
    return allowed.join('; ')
  },
  iframeAllowFor(host: string, scope: WebAuthorizationScope): string {
    return this.iframeAllow(host, scope)
  },
}

/** Copies another window's write; installed once per window when the module loads. */
export function applyRemoteAuthorizationUpdate(payload: unknown): void {
  const o = payload && typeof payload === 'object' ? (payload as Record<string, unknown>) : {}
  const storageKey = typeof o.key === 'string' ? o.key : ''
  const value = typeof o.value === 'string' ? o.value : null
  if (!storageKey || value === null || !PREFIXES.some((prefix) => storageKey.startsWith(prefix))) return
  if (storage.get(storageKey) === value) return
  storage.set(storageKey, value)
  revision.value += 1
}

try {
  listen(WEB_AUTHORIZATION_UPDATED_EVENT, applyRemoteAuthorizationUpdate)
} catch {
  // Without the shell there are no other windows to follow.
}
