import { flushPromises, mount } from '@vue/test-utils'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { createVerifier } from '../lockScreen/verifier'
import { resetStorageForTests, storage, StorageKeys } from '../storage'
import { installFakeBridge, uninstallFakeBridge, useBrowserRuntimeForTests } from '../shell/fake'
import { resetToastsForTests, toast } from '../toast'
import LockScreenHost from './LockScreenHost.vue'
import LockScreenOverlay from './LockScreenOverlay.vue'

const mounted: { unmount(): void }[] = []
let verifier = ''

beforeEach(async () => {
  useBrowserRuntimeForTests()
  resetStorageForTests()
  localStorage.clear()
  resetToastsForTests()
  verifier ||= await createVerifier('open sesame', { iterations: 1000 })
})

afterEach(() => {
  for (const wrapper of mounted.splice(0)) wrapper.unmount()
  uninstallFakeBridge()
})

async function overlay(props: Record<string, unknown> = {}) {
  const wrapper = mount(LockScreenOverlay, { props: { password: verifier, displayName: 'mia', ...props }, attachTo: document.body })
  mounted.push(wrapper)
  await wrapper.find('[data-testid="lock-wallpaper"]').trigger('click')
  return wrapper
}

async function attempt(wrapper: Awaited<ReturnType<typeof overlay>>, text: string) {
  await wrapper.find('[data-testid="lock-password"]').setValue(text)
  await wrapper.find('.lock-screen__primary').trigger('click')
  // The check runs in WebCrypto: wait until the panel is ready for the next attempt.
  await vi.waitFor(async () => {
    await flushPromises()
    const button = wrapper.find('.lock-screen__primary')
    expect(button.exists() && (button.element as HTMLButtonElement).disabled).toBe(false)
  })
  await flushPromises()
}

describe('the lock screen overlay', () => {
  it('shows the initial of the name on the panel and the default texts', async () => {
    const wrapper = await overlay()
    expect(wrapper.find('.lock-screen__avatar').text()).toBe('M')
    expect(wrapper.find('.lock-screen__hint').text()).toBe('请输入锁屏密码进入系统')
  })

  it('warns on empty input without the inline error', async () => {
    const warnings = vi.spyOn(toast, 'warning')
    const wrapper = await overlay()
    await attempt(wrapper, '   ')
    expect(warnings).toHaveBeenCalledWith('请输入锁屏密码')
    expect(wrapper.text()).not.toContain('密码错误，请重试')
    expect(wrapper.emitted('unlocked')).toBeUndefined()
  })

  it('refuses a wrong password with the inline error, cleared as soon as the field changes', async () => {
    const errors = vi.spyOn(toast, 'error')
    const wrapper = await overlay()
    await attempt(wrapper, 'open sesam')
    expect(wrapper.text()).toContain('密码错误，请重试')
    expect(errors).toHaveBeenCalledWith('密码不对')
    await wrapper.find('[data-testid="lock-password"]').setValue('open')
    expect(wrapper.text()).not.toContain('密码错误，请重试')
  })

  it('opens for the right password surrounded by blanks and returns to the wallpaper', async () => {
    const wrapper = await overlay()
    await attempt(wrapper, '  open sesame  ')
    expect(wrapper.emitted('unlocked')).toHaveLength(1)
    expect(wrapper.find('[data-testid="lock-wallpaper"]').exists()).toBe(true)
  })

  it('opens for nothing when the stored verifier is in an unknown form', async () => {
    const wrapper = await overlay({ password: 'open sesame' })
    await attempt(wrapper, 'open sesame')
    expect(wrapper.emitted('unlocked')).toBeUndefined()
    expect(wrapper.text()).toContain('密码错误，请重试')
  })
})

describe('the root view lock', () => {
  it('reads the stored lock at start, welcomes back on unlock and keeps the verifier', async () => {
    storage.set(StorageKeys.lockScreenEnabled, '1')
    storage.set(StorageKeys.lockScreenPassword, verifier)
    const success = vi.spyOn(toast, 'success')
    const wrapper = mount(LockScreenHost, { props: { active: true }, attachTo: document.body })
    mounted.push(wrapper)
    expect(wrapper.find('[data-testid="lock-screen"]').exists()).toBe(true)
    wrapper.findComponent(LockScreenOverlay).vm.$emit('unlocked')
    await flushPromises()
    expect(wrapper.find('[data-testid="lock-screen"]').exists()).toBe(false)
    expect(success).toHaveBeenCalledWith('欢迎回来')
    expect(storage.get(StorageKeys.lockScreenEnabled)).toBe('0')
    expect(storage.get(StorageKeys.lockScreenPassword)).toBe(verifier)
  })

  it('stays hidden outside the home view, and signing out clears an unreadable lock', async () => {
    storage.set(StorageKeys.lockScreenEnabled, '1')
    storage.set(StorageKeys.lockScreenPassword, 'md5:abcdef')
    storage.set(StorageKeys.lockScreenHint, 'hint')
    const wrapper = mount(LockScreenHost, { props: { active: false }, attachTo: document.body })
    mounted.push(wrapper)
    expect(wrapper.find('[data-testid="lock-screen"]').exists()).toBe(false)
    await wrapper.setProps({ active: true })
    wrapper.findComponent(LockScreenOverlay).vm.$emit('logout')
    await flushPromises()
    expect(wrapper.emitted('logout')).toHaveLength(1)
    expect(storage.get(StorageKeys.lockScreenEnabled)).toBe('0')
    expect(storage.get(StorageKeys.lockScreenPassword)).toBeNull()
    expect(storage.get(StorageKeys.lockScreenHint)).toBeNull()
  })

  it('locks on request with the trimmed password and hint, and refuses a blank one', async () => {
    const warnings = vi.spyOn(toast, 'warning')
    const wrapper = mount(LockScreenHost, { props: { active: true }, attachTo: document.body })
    mounted.push(wrapper)
    const host = wrapper.vm as unknown as { lock(request: { password: string; hint: string }): Promise<void> }
    await host.lock({ password: '  ', hint: 'x' })
    expect(warnings).toHaveBeenCalledWith('请输入锁屏密码')
    expect(storage.get(StorageKeys.lockScreenEnabled)).toBeNull()
    await host.lock({ password: ' pw ', hint: '  ' })
    await flushPromises()
    expect(storage.get(StorageKeys.lockScreenEnabled)).toBe('1')
    expect(storage.get(StorageKeys.lockScreenPassword)).toMatch(/^pbkdf2-sha256\$/)
    expect(storage.get(StorageKeys.lockScreenHint)).toBeNull()
    expect(wrapper.find('[data-testid="lock-screen"]').exists()).toBe(true)
  })

  it('hides the other visible windows while locked and shows just those again on unlock', async () => {
    const fake = installFakeBridge({ label: 'main' })
    fake.handle('plugin:window|get_all_windows', () => ['main', 'modal-settings', 'message-attention-popup'])
    fake.handle('plugin:window|is_visible', (args) => args?.label === 'modal-settings')
    storage.set(StorageKeys.lockScreenEnabled, '1')
    storage.set(StorageKeys.lockScreenPassword, verifier)
    const wrapper = mount(LockScreenHost, { props: { active: true }, attachTo: document.body })
    mounted.push(wrapper)
    await flushPromises()
    expect(fake.callsOf('plugin:window|hide').map((call) => call.args?.label)).toEqual(['modal-settings'])
    wrapper.findComponent(LockScreenOverlay).vm.$emit('unlocked')
    await flushPromises()
    expect(fake.callsOf('plugin:window|show').map((call) => call.args?.label)).toEqual(['modal-settings'])
  })
})
