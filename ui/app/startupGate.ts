// The start-up gate of the main window: find a working API line, load the bootstrap configuration, and
// either resume the stored session (user reload, chat login) or send the user to the sign-in view.
import { authRepository, GRANT_EMAIL, GRANT_PASSWORD, GRANT_SCAN } from '@/auth'
import { ensureImSession, imService, messageNotificationSoundService } from '@/im'
import { clearAccountDirectory, recordCurrentAccount } from '@/core/accountDirectory'
import { baseUrlManager } from '@/core/baseUrl'
import { detectRuntimePlatform, type RuntimePlatform } from '@/core/platform'
import { appBootstrapConfigService } from '@/core/services/appBootstrapConfigService'
import { storage, StorageKeys, storedText } from '@/core/storage'
import { isDefaultAppInstance } from '@/core/windowKinds'
import { resolveImUserIdFromUserInfo, resolveUserIdFromUserInfo, writeCachedUserInfo, type UserInfo } from '@/core/userRecord'

export type GateOutcome = 'home' | 'login'

export const BOOTSTRAP_ATTEMPTS = 3
export const BOOTSTRAP_RETRY_PAUSE_MS = 350
export const IM_RETRY_DELAYS_S = [5, 15, 30, 60] as const
export const IM_RETRY_LATER_S = 120

export const HINT_PROBING = '正在探测可用线路...'
export const HINT_RETRY_PROBE = '正在重试网络线路...'
export const HINT_BOOTSTRAP = '正在加载基础配置...'
export const HINT_VERIFY = '正在验证登录状态...'
export const HINT_CHAT = '正在连接聊天服务...'

export interface StartupGateDeps {
  platform(): RuntimePlatform
  lineAvailable(): boolean
  probeLines(): Promise<unknown>
  loadBootstrapConfig(): Promise<boolean>
  isDefaultAppInstance(): Promise<boolean>
  reloadUser(): Promise<UserInfo>
  imInit(): Promise<boolean>
  imLogin(imUserId: string, userSig: string): Promise<boolean>
  imLogout(): Promise<void>
  imLoggedIn(): boolean
  ensureImSession(): Promise<boolean>
  /** A chat login that succeeded after the home view started (the account's sound settings follow it). */
  onImLoginCompleted(): void
  logout(): Promise<unknown>
  isOnline(): boolean
  sleep(ms: number): Promise<void>
}

export const defaultStartupGateDeps: StartupGateDeps = {
  platform: () => detectRuntimePlatform(),
  lineAvailable: () => baseUrlManager.available,
  probeLines: () => baseUrlManager.initForStartup(),
  loadBootstrapConfig: () => appBootstrapConfigService.init(),
  isDefaultAppInstance: () => isDefaultAppInstance(),
  reloadUser: () => authRepository.getUserInfoWithAutoRefresh(),
  imInit: () => imService.init(),
  imLogin: (imUserId, userSig) => imService.login(imUserId, userSig),
  imLogout: () => imService.logout(),
  imLoggedIn: () => imService.isLoggedIn,
  ensureImSession: () => ensureImSession(),
  onImLoginCompleted: () => void messageNotificationSoundService.onLoginCompleted(),
  logout: () => authRepository.logout(),
  isOnline: () => typeof navigator === 'undefined' || navigator.onLine !== false,
  sleep: (ms) => new Promise((resolve) => setTimeout(resolve, ms)),
}

// ---- Chat retries while the home view runs on the local session ----

let retryTimer: ReturnType<typeof setTimeout> | null = null

export function imRetryDelayMs(attempt: number): number {
  const seconds = attempt < IM_RETRY_DELAYS_S.length ? IM_RETRY_DELAYS_S[attempt] : IM_RETRY_LATER_S
  return seconds * 1000
}

/** One pending retry at a time: a new schedule replaces the pending one. */
export function scheduleImRetry(attempt = 0, deps: StartupGateDeps = defaultStartupGateDeps): void {
  cancelImRetry()
  retryTimer = setTimeout(() => {
    retryTimer = null
    void (async () => {
      if (!storedText(StorageKeys.accessToken) || !storedText(StorageKeys.refreshToken) || deps.imLoggedIn()) return
      let ok = false
      try {
        ok = await deps.ensureImSession()
      } catch {
        ok = false
      }
      if (ok) deps.onImLoginCompleted()
      else scheduleImRetry(attempt + 1, deps)
    })()
  }, imRetryDelayMs(attempt))
}

export function cancelImRetry(): void {
  if (retryTimer !== null) clearTimeout(retryTimer)
  retryTimer = null
}

export function imRetryPending(): boolean {
  return retryTimer !== null
}

// ---- The gate ----

interface StoredSession {
  accessToken: string
  refreshToken: string
  userSig: string
  imUserId: string
  lastGrantType: string
  autoLoginEnabled: string
  autoLoginUserId: string
  activeUserId: string
}

