// The window events through which other parts of the interface open the community or share a moment,
// and through which the community views tell each other about changed or deleted moments.
import { storage, StorageKeys } from '@/core/storage'
import type { CommunityMoment } from './communityRecords'

export const OPEN_COMMUNITY_EVENT = 'bv:open-community'
export const OPEN_COMMUNITY_USER_PROFILE_EVENT = 'bv:open-community-user-profile'
export const SHARE_COMMUNITY_MOMENT_EVENT = 'bv:share-community-moment'
export const MOMENT_UPDATED_EVENT = 'bv:community-moment-updated'
export const MOMENT_DELETED_EVENT = 'bv:community-moment-deleted'

export type CommunityViewRequest =
  | { kind: 'feed' }
  | { kind: 'clips' }
  | { kind: 'mine' }
  | { kind: 'user'; userId: string; displayName?: string }

function send(name: string, detail: unknown): void {
  window.dispatchEvent(new CustomEvent(name, { detail }))
}

export function openCommunity(request: CommunityViewRequest): void {
  send(OPEN_COMMUNITY_EVENT, request)
}

export function shareCommunityMoment(moment: CommunityMoment): void {
  if (moment.id) send(SHARE_COMMUNITY_MOMENT_EVENT, moment)
}

export function notifyMomentUpdated(moment: CommunityMoment): void {
  send(MOMENT_UPDATED_EVENT, moment)
}

export function notifyMomentDeleted(momentId: string): void {
  send(MOMENT_DELETED_EVENT, momentId)
}

function cachedUser(): { username: string; id: string } | null {
  try {
    const parsed: unknown = JSON.parse(storage.get(StorageKeys.userInfoCache) ?? 'null')
    if (!parsed || typeof parsed !== 'object' || Array.isArray(parsed)) return null
    const record = parsed as Record<string, unknown>
    const pick = (...values: unknown[]) => String(values.find((value) => value !== undefined && value !== null && String(value).trim() !== '') ?? '').trim()
    return { username: pick(record.username, record.userName), id: pick(record.id, record.userId) }
  } catch {
    return null
  }
}

/** Whether a public id or a user id names the signed-in user (by the cached user record). */
export function isOwnCommunityUser(publicId: string | null | undefined, userId: string | null | undefined): boolean {
  const user = cachedUser()
  if (!user) return false
  const pub = (publicId ?? '').trim()
  const uid = (userId ?? '').trim()
  return (pub !== '' && user.username === pub) || (uid !== '' && user.id === uid)
}

/** Opens the author of a moment or comment: the own moments for the user, else the profile card. */
export function openCommunityAuthor(target: { userId: string; userPublicId?: string; anchorEl?: Element | null }): 'self' | 'other' | null {
  const userId = target.userId.trim()
  if (!userId) return null
  if (isOwnCommunityUser(target.userPublicId, userId)) {
    openCommunity({ kind: 'mine' })
    return 'self'
  }
  send(OPEN_COMMUNITY_USER_PROFILE_EVENT, { userId, anchorEl: target.anchorEl ?? null })
  return 'other'
}

/** Whether a failure says the moment no longer exists. */
export function isMomentGoneError(message: string): boolean {
  return message.includes('不存在') || message.includes('已删除')
}
