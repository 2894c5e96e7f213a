import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { flushPromises, mount } from '@vue/test-utils'
import { storage, StorageKeys } from '@/core/storage'
import { setBridgeForTests } from '@/core/shell'
import * as im from '@/im'
import EmojiPanel from './EmojiPanel.vue'
import { emojiRepository, resetEmojiRepositoryForTests } from './emojiRepository'

const favorites = [
  { id: 'f1', name: '<b>粗体</b>', url: 'https://cdn.test/f1.gif', fileHash: 'h1', assetType: 'image/gif' },
  { id: 'f2', name: '', url: 'https://cdn.test/f2.gif', fileHash: '', assetType: '' },
]

describe('EmojiPanel', () => {
  beforeEach(() => {
    localStorage.clear()
    resetEmojiRepositoryForTests()
    setBridgeForTests(null)
    storage.set(StorageKeys.activeUserId, 'u1')
    vi.spyOn(im, 'loadDefaultEmojiIds').mockResolvedValue(['001', '002', '003', '004'])
    vi.spyOn(emojiRepository, 'fetchTabs').mockResolvedValue([])
    vi.spyOn(emojiRepository, 'fetchMyPanelPacks').mockRejectedValue(new Error('offline'))
    vi.spyOn(emojiRepository, 'fetchFavorites').mockResolvedValue(favorites)
    vi.stubGlobal('fetch', vi.fn(async () => Promise.reject(new TypeError('no network'))))
  })
  afterEach(() => {
    vi.restoreAllMocks()
    vi.unstubAllGlobals()
    vi.useRealTimers()
    setBridgeForTests(undefined)
  })

  it('keeps the default and favourite tabs when the pack lists fail, and moves a chosen emoji to the front of the recent row', async () => {
    storage.set('recent_default_emoji_u1', JSON.stringify(['002', '001', '003']))
    const wrapper = mount(EmojiPanel)
    await flushPromises()
    expect(wrapper.findAll('[data-tab-key]').map((tab) => tab.attributes('data-tab-key'))).toEqual(['default', 'favorite'])
    await wrapper.find('[data-testid="emoji-defaults"] [data-emoji-id="003"]').trigger('click')
    expect(wrapper.emitted('select-default')?.[0]).toEqual(['003'])
    expect(wrapper.findAll('[data-testid="emoji-recent"] button').map((b) => b.attributes('data-emoji-id'))).toEqual(['003', '002', '001'])
  })

  it.each([
    [100, 'false'],
    [140, 'true'],
  ])('hovering a sticker for %i ms makes it play: %s', async (ms, playing) => {
    vi.useFakeTimers()
    const wrapper = mount(EmojiPanel)
    await vi.runAllTimersAsync()
    await wrapper.find('[data-tab-key="favorite"]').trigger('click')
    await vi.runAllTimersAsync()
    const sticker = wrapper.find('[data-asset-id="f1"]')
    await sticker.trigger('pointerenter')
    await vi.advanceTimersByTimeAsync(ms)
    if (ms < 140) await sticker.trigger('pointerleave')
    await vi.runAllTimersAsync()
    expect(sticker.find('img').attributes('data-playing')).toBe(playing)
  })

  it('picks a favourite with its hash, shows names as text, and removes one after the confirmation with Enter', async () => {
    const remove = vi.spyOn(emojiRepository, 'removeFavorite').mockResolvedValue()
    const wrapper = mount(EmojiPanel, { attachTo: document.body })
    await flushPromises()
    await wrapper.find('[data-tab-key="favorite"]').trigger('click')
    await flushPromises()
    const first = wrapper.find('[data-asset-id="f1"]')
    expect(first.attributes('title')).toBe('<b>粗体</b>')
    expect(wrapper.find('[data-asset-id="f2"]').attributes('title')).toBe('收藏表情')
    await first.trigger('click')
    expect(wrapper.emitted('select-sticker')?.[0]).toEqual([{ source: 'favorite', assetId: 'f1', url: 'https://cdn.test/f1.gif', hash: 'h1' }])
    await first.trigger('contextmenu')
    expect(wrapper.text()).toContain('确定从「我的表情」中删除该表情吗？')
    window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter' }))
    await flushPromises()
    expect(remove).toHaveBeenCalledWith('f1')
    expect(wrapper.text()).not.toContain('确定从「我的表情」中删除该表情吗？')
    wrapper.unmount()
  })
})
