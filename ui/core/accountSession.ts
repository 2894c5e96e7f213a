// Moving the current session from one stored account to another, and making room for an additional
// sign-in. The chat service and the user reload are reached through services that their own modules
// register here (the chat session and the sign-in repository), so this module depends on neither.
import {
  activateStoredAccount,
  activeAccountId,
  clearSessionKeys,
  detachActiveForAdditionalLogin,
  recordCurrentAccount,
  resolveImUserId,
  resolveUserId,
} from './accountDirectory'
import { ApiPath } from './apiPath'
import { decodeObject } from './envelope'
import { endAuthSession, http, renewSessionCredentials } from './http'
import { storage, StorageKeys, storedText } from './storage'
import { writeCachedUserInfo } from './userRecord'

export type UserRecord = Record<string, unknown>

export interface AccountSessionServices {
  /** Reloads the signed-in user's record (`ApiPath.appUserInfo`, the token refreshed when needed). */
  reloadUser(): Promise<UserRecord>
  /** Logs the chat service in; true on success. */
  imLogin(imUserId: string, userSig: string): Promise<boolean>
  /** Logs the chat service out; never throws. */
  imLogout(): Promise<void>
}

const defaultServices: AccountSessionServices = {
  async reloadUser() {
    const response = await http.get(ApiPath.appUserInfo)
    return decodeObject(response.data, (user) => user, '获取用户信息失败')
  },
  async imLogin() {
    return false
  },
  async imLogout() {},
}

let services: AccountSessionServices = { ...defaultServices }

/** The chat session and the sign-in repository put their operations in place here when they load. */
export function registerAccountSessionServices(partial: Partial<AccountSessionServices>): void {
  services = { ...services, ...partial }
}

export function resetAccountSessionServicesForTests(): void {
  services = { ...defaultServices }
}

export const IM_LOGIN_FAILED_ERROR = '聊天服务登录失败，请重新登录'
export const SWITCH_FAILED_FALLBACK = '切换账号失败'

async function imLogoutQuietly(): Promise<void> {
  try {
    await services.imLogout()
  } catch {
    // Logging out of the chat service is best effort on every path here.
  }
}

async function tryImLogin(user: UserRecord): Promise<boolean> {
  const imUserId = storedText(StorageKeys.imUserId) || resolveImUserId(user)
  const userSig = storedText(StorageKeys.userSig)
  if (!imUserId || !userSig) return false
  try {
    return await services.imLogin(imUserId, userSig)
  } catch {
    return false
  }
}

/** Reloads the user, logs the chat service in (renewing the credentials once if needed) and records the account. */
export async function establishStoredSession(): Promise<UserRecord> {
  const user = await services.reloadUser()
  writeCachedUserInfo(user)
  const userId = resolveUserId(user)
  if (userId) storage.set(StorageKeys.activeUserId, userId)
  let loggedIn = await tryImLogin(user)
  if (!loggedIn && (await renewSessionCredentials().catch(() => false))) loggedIn = await tryImLogin(user)
  if (!loggedIn) throw new Error(IM_LOGIN_FAILED_ERROR)
  recordCurrentAccount(user)
  return user
}

export type SwitchOutcome = { status: 'switched' } | { status: 'restored'; message: string } | { status: 'login'; message: string }

function failureMessage(error: unknown): string {
  const message = error instanceof Error ? error.message.trim() : typeof error === 'string' ? error.trim() : ''
  return message || SWITCH_FAILED_FALLBACK
}

/** Switches to a stored account; on failure returns to the fallback account, else to no session at all. */
export async function switchToStoredAccount(id: string, fallbackId: string = activeAccountId()): Promise<SwitchOutcome> {
  endAuthSession()
  await imLogoutQuietly()
  try {
    activateStoredAccount(id)
    await establishStoredSession()
    return { status: 'switched' }
  } catch (error) {
    const message = failureMessage(error)
    await imLogoutQuietly()
    const fallback = fallbackId.trim()
    if (fallback && fallback !== id.trim()) {
      try {
        endAuthSession()
        activateStoredAccount(fallback)
        await establishStoredSession()
        return { status: 'restored', message }
      } catch {
        await imLogoutQuietly()
      }
    }
    clearSessionKeys()
    return { status: 'login', message }
  }
}

/** Ends this session but keeps the account stored, so that the sign-in view can add another one. */
export async function prepareAdditionalLogin(): Promise<void> {
  endAuthSession()
  await imLogoutQuietly()
  detachActiveForAdditionalLogin()
}
