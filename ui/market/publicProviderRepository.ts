// Public provider records of the marketplace: the list, one provider's page and reviews, rankings, the
// badges one can filter by, the header statistics, the order timing policy and the buyer's favourites.
import { ApiPath } from '@/core/apiPath'
import { asObject, decodeData, decodePage, objects, toApiError, type ApiPage } from '@/core/envelope'
import { http } from '@/core/http'
import { storage } from '@/core/storage'
import { providerPageCache } from './providerPageCache'
import {
  readFavoriteProvider,
  readFilterBadge,
  readListDisplay,
  readOrderPolicy,
  readProviderReview,
  readProviderRows,
  readPublicProvider,
  readRankEntry,
} from './providerRecords'
import type {
  FavoriteProvider,
  FilterBadge,
  OrderPolicy,
  ProviderListDisplay,
  ProviderPageQuery,
  ProviderReview,
  PublicProvider,
  RankEntry,
} from './types'

export const PROVIDER_IDENTITY_PATH = ApiPath.appProviderIdentity
export const PROVIDER_LIST_DISPLAY_KEY = 'provider_list_display_v1'

/** true, 1 and the text "true" in any case mean yes; anything else no. */
export function readProviderFlag(data: unknown): boolean {
  if (data === true || data === 1) return true
  return typeof data === 'string' && data.trim().toLowerCase() === 'true'
}

async function get(url: string, fallback: string, params?: Record<string, unknown>): Promise<unknown> {
  try {
    const response = await http.get(url, params ? { params } : undefined)
    return response.data
  } catch (error) {
    throw toApiError(error, fallback)
  }
}

async function guarded<T>(fallback: string, run: () => Promise<T>): Promise<T> {
  try {
    return await run()
  } catch (error) {
    throw toApiError(error, fallback)
  }
}

/** The query as it goes out: keyword and badge trimmed and lower-cased, empty filters left out, the
 *  zone only together with a game. */
export function providerPageParams(query: ProviderPageQuery): Record<string, string | number> {
  const params: Record<string, string | number> = { pageNum: query.pageNum, pageSize: query.pageSize ?? 20 }
  const keyword = (query.keyword ?? '').trim().toLowerCase()
  const gameId = (query.gameId ?? '').trim()
  const zoneId = (query.zoneId ?? '').trim()
  const serviceType = (query.serviceType ?? '').trim()
  const gender = (query.gender ?? '').trim()
  const badgeCode = (query.badgeCode ?? '').trim().toLowerCase()
  if (keyword) params.keyword = keyword
  if (gameId) params.gameId = gameId
  if (gameId && zoneId) params.zoneId = zoneId
  if (serviceType) params.serviceType = serviceType
  if (gender) params.gender = gender
  if (badgeCode) params.badgeCode = badgeCode
  return params
}

function pageOf<T>(raw: unknown, fallback: string, read: (rows: unknown) => T[]): ApiPage<T> {
  // decodePage checks the envelope and the rows; the rows are then read with the list's own reader so
  // that rows the normaliser rejects are skipped rather than failing the page.
  const checked = decodePage(raw, (row) => row, fallback)
  return { rows: read(checked.rows), total: checked.total || checked.rows.length }
}

