import { flushPromises, mount } from '@vue/test-utils'
import { afterEach, describe, expect, it, vi } from 'vitest'
import { readFileSync } from 'node:fs'

interface FakePlayer {
  goToAndPlay: ReturnType<typeof vi.fn>
  goToAndStop: ReturnType<typeof vi.fn>
  pause: ReturnType<typeof vi.fn>
  destroy: ReturnType<typeof vi.fn>
  options: Record<string, unknown>
  isPaused: boolean
  /** Its frames arrive, as the player reports once the file is read. */
  loaded(): void
}
const players: FakePlayer[] = []

vi.mock('lottie-web/build/player/lottie_light', () => ({
  default: {
    loadAnimation: (options: Record<string, unknown>) => {
      const listeners: Record<string, () => void> = {}
      const player = {
        // A play runs to the end and stops there: the test ends it at once.
        goToAndPlay: vi.fn(() => (player.isPaused = true)),
        goToAndStop: vi.fn(),
        pause: vi.fn(() => (player.isPaused = true)),
        destroy: vi.fn(),
        setSubframe: vi.fn(),
        addEventListener: (name: string, listener: () => void) => (listeners[name] = listener),
        isPaused: true,
        options,
        loaded: () => listeners.DOMLoaded?.(),
      }
      players.push(player)
      return player
    },
  },
}))

let observed: ((entries: { isIntersecting: boolean }[]) => void) | null = null
class FakeObserver {
  constructor(callback: (entries: { isIntersecting: boolean }[]) => void) {
    observed = callback
  }
  observe() {}
  disconnect() {}
}

afterEach(() => {
  players.splice(0)
  vi.unstubAllGlobals()
})

describe('the animated icon', () => {
  it('the project’s own animation file is plain Lottie JSON', () => {
    const data = JSON.parse(readFileSync('assets/lottie/pulse.json', 'utf8')) as { layers: unknown[]; w: number }
    expect(data.layers.length).toBeGreaterThan(0)
    expect(data.w).toBe(64)
  })

  it('renders with SVG, plays once each time it comes into view and on hover, never while out of view, and a new file replaces the old animation', async () => {
    vi.stubGlobal('IntersectionObserver', FakeObserver)
    const { default: LottieIcon } = await import('./LottieIcon.vue')
    const wrapper = mount(LottieIcon, { props: { src: '/lottie/pulse.json', size: 32 } })
    await flushPromises()
    await flushPromises()
    const player = players[0]
    expect(player.options).toMatchObject({ renderer: 'svg', autoplay: false, loop: false, path: '/lottie/pulse.json' })
    expect(wrapper.attributes('style')).toContain('width: 32px')
    expect(wrapper.attributes('aria-hidden')).toBe('true')
    expect(player.goToAndPlay).not.toHaveBeenCalled()
    player.loaded()
    expect(player.goToAndPlay).toHaveBeenCalledTimes(1)
    // Still in view: the icon rests once played, whatever the observer reports again.
    observed?.([{ isIntersecting: true }])
    expect(player.goToAndPlay).toHaveBeenCalledTimes(1)
    await wrapper.trigger('mouseenter')
    expect(player.goToAndPlay).toHaveBeenCalledTimes(2)
    observed?.([{ isIntersecting: false }])
    expect(player.pause).toHaveBeenCalled()
    await wrapper.trigger('mouseenter')
    expect(player.goToAndPlay).toHaveBeenCalledTimes(2)
    observed?.([{ isIntersecting: true }])
    expect(player.goToAndPlay).toHaveBeenCalledTimes(3)
    await wrapper.setProps({ src: '/lottie/other.json' })
    await flushPromises()
    await flushPromises()
    expect(player.destroy).toHaveBeenCalled()
    expect(players[1].options.path).toBe('/lottie/other.json')
    wrapper.unmount()
    expect(players[1].destroy).toHaveBeenCalled()
  })

  it('plays again when the page that was hidden shows again', async () => {
    vi.stubGlobal('IntersectionObserver', FakeObserver)
    let state: DocumentVisibilityState = 'visible'
    vi.spyOn(document, 'visibilityState', 'get').mockImplementation(() => state)
    const { default: LottieIcon } = await import('./LottieIcon.vue')
    const wrapper = mount(LottieIcon, { props: { src: '/lottie/pulse.json' } })
    await flushPromises()
    await flushPromises()
    players[0].loaded()
    state = 'hidden'
    document.dispatchEvent(new Event('visibilitychange'))
    expect(players[0].pause).toHaveBeenCalled()
    state = 'visible'
    document.dispatchEvent(new Event('visibilitychange'))
    expect(players[0].goToAndPlay).toHaveBeenCalledTimes(2)
    wrapper.unmount()
  })

  it('with reduced motion shows the first frame and never plays', async () => {
    vi.stubGlobal('IntersectionObserver', FakeObserver)
    vi.stubGlobal('matchMedia', (query: string) => ({ matches: query.includes('reduce') }))
    const { default: LottieIcon } = await import('./LottieIcon.vue')
    const wrapper = mount(LottieIcon, { props: { src: '/lottie/pulse.json' } })
    await flushPromises()
    await flushPromises()
    players[0].loaded()
    await wrapper.trigger('mouseenter')
    expect(players[0].goToAndStop).toHaveBeenCalledWith(0, true)
    expect(players[0].goToAndPlay).not.toHaveBeenCalled()
    wrapper.unmount()
  })

  // Last: it replaces the player module for every test after it.
  it('stays empty, without an unhandled failure, when the player cannot be loaded', async () => {
    vi.resetModules()
    vi.doMock('lottie-web/build/player/lottie_light', () => {
      throw new TypeError('no canvas')
    })
    const { default: LottieIcon } = await import('./LottieIcon.vue')
    const wrapper = mount(LottieIcon, { props: { src: '/lottie/pulse.json' } })
    await flushPromises()
    await flushPromises()
    expect(wrapper.element.childElementCount).toBe(0)
    wrapper.unmount()
  })
})
