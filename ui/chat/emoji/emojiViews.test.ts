import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { mount } from '@vue/test-utils'
import { nextTick } from 'vue'
import AnimatedStickerImage from './AnimatedStickerImage.vue'
import { createEmojiCenter, detailActionLabel, listActionLabel, type EmojiCenterDeps } from './emojiCenter'
import { mapEmojiPack, type EmojiPack, type EmojiPackDetail, type EmojiTab } from './emojiRepository'
import { buildPanelTabs } from './panelTabs'
import { resetStickerStillsForTests, TRANSPARENT_PIXEL } from './stickerStills'

const pack = (id: string, extra: Partial<EmojiPack> = {}): EmojiPack => ({ ...mapEmojiPack({ id, title: `P${id}` }), ...extra })
const tab = (type: EmojiTab['type'], packId = '', title = ''): EmojiTab => ({ type, packId, title, tabIconUrl: '' })
const stickers = (n: number) => Array.from({ length: n }, (_, i) => ({ id: `s${i}`, name: '', url: `https://cdn.test/${i}.png`, fileHash: '', assetType: '' }))

describe('emoji panel tabs', () => {
  it('lists a panel pack that is also a server tab once, at the server tab’s place', () => {
    const tabs = buildPanelTabs([tab('default', '', '经典'), tab('pack', 'b'), tab('favorite'), tab('pack', 'a')], [pack('a'), pack('c', { coverUrl: 'https://cdn/c.png' })])
    expect(tabs.map((t) => t.key)).toEqual(['default', 'favorite', 'pack:b', 'pack:a', 'pack:c'])
    expect(tabs[0].title).toBe('经典')
    expect(tabs[4].iconUrl).toBe('https://cdn/c.png')
  })
})

describe('AnimatedStickerImage', () => {
  beforeEach(() => resetStickerStillsForTests())
  afterEach(() => vi.useRealTimers())

  it.each([
    ['an empty src shows the placeholder', { src: '' }, TRANSPARENT_PIXEL],
    ['a still from the caller is shown while inactive', { src: 'https://cdn/a.gif', previewSrc: 'blob:still' }, 'blob:still'],
    ['an unsafe address is never loaded', { src: 'javascript:alert(1)', previewSrc: 'file:///etc/passwd' }, TRANSPARENT_PIXEL],
  ])('%s', (_name, props, shown) => {
    const wrapper = mount(AnimatedStickerImage, { props })
    expect(wrapper.find('img').attributes('src')).toBe(shown)
  })

  it('plays the animation only while active', async () => {
    const wrapper = mount(AnimatedStickerImage, { props: { src: 'data:image/gif;base64,R0lGOD', previewSrc: 'blob:still', active: false } })
    await wrapper.setProps({ active: true })
    await vi.waitFor(() => expect(wrapper.find('img').attributes('data-playing')).toBe('true'))
    expect(wrapper.find('img').attributes('src')).toBe('data:image/gif;base64,R0lGOD')
    await wrapper.setProps({ active: false })
    expect(wrapper.find('img').attributes('src')).toBe('blob:still')
  })

  it('shows src itself when no still can be drawn (a picture without CORS)', async () => {
    vi.stubGlobal('fetch', vi.fn(async () => Promise.reject(new TypeError('Failed to fetch'))))
    const wrapper = mount(AnimatedStickerImage, { props: { src: 'https://other.test/a.gif', generatePreview: true } })
    expect(wrapper.find('img').attributes('src')).toBe(TRANSPARENT_PIXEL)
    await vi.waitFor(() => expect(wrapper.find('img').attributes('src')).toBe('https://other.test/a.gif'))
    vi.unstubAllGlobals()
  })
})

function centerWith(packs: EmojiPack[], details: Record<string, EmojiPackDetail | Promise<EmojiPackDetail>> = {}) {
  const calls: string[] = []
  const deps: EmojiCenterDeps = {
    repository: {
      fetchStorePacks: vi.fn(async () => packs),
      fetchPackDetail: vi.fn(async (id: string) => details[id] ?? { ...pack(id), stickers: [] }),
      purchasePack: vi.fn(async (id: string) => void calls.push(`buy:${id}`)),
      addPanelPack: vi.fn(async (id: string) => void calls.push(`add:${id}`)),
      removePanelPack: vi.fn(async (id: string) => void calls.push(`remove:${id}`)),
      invalidateAll: vi.fn(),
    },
    cache: { isSupported: () => false, resolveStickerAsset: async (r) => r.remoteUrl ?? '', prefetchStickerAsset: async (r) => r.remoteUrl ?? '' },
    confirm: vi.fn(async () => true),
    toast: { success: vi.fn(), error: vi.fn() },
  }
  return { center: createEmojiCenter(deps), deps, calls }
}

