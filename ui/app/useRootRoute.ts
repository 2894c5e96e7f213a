// The route of the main window between sign-in, password recovery and home, and what follows a change of
// view: the document title, the browser path, the window's size and the close behaviour. Popup windows
// show the one view of their kind.
import { ref, watch } from 'vue'
import { authRepository, type CaptchaImage, type RegisterConfig } from '@/auth'
import { activeAccountId } from '@/core/accountDirectory'
import { prepareAdditionalLogin, switchToStoredAccount } from '@/core/accountSession'
import { SESSION_INVALIDATED_EVENT } from '@/core/events'
import { detectRuntimePlatform } from '@/core/platform'
import { invoke, isShellRuntime } from '@/core/shell'
import { SPLASH_MIN_MS } from '@/core/splash'
import { toast } from '@/core/toast'
import { cachedDisplayName } from '@/core/userRecord'
import {
  applyCurrentWindowProfile,
  applyHomeWindowProfile,
  closeCurrentDesktopPopup,
  detectWindowKindFromLocation,
  isPopupKind,
  pageTitleFor,
  rootViewForKind,
  type RootView,
} from '@/core/windowKinds'
import { imService } from '@/im'
import { now, type Splash } from './useSplash'

export const FORGOT_PATH = '/forgot-password'

// How long the home view waits for the main window to take the home size.
const HOME_WINDOW_WAIT_MS = 2000
// Where the engine cannot say when it idles, the home's code is fetched this long after sign-in shows.
const HOME_PREFETCH_DELAY_MS = 1500

export interface RootRouteOptions {
  /**
   * Fetches the home view's code (a chunk of its own, outside the first load); the home is shown once it
   * is in. Called while the splash still shows, and while the sign-in view idles, so it is mostly there.
   */
  loadHome?: () => Promise<unknown>
}

