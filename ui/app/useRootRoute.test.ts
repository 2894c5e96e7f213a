import { flushPromises } from '@vue/test-utils'
import { afterEach, describe, expect, it, vi } from 'vitest'
import { effectScope, type EffectScope } from 'vue'
import { installFakeBridge, uninstallFakeBridge } from '@/core/shell/fake'
import { useRootRoute } from './useRootRoute'
import { useSplash } from './useSplash'

const scopes: EffectScope[] = []

afterEach(() => {
  for (const scope of scopes.splice(0)) scope.stop()
  vi.useRealTimers()
  uninstallFakeBridge()
})

function desktopRoute() {
  const scope = effectScope()
  scopes.push(scope)
  return scope.run(() => useRootRoute(useSplash({ initiallyShown: false })))!
}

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
