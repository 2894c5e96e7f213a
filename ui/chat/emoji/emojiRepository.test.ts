import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { http, type HttpResponse } from '@/core/http'
import { storage, StorageKeys } from '@/core/storage'
import { EMOJI_TABS_FRESH_MS, emojiRepository, mapEmojiPack, mapEmojiTab, resetEmojiRepositoryForTests } from './emojiRepository'

const reply = (data: unknown, code: number | string = 200, msg = ''): HttpResponse => ({ data: { code, msg, data }, status: 200, headers: {}, config: { url: '' } }) as HttpResponse

function signIn(user: string): void {
  storage.set(StorageKeys.activeUserId, user)
}

describe('emoji repository mapping', () => {
  it.each([
    ['Favorite', 'favorite', '我的收藏'],
    ['PACK', 'pack', '表情包'],
    ['custom', 'default', '默认表情'],
    [undefined, 'default', '默认表情'],
  ])('tab type %s reads as %s', (type, expected, title) => {
    const tab = mapEmojiTab({ type, packId: ' 7 ', title: '' })
    expect(tab.type).toBe(expected)
    expect(tab.title).toBe(title)
    expect(tab.packId).toBe(expected === 'pack' ? '7' : '')
  })

  it.each([
    ['990', 990],
    [9.99, 9],
    [-3.7, -3],
    ['abc', 0],
    [undefined, 0],
    [Number.NaN, 0],
  ])('priceCents %s → %s', (raw, expected) => {
    expect(mapEmojiPack({ priceCents: raw }).priceCents).toBe(expected)
  })

  it.each([
    [true, true],
    [' TRUE ', true],
    [1, false],
    ['1', false],
    [null, false],
  ])('purchased %s → %s', (raw, expected) => {
    const pack = mapEmojiPack({ purchased: raw, addedToPanel: raw })
    expect(pack.purchased).toBe(expected)
    expect(pack.addedToPanel).toBe(expected)
  })

  it('prefers the asset ids over urls and keeps 20-digit ids as text', () => {
    const pack = mapEmojiPack({ id: '12345678901234567890', coverOssId: 'https://cdn/c.png', coverUrl: 'x', tabIconUrl: 'https://cdn/t.png' })
    expect(pack).toMatchObject({ id: '12345678901234567890', coverUrl: 'https://cdn/c.png', tabIconUrl: 'https://cdn/t.png', currency: 'CNY' })
  })
})

