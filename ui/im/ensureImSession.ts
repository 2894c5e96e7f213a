// A working chat session from the stored credentials, for popup windows and the start-up gate's
// retries. Never throws: every failure answers false.

import { StorageKeys } from '@/core/storage'
import { imDeps } from './deps'
import { isRecord, textOf } from './fields'
import { imService } from './imService'

const USER_ID_KEYS = ['imUserId', 'im_user_id', 'imUid', 'im_uid', 'uid', 'userId', 'id'] as const

function chatUserIdFromUserCache(text: string): string {
  try {
    const user: unknown = JSON.parse(text)
    if (!isRecord(user)) return ''
    for (const key of USER_ID_KEYS) {
      const value = textOf(user[key])
      if (value) return value
    }
  } catch {
    // An unreadable cached user record names no chat user.
  }
  return ''
}

export async function ensureImSession(): Promise<boolean> {
  try {
    const deps = imDeps()
    await deps.initStorage()
    if (!(Number(deps.sdkAppId()) > 0)) {
      try {
        await deps.initBaseUrlForStartup()
      } catch {
        // The bootstrap request below reports what matters.
      }
      if (!(await deps.initBootstrapConfig())) return false
    }
    if (!(await imService.init())) return false
    if (imService.isLoggedIn) return true
    const userId = deps.storageGet(StorageKeys.imUserId) || chatUserIdFromUserCache(deps.storageGet(StorageKeys.userInfoCache))
    const userSig = deps.storageGet(StorageKeys.userSig)
    if (!userId || !userSig) return false
    return await imService.login(userId, userSig)
  } catch {
    return false
  }
}
