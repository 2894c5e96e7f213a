import { mount } from '@vue/test-utils'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { defineComponent, h, nextTick, ref, type Ref } from 'vue'
import { useRestingInterval, type RestingInterval } from './restingInterval'
import { fakePageState } from './testSupport'

const page = fakePageState()
const setVisibility = page.show
const setFocused = page.focus

function mountTimer(active: Ref<boolean>) {
  const ticks = { count: 0 }
  let timer: RestingInterval | null = null
  const wrapper = mount(
    defineComponent({
      setup() {
        timer = useRestingInterval(() => (ticks.count += 1), 1000, () => active.value)
        return () => h('div')
      },
    }),
  )
  return { wrapper, ticks, timer: timer as unknown as RestingInterval }
}

beforeEach(() => page.install())
afterEach(() => vi.useRealTimers())

describe('a resting interval', () => {
  it.each([
    ['visible, in front and active', 'visible', true, true, 3, true],
    ['hidden', 'hidden', true, true, 0, false],
    ['behind another window', 'visible', false, true, 0, false],
    ['inactive', 'visible', true, false, 0, false],
  ] as const)('%s: ticks %#', async (_label, state, inFront, isActive, ticksIn3s, running) => {
    const active = ref<boolean>(isActive)
    setVisibility(state)
    setFocused(inFront)
    const { wrapper, ticks, timer } = mountTimer(active)
    vi.advanceTimersByTime(3000)
    expect(ticks.count).toBe(ticksIn3s)
    expect(timer.running()).toBe(running)
    wrapper.unmount()
  })

  it('stops while the page is hidden or the view inactive and starts a full period when it shows again', async () => {
    const active = ref(true)
    const { wrapper, ticks, timer } = mountTimer(active)
    vi.advanceTimersByTime(1500)
    expect(ticks.count).toBe(1)
    setVisibility('hidden')
    expect(timer.running()).toBe(false)
    vi.advanceTimersByTime(10_000)
    expect(ticks.count).toBe(1)
    setVisibility('visible')
    vi.advanceTimersByTime(999)
    expect(ticks.count).toBe(1)
    vi.advanceTimersByTime(1)
    expect(ticks.count).toBe(2)
    active.value = false
    await nextTick()
    vi.advanceTimersByTime(5000)
    expect(ticks.count).toBe(2)
    active.value = true
    await nextTick()
    vi.advanceTimersByTime(1000)
    expect(ticks.count).toBe(3)
    wrapper.unmount()
    expect(timer.running()).toBe(false)
    vi.advanceTimersByTime(5000)
    expect(ticks.count).toBe(3)
  })

  it('stops while another window is in front and starts a full period when its own comes back', () => {
    const { wrapper, ticks, timer } = mountTimer(ref(true))
    vi.advanceTimersByTime(1500)
    expect(ticks.count).toBe(1)
    setFocused(false)
    expect(timer.running()).toBe(false)
    vi.advanceTimersByTime(10_000)
    expect(ticks.count).toBe(1)
    setFocused(true)
    vi.advanceTimersByTime(999)
    expect(ticks.count).toBe(1)
    vi.advanceTimersByTime(1)
    expect(ticks.count).toBe(2)
    wrapper.unmount()
    setFocused(false)
    setFocused(true)
    expect(timer.running()).toBe(false)
  })

  it('starts the period again on restart', () => {
    const { wrapper, ticks, timer } = mountTimer(ref(true))
    vi.advanceTimersByTime(900)
    timer.restart()
    vi.advanceTimersByTime(900)
    expect(ticks.count).toBe(0)
    vi.advanceTimersByTime(100)
    expect(ticks.count).toBe(1)
    wrapper.unmount()
  })
})
