import { flushPromises, mount } from '@vue/test-utils'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { installFakeBridge, uninstallFakeBridge, useBrowserRuntimeForTests } from '@/core/shell/fake'
import { resetStorageForTests, storage, StorageKeys } from '@/core/storage'
import { resetToastsForTests, toast } from '@/core/toast'
import { resetAppInstanceProfileForTests } from '@/core/windowKinds'
import { authRepository } from '../authRepository'
import * as session from '../session'
import * as scan from '../useScanLogin'
import LoginView from './LoginView.vue'

const CAPTCHA = { captchaEnabled: true, imgBase64: 'AAAA', uuid: 'u1' }
const CONFIG = { registerUser: false, registerEmail: false, registerSms: false, registerInviteCode: false, inviteRequired: false }
const LOGIN = { result: { accessToken: 'at', refreshToken: 'rt', userSig: 'sig', imUserId: 'im' }, msg: '登录成功' }

function mountView() {
  return mount(LoginView, { props: { initialRegisterConfig: CONFIG, initialCaptcha: CAPTCHA }, attachTo: document.body })
}

beforeEach(() => {
  useBrowserRuntimeForTests()
  resetStorageForTests()
  localStorage.clear()
  resetToastsForTests()
  resetAppInstanceProfileForTests()
  vi.spyOn(scan.defaultScanLoginDeps, 'createSession').mockResolvedValue({ sid: 's', secret: 'x', qrUrl: 'q', expireAtMs: 0 })
  vi.spyOn(scan.defaultScanLoginDeps, 'getStatus').mockResolvedValue({ sid: 's', status: 'created', expireAtMs: 0 })
})

afterEach(() => {
  document.body.innerHTML = ''
  uninstallFakeBridge()
})

