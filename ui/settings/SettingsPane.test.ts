import { flushPromises, mount, type VueWrapper } from '@vue/test-utils'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { appBootstrapConfigService } from '@/core/services/appBootstrapConfigService'
import { installFakeBridge, uninstallFakeBridge, useBrowserRuntimeForTests, type FakeBridge } from '@/core/shell/fake'
import { resetStorageForTests, storage, StorageKeys } from '@/core/storage'
import { resetToastsForTests, toast } from '@/core/toast'
import { youthModeRepository } from '@/core/youth/youthModeRepository'
import { defaultYouthStatus } from '@/core/youth/youthModeStatus'
import ThirdPartyAuthorizationsPanel from './components/ThirdPartyAuthorizationsPanel.vue'
import SettingsPane from './SettingsPane.vue'

let bridge: FakeBridge

beforeEach(async () => {
  resetStorageForTests()
  localStorage.clear()
  resetToastsForTests()
  bridge = installFakeBridge({ label: 'modal-settings' })
  bridge.handle('list_auth_storage_entries', () => [])
  vi.spyOn(appBootstrapConfigService, 'init').mockResolvedValue(true)
  vi.spyOn(youthModeRepository, 'status').mockResolvedValue(defaultYouthStatus())
})

afterEach(() => {
  uninstallFakeBridge()
  vi.restoreAllMocks()
  document.body.innerHTML = ''
})

function shellEmits(name: string): unknown[] {
  return bridge
    .callsOf('plugin:event|emit')
    .map((call) => call.args as { event: string; payload: unknown })
    .filter((args) => args.event === name)
    .map((args) => args.payload)
}

async function mountPane(): Promise<VueWrapper> {
  const wrapper = mount(SettingsPane, { props: { popupMode: true }, attachTo: document.body })
  await flushPromises()
  return wrapper
}

describe('each settings control', () => {
  it.each([
    ['聊天中显示自己头像', StorageKeys.privacyShowSelfAvatar, '0', 'bv:privacy-settings-updated', { showReadStatus: true, showOnlineStatus: true, showSelfAvatarInChat: false }],
    ['菜单显示名称', StorageKeys.uiMenuTextEnabled, '0', 'bv:ui-settings-updated', expect.objectContaining({ menuTextEnabled: false, blurEnabled: true, shadowEnabled: true })],
  ])('%s writes its key and sends the DOM and the shell event', async (label, key, stored, event, payload) => {
    const wrapper = await mountPane()
    const seen = vi.fn()
    window.addEventListener(event, (e) => seen((e as CustomEvent).detail))
    await wrapper.get(`[role="switch"][aria-label="${label}"]`).trigger('click')
    await flushPromises()
    expect(storage.get(key)).toBe(stored)
    expect(seen).toHaveBeenCalledWith(payload)
    expect(shellEmits(event)).toEqual([payload])
    wrapper.unmount()
  })

  it('the send shortcut writes its key, tells the parent and sends both events', async () => {
    const wrapper = await mountPane()
    const seen = vi.fn()
    window.addEventListener('bv:shortcut-settings-updated', (e) => seen((e as CustomEvent).detail))
    await wrapper.get('[data-section="shortcut"]').trigger('click')
    const ctrl = wrapper.findAll('button').find((button) => button.text() === 'Ctrl + Enter')
    await ctrl!.trigger('click')
    await flushPromises()
    expect(storage.get(StorageKeys.messageSendShortcut)).toBe('Ctrl+Enter')
    expect(wrapper.emitted('shortcut-change')).toEqual([[{ sendShortcut: 'Ctrl+Enter' }]])
    expect(seen).toHaveBeenCalledWith({ sendShortcut: 'Ctrl+Enter' })
    expect(shellEmits('bv:shortcut-settings-updated')).toEqual([{ sendShortcut: 'Ctrl+Enter' }])
    wrapper.unmount()
  })

  it('the theme mode is stored, applied and announced', async () => {
    const wrapper = await mountPane()
    await wrapper.get('[data-section="theme"]').trigger('click')
    await wrapper.get('.theme-mode--dark').trigger('click')
    await flushPromises()
    expect(storage.get(StorageKeys.uiThemeMode)).toBe('dark')
    expect(shellEmits('bv:ui-settings-updated')).toEqual([expect.objectContaining({ themeMode: 'dark' })])
    expect(wrapper.text()).toContain('当前深色模式固定使用深色主题，但浅色主题选择会继续保留。')
    wrapper.unmount()
  })

  it('the trial chat plan stores read and online status off when the pane opens', async () => {
    storage.set(StorageKeys.privacyShowReadStatus, '1')
    vi.spyOn(appBootstrapConfigService, 'isImTrial', 'get').mockReturnValue(true)
    const wrapper = await mountPane()
    expect(storage.get(StorageKeys.privacyShowReadStatus)).toBe('0')
    expect(storage.get(StorageKeys.privacyShowOnlineStatus)).toBe('0')
    wrapper.unmount()
  })

  it('the youth-mode row in the settings window asks the main window to open the page', async () => {
    const wrapper = await mountPane()
    bridge.emitEvent('bv:minor-mode-status', { enabled: true })
    await flushPromises()
    expect(wrapper.get('[data-testid="settings-youth-mode"]').text()).toContain('已开启')
    await wrapper.get('[data-testid="settings-youth-mode"]').trigger('click')
    expect(shellEmits('bv:minor-mode-open-request')).toEqual([{}])
    wrapper.unmount()
  })
})

