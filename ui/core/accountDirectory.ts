// The accounts signed in on this installation, newest first, with the credentials needed to switch back
// to them without signing in again. Kept as JSON under `account_directory_v1`.
import { jsonListItems, storage, StorageKeys, storedText } from './storage'

export const ACCOUNT_DIRECTORY_KEY = 'account_directory_v1'

export interface StoredAccountProfile {
  nickname: string
  username: string
  phone: string
  avatar: string
}

export interface StoredAccount {
  id: string
  accessToken: string
  refreshToken: string
  userSig: string
  imUserId: string
  grantType: string
  profile: StoredAccountProfile
}

type Plain = Record<string, unknown>

function t(value: unknown): string {
  return typeof value === 'string' ? value.trim() : typeof value === 'number' ? String(value) : ''
}

function firstText(source: Plain, keys: string[]): string {
  for (const key of keys) {
    const value = t(source[key])
    if (value) return value
  }
  return ''
}

function readEntry(raw: unknown): StoredAccount | null {
  if (!raw || typeof raw !== 'object' || Array.isArray(raw)) return null
  const source = raw as Plain
  const profile = (source.profile && typeof source.profile === 'object' ? source.profile : {}) as Plain
  const entry: StoredAccount = {
    id: t(source.id),
    accessToken: t(source.accessToken),
    refreshToken: t(source.refreshToken),
    userSig: t(source.userSig),
    imUserId: t(source.imUserId),
    grantType: t(source.grantType),
    profile: { nickname: t(profile.nickname), username: t(profile.username), phone: t(profile.phone), avatar: t(profile.avatar) },
  }
  if (!entry.id || !entry.accessToken || !entry.refreshToken || !entry.userSig || !entry.imUserId) return null
  return entry
}

function readDirectory(): StoredAccount[] {
  const seen = new Set<string>()
  const out: StoredAccount[] = []
  for (const item of jsonListItems(storage.get(ACCOUNT_DIRECTORY_KEY))) {
    const entry = readEntry(item)
    if (!entry || seen.has(entry.id)) continue
    seen.add(entry.id)
    out.push(entry)
  }
  return out
}

function writeDirectory(entries: StoredAccount[]): void {
  if (entries.length === 0) storage.remove(ACCOUNT_DIRECTORY_KEY)
  else storage.set(ACCOUNT_DIRECTORY_KEY, JSON.stringify(entries))
}

/** Every key a sign-in leaves behind: the session keys plus the auto-login choice. */
export const CREDENTIAL_KEYS = [
  StorageKeys.accessToken,
  StorageKeys.refreshToken,
  StorageKeys.userSig,
  StorageKeys.imUserId,
  StorageKeys.userInfoCache,
  StorageKeys.lastGrantType,
  StorageKeys.autoLoginEnabled,
  StorageKeys.autoLoginUserId,
  StorageKeys.activeUserId,
] as const

const AUTO_LOGIN_KEYS: readonly string[] = [StorageKeys.autoLoginEnabled, StorageKeys.autoLoginUserId]

/** The session keys that make up the current sign-in (switching accounts keeps the auto-login choice). */
export const SESSION_KEYS = CREDENTIAL_KEYS.filter((key) => !AUTO_LOGIN_KEYS.includes(key))

export function clearSessionKeys(): void {
  for (const key of SESSION_KEYS) storage.remove(key)
}

export function activeAccountId(): string {
  return storedText(StorageKeys.activeUserId)
}

/** Brings the active account's entry up to date with the current credentials. */
export function syncActiveCredentials(): void {
  const activeId = activeAccountId()
  const accessToken = storedText(StorageKeys.accessToken)
  const refreshToken = storedText(StorageKeys.refreshToken)
  if (!activeId || !accessToken || !refreshToken) return
  const entries = readDirectory()
  const entry = entries.find((item) => item.id === activeId)
  if (!entry) return
  entry.accessToken = accessToken
  entry.refreshToken = refreshToken
  const userSig = storedText(StorageKeys.userSig)
  const imUserId = storedText(StorageKeys.imUserId)
  const grantType = storedText(StorageKeys.lastGrantType)
  if (userSig) entry.userSig = userSig
  if (imUserId) entry.imUserId = imUserId
  if (grantType) entry.grantType = grantType
  writeDirectory(entries)
}

/** A pair the token renewal answered with (the refresh token is empty when the server kept the old one). */
export interface RenewedCredentials {
  accessToken: string
  refreshToken: string
  userSig: string
  imUserId: string
}

