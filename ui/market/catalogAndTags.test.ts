import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { http, type HttpResponse } from '@/core/http'
import { gameCatalogService, groupByPackageGroup, pickPackageGroup, readGameCatalog, resetGameCatalogForTests, zoneAllowed } from './gameCatalogService'
import { serviceTagStore } from './serviceTagStore'
import type { ProviderPackage } from './types'

const reply = (data: unknown): HttpResponse => ({ data, status: 200, headers: {}, config: { url: '' } }) as HttpResponse

describe('game catalog', () => {
  beforeEach(() => resetGameCatalogForTests())
  afterEach(() => vi.useRealTimers())

  it('keeps a game code as the id, drops nameless games and non-web icons', () => {
    const list = readGameCatalog([
      { gameCode: 'lol', gameName: '英雄', iconUrl: 'ftp://x/icon.png' },
      { id: 'g2' },
      { id: 'g3', gameName: '三', iconUrl: 'HTTPS://cdn.test/i.png', zones: [{ id: 'z', zoneName: '一区' }, { id: 'z2' }] },
    ])
    expect(list.map((entry) => [entry.id, entry.iconUrl])).toEqual([
      ['lol', ''],
      ['g3', 'HTTPS://cdn.test/i.png'],
    ])
    expect(list[1].zones.map((zone) => zone.id)).toEqual(['z'])
  })

  it('sends one request for two callers before anything is cached', async () => {
    const get = vi.spyOn(http, 'get').mockResolvedValue(reply({ code: 200, data: [{ id: 'a', gameName: 'A' }] }))
    const [first, second] = await Promise.all([gameCatalogService.fetchEnabled(), gameCatalogService.fetchEnabled()])
    expect(get).toHaveBeenCalledTimes(1)
    expect(first).toBe(second)
  })

  it('answers the cache when a forced reload fails', async () => {
    const get = vi.spyOn(http, 'get').mockResolvedValueOnce(reply({ code: 200, data: [{ id: 'a', gameName: 'A' }] }))
    await gameCatalogService.fetchEnabled()
    get.mockRejectedValueOnce(new Error('Network Error'))
    await expect(gameCatalogService.fetchEnabled({ force: true })).resolves.toEqual([expect.objectContaining({ id: 'a' })])
  })

  it('answers a stale list at once and raises the revision after the background load', async () => {
    vi.useFakeTimers()
    const get = vi.spyOn(http, 'get').mockResolvedValue(reply({ code: 200, data: [{ id: 'a', gameName: 'A' }] }))
    await gameCatalogService.fetchEnabled()
    const before = gameCatalogService.revision
    vi.advanceTimersByTime(600_000)
    get.mockResolvedValue(reply({ code: 200, data: [{ id: 'b', gameName: 'B' }] }))
    expect((await gameCatalogService.fetchEnabled()).map((entry) => entry.id)).toEqual(['a'])
    await vi.waitFor(() => expect(gameCatalogService.revision).toBe(before + 1))
    expect(gameCatalogService.cached?.map((entry) => entry.id)).toEqual(['b'])
  })

  it('groups packages by group, the ungrouped last, and picks the first group for an unknown key', () => {
    const pkg = (groupId: string, groupName = groupId) => ({ groupId, groupName }) as ProviderPackage
    const groups = groupByPackageGroup([pkg('A'), pkg(''), pkg('B')])
    expect(groups.map((group) => group.name)).toEqual(['A', 'B', '其他'])
    expect(pickPackageGroup(groups, 'zzz')?.key).toBe('A')
    expect(pickPackageGroup([], 'A')).toBeNull()
  })

  it.each([
    [[], 'z9', true],
    [['z1'], '', true],
    [['z1'], 'z2', false],
    [['z1'], 'z1', true],
  ])('zone allowed %j / %s', (allowed, zone, expected) => {
    expect(zoneAllowed(allowed, zone)).toBe(expected)
  })
})

describe('service tags', () => {
  beforeEach(() => {
    vi.useFakeTimers()
    serviceTagStore.clear()
  })
  afterEach(() => {
    serviceTagStore.clear()
    vi.useRealTimers()
  })

  it('sends 450 ids as 200, 200 and 50, one request after another', async () => {
    const sizes: number[] = []
    let open = 0
    let maxOpen = 0
    vi.spyOn(http, 'get').mockImplementation(async (_url, options) => {
      open += 1
      maxOpen = Math.max(maxOpen, open)
      sizes.push(String(options?.params?.imUserIds).split(',').length)
      await new Promise((resolve) => setTimeout(resolve, 5))
      open -= 1
      return reply({ code: 200, data: {} })
    })
    serviceTagStore.ensureLoaded(Array.from({ length: 450 }, (_, i) => `u${i}`))
    await vi.advanceTimersByTimeAsync(100)
    expect(sizes).toEqual([200, 200, 50])
    expect(maxOpen).toBe(1)
    expect(serviceTagStore.serviceTypesFor('u449')).toEqual([])
  })

  it('asks again for the ids of a batch refused with code 500, but not for ids already known', async () => {
    const get = vi.spyOn(http, 'get').mockResolvedValueOnce(reply({ code: 500, msg: 'busy' }))
    serviceTagStore.ensureLoaded(['a'])
    await vi.advanceTimersByTimeAsync(50)
    expect(serviceTagStore.serviceTypesFor('a')).toBeNull()
    get.mockResolvedValueOnce(reply({ code: 200, data: { a: ['COACHING', 'COMPANION'] } }))
    serviceTagStore.ensureLoaded(['a'])
    await vi.advanceTimersByTimeAsync(50)
    expect(serviceTagStore.serviceTypesFor(' a ')).toEqual(['COACHING', 'COMPANION'])
    serviceTagStore.ensureLoaded(['a'])
    await vi.advanceTimersByTimeAsync(50)
    expect(get).toHaveBeenCalledTimes(2)
  })
})