export const publicProviderRepository = {
  async isProvider(): Promise<boolean> {
    const raw = await get(PROVIDER_IDENTITY_PATH, '获取大神身份失败')
    return guarded('获取大神身份失败', async () => readProviderFlag(decodeData(raw, '获取大神身份失败')))
  },

  async page(query: ProviderPageQuery): Promise<ApiPage<PublicProvider>> {
    const params = providerPageParams(query)
    const raw = await get(`${ApiPath.providers}/page`, '获取大神列表失败', params)
    const result = await guarded('获取大神列表失败', async () => pageOf(raw, '获取大神列表失败', readProviderRows))
    const normalised = { ...query, keyword: params.keyword as string | undefined, badgeCode: params.badgeCode as string | undefined }
    if (providerPageCache.isDefaultView(normalised)) {
      const body = asObject(raw)
      providerPageCache.writeFromRaw(body && Array.isArray(body.rows) ? body : body?.data)
    }
    return result
  },

  async rank(metric: string, period: string, limit: number): Promise<RankEntry[]> {
    const raw = await get(`${ApiPath.providers}/rank`, '获取大神榜单失败', { metric, period, limit })
    return guarded('获取大神榜单失败', async () => objects(decodeData(raw, '获取大神榜单失败'), readRankEntry))
  },

  async filterableBadges(): Promise<FilterBadge[]> {
    const raw = await get(`${ApiPath.providers}/badges`, '获取可筛勋章失败')
    return guarded('获取可筛勋章失败', async () =>
      objects(decodeData(raw, '获取可筛勋章失败'), readFilterBadge).filter((badge) => badge.code && badge.code !== 'platform'),
    )
  },

  async orderPolicy(): Promise<OrderPolicy> {
    const raw = await get(ApiPath.serviceOrderPolicy, '获取订单政策失败')
    return guarded('获取订单政策失败', async () => readOrderPolicy(decodeData(raw, '获取订单政策失败')))
  },

  readCachedListDisplay(): ProviderListDisplay | null {
    try {
      const raw = storage.get(PROVIDER_LIST_DISPLAY_KEY)
      if (raw === null) return null
      const obj = asObject(JSON.parse(raw))
      return obj ? readListDisplay(obj) : null
    } catch {
      return null
    }
  },

  async listDisplay(): Promise<ProviderListDisplay> {
    const raw = await get(`${ApiPath.providers}/list-display`, '获取大神列表展示配置失败')
    return guarded('获取大神列表展示配置失败', async () => {
      const data = asObject(decodeData(raw, '获取大神列表展示配置失败')) ?? {}
      try {
        storage.set(PROVIDER_LIST_DISPLAY_KEY, JSON.stringify(data))
      } catch {
        // The header cache only saves a blink of "--" on the next start.
      }
      return readListDisplay(data)
    })
  },

  async publicProvider(publicUserId: string): Promise<PublicProvider> {
    const raw = await get(`${ApiPath.providers}/${encodeURIComponent(publicUserId)}`, '大神资料暂时不可用')
    return guarded('大神资料暂时不可用', async () => {
      const data = asObject(decodeData(raw, '大神资料暂时不可用'))
      if (!data) throw new Error('大神资料暂时不可用')
      return readPublicProvider(data)
    })
  },

  async publicReviews(publicUserId: string, pageNum = 1, pageSize = 10): Promise<ApiPage<ProviderReview>> {
    const raw = await get(`${ApiPath.providers}/${encodeURIComponent(publicUserId)}/reviews`, '加载评价失败', { pageNum, pageSize })
    return guarded('加载评价失败', async () => pageOf(raw, '加载评价失败', (rows) => objects(rows, readProviderReview)))
  },

  async favoritePage(pageNum = 1, pageSize = 20): Promise<ApiPage<FavoriteProvider>> {
    const raw = await get(`${ApiPath.providerFavorite}/page`, '加载大神收藏失败', { pageNum, pageSize })
    return guarded('加载大神收藏失败', async () => pageOf(raw, '加载大神收藏失败', (rows) => objects(rows, readFavoriteProvider)))
  },

  async setFavorite(publicUserId: string, on: boolean): Promise<void> {
    const fallback = on ? '收藏大神失败' : '取消收藏大神失败'
    await guarded(fallback, async () => {
      const response = on
        ? await http.post(ApiPath.providerFavorite, { publicUserId })
        : await http.delete(`${ApiPath.providerFavorite}/${encodeURIComponent(publicUserId)}`)
      decodeData(response.data, fallback)
    })
  },
}
