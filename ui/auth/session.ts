// The signed-in user's own record (`user_info_cache`) and its announcement to every window, and the one
// procedure that turns accepted credentials into a complete session.
import { recordCurrentAccount } from '@/core/accountDirectory'
import { USER_PROFILE_UPDATED_EVENT } from '@/core/events'
import { emit, isShellRuntime } from '@/core/shell'
import { storage, StorageKeys } from '@/core/storage'
import { readCachedUserInfo, writeCachedUserInfo } from '@/core/userRecord'
import { imService } from '@/im'
import {
  authRepository,
  avatarOfUserInfo,
  displayNameOfUserInfo,
  resolveImUserIdFromUserInfo,
  resolveUserIdFromUserInfo,
  type LoginResult,
  type UserInfo,
} from './authRepository'

export const INCOMPLETE_LOGIN_ERROR = '登录信息不完整，请重新登录'
export const IM_LOGIN_FAILED_ERROR = '聊天服务登录失败，请重新登录'

export interface UserProfileUpdatedDetail {
  userInfo?: UserInfo
}

export { readCachedUserInfo }

/** Reloads the own record and stores it; a failure leaves the cache as it was. */
export async function refreshCachedUserInfo(): Promise<UserInfo> {
  const user = await authRepository.getUserInfoWithAutoRefresh()
  writeCachedUserInfo(user)
  return user
}

/** Announces a changed user record in this window and, on the desktop, to every window. */
export async function emitUserProfileUpdated(detail: UserProfileUpdatedDetail = {}): Promise<void> {
  window.dispatchEvent(new CustomEvent(USER_PROFILE_UPDATED_EVENT, { detail }))
  if (!isShellRuntime()) return
  try {
    await emit(USER_PROFILE_UPDATED_EVENT, detail)
  } catch {
    // The other windows catch up on their next reload.
  }
}

export async function refreshUserInfoCacheAndBroadcast(): Promise<UserInfo | null> {
  try {
    const userInfo = await refreshCachedUserInfo()
    await emitUserProfileUpdated({ userInfo })
    return userInfo
  } catch {
    await emitUserProfileUpdated({})
    return null
  }
}

/** After a payment: every view follows the new balance; the caller does not wait. */
export function syncBalanceAfterPayment(): void {
  void refreshUserInfoCacheAndBroadcast().catch(() => {})
}

export interface SignInProfile {
  userId: string
  avatar: string
  name: string
}

export interface CompleteSignInDeps {
  loadUser(): Promise<UserInfo>
  imLogin(imUserId: string, userSig: string): Promise<boolean>
  logout(): Promise<unknown>
}

const defaultDeps: CompleteSignInDeps = {
  loadUser: () => authRepository.getUserInfoWithAutoRefresh(),
  imLogin: (imUserId, userSig) => imService.login(imUserId, userSig),
  logout: () => authRepository.logout(),
}

/**
 * Runs after the server accepted the credentials and the caller stored them. Any failure, the user
 * reload included, ends the half-made session again, so that no later start or reload finds tokens
 * of a sign-in the user saw fail.
 */
export async function completeSignIn(result: LoginResult, deps: CompleteSignInDeps = defaultDeps): Promise<SignInProfile> {
  let user: UserInfo
  try {
    user = await deps.loadUser()
  } catch (error) {
    await deps.logout().catch(() => {})
    throw error
  }
  writeCachedUserInfo(user)
  const userId = resolveUserIdFromUserInfo(user) ?? ''
  if (userId) storage.set(StorageKeys.activeUserId, userId)

  const userSig = (result.userSig ?? '').trim()
  const imUserId = ((result.imUserId ?? '') || (resolveImUserIdFromUserInfo(user) ?? '')).trim()
  if (!userSig || !imUserId) {
    await deps.logout().catch(() => {})
    throw new Error(INCOMPLETE_LOGIN_ERROR)
  }
  let loggedIn = false
  try {
    loggedIn = await deps.imLogin(imUserId, userSig)
  } catch {
    loggedIn = false
  }
  if (!loggedIn) {
    await deps.logout().catch(() => {})
    throw new Error(IM_LOGIN_FAILED_ERROR)
  }
  recordCurrentAccount(user)
  return { userId, avatar: avatarOfUserInfo(user), name: displayNameOfUserInfo(user) }
}
