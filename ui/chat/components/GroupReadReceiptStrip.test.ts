import { mount } from '@vue/test-utils'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import type { ChatMessage } from '@/im'
import { groupReadReceiptStore, RECEIPT_FRESH_MS } from '../groupReadReceiptStore'
import { fakePageState } from '@/core/testSupport'
import GroupReadReceiptStrip from './GroupReadReceiptStrip.vue'

const message = { messageID: 'm1', conversationID: 'GROUPg1', flow: 'out' } as ChatMessage

const page = fakePageState()

beforeEach(() => page.install())
afterEach(() => {
  vi.useRealTimers()
  vi.restoreAllMocks()
})

describe('the read count under an own group message', () => {
  it.each([
    ['shown and in front', 'visible', true, 1 + 3],
    ['with the window hidden', 'hidden', true, 1],
    ['behind another window', 'visible', false, 1],
  ] as const)('asks on mount and then every period only while %s', async (_label, state, inFront, asked) => {
    page.state.visibility = state
    page.state.focused = inFront
    const request = vi.spyOn(groupReadReceiptStore, 'request').mockImplementation(() => {})
    const wrapper = mount(GroupReadReceiptStrip, { props: { message } })
    await vi.advanceTimersByTimeAsync(RECEIPT_FRESH_MS * 3)
    expect(request).toHaveBeenCalledTimes(asked)
    wrapper.unmount()
    await vi.advanceTimersByTimeAsync(RECEIPT_FRESH_MS * 3)
    expect(request).toHaveBeenCalledTimes(asked)
  })
})
