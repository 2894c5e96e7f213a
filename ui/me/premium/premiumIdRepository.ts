// The premium-number calls. A purchase re-synchronises the balance everywhere afterwards; the youth-mode
// question fails open (false), since the server refuses a minor's purchase anyway.
import { syncBalanceAfterPayment } from '@/auth'
import { callApi } from '@/core/apiCall'
import { asObject, decodeData, decodeObject, decodePage, type ApiPage } from '@/core/envelope'
import { http } from '@/core/http'
import { ApiPath } from '@/core/apiPath'
import {
  readHistoryRow,
  readPremiumConfig,
  readPurchaseResult,
  readStoreItem,
  type PremiumHistoryRow,
  type PremiumIdConfig,
  type PremiumPurchaseResult,
  type PremiumStoreItem,
} from './premiumIdModel'

export const PremiumIdApiPath = {
  config: ApiPath.appPremiumIdConfig,
  store: ApiPath.appPremiumIdStorePage,
  purchase: ApiPath.appPremiumIdPurchase,
  history: ApiPath.appPremiumIdMyPurchasesPage,
  minorStatus: ApiPath.appMinorStatus,
} as const

export interface StoreQuery {
  page?: number
  pageSize?: number
  level?: string
  keyword?: string
}

export const premiumIdRepository = {
  loadConfig(): Promise<PremiumIdConfig> {
    const fallback = '获取靓号配置失败'
    return callApi(fallback, () => http.get(PremiumIdApiPath.config), (body) => decodeObject(body, readPremiumConfig, fallback))
  },

  loadStore(query: StoreQuery = {}): Promise<ApiPage<PremiumStoreItem>> {
    const fallback = '获取靓号列表失败'
    const params: Record<string, unknown> = { pageNum: query.page ?? 1, pageSize: query.pageSize ?? 20 }
    if (query.level) params.premiumLevel = query.level
    if (query.keyword) params.username = query.keyword
    return callApi(fallback, () => http.get(PremiumIdApiPath.store, { params }), (body) => decodePage(body, readStoreItem, fallback))
  },

  async purchase(input: { poolId: string; fundPassword: string }): Promise<PremiumPurchaseResult> {
    const fallback = '购买靓号失败'
    const result = await callApi(fallback, () => http.post(PremiumIdApiPath.purchase, { poolId: input.poolId, fundPassword: input.fundPassword }), (body) =>
      readPurchaseResult(asObject(decodeData(body, fallback))),
    )
    syncBalanceAfterPayment()
    return result
  },

  loadPurchaseHistory(query: { page?: number; pageSize?: number } = {}): Promise<ApiPage<PremiumHistoryRow>> {
    const fallback = '获取靓号购买记录失败'
    const params = { pageNum: query.page ?? 1, pageSize: query.pageSize ?? 20 }
    return callApi(fallback, () => http.get(PremiumIdApiPath.history, { params }), (body) => decodePage(body, readHistoryRow, fallback))
  },

  async minorRestricted(): Promise<boolean> {
    try {
      const response = await http.get(PremiumIdApiPath.minorStatus)
      return asObject(decodeData(response.data, ''))?.enabled === true
    } catch {
      return false
    }
  },
}
