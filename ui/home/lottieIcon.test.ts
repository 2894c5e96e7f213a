import { flushPromises, mount } from '@vue/test-utils'
import { afterEach, describe, expect, it, vi } from 'vitest'
import { readFileSync } from 'node:fs'

const players: { play: ReturnType<typeof vi.fn>; pause: ReturnType<typeof vi.fn>; destroy: ReturnType<typeof vi.fn>; options: Record<string, unknown> }[] = []

vi.mock('lottie-web/build/player/lottie_light', () => ({
  default: {
    loadAnimation: (options: Record<string, unknown>) => {
      const player = { play: vi.fn(), pause: vi.fn(), destroy: vi.fn(), setSubframe: vi.fn(), goToAndStop: vi.fn(), addEventListener: vi.fn(), isPaused: true, options }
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

  it('renders with SVG, plays only in view, pauses out of view, and a new file replaces the old animation', async () => {
    vi.stubGlobal('IntersectionObserver', FakeObserver)
    const { default: LottieIcon } = await import('./components/LottieIcon.vue')
    const wrapper = mount(LottieIcon, { props: { src: '/lottie/pulse.json', size: 32 } })
    await flushPromises()
    await flushPromises()
    expect(players[0].options).toMatchObject({ renderer: 'svg', autoplay: false, loop: true, path: '/lottie/pulse.json' })
    expect(wrapper.attributes('style')).toContain('width: 32px')
    expect(wrapper.attributes('aria-hidden')).toBe('true')
    observed?.([{ isIntersecting: false }])
    expect(players[0].pause).toHaveBeenCalled()
    observed?.([{ isIntersecting: true }])
    expect(players[0].play).toHaveBeenCalled()
    await wrapper.setProps({ src: '/lottie/other.json' })
    await flushPromises()
    await flushPromises()
    expect(players[0].destroy).toHaveBeenCalled()
    expect(players[1].options.path).toBe('/lottie/other.json')
    wrapper.unmount()
    expect(players[1].destroy).toHaveBeenCalled()
  })

  it('with reduced motion shows the first frame and never plays', async () => {
    vi.stubGlobal('IntersectionObserver', FakeObserver)
    vi.stubGlobal('matchMedia', (query: string) => ({ matches: query.includes('reduce') }))
    const { default: LottieIcon } = await import('./components/LottieIcon.vue')
    const wrapper = mount(LottieIcon, { props: { src: '/lottie/pulse.json' } })
    await flushPromises()
    await flushPromises()
    expect(players[0].options.loop).toBe(false)
    expect(players[0].play).not.toHaveBeenCalled()
    wrapper.unmount()
  })

  // Last: it replaces the player module for every test after it.
  it('stays empty, without an unhandled failure, when the player cannot be loaded', async () => {
    vi.resetModules()
    vi.doMock('lottie-web/build/player/lottie_light', () => {
      throw new TypeError('no canvas')
    })
    const { default: LottieIcon } = await import('./components/LottieIcon.vue')
    const wrapper = mount(LottieIcon, { props: { src: '/lottie/pulse.json' } })
    await flushPromises()
    await flushPromises()
    expect(wrapper.element.childElementCount).toBe(0)
    wrapper.unmount()
  })
})