describe('the sign-in view', () => {
  it('opens in scan mode without remembered accounts and shows a QR code', async () => {
    const wrapper = mountView()
    await flushPromises()
    // Drawing the QR picture takes a while on a busy machine.
    await vi.waitFor(() => expect(wrapper.find('img[alt="登录二维码"]').exists()).toBe(true), { timeout: 10_000 })
    expect(wrapper.text()).toContain('请使用Orvane App 扫一扫登录')
    wrapper.unmount()
  })

  it('opens in password mode with the selected remembered account filled in', async () => {
    storage.set(StorageKeys.rememberedAccounts, JSON.stringify([{ u: 'a', p: '' }, { u: 'b', p: '' }]))
    storage.set(StorageKeys.selectedUsername, 'b')
    const wrapper = mountView()
    await flushPromises()
    expect((wrapper.find('input[name="account"]').element as HTMLInputElement).value).toBe('b')
    expect(wrapper.find('input[name="autoLogin"]').exists()).toBe(false)
    wrapper.unmount()
  })

  it('keeps a tab the user picked while the remembered accounts were still loading', async () => {
    const bridge = installFakeBridge()
    let answer: (accounts: unknown[]) => void = () => {}
    bridge.handle('list_remembered_accounts', () => new Promise((resolve) => (answer = resolve)))
    bridge.handle('get_app_instance_profile', () => ({ id: 'default', isDefault: true }))
    const wrapper = mountView()
    await flushPromises()
    await wrapper.find('.login-tabs [data-mode="password"]').trigger('click')
    // No remembered account: left alone, the view would now turn to the QR code.
    answer([])
    await flushPromises()
    expect(wrapper.find('input[name="password"]').exists()).toBe(true)
    expect(wrapper.find('.login-tabs [data-mode="password"]').attributes('aria-selected')).toBe('true')
    wrapper.unmount()
  })

  it('a failed password login shows the server text and fetches a new captcha', async () => {
    storage.set(StorageKeys.rememberedAccounts, JSON.stringify([{ u: 'a', p: '' }]))
    storage.set(StorageKeys.protocolAgreed, '1')
    vi.spyOn(authRepository, 'login').mockRejectedValue(new Error('验证码错误'))
    const next = vi.spyOn(authRepository, 'getCodeImg').mockResolvedValue({ captchaEnabled: true, imgBase64: 'BBBB', uuid: 'u2' })
    const errors = vi.spyOn(toast, 'error')
    const wrapper = mountView()
    await flushPromises()
    await wrapper.find('input[name="password"]').setValue('pw')
    await wrapper.find('input[name="captcha"]').setValue('1234')
    await wrapper.find('form').trigger('submit')
    await flushPromises()
    expect(errors).toHaveBeenCalledWith('验证码错误')
    expect(next).toHaveBeenCalledTimes(1)
    expect(wrapper.find('img[alt="图形验证码"]').attributes('src')).toContain('BBBB')
    expect(wrapper.emitted('login-success')).toBeUndefined()
    wrapper.unmount()
  })

  it('without the agreement the card opens; a later key agrees and signs in', async () => {
    storage.set(StorageKeys.rememberedAccounts, JSON.stringify([{ u: 'a', p: 'pw' }]))
    vi.spyOn(authRepository, 'login').mockResolvedValue(LOGIN)
    vi.spyOn(session, 'completeSignIn').mockResolvedValue({ userId: '7', avatar: '', name: '小明' })
    const wrapper = mountView()
    await flushPromises()
    await wrapper.find('input[name="captcha"]').setValue('1234')
    // The page clock stands still while the card opens, so the Enter that opened it falls inside the
    // card's guard however slowly the test machine runs.
    const now = performance.now()
    const clock = vi.spyOn(performance, 'now').mockReturnValue(now)
    await wrapper.find('form').trigger('submit')
    await flushPromises()
    expect(wrapper.find('[aria-label="阅读并同意协议"]').exists()).toBe(true)
    window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter' }))
    await flushPromises()
    expect(authRepository.login).not.toHaveBeenCalled()
    clock.mockReturnValue(now + 200)
    // In a browser Escape closes the card without agreeing.
    window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape' }))
    await flushPromises()
    expect(wrapper.find('[aria-label="阅读并同意协议"]').exists()).toBe(false)
    expect(authRepository.login).not.toHaveBeenCalled()
    await wrapper.find('form').trigger('submit')
    await flushPromises()
    clock.mockReturnValue(now + 400)
    window.dispatchEvent(new KeyboardEvent('keydown', { key: 'a' }))
    await flushPromises()
    expect(authRepository.login).toHaveBeenCalledTimes(1)
    expect(storage.get(StorageKeys.protocolAgreed)).toBe('1')
    expect(wrapper.emitted('login-success')).toHaveLength(1)
    expect(storage.get(StorageKeys.lastGrantType)).toBe('frontendPassword')
    expect(storage.get(StorageKeys.autoLoginEnabled)).toBe('0')
    expect(JSON.parse(storage.get(StorageKeys.rememberedAccounts) ?? '[]')).toEqual([{ u: 'a', p: '', uid: '7', n: '小明' }])
    wrapper.unmount()
  })

  it('on the desktop a refused remember write still completes the sign-in, with a warning', async () => {
    const bridge = installFakeBridge()
    bridge.handle('list_remembered_accounts', () => [{ account: 'a', password: 'pw', uid: '7', avatar: null, name: null, updated_at_ms: 1 }])
    bridge.handle('get_app_instance_profile', () => ({ id: 'default', isDefault: true }))
    bridge.fail('upsert_remembered_account', 'upsert failed: disk full')
    storage.set(StorageKeys.protocolAgreed, '1')
    vi.spyOn(authRepository, 'login').mockResolvedValue(LOGIN)
    vi.spyOn(session, 'completeSignIn').mockResolvedValue({ userId: '7', avatar: '', name: '' })
    const warnings = vi.spyOn(toast, 'warning')
    vi.spyOn(console, 'warn').mockImplementation(() => {})
    const wrapper = mountView()
    await flushPromises()
    await wrapper.find('input[name="autoLogin"]').setValue(true)
    expect((wrapper.find('input[name="remember"]').element as HTMLInputElement).checked).toBe(true)
    await wrapper.find('input[name="captcha"]').setValue('1234')
    await wrapper.find('form').trigger('submit')
    await flushPromises()
    expect(wrapper.emitted('login-success')).toHaveLength(1)
    expect(warnings).toHaveBeenCalledTimes(1)
    expect(storage.get(StorageKeys.autoLoginEnabled)).toBe('1')
    expect(storage.get(StorageKeys.autoLoginUserId)).toBe('7')
    expect(bridge.callsOf('upsert_remembered_account')[0].args).toEqual({ record: { account: 'a', password: 'pw', uid: '7', avatar: null, name: null } })
    wrapper.unmount()
  })
})
