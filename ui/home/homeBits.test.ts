import { flushPromises, mount } from '@vue/test-utils'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { ACCOUNT_DIRECTORY_KEY } from '@/core/accountDirectory'
import { installFakeBridge, uninstallFakeBridge, useBrowserRuntimeForTests } from '@/core/shell/fake'
import { resetStorageForTests, storage, StorageKeys } from '@/core/storage'
import { providerIdentityStore } from '@/market'
import { readStaffCapabilities, readCachedCapabilities, staffCapabilitiesStore } from '@/orders'
import AccountSwitchDialog from './components/AccountSwitchDialog.vue'
import { installShellSettingsListeners, type SettingsHandlers } from './homeSettings'
import { answerGets, envelope } from '@/core/testSupport'

const entry = (id: string, nickname: string) => ({ id, accessToken: `a${id}`, refreshToken: `r${id}`, userSig: `s${id}`, imUserId: `im${id}`, profile: { nickname } })

beforeEach(() => {
  useBrowserRuntimeForTests()
  resetStorageForTests()
  localStorage.clear()
  staffCapabilitiesStore.reset()
  providerIdentityStore.reset()
})

afterEach(() => {
  document.body.innerHTML = ''
  uninstallFakeBridge()
})

const bodyButton = (text: string) => [...document.querySelectorAll<HTMLButtonElement>('button')].find((b) => b.textContent?.trim() === text)

describe('the account switch dialog', () => {
  it('never offers the active account, skips broken entries and shows names as text', async () => {
    storage.set(ACCOUNT_DIRECTORY_KEY, JSON.stringify([entry('1', '演示用户一'), { id: 'broken' }, 'junk', entry('2', '<img src=x onerror=alert(1)>')]))
    storage.set(StorageKeys.activeUserId, '1')
    const wrapper = mount(AccountSwitchDialog, { attachTo: document.body })
    const rows = [...document.querySelectorAll('.account-switch__row')]
    expect(rows.map((row) => row.getAttribute('data-account-id'))).toEqual(['1', '2'])
    expect(rows[0].textContent).toContain('当前')
    expect(rows[0].getAttribute('tabindex')).toBe('-1')
    expect(rows[1].textContent).toContain('<img src=x onerror=alert(1)>')
    expect(document.querySelector('.account-switch img[src="x"]')).toBeNull()
    ;(rows[0] as HTMLElement).click()
    await flushPromises()
    expect(bodyButton('切换')).toBeUndefined()
    ;(rows[1] as HTMLElement).click()
    await flushPromises()
    expect(document.body.textContent).toContain('确定切换到“<img src=x onerror=alert(1)>”吗？')
    bodyButton('切换')!.click()
    expect(wrapper.emitted('switch')).toEqual([['2']])
    wrapper.unmount()
  })

  it('Escape closes only the open question; removing the last other account shows the empty state', async () => {
    storage.set(ACCOUNT_DIRECTORY_KEY, JSON.stringify([entry('1', 'A'), entry('2', 'B')]))
    storage.set(StorageKeys.activeUserId, '1')
    const wrapper = mount(AccountSwitchDialog, { attachTo: document.body })
    document.querySelector<HTMLButtonElement>('[aria-label="移除账号"]')!.click()
    await flushPromises()
    window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape' }))
    await flushPromises()
    expect(wrapper.emitted('close')).toBeUndefined()
    expect(document.querySelector('.danger-dialog')).toBeNull()
    document.querySelector<HTMLButtonElement>('[aria-label="移除账号"]')!.click()
    await flushPromises()
    document.querySelector<HTMLButtonElement>('.danger-dialog__confirm')!.click()
    await flushPromises()
    expect([...document.querySelectorAll('.account-switch__row')]).toHaveLength(1)
    storage.set(ACCOUNT_DIRECTORY_KEY, '[]')
    window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape' }))
    expect(wrapper.emitted('close')).toHaveLength(1)
    wrapper.unmount()
  })
})

describe('role stores', () => {
  it.each([
    [{ staff: true, roles: ['order_service', ' hr_service '] }, { staff: true, roles: ['ORDER_SERVICE', 'HR_SERVICE'], capabilities: [] }],
    [{ staff: 'yes', roles: 'ORDER_SERVICE' }, { staff: false, roles: [], capabilities: [] }],
    ['nonsense', { staff: false, roles: [], capabilities: [] }],
  ])('capabilities %j read as %j', (raw, read) => {
    expect(readStaffCapabilities(raw)).toEqual(read)
  })

  it('a cache that is not JSON counts as none', () => {
    expect(readCachedCapabilities('{oops')).toBeNull()
    expect(readCachedCapabilities('{"staff":"true","roles":["HR_SERVICE"]}')).toEqual({ staff: false, roles: ['HR_SERVICE'], capabilities: [] })
  })

  it('refreshes once a minute unless forced, and drops an answer for an account left meanwhile', async () => {
    const get = answerGets({ '/app/staff/capabilities': envelope({ staff: true, roles: ['HR_SERVICE'] }), '/app/provider/identity': envelope('TRUE') })
    staffCapabilitiesStore.bindAccount('a')
    await staffCapabilitiesStore.refresh()
    await staffCapabilitiesStore.refresh()
    expect(get).toHaveBeenCalledTimes(1)
    await staffCapabilitiesStore.refresh(true)
    expect(get).toHaveBeenCalledTimes(2)
    expect(staffCapabilitiesStore.isHr.value).toBe(true)
    providerIdentityStore.bindAccount('a')
    const pending = providerIdentityStore.refresh()
    providerIdentityStore.bindAccount('b')
    await pending
    expect(providerIdentityStore.isProvider.value).toBe(false)
    providerIdentityStore.bindAccount('a')
    expect(providerIdentityStore.isProvider.value).toBe(false)
  })
})

describe('shell listeners', () => {
  it('one failed shell registration keeps none; a shell event and its DOM twin share one handler', () => {
    const fake = installFakeBridge()
    const seen: unknown[] = []
    const handlers = { privacy: (d: unknown) => seen.push(['privacy', d]), shortcut: (d: unknown) => seen.push(['shortcut', d]) } as unknown as SettingsHandlers
    const listen = vi.spyOn(fake, 'listen')
    let calls = 0
    listen.mockImplementation(() => {
      calls += 1
      if (calls === 3) throw new Error('refused')
      return () => (calls += 100)
    })
    expect(installShellSettingsListeners(handlers)).toEqual([])
    // two registrations made before the refused third, both released
    expect(calls).toBe(3 + 200)
    listen.mockRestore()
    const dom = vi.fn()
    window.addEventListener('bv:shortcut-settings-updated', dom)
    const releases = installShellSettingsListeners(handlers)
    fake.emitEvent('bv:shortcut-settings-updated', { sendShortcut: 'Ctrl+Enter' })
    fake.emitEvent('bv:privacy-settings-updated', { showReadStatus: false })
    expect(dom).toHaveBeenCalledTimes(1)
    expect(seen).toEqual([['privacy', { showReadStatus: false }]])
    releases.forEach((release) => release())
    window.removeEventListener('bv:shortcut-settings-updated', dom)
  })
})