export function useRootRoute(splash: Splash, options: RootRouteOptions = {}) {
  const kind = detectWindowKindFromLocation()
  const popup = isPopupKind(kind)
  const desktop = isShellRuntime()

  const view = ref<RootView | null>(null)
  const initialRegisterConfig = ref<RegisterConfig | null>(null)
  const initialCaptcha = ref<CaptchaImage | null>(null)
  /** An account switch or an added sign-in is under way; the home view is taken down meanwhile. */
  const switching = ref(false)
  // The desktop's main window grows to the home size before the home view mounts: laid out while the
  // window still had the sign-in size, the home would show in a corner until its first render let the
  // window grow, and size its lists for the small window.
  const homeWindowReady = ref(true)
  /** The account to return to when an added sign-in is cancelled. */
  const addReturnId = ref('')
  /** The signed-in user's name: the home view is built anew when it changes (another account). */
  const homeKey = ref('')

  function reloadHomeKey(): void {
    homeKey.value = cachedDisplayName()
  }

  function setTitle(): void {
    const current = view.value ?? rootViewForKind(kind)
    if (!desktop && !popup) {
      document.title = current === 'forgot-password' ? pageTitleFor(kind, 'forgot-password') : pageTitleFor('login-main', 'home')
      return
    }
    document.title = pageTitleFor(kind, current)
  }

  function pushPath(path: string): void {
    if (desktop || popup) return
    if (location.pathname !== path) history.pushState(null, '', path)
  }

  async function loadLoginPrefetch(): Promise<void> {
    try {
      const [config, captcha] = await Promise.all([authRepository.getRegisterConfig(true), authRepository.getCodeImg()])
      initialRegisterConfig.value = config
      initialCaptcha.value = captcha
    } catch {
      initialRegisterConfig.value = null
      initialCaptcha.value = null
    }
  }

  /** The home view's code, fetched once; a failed fetch is left to the view's own loader to report. */
  async function homeLoaded(): Promise<void> {
    await options.loadHome?.().catch(() => {})
  }

  async function showHome(startedAt: number, minMs = SPLASH_MIN_MS): Promise<void> {
    await homeLoaded()
    await splash.handOver(() => (view.value = 'home'), startedAt, minMs)
  }

  async function showLogin(minMs = SPLASH_MIN_MS): Promise<void> {
    const startedAt = now()
    splash.show('正在加载登录配置...')
    await loadLoginPrefetch()
    await splash.handOver(() => (view.value = 'login'), startedAt, minMs)
  }

  async function clearAttention(): Promise<void> {
    if (!desktop) return
    await invoke('set_macos_dock_badge', { count: 0 }).catch(() => {})
    await invoke('set_main_tray_unread_count', { count: 0 }).catch(() => {})
  }

  /** Ends the session on every side (stores, attention marks, server, chat) and returns to sign-in. */
  async function endSession(minMs: number): Promise<void> {
    window.dispatchEvent(new Event(SESSION_INVALIDATED_EVENT))
    await clearAttention()
    await authRepository.logout()
    await imService.logout()
    await showLogin(minMs)
  }

  async function afterSignIn(): Promise<void> {
    if (desktop && detectRuntimePlatform() === 'macos') await invoke('set_main_window_close_behavior', { behavior: 'hide' }).catch(() => {})
    if (addReturnId.value && view.value === 'login') {
      addReturnId.value = ''
      toast.success('账号添加成功')
    }
    pushPath('/')
    reloadHomeKey()
  }

  async function onLoginSuccess(): Promise<void> {
    await Promise.all([afterSignIn(), homeLoaded()])
    view.value = 'home'
  }

  async function onLogout(): Promise<void> {
    await showLogin(300)
  }

  async function onSwitchAccount(id: string): Promise<void> {
    const startedAt = now()
    switching.value = true
    splash.show('正在切换账号...')
    await clearAttention()
    const outcome = await switchToStoredAccount(id)
    if (outcome.status === 'login') {
      toast.error(outcome.message)
      await showLogin(300)
      switching.value = false
      return
    }
    if (outcome.status === 'switched') toast.success('账号切换成功')
    else toast.error(outcome.message)
    reloadHomeKey()
    switching.value = false
    await showHome(startedAt, 300)
  }

  async function onAddAccount(): Promise<void> {
    addReturnId.value = activeAccountId()
    switching.value = true
    await clearAttention()
    await prepareAdditionalLogin()
    await showLogin(300)
    switching.value = false
  }

  async function onCancelAddAccount(): Promise<void> {
    const id = addReturnId.value
    addReturnId.value = ''
    if (!id) return
    const startedAt = now()
    switching.value = true
    splash.show('正在返回当前账号...')
    const outcome = await switchToStoredAccount(id, '')
    switching.value = false
    if (outcome.status !== 'switched') {
      toast.error(outcome.message)
      await showLogin(300)
      return
    }
    await afterSignIn()
    await showHome(startedAt, 300)
  }

  async function onBackLogin(): Promise<void> {
    if (kind === 'forgot-popup') {
      await closeCurrentDesktopPopup()
      return
    }
    history.replaceState(null, '', '/')
    view.value = 'login'
    if (!initialRegisterConfig.value) void loadLoginPrefetch()
  }

  function onOpenForgot(): void {
    view.value = 'forgot-password'
  }

  function onPopState(): void {
    if (view.value === 'home') return
    view.value = location.pathname.toLowerCase().endsWith(FORGOT_PATH) ? 'forgot-password' : 'login'
  }

  /** The sign-in view leads to the home: its code is fetched once the page has nothing else to do. */
  function prefetchHomeWhenIdle(): void {
    if (!options.loadHome) return
    const whenIdle = typeof requestIdleCallback === 'function' ? requestIdleCallback : (run: () => void) => setTimeout(run, HOME_PREFETCH_DELAY_MS)
    whenIdle(() => void homeLoaded())
  }

  watch(view, async (next) => {
    if (!next) return
    document.documentElement.dataset.appView = next
    setTitle()
    if (next === 'login') prefetchHomeWhenIdle()
    if (!popup && desktop) {
      if (next === 'home') {
        homeWindowReady.value = false
        // A host that never answers a step must not keep the home away: it shows after a bound.
        await Promise.race([applyHomeWindowProfile(), new Promise((done) => setTimeout(done, HOME_WINDOW_WAIT_MS))])
        homeWindowReady.value = true
      } else await applyCurrentWindowProfile('login-main')
    }
    if (!popup && !desktop) pushPath(next === 'forgot-password' ? FORGOT_PATH : '/')
  })

  return {
    kind,
    popup,
    desktop,
    view,
    initialRegisterConfig,
    initialCaptcha,
    switching,
    homeWindowReady,
    addReturnId,
    homeKey,
    reloadHomeKey,
    setTitle,
    loadLoginPrefetch,
    showHome,
    showLogin,
    endSession,
    onLoginSuccess,
    onLogout,
    onSwitchAccount,
    onAddAccount,
    onCancelAddAccount,
    onBackLogin,
    onOpenForgot,
    onPopState,
  }
}

export type RootRoute = ReturnType<typeof useRootRoute>
