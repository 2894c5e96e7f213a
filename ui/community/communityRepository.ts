// Community calls. So far the interaction-notice unread counts that the home view's badge reads, and one
// user's moments (the provider profile's posts).
import { reactive } from 'vue'
import { ApiPath } from '@/core/apiPath'
import { asObject, decodeData, decodePage, int, objects, serverTime, text, toApiError, type ApiPage } from '@/core/envelope'
import { http } from '@/core/http'

export const communityUnreadState = reactive({
  interactionCounts: {} as Record<string, number>,
  unreadMomentsUserCount: 0,
  newFeedPostCount: 0,
})

function count(value: unknown): number {
  const n = Math.trunc(Number(value))
  return Number.isFinite(n) ? n : 0
}

/** Fills the unread state from an answer and answers the notice total (the sum of the counts, each at least 0). */
export function applyUnreadCounts(data: unknown): number {
  const answer = asObject(data) ?? {}
  const nested = asObject(answer.counts)
  const source = nested ?? answer
  const counts: Record<string, number> = {}
  for (const [key, value] of Object.entries(source)) counts[key] = count(value)
  communityUnreadState.interactionCounts = counts
  communityUnreadState.unreadMomentsUserCount = nested ? count(answer.unreadMomentsUserCount) : 0
  communityUnreadState.newFeedPostCount = nested ? count(answer.newFeedPostCount) : 0
  return Object.values(counts).reduce((sum, value) => sum + Math.max(0, value), 0)
}

export function resetCommunityUnreadState(): void {
  communityUnreadState.interactionCounts = {}
  communityUnreadState.unreadMomentsUserCount = 0
  communityUnreadState.newFeedPostCount = 0
}

async function loadUnreadCounts(): Promise<number> {
  try {
    const response = await http.get(`${ApiPath.community}/notice/unreadCounts`)
    return applyUnreadCounts(decodeData(response.data, '加载社区互动未读数失败'))
  } catch (error) {
    throw toApiError(error, '加载社区互动未读数失败')
  }
}

export interface CommunityMomentMedia {
  kind: string
  url: string
  coverUrl: string
}

/** The fields of a moment that the provider profile's tiles and the shared-moment card read; the
 *  community area completes the record. */
export interface CommunityMoment {
  id: string
  userId: string
  userName: string
  userPublicId: string
  userAvatarUrl: string
  content: string
  gameId: string
  mediaKind: string
  mediaCount: number
  media: CommunityMomentMedia[]
  locationName: string
  createTime: Date | null
}

export function readCommunityMoment(row: Record<string, unknown>): CommunityMoment {
  return {
    id: text(row.id),
    userId: text(row.userId),
    userName: text(row.userName) || '用户',
    userPublicId: text(row.userPublicId),
    userAvatarUrl: text(row.userAvatarUrl),
    content: text(row.content),
    gameId: text(row.gameId),
    mediaKind: text(row.mediaKind),
    mediaCount: int(row.mediaCount),
    media: objects(row.media, (item) => ({ kind: text(item.mediaKind ?? item.kind), url: text(item.url) || text(item.mediaUrl), coverUrl: text(item.coverUrl) })).filter((item) => item.url),
    locationName: text(row.locationName),
    createTime: serverTime(row.createTime),
  }
}

async function searchByPublicUserId(userId: string, pageNum = 1, pageSize = 10): Promise<ApiPage<CommunityMoment>> {
  try {
    const response = await http.get(ApiPath.communitySearch, { params: { userId, pageNum, pageSize } })
    return decodePage(response.data, readCommunityMoment, '加载动态失败')
  } catch (error) {
    throw toApiError(error, '加载动态失败')
  }
}

export const communityRepository = {
  loadUnreadCounts,
  noticeUnreadTotal: loadUnreadCounts,
  searchByPublicUserId,
}
