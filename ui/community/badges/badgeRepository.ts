// Badge calls: the centre's three lists (read together while the provider console is looked up), the
// provider desk's badge wall, applying, cancelling an application and wearing.
import { callApi } from '@/core/apiCall'
import { ApiError, asObject, decodeData, errorMessage, objects } from '@/core/envelope'
import { http } from '@/core/http'
import { providerRepository, type BadgeWallEntry, type ProviderConsole } from '@/market'
import { consoleFailureReason, mergeBadges, normalizeBadgeApplication, type Badge, type BadgeApplication, type ConsoleFacts } from './badgeModel'
import { badgeWallOf } from './badgeWall'
import { ApiPath } from '@/core/apiPath'

type Plain = Record<string, unknown>

export const BadgePath = {
  catalogue: ApiPath.appBadges,
  mine: ApiPath.appBadgesMe,
  applications: ApiPath.appBadgesApplicationsMe,
  apply: (badgeId: string) => `${ApiPath.appBadges}/${encodeURIComponent(badgeId)}/apply`,
  cancel: (applicationId: string) => `${ApiPath.appBadgesApplications}/${encodeURIComponent(applicationId)}/cancel`,
  wear: (userBadgeId: string) => `${ApiPath.appBadgesMe}/${encodeURIComponent(userBadgeId)}/wear`,
} as const

/** A list answer: the data itself or its rows, items, list or records; every entry an object. */
export function readBadgeList(body: unknown, label: string): Plain[] {
  const data = decodeData(body, label)
  const holder = asObject(data)
  const list = Array.isArray(data) ? data : holder ? (holder.rows ?? holder.items ?? holder.list ?? holder.records) : undefined
  if (!Array.isArray(list)) throw new ApiError(`${label}：列表格式异常`)
  return list.map((item) => {
    const record = asObject(item)
    if (!record) throw new ApiError(`${label}：列表项格式异常`)
    return record
  })
}

const list = (path: string, label: string) => callApi(label, () => http.get(path), (body) => readBadgeList(body, label))
const done = (fallback: string) => (body: unknown) => {
  decodeData(body, fallback)
}

export interface BadgeCenter {
  items: Badge[]
  applications: BadgeApplication[]
}

export const badgeRepository = {
  async loadCenter(now: Date = new Date()): Promise<BadgeCenter> {
    const consoleLookup = providerRepository.mine().then(
      (console): { console: ConsoleFacts | null; failure: string } => ({ console, failure: '' }),
      (error: unknown) => ({ console: null, failure: consoleFailureReason(errorMessage(error, '')) }),
    )
    try {
      const [catalogue, mine, applications, consoleAnswer] = await Promise.all([
        list(BadgePath.catalogue, '获取勋章目录失败'),
        list(BadgePath.mine, '获取我的勋章失败'),
        list(BadgePath.applications, '获取勋章申请失败'),
        consoleLookup,
      ])
      return {
        items: mergeBadges({ catalogue, mine, applications, console: consoleAnswer.console, consoleFailure: consoleAnswer.failure, now }),
        applications: applications.map(normalizeBadgeApplication),
      }
    } catch (error) {
      throw error instanceof ApiError ? error : new ApiError(errorMessage(error, '获取勋章信息失败'))
    }
  },

  /** The desk's wall: every badge the provider may hold, lit where held; without the applications when they fail. */
  async wall(console: ProviderConsole, now = new Date()): Promise<BadgeWallEntry[]> {
    const fallback = '获取勋章目录失败'
    const rows = (body: unknown) => {
      const data = decodeData(body, fallback)
      return Array.isArray(data) ? objects(data, (item) => item) : objects(asObject(data)?.rows, (item) => item)
    }
    const [catalogue, mine, applications] = await Promise.all([
      callApi(fallback, () => http.get(BadgePath.catalogue), rows),
      callApi(fallback, () => http.get(BadgePath.mine), rows),
      callApi(fallback, () => http.get(BadgePath.applications), rows).catch(() => null),
    ])
    return badgeWallOf({ catalogue, mine, applications: applications ?? [], console, now })
  },

  apply(input: { badgeId: string; gameId?: string; formData: Record<string, string>; evidenceOssIds: string[] }): Promise<void> {
    const body: Record<string, unknown> = { formData: input.formData, evidenceOssIds: input.evidenceOssIds }
    if (input.gameId) body.gameId = input.gameId
    return callApi('提交勋章申请失败', () => http.post(BadgePath.apply(input.badgeId), body), done('提交勋章申请失败'))
  },

  cancelApplication(input: { applicationId: string; version: number }): Promise<void> {
    return callApi('取消勋章申请失败', () => http.put(BadgePath.cancel(input.applicationId), { version: input.version }), done('取消勋章申请失败'))
  },

  wear(input: { userBadgeId: string; worn: boolean }): Promise<void> {
    const fallback = input.worn ? '佩戴勋章失败' : '取消佩戴失败'
    return callApi(fallback, () => http.put(BadgePath.wear(input.userBadgeId), { worn: input.worn }), done(fallback))
  },
}