describe('emoji center', () => {
  afterEach(() => vi.useRealTimers())

  it('reveals a pack of 50 stickers as 18, 36, then 50', async () => {
    vi.useFakeTimers()
    const { center } = centerWith([pack('big')], { big: { ...pack('big'), stickers: stickers(50) } })
    void center.loadPacks()
    await vi.advanceTimersByTimeAsync(0)
    expect(center.shownStickers.value).toHaveLength(18)
    await vi.advanceTimersByTimeAsync(48)
    expect(center.shownStickers.value).toHaveLength(36)
    await vi.advanceTimersByTimeAsync(48)
    expect(center.shownStickers.value).toHaveLength(50)
  })

  it('selecting A and then B before A’s detail arrives shows only B', async () => {
    let releaseA!: (d: EmojiPackDetail) => void
    const slowA = new Promise<EmojiPackDetail>((resolve) => (releaseA = resolve))
    const { center } = centerWith([pack('A'), pack('B')], { A: slowA, B: { ...pack('B'), stickers: stickers(2) } })
    await center.loadPacks()
    void center.loadDetail('A')
    await center.loadDetail('B')
    releaseA({ ...pack('A'), stickers: stickers(5) })
    await nextTick()
    await Promise.resolve()
    expect(center.detail.value?.id).toBe('B')
    expect(center.state.selectedId).toBe('B')
  })

  it.each([
    ['a known pack switches to the store and shows it', 'B', 'store', 'B'],
    ['an unknown pack keeps the mode and the selection', 'zzz', 'panel', 'A'],
  ])('%s', async (_name, requested, mode, selected) => {
    const { center } = centerWith([pack('A', { addedToPanel: true }), pack('B')])
    await center.loadPacks()
    center.switchMode('panel')
    await nextTick()
    center.openPack(requested)
    await vi.waitFor(() => expect(center.state.selectedId).toBe(selected))
    expect(center.state.mode).toBe(mode)
  })

  it('shows the same pack again for a second request after the user chose another', async () => {
    const { center } = centerWith([pack('A'), pack('B')])
    await center.loadPacks()
    center.openPack('B')
    await vi.waitFor(() => expect(center.state.selectedId).toBe('B'))
    await center.loadDetail('A')
    center.openPack('B')
    await vi.waitFor(() => expect(center.detail.value?.id).toBe('B'))
  })

  it('buys a priced pack once for a double click, after confirming with its price', async () => {
    const priced = pack('P', { priceCents: 990 })
    const { center, deps, calls } = centerWith([priced])
    await center.loadPacks()
    await Promise.all([center.act(priced), center.act(priced)])
    expect(calls).toEqual(['buy:P'])
    expect(deps.confirm).toHaveBeenCalledWith(expect.objectContaining({ title: '购买表情包', message: '确认以 9.90 金豆 购买「PP」吗？购买后会自动加入聊天面板。', confirmText: '确认购买' }))
    expect(deps.toast.success).toHaveBeenCalledWith('已添加到聊天面板')
    expect(deps.repository.invalidateAll).toHaveBeenCalled()
  })

  it.each([
    ['a free pack is taken without confirmation', pack('F'), 'buy:F', 0],
    ['an owned pack is added without confirmation', pack('O', { purchased: true, priceCents: 500 }), 'add:O', 0],
    ['a panel pack is removed after confirmation', pack('R', { purchased: true, addedToPanel: true }), 'remove:R', 1],
  ])('%s', async (_name, target, call, confirms) => {
    const { center, deps, calls } = centerWith([target])
    await center.loadPacks()
    await center.act(target)
    expect(calls).toEqual([call])
    expect(deps.confirm).toHaveBeenCalledTimes(confirms)
  })

  it('sends nothing when the purchase is cancelled and shows a refusal’s message', async () => {
    const priced = pack('P', { priceCents: 100 })
    const { center, deps, calls } = centerWith([priced])
    vi.mocked(deps.confirm).mockResolvedValueOnce(false)
    await center.act(priced)
    expect(calls).toEqual([])
    vi.mocked(deps.repository.purchasePack).mockRejectedValueOnce(new Error('余额不足'))
    await center.act(priced)
    expect(deps.toast.error).toHaveBeenCalledWith('余额不足')
    expect(center.state.busyId).toBe('')
  })

  it.each([
    [pack('x', { addedToPanel: true, purchased: true }), 'store', '已添加', '从聊天表情移除'],
    [pack('x', { purchased: true }), 'store', '添加', '添加到聊天'],
    [pack('x'), 'store', '免费', '添加到聊天'],
    [pack('x', { priceCents: 1200 }), 'store', '购买', '12.00 金豆 购买并添加'],
    [pack('x', { addedToPanel: true }), 'panel', '移除', '从聊天表情移除'],
  ] as const)('labels %#', (p, mode, list, detail) => {
    expect(listActionLabel(p, mode)).toBe(list)
    expect(detailActionLabel(p)).toBe(detail)
  })
})