function readStoredSession(): StoredSession {
  return {
    accessToken: storedText(StorageKeys.accessToken),
    refreshToken: storedText(StorageKeys.refreshToken),
    userSig: storedText(StorageKeys.userSig),
    imUserId: storedText(StorageKeys.imUserId),
    lastGrantType: storedText(StorageKeys.lastGrantType),
    autoLoginEnabled: storedText(StorageKeys.autoLoginEnabled),
    autoLoginUserId: storedText(StorageKeys.autoLoginUserId),
    activeUserId: storedText(StorageKeys.activeUserId),
  }
}

/** Whether a stored desktop session may sign in by itself (only a ticked password sign-in may). */
export function desktopAutoLoginAllowed(session: Pick<StoredSession, 'lastGrantType' | 'autoLoginEnabled' | 'autoLoginUserId' | 'activeUserId'>): boolean {
  const grantOk = session.lastGrantType === '' || session.lastGrantType === GRANT_PASSWORD
  return session.autoLoginEnabled === '1' && grantOk && session.autoLoginUserId !== '' && session.autoLoginUserId === session.activeUserId
}

/** Clears the account directory and, when anything of a session is stored, ends it on both sides. */
export async function endStoredSession(deps: StartupGateDeps = defaultStartupGateDeps): Promise<void> {
  clearAccountDirectory()
  const s = readStoredSession()
  if (!s.accessToken && !s.refreshToken && !s.userSig && !s.imUserId && !s.activeUserId) return
  try {
    await deps.logout()
  } catch {
    // Logout never fails by contract; a broken one still must not stop the gate.
  }
  try {
    await deps.imLogout()
  } catch {
    // Same.
  }
}

async function resumeLocalSession(hint: (text: string) => void, deps: StartupGateDeps): Promise<GateOutcome> {
  const s = readStoredSession()
  if (!s.accessToken || !s.refreshToken) {
    await endStoredSession(deps)
    return 'login'
  }
  if (!storedText(StorageKeys.userInfoCache)) return 'login'
  try {
    if (await deps.imInit()) {
      hint(HINT_CHAT)
      if (s.imUserId && s.userSig && (await deps.imLogin(s.imUserId, s.userSig))) return 'home'
    }
  } catch {
    // Retried below like any other failure.
  }
  scheduleImRetry(0, deps)
  return 'home'
}

export async function runStartupGate(
  hint: (text: string) => void,
  askRetry: () => Promise<boolean>,
  deps: StartupGateDeps = defaultStartupGateDeps,
): Promise<GateOutcome> {
  // 1. A working line.
  if (!deps.lineAvailable()) {
    hint(HINT_PROBING)
    await deps.probeLines().catch(() => null)
    while (!deps.lineAvailable()) {
      if (!(await askRetry())) return 'login'
      hint(HINT_RETRY_PROBE)
      await deps.probeLines().catch(() => null)
    }
  }

  // 2. The bootstrap configuration; without it the stored session is kept for a later start.
  let configured = false
  for (let attempt = 0; attempt < BOOTSTRAP_ATTEMPTS && !configured; attempt += 1) {
    hint(HINT_BOOTSTRAP)
    try {
      configured = await deps.loadBootstrapConfig()
    } catch {
      configured = false
    }
    if (!configured && attempt < BOOTSTRAP_ATTEMPTS - 1) await deps.sleep(BOOTSTRAP_RETRY_PAUSE_MS)
  }
  if (!configured) return 'login'

  // 3-5. Which stored session may resume.
  const s = readStoredSession()
  const browser = deps.platform() === 'web'
  if (browser) {
    if (!s.refreshToken || !s.userSig) {
      await endStoredSession(deps)
      return 'login'
    }
  } else {
    const complete = s.accessToken && s.refreshToken && s.userSig && s.imUserId
    const refused =
      !complete ||
      !(await deps.isDefaultAppInstance()) ||
      s.lastGrantType === GRANT_EMAIL ||
      s.lastGrantType === GRANT_SCAN ||
      !desktopAutoLoginAllowed(s)
    if (refused) {
      await endStoredSession(deps)
      return 'login'
    }
  }

  // 6. Reload the user and log the chat service in.
  try {
    hint(HINT_VERIFY)
    const user = await deps.reloadUser()
    writeCachedUserInfo(user)
    const userId = resolveUserIdFromUserInfo(user)
    if (userId) storage.set(StorageKeys.activeUserId, userId)
    const imUserId = (browser ? s.imUserId : '') || resolveImUserIdFromUserInfo(user) || ''
    if (!imUserId) {
      await endStoredSession(deps)
      return 'login'
    }
    if (!(await deps.imInit())) {
      await endStoredSession(deps)
      return 'login'
    }
    hint(HINT_CHAT)
    const userSig = storedText(StorageKeys.userSig)
    if (await deps.imLogin(imUserId, userSig)) {
      recordCurrentAccount(user)
      return 'home'
    }
    if (deps.isOnline()) {
      await endStoredSession(deps)
      return 'login'
    }
    // Offline: fall through to the local session.
  } catch {
    // A reload that throws (network, server, refresh failure) never signs the user out by itself.
  }

  // 7. The local session: the home view from the cached user, the chat service retried later.
  return resumeLocalSession(hint, deps)
}
