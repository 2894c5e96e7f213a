import { mount } from '@vue/test-utils'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import ChatIdleGreeting from './ChatIdleGreeting.vue'

beforeEach(() => vi.useFakeTimers())
afterEach(() => vi.useRealTimers())

describe('the idle greeting', () => {
  it('types the title, then the subtitle, erases both and goes on with the next pair', async () => {
    const wrapper = mount(ChatIdleGreeting)
    const title = () => wrapper.get('h2').text()
    const subtitle = () => wrapper.get('p').text()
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
    const wrapper = mount(ChatIdleGreeting)
    wrapper.unmount()
    expect(vi.getTimerCount()).toBe(0)
  })
})