describe('the authorisation panel', () => {
  it('without an active user shows its empty states with its controls disabled and toasts nothing', async () => {
    useBrowserRuntimeForTests()
    const success = vi.spyOn(toast, 'success')
    const wrapper = mount(ThirdPartyAuthorizationsPanel)
    expect(wrapper.text()).toContain('暂无网站授权记录')
    await wrapper.findAll('[role="tab"]')[1].trigger('click')
    expect(wrapper.text()).toContain('暂无小程序记录')
    expect(wrapper.find('.auth-card').exists()).toBe(false)
    expect(success).not.toHaveBeenCalled()
    expect(localStorage.length).toBe(0)
    wrapper.unmount()
  })

  it('stores a decision for the active user and says so once', async () => {
    useBrowserRuntimeForTests()
    storage.set(StorageKeys.activeUserId, '9')
    storage.set('mini_program_records_9', JSON.stringify({ 'w.test': { host: 'w.test', title: '<b>天气</b>', description: '', icon: 'javascript:alert(1)', updatedAtMs: 1 } }))
    const success = vi.spyOn(toast, 'success')
    const wrapper = mount(ThirdPartyAuthorizationsPanel)
    await wrapper.findAll('[role="tab"]')[1].trigger('click')
    expect(wrapper.get('.auth-card strong').text()).toBe('<b>天气</b>')
    expect(wrapper.find('.auth-card img').exists()).toBe(false)
    await wrapper.get('.auth-card__head').trigger('click')
    const allow = () => wrapper.get('[data-permission="camera"]').findAll('button')[0]
    await allow().trigger('click')
    await allow().trigger('click')
    expect(success).toHaveBeenCalledTimes(1)
    expect(success).toHaveBeenCalledWith('授权设置已更新')
    expect(JSON.parse(storage.get('mini_authorizations_9') ?? '{}')['w.test'].rules).toEqual({ camera: 'allow' })
    wrapper.unmount()
  })
})

describe('the storage section', () => {
  it('is not offered in a browser', async () => {
    useBrowserRuntimeForTests()
    const wrapper = mount(SettingsPane, { props: { webModal: true } })
    await flushPromises()
    expect(wrapper.find('[data-section="storage"]').exists()).toBe(false)
    wrapper.unmount()
  })
})

describe('the system notification panel', () => {
  it('reads "macOS 通知" in the desktop shell and explains the way when no settings program opens', async () => {
    bridge.handle('get_macos_notification_settings_summary', () => ({ available: true, authorization_status: 'denied' }))
    bridge.handle('open_macos_notification_settings', () => false)
    const wrapper = await mountPane()
    await wrapper.get('[data-section="notification"]').trigger('click')
    await flushPromises()
    const panel = wrapper.get('[data-testid="system-notification-panel"]')
    expect(panel.text()).toContain('macOS 通知')
    expect(panel.text()).toContain('未开启')
    await panel.get('button').trigger('click')
    await flushPromises()
    expect(bridge.callsOf('open_macos_notification_settings')).toHaveLength(1)
    expect(panel.text()).toContain('请前往“系统设置 - 通知”中开启 Orvane 的通知权限。')
    wrapper.unmount()
  })
})
