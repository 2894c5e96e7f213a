import { effectScope, type EffectScope } from 'vue'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { resetStorageForTests } from '@/core/storage'
import { answerGets, envelope } from '@/core/testSupport'
import { resetToastsForTests, toast } from '@/core/toast'
import { providerIdentityStore } from '@/market'
import { staffCapabilitiesStore } from '@/orders'
import { useHomeTabs, type HomeTabsOptions } from './useHomeTabs'

let scope: EffectScope

function tabsWith(options: Partial<HomeTabsOptions> = {}) {
  const calls = { settings: 0, left: [] as string[], shown: [] as string[] }
  scope = effectScope()
  const tabs = scope.run(() =>
    useHomeTabs({
      openSettings: () => (calls.settings += 1),
      onLeave: (tab) => calls.left.push(tab),
      beforeShow: (tab) => calls.shown.push(tab),
      ...options,
    }),
  )!
  return { tabs, calls }
}

async function grantRoles(roles: string[]): Promise<void> {
  answerGets({ '/app/staff/capabilities': envelope({ staff: roles.length > 0, roles }) })
  staffCapabilitiesStore.bindAccount('im-a')
  await staffCapabilitiesStore.refresh(true)
}

beforeEach(() => {
  resetStorageForTests()
  resetToastsForTests()
  staffCapabilitiesStore.reset()
  providerIdentityStore.reset()
})

afterEach(() => {
  scope.stop()
  vi.restoreAllMocks()
})

describe('switching tabs', () => {
  it('keeps the kept panes it visited and shows one other pane at a time', () => {
    const { tabs } = tabsWith()
    for (const tab of ['chats', 'community', 'contacts', 'masters']) tabs.switchTab(tab)
    expect(tabs.keptPanes.value).toEqual(['masters', 'community'])
    expect(tabs.transientTab.value).toBeNull()
    tabs.switchTab('favorites')
    expect(tabs.transientTab.value).toBe('favorites')
    expect(tabs.keptPanes.value).toEqual(['masters', 'community'])
  })

  it.each([
    ['settings', 'masters', { settings: 1, left: [], shown: [] }],
    ['nowhere', 'masters', { settings: 0, left: [], shown: [] }],
    ['masters', 'masters', { settings: 0, left: [], shown: ['masters'] }],
    ['chats', 'chats', { settings: 0, left: ['masters'], shown: ['chats'] }],
  ])('asked for %s it shows %s and runs the hooks %j', (tab, shown, calls) => {
    const { tabs, calls: seen } = tabsWith()
    tabs.switchTab(tab)
    expect(tabs.activeTab.value).toBe(shown)
    expect(seen).toEqual(calls)
  })

  it('a request puts a new token into the slot of its tab each time', () => {
    const { tabs } = tabsWith()
    tabs.ask('chats', { conversationId: 'C2Ca' }, 1)
    expect(tabs.requestOf('chats')).toEqual({ conversationId: 'C2Ca', token: 1 })
    tabs.ask('chats', { conversationId: 'C2Ca' }, 2)
    expect(tabs.requestOf('chats')).toEqual({ conversationId: 'C2Ca', token: 2 })
    expect(tabs.requestOf('community')).toBeNull()
  })
})

describe('role guards', () => {
  it('a workbench opened by override stays until the user leaves it, then needs its role again', () => {
    const { tabs } = tabsWith()
    tabs.orderOverride.value = true
    tabs.switchTab('order-workbench')
    expect(tabs.activeTab.value).toBe('order-workbench')
    tabs.switchTab('masters')
    expect(tabs.orderOverride.value).toBe(false)
    tabs.switchTab('order-workbench')
    expect(tabs.activeTab.value).toBe('chats')
  })

  it('the provider desk without the identity or its override shows the Me pages instead', () => {
    const { tabs } = tabsWith()
    tabs.switchTab('provider-desk')
    expect(tabs.activeTab.value).toBe('me')
    expect(tabs.visited.has('me')).toBe(true)
  })

  it('resetting the roles closes an open workbench without the warning a withdrawn role earns', async () => {
    const warn = vi.spyOn(toast, 'warning')
    await grantRoles(['HR_SERVICE'])
    const { tabs } = tabsWith()
    tabs.switchTab('hr-workbench')
    expect(tabs.activeTab.value).toBe('hr-workbench')
    tabs.resetRoles(() => staffCapabilitiesStore.reset())
    expect(tabs.activeTab.value).toBe('chats')
    expect(warn).not.toHaveBeenCalled()
  })

  it('a reset returns to the first tab and forgets the visits and requests', () => {
    const { tabs } = tabsWith()
    tabs.switchTab('community')
    tabs.ask('community', { view: { kind: 'mine' } })
    tabs.reset()
    expect(tabs.activeTab.value).toBe('masters')
    expect([...tabs.visited]).toEqual(['masters'])
    expect(tabs.requestOf('community')).toBeNull()
  })
})
