// The signed-in user's own record as the page keeps it (`user_info_cache`, a JSON object), read and
// written here only, and the readers of a user record's fields: ids, chat id, display name, avatar.
import { storage, StorageKeys } from './storage'

export type UserInfo = Record<string, unknown>

/** The name shown for a user whose record names nobody. */
export const FALLBACK_DISPLAY_NAME = 'Orvane用户'

/** A stored user record's text as a record; null when absent or not a JSON object. */
export function parseUserInfo(text: string | null | undefined): UserInfo | null {
  if (!text) return null
  try {
    const parsed: unknown = JSON.parse(text)
    return parsed && typeof parsed === 'object' && !Array.isArray(parsed) ? (parsed as UserInfo) : null
  } catch {
    return null
  }
}

/** The stored own record; null when none is stored or the text is not a JSON object. */
export function readCachedUserInfo(): UserInfo | null {
  return parseUserInfo(storage.get(StorageKeys.userInfoCache))
}

export function writeCachedUserInfo(user: UserInfo): void {
  storage.set(StorageKeys.userInfoCache, JSON.stringify(user))
}

function wireText(value: unknown): string {
  if (typeof value === 'string') return value
  if (typeof value === 'number' || typeof value === 'bigint') return String(value)
  return ''
}

/** The first of the keys whose value is a non-blank text or a number, trimmed; '' when none is. */
export function firstNonBlank(user: UserInfo | null | undefined, keys: readonly string[]): string {
  if (!user) return ''
  for (const key of keys) {
    const value = wireText(user[key]).trim()
    if (value) return value
  }
  return ''
}

const USER_ID_KEYS = ['id', 'userId', 'user_id', 'uid'] as const
const IM_USER_ID_KEYS = ['imUserId', 'im_user_id', 'imUid', 'im_uid', 'uid', 'userId', 'id'] as const
const NAME_KEYS = ['nickname', 'nickName', 'name', 'username', 'userName', 'account'] as const
const AVATAR_KEYS = ['avatar', 'avatarUrl', 'avatar_url', 'headImg', 'headImgUrl', 'head_img', 'head_img_url'] as const

export function resolveUserIdFromUserInfo(user: UserInfo | null | undefined): string | null {
  return firstNonBlank(user, USER_ID_KEYS) || null
}

export function resolveImUserIdFromUserInfo(user: UserInfo | null | undefined): string | null {
  return firstNonBlank(user, IM_USER_ID_KEYS) || null
}

export function displayNameOfUserInfo(user: UserInfo | null | undefined): string {
  return firstNonBlank(user, NAME_KEYS)
}

export function avatarOfUserInfo(user: UserInfo | null | undefined): string {
  return firstNonBlank(user, AVATAR_KEYS)
}

/** The name to show for the signed-in user: the cached record's, else the fallback. */
export function cachedDisplayName(): string {
  return displayNameOfUserInfo(readCachedUserInfo()) || FALLBACK_DISPLAY_NAME
}
