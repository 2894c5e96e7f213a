import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { deferred } from '@/core/testSupport'
import { http, type HttpResponse } from '@/core/http'
import { setBridgeForTests } from '@/core/shell'
import { createFakeBridge, type FakeBridge } from '@/core/shell/fake'
import { emojiAssetCache, resetEmojiAssetCacheForTests } from './emojiAssetCache'
import { resetEmojiRepositoryForTests } from './emojiRepository'

const reply = (data: unknown, code = 200): HttpResponse => ({ data: { code, msg: '', data }, status: 200, headers: {}, config: { url: '' } }) as HttpResponse
const PNG_B64 = btoa('png-bytes')

const flush = () => new Promise((resolve) => setTimeout(resolve, 0))

describe('sticker file cache client', () => {
  let shell: FakeBridge
  let urls: number

  beforeEach(() => {
    resetEmojiAssetCacheForTests()
    resetEmojiRepositoryForTests()
    localStorage.clear()
    shell = createFakeBridge()
    setBridgeForTests(shell)
    shell.handle('plugin:fs|read_file', () => PNG_B64)
    urls = 0
    vi.spyOn(URL, 'createObjectURL').mockImplementation(() => `blob:local/${++urls}`)
    vi.spyOn(URL, 'revokeObjectURL').mockImplementation(() => {})
    vi.spyOn(console, 'info').mockImplementation(() => {})
    vi.spyOn(http, 'get').mockRejectedValue(new Error('Network Error'))
  })
  afterEach(() => {
    setBridgeForTests(undefined)
    vi.restoreAllMocks()
  })

  it('shares one host lookup between two callers of the same key', async () => {
    const answer = deferred<unknown>()
    shell.handle('resolve_cached_emoji_asset', () => answer.promise)
    const request = { assetId: 'a1', packId: 'p1', remoteUrl: 'https://cdn.test/a1.gif', prefetch: false }
    const both = Promise.all([emojiAssetCache.resolveStickerAsset(request), emojiAssetCache.resolveStickerAsset(request)])
    await flush()
    answer.resolve({ filePath: '/cache/emoji/p1/a1.gif', previewFilePath: null })
    expect(await both).toEqual(['blob:local/1', 'blob:local/1'])
    expect(shell.callsOf('resolve_cached_emoji_asset')).toHaveLength(1)
    expect(shell.callsOf('resolve_cached_emoji_asset')[0].args).toMatchObject({ packId: 'p1', assetId: 'a1', userId: 'guest' })
  })

  it('runs two downloads at a time; the third starts when one ends, also after a failure', async () => {
    const answers = [deferred<unknown>(), deferred<unknown>(), deferred<unknown>()]
    let n = 0
    shell.handle('cache_emoji_asset', () => answers[n++].promise)
    const request = (id: string) => ({ assetId: id, remoteUrl: `https://cdn.test/${id}.png`, hash: 'h', assetType: 'image/png' })
    const results = ['a', 'b', 'c'].map((id) => emojiAssetCache.prefetchStickerAsset(request(id)).catch((error: unknown) => `failed:${String(error)}`))
    await flush()
    expect(shell.callsOf('cache_emoji_asset')).toHaveLength(2)
    answers[0].reject('network down')
    await flush()
    expect(shell.callsOf('cache_emoji_asset')).toHaveLength(3)
    expect(shell.callsOf('cache_emoji_asset')[2].args).toMatchObject({ assetId: 'c', packId: null })
    answers[1].resolve({ filePath: '/cache/b.png' })
    answers[2].resolve({ filePath: '' })
    expect(await Promise.all(results)).toEqual(['failed:network down', 'blob:local/1', 'https://cdn.test/c.png'])
  })

  it.each([
    ['a preview when asked and present', true, { filePath: '/c/a.gif', previewFilePath: '/c/a.preview.png' }, '/c/a.preview.png'],
    ['the original when the preview is missing', true, { filePath: '/c/a.gif', previewFilePath: null }, '/c/a.gif'],
    ['the original when no preview is asked', false, { filePath: '/c/a.gif', previewFilePath: '/c/a.preview.png' }, '/c/a.gif'],
  ])('reads %s', async (_name, preferPreview, answer, path) => {
    shell.handle('resolve_cached_emoji_asset', () => answer)
    await emojiAssetCache.resolveStickerAsset({ assetId: 'a', remoteUrl: 'https://cdn.test/a.gif', preferPreview, prefetch: false })
    expect(shell.callsOf('plugin:fs|read_file')[0].args).toEqual({ path })
  })

  it('treats an unreadable file as a miss: the remote address now, a download in the background', async () => {
    shell.handle('resolve_cached_emoji_asset', () => ({ filePath: '/outside/a.png' }))
    shell.fail('plugin:fs|read_file', 'path not allowed')
    const url = await emojiAssetCache.resolveStickerAsset({ assetId: 'a', remoteUrl: 'https://cdn.test/a.png', hash: 'h', assetType: 'image/png' })
    expect(url).toBe('https://cdn.test/a.png')
    await flush()
    expect(shell.callsOf('cache_emoji_asset')).toHaveLength(1)
  })

  it('answers the remote address when the lookup command fails and prefetch is off', async () => {
    shell.fail('resolve_cached_emoji_asset', 'boom')
    expect(await emojiAssetCache.resolveStickerAsset({ assetId: 'a', remoteUrl: 'https://cdn.test/a.png', prefetch: false })).toBe('https://cdn.test/a.png')
    expect(shell.callsOf('cache_emoji_asset')).toHaveLength(0)
  })

  it('answers the remote address without any lookup when there is no asset id', async () => {
    expect(await emojiAssetCache.resolveStickerAsset({ assetId: ' ', remoteUrl: ' https://cdn.test/x.png ' })).toBe('https://cdn.test/x.png')
    expect(shell.calls).toHaveLength(0)
  })

  it('stores the server record of another user’s sticker, never the address its sender wrote', async () => {
    shell.handle('resolve_cached_emoji_asset', () => null)
    shell.handle('cache_emoji_asset', () => ({ filePath: '/c/s.png' }))
    vi.spyOn(http, 'get').mockResolvedValue(reply({ id: 's', ossId: 'https://cdn.test/real.png', fileHash: 'h1', assetType: 'image/png' }))
    const shown = await emojiAssetCache.resolveStickerAsset({ assetId: 's', remoteUrl: 'https://evil.test/other.png', remoteUrlFromOtherUser: true })
    expect(shown).toBe('https://evil.test/other.png')
    await flush()
    expect(shell.callsOf('cache_emoji_asset')[0].args).toMatchObject({ assetId: 's', remoteUrl: 'https://cdn.test/real.png', hash: 'h1' })
  })

  it('never stores another user’s sticker that the server does not know', async () => {
    shell.handle('resolve_cached_emoji_asset', () => null)
    vi.spyOn(http, 'get').mockResolvedValue(reply(null, 404))
    const shown = await emojiAssetCache.resolveStickerAsset({ assetId: 'ghost', remoteUrl: 'https://evil.test/x.png', remoteUrlFromOtherUser: true, awaitDownload: true })
    expect(shown).toBe('https://evil.test/x.png')
    expect(shell.callsOf('cache_emoji_asset')).toHaveLength(0)
  })

  it('revokes the local pictures on clearMemoryCache and settles dropped downloads with the remote address', async () => {
    const hold = deferred<unknown>()
    shell.handle('cache_emoji_asset', () => hold.promise)
    const request = (id: string) => ({ assetId: id, remoteUrl: `https://cdn.test/${id}.png`, hash: 'h', assetType: 't' })
    const first = emojiAssetCache.prefetchStickerAsset(request('a'))
    void emojiAssetCache.prefetchStickerAsset(request('b'))
    const third = emojiAssetCache.prefetchStickerAsset(request('c'))
    await flush()
    emojiAssetCache.clearMemoryCache()
    expect(await third).toBe('https://cdn.test/c.png')
    hold.resolve({ filePath: '/c/a.png' })
    expect(await first).toBe('blob:local/1')
    expect(shell.callsOf('cache_emoji_asset')).toHaveLength(2)
  })
})

describe('sticker file cache client in a browser', () => {
  beforeEach(() => {
    resetEmojiAssetCacheForTests()
    resetEmojiRepositoryForTests()
    setBridgeForTests(null)
  })
  afterEach(() => {
    setBridgeForTests(undefined)
    vi.restoreAllMocks()
  })

  it('answers the remote address and makes no host call', async () => {
    const get = vi.spyOn(http, 'get')
    expect(emojiAssetCache.isSupported()).toBe(false)
    expect(await emojiAssetCache.resolveStickerAsset({ assetId: 'a', remoteUrl: 'https://cdn.test/a.png', hash: 'h', assetType: 't' })).toBe('https://cdn.test/a.png')
    expect(get).not.toHaveBeenCalled()
    expect(await emojiAssetCache.clearEmojiCache()).toEqual({ rootDir: '', totalBytes: 0, assetCount: 0, packCount: 0, supported: false })
  })

  it('asks the server for the address of a bare asset id', async () => {
    vi.spyOn(http, 'get').mockResolvedValue(reply({ id: 'a', url: 'https://cdn.test/from-server.png' }))
    expect(await emojiAssetCache.resolveStickerAsset({ assetId: 'a' })).toBe('https://cdn.test/from-server.png')
  })
})
