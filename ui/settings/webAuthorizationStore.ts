// Device decisions for embedded pages and the visited mini programs. The least the mini programs need:
// which devices a host may use in a frame, and the record of a visit. The settings area adds the rules'
// editing and the announcement to the other windows.
import { ref } from 'vue'
import { storage, StorageKeys, storedText, jsonListItems } from '@/core/storage'

export type WebAuthorizationScope = 'miniProgram' | 'web'
export type DeviceRule = 'allow' | 'deny' | 'ask'

export interface MiniProgramRecord {
  host: string
  title: string
  icon: string
  description: string
  visitedAt: number
}

const revision = ref(0)

/** Lower case, without "www." and without the port. */
export function normalizeAuthorizationHost(host: string): string {
  return (host ?? '').trim().toLowerCase().replace(/^www\./, '').replace(/:\d+$/, '')
}

function rulesKey(scope: WebAuthorizationScope): string {
  return `web_authorization_rules_${scope}_${storedText(StorageKeys.activeUserId)}`
}

export const webAuthorizationStore = {
  revision,

  /** The devices allowed for the host in the scope, as a frame's permission list ("camera; microphone"). */
  iframeAllowFor(host: string, scope: WebAuthorizationScope): string {
    const key = normalizeAuthorizationHost(host)
    if (!key || !storedText(StorageKeys.activeUserId)) return ''
    let rules: Record<string, unknown> = {}
    try {
      const all = JSON.parse(storage.get(rulesKey(scope)) ?? '{}') as Record<string, unknown>
      rules = (all && typeof all === 'object' ? (all[key] as Record<string, unknown>) : null) ?? {}
    } catch {
      rules = {}
    }
    const allowed: string[] = []
    if (rules.camera === 'allow') allowed.push('camera')
    if (rules.microphone === 'allow') allowed.push('microphone')
    if (rules.location === 'allow') allowed.push('geolocation')
    return allowed.join('; ')
  },

  recordMiniProgram(input: { host: string; title: string; icon: string; description: string }): void {
    const user = storedText(StorageKeys.activeUserId)
    const host = normalizeAuthorizationHost(input.host)
    if (!user || !host) return
    const key = `mini_program_records_${user}`
    const records = jsonListItems(storage.get(key)).filter(
      (item): item is MiniProgramRecord => Boolean(item) && typeof item === 'object' && (item as MiniProgramRecord).host !== host,
    )
    records.unshift({ host, title: input.title, icon: input.icon, description: input.description, visitedAt: Date.now() })
    storage.set(key, JSON.stringify(records))
    revision.value += 1
  },

  records(): MiniProgramRecord[] {
    const user = storedText(StorageKeys.activeUserId)
    if (!user) return []
    return jsonListItems(storage.get(`mini_program_records_${user}`)) as MiniProgramRecord[]
  },
}
