// A working chat session from the stored credentials, for popup windows and the start-up gate's
// retries. Never throws: every failure answers false.

import { StorageKeys } from '@/core/storage'
import { parseUserInfo, resolveImUserIdFromUserInfo } from '@/core/userRecord'
import { imDeps } from './deps'
import { imService } from './imService'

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
    const userId = deps.storageGet(StorageKeys.imUserId) || (resolveImUserIdFromUserInfo(parseUserInfo(deps.storageGet(StorageKeys.userInfoCache))) ?? '')
    const userSig = deps.storageGet(StorageKeys.userSig)
    if (!userId || !userSig) return false
    return await imService.login(userId, userSig)
  } catch {
    return false
  }
}
