import { mount } from '@vue/test-utils'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { fakePageState } from '@/core/testSupport'
import ChatIdleGreeting from './ChatIdleGreeting.vue'

const page = fakePageState()
const setVisibility = page.show
const setFocused = page.focus

beforeEach(() => page.install())
afterEach(() => {
  vi.useRealTimers()
  vi.unstubAllGlobals()
  vi.restoreAllMocks()
})

function mountGreeting() {
  const wrapper = mount(ChatIdleGreeting)
  return { wrapper, title: () => wrapper.get('h2').text(), subtitle: () => wrapper.get('p').text() }
}

describe('the idle greeting', () => {
  it('types the title, then the subtitle, erases both and goes on with the next pair', async () => {
    const { wrapper, title, subtitle } = mountGreeting()
    // A letter every 78 ms, a pause of 1.7 s on the whole pair, then erased a letter every 34 ms.
    const start = Date.now()
    const at = async (ms: number) => vi.advanceTimersByTimeAsync(start + ms - Date.now())
    await at(0)
    expect([title(), subtitle()]).toEqual(['挑', ''])
    await at(1014)
    expect([title(), subtitle()]).toEqual(['挑一个会话，聊点今天的新鲜事', ''])
    await at(1170)
    expect(subtitle()).toBe('也')
    await at(2652)
    expect(subtitle()).toBe('也许下一条消息，会刚好让你今天开心一点。')
    await at(5076)
    expect([title(), subtitle()]).toEqual(['挑一个会话，聊点今天的新鲜事', ''])
    await at(5663)
    expect(title()).toBe('')
    await at(5664)
    expect(title()).toBe('点')
    wrapper.unmount()
  })

  it('stops typing once it is no longer shown', async () => {
    const { wrapper } = mountGreeting()
    wrapper.unmount()
    expect(vi.getTimerCount()).toBe(0)
  })

  it.each([
    ['the window is hidden', () => setVisibility('hidden'), () => setVisibility('visible')],
    ['another window is in front', () => setFocused(false), () => setFocused(true)],
  ])('rests while %s, caret still, and types on from where it stopped when it comes back', async (_label, leave, back) => {
    const { wrapper, title } = mountGreeting()
    await vi.advanceTimersByTimeAsync(78 * 3)
    expect(title()).toBe('挑一个会')
    leave()
    await vi.advanceTimersByTimeAsync(0)
    expect(vi.getTimerCount()).toBe(0)
    expect(wrapper.get('[data-testid="chat-idle"]').classes()).toContain('chat-idle--resting')
    await vi.advanceTimersByTimeAsync(60_000)
    expect(title()).toBe('挑一个会')
    back()
    await vi.advanceTimersByTimeAsync(77)
    expect(title()).toBe('挑一个会')
    await vi.advanceTimersByTimeAsync(1)
    expect(title()).toBe('挑一个会话')
    expect(wrapper.get('[data-testid="chat-idle"]').classes()).not.toContain('chat-idle--resting')
    wrapper.unmount()
  })

  it('starts resting when it is shown behind another window', async () => {
    page.state.focused = false
    const { wrapper, title } = mountGreeting()
    await vi.advanceTimersByTimeAsync(10_000)
    expect(title()).toBe('')
    setFocused(true)
    await vi.advanceTimersByTimeAsync(0)
    expect(title()).toBe('挑')
    wrapper.unmount()
  })

  it('shows the first pair whole and still, without a caret, when less motion is asked for', async () => {
    vi.stubGlobal('matchMedia', (query: string) => ({ matches: query === '(prefers-reduced-motion: reduce)' }))
    const { wrapper, title, subtitle } = mountGreeting()
    expect([title(), subtitle()]).toEqual(['挑一个会话，聊点今天的新鲜事', '也许下一条消息，会刚好让你今天开心一点。'])
    expect(wrapper.find('.chat-idle__caret').exists()).toBe(false)
    expect(vi.getTimerCount()).toBe(0)
    wrapper.unmount()
  })
})