/**
 * Gives the remembered account that still holds `spentRefreshToken` the renewed credentials. Used for a
 * renewal that the server answered after its session had ended here: the spent token no longer works, so
 * without this the account could never be switched back to without signing in again.
 */
export function replaceStoredAccountCredentials(spentRefreshToken: string, renewed: RenewedCredentials): void {
  const spent = spentRefreshToken.trim()
  if (!spent || !renewed.accessToken || !renewed.userSig || !renewed.imUserId) return
  const entries = readDirectory()
  const entry = entries.find((item) => item.refreshToken === spent)
  if (!entry) return
  entry.accessToken = renewed.accessToken
  if (renewed.refreshToken) entry.refreshToken = renewed.refreshToken
  entry.userSig = renewed.userSig
  entry.imUserId = renewed.imUserId
  writeDirectory(entries)
}

export function listStoredAccounts(): StoredAccount[] {
  syncActiveCredentials()
  return readDirectory()
}

/** The user id of a user record (`id`, `userId` or `user_id`). */
export function resolveUserId(user: Plain | null | undefined): string {
  return user ? firstText(user, ['id', 'userId', 'user_id']) : ''
}

/** The chat user id of a user record (`im_user_id`, `imUserId` or `imUserID`). */
export function resolveImUserId(user: Plain | null | undefined): string {
  return user ? firstText(user, ['im_user_id', 'imUserId', 'imUserID']) : ''
}

/** Puts the signed-in user first in the directory, replacing an older entry of the same id. */
export function recordCurrentAccount(user: Plain | null | undefined): void {
  if (!user) return
  const entry: StoredAccount = {
    id: resolveUserId(user),
    accessToken: storedText(StorageKeys.accessToken),
    refreshToken: storedText(StorageKeys.refreshToken),
    userSig: storedText(StorageKeys.userSig),
    imUserId: storedText(StorageKeys.imUserId) || resolveImUserId(user),
    grantType: storedText(StorageKeys.lastGrantType),
    profile: {
      nickname: firstText(user, ['nickname', 'nickName']),
      username: firstText(user, ['username', 'userName']),
      phone: firstText(user, ['phonenumber', 'phoneNumber']),
      avatar: firstText(user, ['avatar', 'avatarUrl', 'avatar_url']),
    },
  }
  if (!entry.id || !entry.accessToken || !entry.refreshToken || !entry.userSig || !entry.imUserId) return
  writeDirectory([entry, ...readDirectory().filter((item) => item.id !== entry.id)])
}

export const ACCOUNT_MISSING_ERROR = '账号不存在或凭据不完整'

/** Makes a stored account current: its credentials become the session keys. */
export function activateStoredAccount(id: string): StoredAccount {
  syncActiveCredentials()
  const target = id.trim()
  const entry = target ? readDirectory().find((item) => item.id === target) : undefined
  if (!entry) throw new Error(ACCOUNT_MISSING_ERROR)
  storage.set(StorageKeys.accessToken, entry.accessToken)
  storage.set(StorageKeys.refreshToken, entry.refreshToken)
  storage.set(StorageKeys.userSig, entry.userSig)
  storage.set(StorageKeys.imUserId, entry.imUserId)
  storage.set(StorageKeys.activeUserId, entry.id)
  if (entry.grantType) storage.set(StorageKeys.lastGrantType, entry.grantType)
  else storage.remove(StorageKeys.lastGrantType)
  storage.remove(StorageKeys.userInfoCache)
  return entry
}

export function removeStoredAccount(id: string): void {
  const target = id.trim()
  if (!target || target === activeAccountId()) return
  const entries = readDirectory()
  const kept = entries.filter((item) => item.id !== target)
  if (kept.length !== entries.length) writeDirectory(kept)
}

export function discardActiveAccountRecord(): void {
  const activeId = activeAccountId()
  if (!activeId) return
  const entries = readDirectory()
  const kept = entries.filter((item) => item.id !== activeId)
  if (kept.length !== entries.length) writeDirectory(kept)
}

/** Keeps the active account in the directory but clears the session so another account can sign in. */
export function detachActiveForAdditionalLogin(): void {
  syncActiveCredentials()
  clearSessionKeys()
}

export function clearAccountDirectory(): void {
  storage.remove(ACCOUNT_DIRECTORY_KEY)
}

export function storedAccountDisplayName(entry: StoredAccount): string {
  return entry.profile.nickname || entry.profile.username || `账号 ${entry.id}`
}

export function storedAccountSubtitle(entry: StoredAccount): string {
  return entry.profile.phone || entry.profile.username || `ID ${entry.id}`
}
