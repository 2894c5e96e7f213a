import { effectScope, nextTick, type EffectScope } from 'vue'
import { flushPromises } from '@vue/test-utils'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { openPackRequest } from '@/chat'
import { resetStorageForTests } from '@/core/storage'
import { answerGets, envelope } from '@/core/testSupport'
import { resetToastsForTests, toast } from '@/core/toast'
import { meHubStore } from '@/me'
import { providerIdentityStore } from '@/market'
import { staffCapabilitiesStore } from '@/orders'
import { useHomeNavigation } from './useHomeNavigation'
import { useHomeTabs } from './useHomeTabs'

let scope: EffectScope
let release: () => void = () => {}
const openUserProfile = vi.fn()
const sessionInvalidated = vi.fn()

function navigationOnWindow() {
  scope = effectScope()
  const result = scope.run(() => {
    const tabs = useHomeTabs({ openSettings: () => {}, onLeave: () => {}, beforeShow: () => {} })
    return { tabs, navigation: useHomeNavigation(tabs, { openUserProfile, sessionInvalidated }) }
  })!
  release = result.navigation.listen()
  return result
}

const dispatch = (name: string, detail?: unknown) => window.dispatchEvent(new CustomEvent(name, { detail }))

let capabilities: unknown = { staff: false, roles: [] }
let provider: unknown = false

beforeEach(() => {
  resetStorageForTests()
  resetToastsForTests()
  staffCapabilitiesStore.reset()
  providerIdentityStore.reset()
  staffCapabilitiesStore.bindAccount('im-a')
  providerIdentityStore.bindAccount('im-a')
  capabilities = { staff: false, roles: [] }
  provider = false
  answerGets({ '/app/staff/capabilities': () => envelope(capabilities), '/app/provider/identity': () => envelope(provider) })
  openUserProfile.mockReset()
  sessionInvalidated.mockReset()
})

afterEach(() => {
  release()
  scope.stop()
  vi.restoreAllMocks()
})

describe('request events', () => {
  it.each([
    ['bv:open-c2c', ' u1 ', 'chats', { conversationId: 'C2Cu1' }],
    ['bv:open-community', { kind: 'mine' }, 'community', { view: { kind: 'mine' } }],
    ['bv:open-mini-program', { item: { id: 'm1' } }, 'mini-programs', { item: { id: 'm1' } }],
    ['bv:open-workbench-order', { orderId: 42 }, 'order-workbench', { orderId: '42' }],
    ['bv:open-provider-desk', { section: 'center', identityPending: true }, 'provider-desk', { section: 'center', identityPending: true }],
  ])('%s with %j shows %s with its request', async (name, detail, tab, request) => {
    const { tabs } = navigationOnWindow()
    dispatch(name, detail)
    await flushPromises()
    expect(tabs.activeTab.value).toBe(tab)
    expect(tabs.requestOf(tab as 'chats')).toMatchObject(request)
  })

  it.each([
    ['bv:open-c2c', '   '],
    ['bv:open-community', 'mine'],
    ['bv:open-mini-program', { id: 'm1' }],
    ['bv:open-workbench-order', { orderId: ' ' }],
    ['bv:open-hr-workbench', null],
    ['bv:open-provider-desk', undefined],
  ])('%s with %j changes nothing', async (name, detail) => {
    const { tabs } = navigationOnWindow()
    dispatch(name, detail)
    await flushPromises()
    expect(tabs.activeTab.value).toBe('masters')
    expect(Object.keys(tabs.requests)).toEqual([])
  })

  it.each([
    ['bv:open-hr-workbench', { view: 'dashboard' }, '当前账号没有人事工作台权限'],
    ['bv:open-provider-desk', { section: 'center' }, '当前账号还不是大神，暂无接单功能'],
  ])('%s re-reads the role and refuses without it', async (name, detail, warning) => {
    const warn = vi.spyOn(toast, 'warning')
    const { tabs } = navigationOnWindow()
    dispatch(name, detail)
    await flushPromises()
    expect(warn).toHaveBeenCalledWith(warning)
    expect(tabs.activeTab.value).toBe('masters')
  })

  it.each([
    ['bv:open-hr-workbench', { view: 'dashboard' }, 'hr-workbench'],
    ['bv:open-provider-desk', { section: 'center' }, 'provider-desk'],
  ])('%s opens once the re-read role is granted', async (name, detail, tab) => {
    capabilities = { staff: true, roles: ['HR_SERVICE'] }
    provider = true
    const { tabs } = navigationOnWindow()
    dispatch(name, detail)
    await flushPromises()
    expect(tabs.activeTab.value).toBe(tab)
  })

  it('two provider desk requests in the same moment reach the desk as two', async () => {
    vi.spyOn(Date, 'now').mockReturnValue(1000)
    providerIdentityStore.isProvider.value = true
    const { tabs } = navigationOnWindow()
    dispatch('bv:open-provider-desk', { section: 'hall' })
    await flushPromises()
    const first = tabs.requestOf<{ token: number }>('provider-desk')!.token
    dispatch('bv:open-provider-desk', { section: 'hall' })
    await flushPromises()
    expect(tabs.requestOf<{ token: number }>('provider-desk')!.token).not.toBe(first)
  })

  it('the Me requests show their section, a community user opens the profile card, a session end forgets', () => {
    const show = vi.spyOn(meHubStore, 'show').mockImplementation(() => {})
    const openOrders = vi.spyOn(meHubStore, 'openOrders').mockImplementation(() => {})
    const { tabs } = navigationOnWindow()
    dispatch('bv:open-provider-onboarding')
    expect(tabs.activeTab.value).toBe('me')
    expect(show).toHaveBeenCalledWith('onboarding')
    tabs.switchTab('masters')
    dispatch('bv:open-my-orders')
    expect(tabs.activeTab.value).toBe('me')
    expect(openOrders).toHaveBeenCalledTimes(1)
    dispatch('bv:open-community-user-profile', { userId: 'u9' })
    expect(openUserProfile).toHaveBeenCalledWith({ userId: 'u9', anchorEl: null, preferredPlacement: 'right', fromSheet: true })
    dispatch('bv:session-invalidated')
    expect(sessionInvalidated).toHaveBeenCalledTimes(1)
  })

  it('hears nothing once released', () => {
    const { tabs } = navigationOnWindow()
    release()
    dispatch('bv:open-c2c', 'u1')
    expect(tabs.activeTab.value).toBe('masters')
  })

  it('a sticker pack shown anywhere opens the emoji tab', async () => {
    const { tabs } = navigationOnWindow()
    openPackRequest.value = { packId: 'p1', seq: (openPackRequest.value?.seq ?? 0) + 1 }
    await nextTick()
    expect(tabs.activeTab.value).toBe('emoji')
  })
})
