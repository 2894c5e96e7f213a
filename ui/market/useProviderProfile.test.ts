// @vitest-environment happy-dom
import { effectScope } from 'vue'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { resetStorageForTests } from '@/core/storage'
import { resetToastsForTests, toast } from '@/core/toast'
import { gameCatalogService } from './gameCatalogService'
import { readPublicProvider } from './providerRecords'
import { publicProviderRepository } from './publicProviderRepository'
import { FIRST_ROWS, MORE_ROWS, useProfileRows, useProviderProfile } from './useProviderProfile'

const settle = () => new Promise((resolve) => setTimeout(resolve, 0))

beforeEach(() => {
  resetStorageForTests()
  resetToastsForTests()
})

afterEach(() => vi.restoreAllMocks())

describe('rows shown a few at first', () => {
  it('"show all" reloads from the first page with more rows, then each "more" appends the next page', async () => {
    const fetch = vi.fn(async (pageNum: number, pageSize: number) => ({ rows: [`${pageNum}/${pageSize}`], total: 30 }))
    const rows = useProfileRows(fetch, '加载失败')
    await rows.load(1, FIRST_ROWS, false)
    expect(rows.hasMore.value).toBe(true)
    rows.expand()
    await settle()
    rows.expand()
    await settle()
    expect(fetch.mock.calls).toEqual([
      [1, FIRST_ROWS],
      [1, MORE_ROWS],
      [2, MORE_ROWS],
    ])
    expect(rows.rows.value).toEqual([`1/${MORE_ROWS}`, `2/${MORE_ROWS}`])
  })

  it('offers no more once every row is shown', async () => {
    const rows = useProfileRows(async () => ({ rows: ['a', 'b'], total: 2 }), '加载失败')
    rows.expand()
    await settle()
    expect(rows.hasMore.value).toBe(false)
  })

  it.each([
    ['the first rows', 1, false],
    ['a later page', 2, true],
  ])('a failure of %s is told: %s', async (_name, pageNum, told) => {
    const error = vi.spyOn(toast, 'error')
    const rows = useProfileRows(() => Promise.reject(new Error('服务器忙')), '加载失败')
    await rows.load(pageNum, MORE_ROWS, pageNum > 1)
    expect(error).toHaveBeenCalledTimes(told ? 1 : 0)
    expect(rows.loading.value).toBe(false)
  })
})

describe('the provider page data', () => {
  function open() {
    const titles: string[] = []
    const fetchMoments = vi.fn(async () => ({ rows: [], total: 0 }))
    const scope = effectScope()
    const page = scope.run(() => useProviderProfile({ publicUserId: () => 'P1', fetchMoments, onTitle: (title) => titles.push(title) }))!
    return { page, titles, fetchMoments, stop: () => scope.stop() }
  }

  it('a provider that cannot be loaded leaves the reason and the page’s own title', async () => {
    vi.spyOn(publicProviderRepository, 'publicProvider').mockRejectedValue(new Error('大神已下线'))
    vi.spyOn(gameCatalogService, 'catalogMap').mockResolvedValue(new Map())
    const { page, titles, fetchMoments, stop } = open()
    await page.load()
    expect(page.failure.value).toBe('大神已下线')
    expect(page.loading.value).toBe(false)
    expect(titles).toEqual(['大神主页'])
    expect(fetchMoments).not.toHaveBeenCalled()
    stop()
  })

  it('a loaded provider names the sheet and asks for the first reviews and posts of that provider', async () => {
    vi.spyOn(publicProviderRepository, 'publicProvider').mockResolvedValue(readPublicProvider({ publicUserId: 'P1', displayName: '甲' }))
    vi.spyOn(gameCatalogService, 'catalogMap').mockResolvedValue(new Map())
    const reviews = vi.spyOn(publicProviderRepository, 'publicReviews').mockResolvedValue({ rows: [], total: 0 })
    vi.spyOn(publicProviderRepository, 'orderPolicy').mockResolvedValue({ acceptTimeoutHours: 6 } as never)
    const { page, titles, fetchMoments, stop } = open()
    await page.load()
    await settle()
    expect(titles).toEqual(['甲'])
    expect(reviews).toHaveBeenCalledWith('P1', 1, FIRST_ROWS)
    expect(fetchMoments).toHaveBeenCalledWith('P1', 1, FIRST_ROWS)
    expect(page.policy.value.acceptTimeoutHours).toBe(6)
    stop()
  })
})
