// The contact refresh request: any view asks the home view to reload a part of the contacts. It goes
// out as a window event and, inside the desktop shell, also as a shell event so the other windows' asks
// arrive too; the home view handles both with one handler, and its debounces absorb the repetition.
import { CONTACT_REFRESH_REQUESTED_EVENT } from '@/core/events'
import { emit, isShellRuntime } from '@/core/shell'
import type { ContactRefreshRequest, ContactScope } from './types'

export const CONTACT_SCOPES: readonly ContactScope[] = ['friends', 'blocks', 'groups', 'care', 'conversations', 'online-status', 'total-unread']
export const DEFAULT_REFRESH_DELAY_MS = 120
export const MIN_REFRESH_DELAY_MS = 40
/** Least waits of the debounced reloads, whatever the request asked for. */
export const SOCIAL_MIN_DELAY_MS = 120
export const BLACKLIST_MIN_DELAY_MS = 120
export const GROUPS_MIN_DELAY_MS = 120
export const CONVERSATIONS_MIN_DELAY_MS = 60

export async function requestContactRefresh(request: ContactRefreshRequest = {}): Promise<void> {
  try {
    window.dispatchEvent(new CustomEvent(CONTACT_REFRESH_REQUESTED_EVENT, { detail: request }))
  } catch {
    // A refresh request never fails its sender.
  }
  if (!isShellRuntime()) return
  try {
    await emit(CONTACT_REFRESH_REQUESTED_EVENT, request)
  } catch {
    // The other windows miss this one; their own refreshes still run.
  }
}

export function requestFriendsRefresh(delayMs: number, reason: string): Promise<void> {
  return requestContactRefresh({ scopes: ['friends', 'care'], delayMs, reason })
}

export function requestBlocksRefresh(delayMs: number, reason: string): Promise<void> {
  return requestContactRefresh({ scopes: ['blocks', 'friends'], delayMs, reason })
}

export type RefreshAction = 'social' | 'blacklist' | 'groups' | 'conversations' | 'online-status' | 'total-unread'

export interface RefreshPlan {
  delayMs: number
  /** What runs and after how long (the debounced reloads keep their own least waits). */
  actions: { action: RefreshAction; delayMs: number }[]
}

/** The known scopes of a request (all seven when none is known) and its delay (120 by default, at least 40). */
export function readContactRefreshRequest(detail: unknown): { scopes: ContactScope[]; delayMs: number } {
  const o = detail && typeof detail === 'object' ? (detail as Record<string, unknown>) : {}
  const asked = Array.isArray(o.scopes) ? o.scopes : []
  const known = CONTACT_SCOPES.filter((scope) => asked.includes(scope))
  const raw = typeof o.delayMs === 'number' && Number.isFinite(o.delayMs) ? o.delayMs : DEFAULT_REFRESH_DELAY_MS
  return { scopes: known.length ? known : [...CONTACT_SCOPES], delayMs: Math.max(MIN_REFRESH_DELAY_MS, Math.floor(raw)) }
}

/** What a request asks of the home view: which reloads run and after how long. */
export function planContactRefresh(detail: unknown): RefreshPlan {
  const request = readContactRefreshRequest(detail)
  const scopes = new Set(request.scopes)
  const delayMs = request.delayMs
  const friends = scopes.has('friends')
  const actions: RefreshPlan['actions'] = []
  if (friends || scopes.has('care')) actions.push({ action: 'social', delayMs: Math.max(SOCIAL_MIN_DELAY_MS, delayMs) })
  if (scopes.has('blocks')) actions.push({ action: 'blacklist', delayMs: Math.max(BLACKLIST_MIN_DELAY_MS, delayMs) })
  if (scopes.has('groups')) actions.push({ action: 'groups', delayMs: Math.max(GROUPS_MIN_DELAY_MS, delayMs) })
  if (!friends) {
    if (scopes.has('conversations')) actions.push({ action: 'conversations', delayMs: Math.max(CONVERSATIONS_MIN_DELAY_MS, delayMs) })
    if (scopes.has('online-status')) actions.push({ action: 'online-status', delayMs })
    if (scopes.has('total-unread')) actions.push({ action: 'total-unread', delayMs })
  }
  return { delayMs, actions }
}
