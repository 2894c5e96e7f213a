// Online statuses of the peers the user sees: read when the set of peers changes (or once a minute),
// subscribed for pushes, and dropped when online status is turned off. One refresh runs at a time.
import { reactive, shallowRef } from 'vue'
import { homeChat, type UserStatus } from '@/core/homeChat'
import { onlineStatusLabel } from './conversationRows'

export const STATUS_FRESH_MS = 60_000

export const onlineLabels = reactive(new Map<string, string>())

let subscribed = new Set<string>()
let refreshedAt = 0
let running: Promise<void> | null = null
// The context of the last refresh: pushes are applied under the same rules while statuses are shown.
const lastContext = shallowRef<StatusContext | null>(null)

export interface StatusContext {
  shown: () => boolean
  deviceModel: () => boolean
  now?: () => number
}

export function applyStatuses(statuses: readonly UserStatus[], deviceModel: boolean): void {
  for (const status of statuses) onlineLabels.set(status.userId, onlineStatusLabel(status.statusType, deviceModel ? status.devices : []))
}

async function runRefresh(context: StatusContext): Promise<void> {
  const chat = homeChat()
  if (!context.shown() || !chat.isLoggedIn()) return
  const now = (context.now ?? Date.now)()
  const ids = statusIds(chat.statusCandidateIds())
  if (ids.length === 0) {
    await endStatusSubscriptions()
    return
  }
  const same = ids.length === subscribed.size && ids.every((id) => subscribed.has(id))
  if (same && now - refreshedAt < STATUS_FRESH_MS) return
  applyStatuses(await chat.getUserStatus(ids), context.deviceModel())
  const next = new Set(ids)
  const left = [...subscribed].filter((id) => !next.has(id))
  const added = ids.filter((id) => !subscribed.has(id))
  if (left.length) await chat.unsubscribeUserStatus(left)
  if (added.length) await chat.subscribeUserStatus(added)
  subscribed = next
  refreshedAt = now
}

export function refreshStatuses(context: StatusContext): Promise<void> {
  lastContext.value = context
  if (running) return running
  running = runRefresh(context)
    .catch(() => {})
    .finally(() => {
      running = null
    })
  return running
}

/** Whether online states are shown (reactive: the home view's setting and entitlements decide it). */
export function statusesShown(): boolean {
  return lastContext.value?.shown() ?? false
}

/** A status push of the chat service: applied like a read, and only while statuses are shown. */
export function applyStatusPush(statuses: readonly UserStatus[]): void {
  const context = lastContext.value
  if (context?.shown()) applyStatuses(statuses, context.deviceModel())
}

/** Ends every subscription; with `markOffline` every known peer shows offline with an empty label. */
export async function endStatusSubscriptions(markOffline = false): Promise<void> {
  const had = subscribed.size > 0
  subscribed = new Set()
  refreshedAt = 0
  if (markOffline) for (const id of onlineLabels.keys()) onlineLabels.set(id, '')
  if (had) await homeChat().unsubscribeUserStatus(null).catch(() => {})
}

export function resetStatusState(): void {
  subscribed = new Set()
  refreshedAt = 0
  running = null
  lastContext.value = null
  onlineLabels.clear()
}

/** Status ids worth asking about: no empty ids, no local row ids ("conv-", "friend-", "group-"), no blanks. */
export function statusIds(ids: readonly string[]): string[] {
  const out = new Set<string>()
  for (const raw of ids) {
    const id = String(raw ?? '').trim()
    if (!id || /\s/.test(String(raw)) || id.startsWith('conv-') || id.startsWith('friend-') || id.startsWith('group-')) continue
    out.add(id)
  }
  return [...out]
}
