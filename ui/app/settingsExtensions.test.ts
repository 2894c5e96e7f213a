// The settings' storage section with the chat's emoji cache, as the app registers it.
import { flushPromises, mount } from '@vue/test-utils'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { appBootstrapConfigService } from '@/core/services/appBootstrapConfigService'
import { installFakeBridge, uninstallFakeBridge, type FakeBridge } from '@/core/shell/fake'
import { resetStorageForTests, storage, StorageKeys } from '@/core/storage'
import { resetToastsForTests, toast } from '@/core/toast'
import { youthModeRepository } from '@/core/youth/youthModeRepository'
import { defaultYouthStatus } from '@/core/youth/youthModeStatus'
import { loadSettingsPane } from '@/settings'
import { registerSettingsExtensions } from './settingsExtensions'

let bridge: FakeBridge
let release = () => {}

beforeEach(() => {
  resetStorageForTests()
  resetToastsForTests()
  bridge = installFakeBridge({ label: 'modal-settings' })
  bridge.handle('list_auth_storage_entries', () => [])
  vi.spyOn(appBootstrapConfigService, 'init').mockResolvedValue(true)
  vi.spyOn(youthModeRepository, 'status').mockResolvedValue(defaultYouthStatus())
  release = registerSettingsExtensions()
})

afterEach(() => {
  release()
  uninstallFakeBridge()
  vi.restoreAllMocks()
  document.body.innerHTML = ''
})

async function mountPane() {
  const { default: SettingsPane } = await loadSettingsPane()
  const wrapper = mount(SettingsPane, { props: { popupMode: true }, attachTo: document.body })
  await flushPromises()
  return wrapper
}

describe('the storage section', () => {
  it('shows the host cache and clears it, keeping the time', async () => {
    bridge.handle('get_emoji_cache_stats', () => ({ rootDir: '/c/emoji', totalBytes: 3 * 1024 * 1024, assetCount: 12, packCount: 2 }))
    bridge.handle('clear_emoji_cache', () => ({ rootDir: '/c/emoji', totalBytes: 0, assetCount: 0, packCount: 0 }))
    const success = vi.spyOn(toast, 'success')
    const wrapper = await mountPane()
    await wrapper.get('[data-section="storage"]').trigger('click')
    await flushPromises()
    expect(wrapper.get('[data-testid="emoji-cache-size"]').text()).toBe('3.0 MB · 2 个表情包 / 12 个贴纸')
    expect(wrapper.text()).toContain('尚未清理')
    await wrapper.findAll('button').find((button) => button.text() === '清理缓存')!.trigger('click')
    await flushPromises()
    expect(bridge.callsOf('clear_emoji_cache')).toHaveLength(1)
    expect(wrapper.get('[data-testid="emoji-cache-size"]').text()).toBe('0 B · 0 个表情包 / 0 个贴纸')
    expect(storage.get(StorageKeys.emojiCacheLastClearedAt)).toMatch(/^\d{4}-\d{2}-\d{2}T/)
    expect(success).toHaveBeenCalledWith('表情缓存已清理')
    wrapper.unmount()
  })
})
