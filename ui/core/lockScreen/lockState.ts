// The stored lock: whether it is on, the password verifier and the hint, plus the user shown on the lock
// screen. While the main window is locked, the application's other windows are hidden.
import { currentWindowLabel, getAllWindowLabels, isShellRuntime, windowApi } from '../shell'
import { storage, StorageKeys } from '../storage'
import { FALLBACK_DISPLAY_NAME, firstNonBlank, readCachedUserInfo } from '../userRecord'
import { createVerifier, parseVerifier } from './verifier'

export const DEFAULT_LOCK_DISPLAY_NAME = FALLBACK_DISPLAY_NAME

/** The home view's request to lock, from the lock modal. */
export interface LockRequest {
  password: string
  hint: string
}

export interface StoredLock {
  enabled: boolean
  verifier: string
  hint: string
  /** On and a verifier is stored (in any form: one we cannot read keeps the lock on). */
  locked: boolean
  /** The stored verifier is in a form this code can check. */
  readable: boolean
}

export function readStoredLock(): StoredLock {
  const enabled = storage.get(StorageKeys.lockScreenEnabled) === '1'
  const verifier = storage.get(StorageKeys.lockScreenPassword) ?? ''
  const hint = storage.get(StorageKeys.lockScreenHint) ?? ''
  return { enabled, verifier, hint, locked: enabled && verifier !== '', readable: parseVerifier(verifier) !== null }
}

/** Locks with the trimmed password and hint; answers the stored verifier. */
export async function storeLock(password: string, hint: string, options: { iterations?: number } = {}): Promise<StoredLock> {
  const trimmedPassword = password.trim()
  const trimmedHint = hint.trim()
  if (!trimmedPassword) throw new Error('请输入锁屏密码')
  const verifier = await createVerifier(trimmedPassword, options)
  storage.set(StorageKeys.lockScreenEnabled, '1')
  storage.set(StorageKeys.lockScreenPassword, verifier)
  if (trimmedHint) storage.set(StorageKeys.lockScreenHint, trimmedHint)
  else storage.remove(StorageKeys.lockScreenHint)
  return readStoredLock()
}

/** Unlocked: the lock is off; verifier and hint stay for the next lock. */
export function storeUnlocked(): void {
  storage.set(StorageKeys.lockScreenEnabled, '0')
}

/**
 * Signed out from the lock screen. A verifier we cannot read is removed as well: it would otherwise lock
 * the next session behind a password that nothing accepts.
 */
export function storeUnlockedBySignOut(): void {
  storeUnlocked()
  if (!readStoredLock().readable) {
    storage.remove(StorageKeys.lockScreenPassword)
    storage.remove(StorageKeys.lockScreenHint)
  }
}

export function lockScreenUser(): { displayName: string; avatarUrl: string } {
  const record = readCachedUserInfo()
  return {
    displayName: firstNonBlank(record, ['name', 'nickname', 'username', 'account', 'email']) || DEFAULT_LOCK_DISPLAY_NAME,
    avatarUrl: firstNonBlank(record, ['avatar', 'avatarUrl', 'avatar_url']),
  }
}

/**
 * Hides every other visible window of the application and answers their labels, so that they can be shown
 * again on unlock. Windows that were hidden already stay hidden afterwards. Failures are ignored.
 */
export async function hideOtherWindows(): Promise<string[]> {
  if (!isShellRuntime()) return []
  const own = currentWindowLabel()
  let labels: string[] = []
  try {
    labels = await getAllWindowLabels()
  } catch {
    return []
  }
  const hidden: string[] = []
  for (const label of Array.isArray(labels) ? labels : []) {
    if (typeof label !== 'string' || label === own) continue
    const api = windowApi(label)
    const visible = await api.isVisible().catch(() => true)
    if (visible === false) continue
    try {
      await api.hide()
      hidden.push(label)
    } catch {
      // A window that cannot be hidden is still behind the locked main window's overlay.
    }
  }
  return hidden
}

export async function showWindows(labels: string[]): Promise<void> {
  for (const label of labels) await windowApi(label).show().catch(() => {})
}
