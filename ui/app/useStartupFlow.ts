// The start of a window. A popup shows its one view once the API line is known. The main window asks
// for the privacy consent when none is stored, runs the start-up gate under the splash, and shows home
// or sign-in; in a plain browser the path may open password recovery directly.
import { onBeforeUnmount, onMounted } from 'vue'
import { baseUrlManager } from '@/core/baseUrl'
import { installEscFallback } from '@/core/escLayers'
import { SPLASH_MIN_MS } from '@/core/splash'
import { applyUiSettingsToDom, installUiSettingsSync, loadUiSettings } from '@/core/theme/uiSettings'
import { closeCurrentDesktopPopup, rootViewForKind } from '@/core/windowKinds'
import { runStartupGate } from './startupGate'
import { FORGOT_PATH, type RootRoute } from './useRootRoute'
import type { useSessionEnd } from './useSessionEnd'
import { now, type Splash } from './useSplash'
import type { useStartupQuestions } from './useStartupQuestions'

export type StartupGate = typeof runStartupGate

export interface StartupFlowParts {
  route: RootRoute
  splash: Splash
  questions: ReturnType<typeof useStartupQuestions>
  sessionEnd: ReturnType<typeof useSessionEnd>
  /** Tests hand in their own gate. */
  gate?: StartupGate
}

export function useStartupFlow({ route, splash, questions, sessionEnd, gate = runStartupGate }: StartupFlowParts): void {
  const cleanups: (() => void)[] = []

  async function startPopup(): Promise<void> {
    await baseUrlManager.initForStartup().catch(() => null)
    route.view.value = rootViewForKind(route.kind)
    splash.shown.value = false
    route.setTitle()
  }

  /** In a plain browser at the recovery path: that view at once, without the splash. Answers whether it did. */
  async function startAtRecoveryPath(): Promise<boolean> {
    window.addEventListener('popstate', route.onPopState)
    cleanups.push(() => window.removeEventListener('popstate', route.onPopState))
    if (!location.pathname.toLowerCase().endsWith(FORGOT_PATH)) return false
    route.view.value = 'forgot-password'
    splash.shown.value = false
    await baseUrlManager.initForStartup().catch(() => null)
    await route.loadLoginPrefetch()
    return true
  }

  onMounted(async () => {
    applyUiSettingsToDom(loadUiSettings())
    cleanups.push(installUiSettingsSync())
    route.reloadHomeKey()
    route.setTitle()
    const closable = route.popup && route.kind !== 'notify-popup'
    cleanups.push(installEscFallback(() => closable, closeCurrentDesktopPopup))

    if (route.popup) return startPopup()
    if (!route.desktop && (await startAtRecoveryPath())) return

    if (!questions.consentGiven()) await questions.waitForConsent()

    const startedAt = now()
    const outcome = await gate((text) => (splash.hint.value = text), questions.askRetry)
    if (outcome === 'home') {
      route.reloadHomeKey()
      await route.showHome(startedAt)
    } else {
      await route.showLogin(SPLASH_MIN_MS)
    }
    route.setTitle()
    sessionEnd.listen()
  })

  onBeforeUnmount(() => {
    for (const cleanup of cleanups.splice(0)) cleanup()
    questions.answer(false)
  })
}
