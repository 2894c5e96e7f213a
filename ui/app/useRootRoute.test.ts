import { flushPromises } from '@vue/test-utils'
import { afterEach, describe, expect, it, vi } from 'vitest'
import { effectScope, type EffectScope } from 'vue'
import { installFakeBridge, uninstallFakeBridge } from '@/core/shell/fake'
import { type RootRouteOptions, useRootRoute } from './useRootRoute'
import { useSplash } from './useSplash'

const scopes: EffectScope[] = []

afterEach(() => {
  for (const scope of scopes.splice(0)) scope.stop()
  vi.useRealTimers()
  uninstallFakeBridge()
})

function desktopRoute(options: RootRouteOptions = {}) {
  const scope = effectScope()
  scopes.push(scope)
  return scope.run(() => useRootRoute(useSplash({ initiallyShown: false }), options))!
}

/** A home loader whose fetch the test settles. */
function heldHomeLoader() {
  const fetch = { calls: 0, settle: (_ok: boolean) => {} }
  const loadHome = () => {
    fetch.calls += 1
    return new Promise<void>((resolve, reject) => (fetch.settle = (ok) => (ok ? resolve() : reject(new Error('chunk failed')))))
  }
  return { fetch, loadHome }
}

describe('the home view is its own chunk', () => {
  it.each([
    ['after a sign-in', (route: ReturnType<typeof desktopRoute>) => route.onLoginSuccess()],
    ['after the start-up restored a session', (route: ReturnType<typeof desktopRoute>) => route.showHome(0, 0)],
  ])('shows the home %s only once its code is in, and on a failed fetch too', async (_when, open) => {
    for (const ok of [true, false]) {
      installFakeBridge()
      const { fetch, loadHome } = heldHomeLoader()
      const route = desktopRoute({ loadHome })
      const opened = open(route)
      await flushPromises()
      expect(fetch.calls).toBe(1)
      expect(route.view.value).toBe(null)
      fetch.settle(ok)
      await opened
      expect(route.view.value).toBe('home')
    }
  })

  it('fetches the home while the sign-in view idles', async () => {
    vi.useFakeTimers()
    installFakeBridge()
    const { fetch, loadHome } = heldHomeLoader()
    const route = desktopRoute({ loadHome })
    route.view.value = 'login'
    await vi.advanceTimersByTimeAsync(0)
    expect(fetch.calls).toBe(0)
    await vi.advanceTimersByTimeAsync(5000)
    expect(fetch.calls).toBe(1)
  })
})

describe('the home view and the main window in the desktop build', () => {
  it('mounts the home only once the main window has taken the home size', async () => {
    const bridge = installFakeBridge()
    let grow = () => {}
    bridge.handle('plugin:window|set_size', () => new Promise<void>((done) => (grow = done)))
    const route = desktopRoute()
    route.view.value = 'home'
    await flushPromises()
    expect(bridge.callsOf('plugin:window|set_size')).toHaveLength(1)
    expect(route.homeWindowReady.value).toBe(false)

    grow()
    await flushPromises()
    expect(route.homeWindowReady.value).toBe(true)
  })

  it('shows the home after a bound when the host never answers a step', async () => {
    vi.useFakeTimers()
    installFakeBridge().handle('plugin:window|set_size', () => new Promise<void>(() => {}))
    const route = desktopRoute()
    route.view.value = 'home'
    await vi.advanceTimersByTimeAsync(1999)
    expect(route.homeWindowReady.value).toBe(false)
    await vi.advanceTimersByTimeAsync(1)
    expect(route.homeWindowReady.value).toBe(true)
  })
})
