// The provider's own business calls: the console, the writes of the desk, the page editor and the
// zones dialog, and the membership entitlement with its grace period. Every failure is the shared error with the server's message or the call's fallback; every successful write except the
// grace retention marks the public provider data as changed so cached provider pages refresh.
import { callApi } from '@/core/apiCall'
import { ApiError, asObject, decodeData, text } from '@/core/envelope'
import { http } from '@/core/http'
import { markProviderDataChanged } from '../providerPageCache'
import { ApiPath } from '@/core/apiPath'
import {
  certifiedAvatarImagesOf,
  readEntitlement,
  readProviderConsole,
  type AcceptStatusChoice,
  type CertifiedAvatarImage,
  type EntitlementGrace,
  type ProviderConsole,
  type ProviderEntitlement,
} from './providerConsole'

export const ProviderApiPath = Object.freeze({
  me: ApiPath.appProviderMe,
  acceptStatus: ApiPath.appProviderAcceptStatus,
  homeListVisible: ApiPath.appProviderHomeListVisible,
  packageListing: ApiPath.appProviderPackagesListing,
  serviceZones: ApiPath.appProviderServiceZones,
  page: ApiPath.appProviderPage,
  pageSkill: ApiPath.appProviderPageSkill,
  pageGames: ApiPath.appProviderPageGames,
  pageTags: ApiPath.appProviderPageTags,
  entitlement: ApiPath.appMemberProviderEntitlement,
  retainScopes: (graceId: string) => `${ApiPath.appMemberProviderEntitlementGrace}/${encodeURIComponent(graceId)}/retain`,
  myBadgeApplications: ApiPath.appBadgesApplicationsMe,
})

export interface SavePageInput {
  primaryGameId: string
  announcement: string
  coverAssetId: string
  coverOssId: string | null
  mediaOssIds: string[]
  profileVersion: number
  shopVersion: number
}

function readData(fallback: string) {
  return (body: unknown): unknown => decodeData(body, fallback)
}

/** A write: the envelope must say success; then the public provider data is marked changed. */
async function write(fallback: string, request: () => ReturnType<typeof http.put>, mark = true): Promise<void> {
  await callApi(fallback, request, readData(fallback))
  if (mark) markProviderDataChanged()
}

function objectOf(fallback: string) {
  return (body: unknown) => {
    const data = asObject(decodeData(body, fallback))
    if (!data) throw new ApiError(fallback)
    return data
  }
}

export const providerRepository = {
  mine(): Promise<ProviderConsole> {
    const fallback = '获取大神运营资料失败'
    return callApi(fallback, () => http.get(ProviderApiPath.me), (body) => readProviderConsole(objectOf(fallback)(body)))
  },

  saveAcceptStatus(acceptStatus: AcceptStatusChoice, version: number): Promise<void> {
    return write('更新接单状态失败', () => http.put(ProviderApiPath.acceptStatus, { acceptStatus, version }))
  },

  saveHomeListVisible(visible: boolean, version: number): Promise<void> {
    return write('更新列表展示失败', () => http.put(ProviderApiPath.homeListVisible, { visible, version }))
  },

  savePackageListing(input: { authorizationId: string; packageTemplateId: string; listed: boolean }): Promise<void> {
    const fallback = input.listed ? '上架套餐失败' : '下架套餐失败'
    return write(fallback, () =>
      http.put(ProviderApiPath.packageListing, { authorizationId: input.authorizationId, packageTemplateId: input.packageTemplateId, listed: input.listed }),
    )
  },

  saveServiceZones(authorizationId: string, zoneIds: string[]): Promise<void> {
    return write('修改能接的区服失败', () => http.put(ProviderApiPath.serviceZones, { authorizationId, zoneIds }))
  },

  savePage(input: SavePageInput): Promise<void> {
    const body = {
      primaryGameId: input.primaryGameId,
      announcement: input.announcement,
      coverAssetId: input.coverAssetId,
      coverOssId: input.coverOssId ? input.coverOssId : null,
      mediaOssIds: input.mediaOssIds,
      profileVersion: input.profileVersion,
      shopVersion: input.shopVersion,
    }
    return write('保存大神主页失败', () => http.put(ProviderApiPath.page, body))
  },

  saveSkill(input: { skillText: string; skillImageOssIds: string[]; version: number }): Promise<void> {
    return write('保存游戏技能失败', () => http.put(ProviderApiPath.pageSkill, input))
  },

  saveDisplayGames(gameIds: string[], version: number): Promise<void> {
    return write('保存展示游戏失败', () => http.put(ProviderApiPath.pageGames, { gameIds, version }))
  },

  saveTags(input: { tags: string[]; tagColors: string[]; version: number }): Promise<void> {
    return write('保存主页标签失败', () => http.put(ProviderApiPath.pageTags, input))
  },

  entitlement(): Promise<ProviderEntitlement> {
    const fallback = '获取大神权益失败'
    return callApi(fallback, () => http.get(ProviderApiPath.entitlement), (body) => readEntitlement(objectOf(fallback)(body)))
  },

  retainScopes(grace: Pick<EntitlementGrace, 'id' | 'version'>, scopes: { gameId: string; serviceType: string }[]): Promise<void> {
    return write(
      '保存保留方向失败',
      () => http.put(ProviderApiPath.retainScopes(grace.id), { version: grace.version, scopes: scopes.map((s) => ({ gameId: s.gameId, serviceType: s.serviceType })) }),
      false,
    )
  },

  certifiedAvatarImages(): Promise<CertifiedAvatarImage[]> {
    const fallback = '获取头像本人认证图片失败'
    return callApi(fallback, () => http.get(ProviderApiPath.myBadgeApplications), (body) => certifiedAvatarImagesOf(decodeData(body, fallback)))
  },
}

/** The text of an id field that must be decimal digits other than all zeros, else null. */
export function decimalIdOrNull(value: unknown): string | null {
  const id = text(value)
  return /^\d+$/.test(id) && !/^0+$/.test(id) ? id : null
}
