import { effectScope, type EffectScope } from 'vue'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { relationStore } from '@/contacts'
import { CONTACT_REFRESH_REQUESTED_EVENT } from '@/core/events'
import { connectHomeChat, resetHomeChatForTests } from '@/core/homeChat'
import { providerIdentityStore } from '@/market'
import { staffCapabilitiesStore } from '@/orders'
import { useBackgroundRefresh } from './useBackgroundRefresh'

let scope: EffectScope
let contactsShown = false
const rebuild = vi.fn(async () => {})
const groupList = vi.fn(async () => [])

function background() {
  scope = effectScope()
  return scope.run(() => useBackgroundRefresh({ contactsShown: () => contactsShown }))!
}

beforeEach(() => {
  vi.useFakeTimers()
  contactsShown = false
  rebuild.mockClear()
  groupList.mockClear()
  connectHomeChat({ rebuildConversationList: rebuild, getGroupList: groupList })
  vi.spyOn(relationStore, 'scheduleSocialRefresh').mockImplementation(() => {})
  vi.spyOn(relationStore, 'scheduleBlacklistRefresh').mockImplementation(() => {})
  vi.spyOn(relationStore, 'enqueue').mockImplementation(async (job) => void (await job()))
  vi.spyOn(relationStore, 'onPageAttention').mockImplementation(() => {})
  vi.spyOn(staffCapabilitiesStore, 'refresh').mockResolvedValue(staffCapabilitiesStore.state)
  vi.spyOn(providerIdentityStore, 'refresh').mockResolvedValue(false)
})

afterEach(() => {
  scope.stop()
  resetHomeChatForTests()
  vi.restoreAllMocks()
  vi.useRealTimers()
})

describe('contact refresh requests', () => {
  it.each([
    [['friends'], { social: 1, blacklist: 0, groups: 0, rebuilds: 0 }],
    [['blocks'], { social: 0, blacklist: 1, groups: 0, rebuilds: 0 }],
    [['groups'], { social: 0, blacklist: 0, groups: 1, rebuilds: 0 }],
    [['conversations'], { social: 0, blacklist: 0, groups: 0, rebuilds: 1 }],
    [['blocks', 'groups', 'conversations'], { social: 0, blacklist: 1, groups: 1, rebuilds: 1 }],
    [['total-unread'], { social: 0, blacklist: 0, groups: 0, rebuilds: 0 }],
  ])('%j reloads %j', async (scopes, reloads) => {
    background().runContactRefresh({ scopes, delayMs: 0 })
    await vi.advanceTimersByTimeAsync(5000)
    expect({
      social: vi.mocked(relationStore.scheduleSocialRefresh).mock.calls.length,
      blacklist: vi.mocked(relationStore.scheduleBlacklistRefresh).mock.calls.length,
      groups: groupList.mock.calls.length,
      rebuilds: rebuild.mock.calls.length,
    }).toEqual(reloads)
  })

  it('the joined groups reload once for requests in a row, never sooner than 120 ms after the last', async () => {
    const refresh = background()
    refresh.runContactRefresh({ scopes: ['groups'], delayMs: 0 })
    await vi.advanceTimersByTimeAsync(100)
    refresh.runContactRefresh({ scopes: ['groups'], delayMs: 0 })
    await vi.advanceTimersByTimeAsync(119)
    expect(groupList).not.toHaveBeenCalled()
    await vi.advanceTimersByTimeAsync(1)
    expect(groupList).toHaveBeenCalledTimes(1)
  })

  it('cancel stops every reload still waiting', async () => {
    const refresh = background()
    refresh.runContactRefresh({ scopes: ['groups', 'conversations'], delayMs: 0 })
    refresh.requestRebuild(0)
    refresh.cancel()
    await vi.advanceTimersByTimeAsync(5000)
    expect(groupList).not.toHaveBeenCalled()
    expect(rebuild).not.toHaveBeenCalled()
  })
})

describe('the page coming back into view', () => {
  it.each([
    [false, []],
    [true, [{ scopes: ['friends', 'blocks', 'groups'], delayMs: 120, reason: 'contacts-visible' }]],
  ])('with the contacts tab shown %s asks for the contact lists %j', async (shown, requests) => {
    contactsShown = shown
    const sent: unknown[] = []
    const hear = (event: Event) => sent.push((event as CustomEvent).detail)
    window.addEventListener(CONTACT_REFRESH_REQUESTED_EVENT, hear)
    background().onPageVisible()
    await vi.advanceTimersByTimeAsync(5000)
    window.removeEventListener(CONTACT_REFRESH_REQUESTED_EVENT, hear)
    expect(sent).toEqual(requests)
    expect(relationStore.onPageAttention).toHaveBeenCalledTimes(1)
    expect(rebuild).toHaveBeenCalledTimes(1)
    expect(staffCapabilitiesStore.refresh).toHaveBeenCalledWith()
    expect(providerIdentityStore.refresh).toHaveBeenCalledWith()
  })
})