describe('emoji repository caches', () => {
  beforeEach(() => {
    localStorage.clear()
    resetEmojiRepositoryForTests()
    signIn('u1')
  })
  afterEach(() => {
    vi.restoreAllMocks()
    vi.useRealTimers()
  })

  it.each([
    [EMOJI_TABS_FRESH_MS, 0],
    [EMOJI_TABS_FRESH_MS + 1, 1],
  ])('stored favourites %s ms old cause %s requests', async (age, requests) => {
    vi.useFakeTimers({ now: 1_700_000_000_000 })
    storage.set('emoji_favorites_cache_u1', JSON.stringify([{ id: 's1', ossId: 'https://cdn/s1.png' }, 'junk', null]))
    storage.set('emoji_favorites_cache_at_u1', String(Date.now() - age))
    const get = vi.spyOn(http, 'get').mockResolvedValue(reply([{ id: 'fresh' }]))
    const list = await emojiRepository.fetchFavorites()
    expect(get).toHaveBeenCalledTimes(requests)
    expect(list.map((item) => item.id)).toEqual(requests ? ['fresh'] : ['s1'])
  })

  it('asks the server when the stored JSON is corrupt and stores the raw answer', async () => {
    storage.set('emoji_tabs_cache_u1', '{oops')
    storage.set('emoji_tabs_cache_at_u1', String(Date.now()))
    vi.spyOn(http, 'get').mockResolvedValue(reply([{ type: 'pack', packId: '3' }]))
    expect((await emojiRepository.fetchTabs())[0].packId).toBe('3')
    expect(JSON.parse(storage.get('emoji_tabs_cache_u1') ?? '')).toEqual([{ type: 'pack', packId: '3' }])
  })

  it('gives an empty list when data is no array', async () => {
    vi.spyOn(http, 'get').mockResolvedValue(reply({ not: 'a list' }))
    expect(await emojiRepository.fetchMyPanelPacks()).toEqual([])
  })

  it('keeps each account to its own lists after a switch in the same page', async () => {
    const get = vi.spyOn(http, 'get').mockResolvedValueOnce(reply([{ id: 'mine-1' }]))
    expect((await emojiRepository.fetchFavorites()).map((s) => s.id)).toEqual(['mine-1'])
    signIn('u2')
    get.mockResolvedValueOnce(reply([{ id: 'mine-2' }]))
    expect((await emojiRepository.fetchFavorites()).map((s) => s.id)).toEqual(['mine-2'])
    signIn('u1')
    expect((await emojiRepository.fetchFavorites()).map((s) => s.id)).toEqual(['mine-1'])
    expect(get).toHaveBeenCalledTimes(2)
  })

  it('clears the current user only: u2 keeps the stored stickers of pack 12', () => {
    for (const user of ['u1', 'u2']) {
      storage.set(`emoji_pack_cache_12_${user}`, '[]')
      storage.set(`emoji_pack_cache_at_12_${user}`, '1')
      storage.set(`emoji_tabs_cache_${user}`, '[]')
    }
    const before = emojiRepository.tabsRevision.value
    emojiRepository.clearPersistentCache()
    expect(storage.get('emoji_pack_cache_12_u1')).toBeNull()
    expect(storage.get('emoji_pack_cache_at_12_u1')).toBeNull()
    expect(storage.get('emoji_tabs_cache_u1')).toBeNull()
    expect(storage.get('emoji_pack_cache_12_u2')).toBe('[]')
    expect(storage.get('emoji_pack_cache_at_12_u2')).toBe('1')
    expect(storage.get('emoji_tabs_cache_u2')).toBe('[]')
    expect(emojiRepository.tabsRevision.value).toBe(before + 1)
  })

  it('stores an empty array for a pack without stickers and answers it from memory afterwards', async () => {
    const get = vi.spyOn(http, 'get').mockResolvedValue(reply({ id: '9', title: 'P' }))
    expect(await emojiRepository.fetchPackStickers('9')).toEqual([])
    expect(storage.get('emoji_pack_cache_9_u1')).toBe('[]')
    await emojiRepository.fetchPackStickers('9')
    expect(get).toHaveBeenCalledTimes(1)
  })

  it.each([
    ['fetchPackDetail', () => emojiRepository.fetchPackDetail(' '), '表情包不存在'],
    ['fetchAsset', () => emojiRepository.fetchAsset(''), '表情资源不存在'],
    ['purchasePack', () => emojiRepository.purchasePack(''), '表情包不存在'],
  ])('%s with an empty id fails with its text', async (_name, run, message) => {
    await expect(run()).rejects.toThrow(message)
  })

  it('fails with the server message and invalidates nothing on a refused purchase', async () => {
    vi.spyOn(http, 'get').mockResolvedValue(reply([{ type: 'favorite' }]))
    await emojiRepository.fetchTabs()
    vi.spyOn(http, 'post').mockResolvedValue(reply(null, 500, '余额不足'))
    const before = emojiRepository.tabsRevision.value
    await expect(emojiRepository.purchasePack('5')).rejects.toThrow('余额不足')
    expect(emojiRepository.tabsRevision.value).toBe(before)
    expect(storage.get('emoji_tabs_cache_u1')).not.toBeNull()
  })

  it('adds a favourite with the source as query, no body, and reloads favourites', async () => {
    const post = vi.spyOn(http, 'post').mockResolvedValue(reply(null))
    const before = emojiRepository.favoritesRevision.value
    await emojiRepository.addFavorite(' a1 ')
    expect(post).toHaveBeenCalledWith('/app/emoji/favorite/a1', undefined, { params: { source: 'chat' } })
    expect(emojiRepository.favoritesRevision.value).toBe(before + 1)
    await emojiRepository.addFavorite('  ')
    expect(post).toHaveBeenCalledTimes(1)
  })
})
