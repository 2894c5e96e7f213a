// The community's calls: the feed, one user's moments, a moment with its comments, publishing, likes,
// favourites, interaction notices, restrictions and the unread state the whole page shares.
import { reactive, ref } from 'vue'
import { ApiPath } from '@/core/apiPath'
import { asObject, decodeData, decodeObject, decodePage, envelopeBody, text, type ApiPage } from '@/core/envelope'
import { guardApi } from '@/core/apiCall'
import { http } from '@/core/http'
import { communityFeedCache } from './communityFeedCache'
import {
  readCommunityComment,
  readCommunityMoment,
  readCommunityNotice,
  readCommunityPrivilege,
  readUnreadSummary,
  type CommunityComment,
  type CommunityMoment,
  type CommunityNotice,
  type CommunityPrivilege,
  type CommunityUnreadSummary,
} from './communityRecords'

export * from './communityRecords'

export const communityUnreadState = reactive({
  interactionCounts: {} as Record<string, number>,
  unreadMomentsUserCount: 0,
  newFeedPostCount: 0,
})

/** The game the feed is filtered by (empty for all), shared by the pane and its side bar. */
export const communityGameFilter = ref('')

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
  communityGameFilter.value = ''
}

export function clearNewFeedCount(): void {
  communityUnreadState.newFeedPostCount = 0
}

/** Only ids made of digits are sent when several notices are marked read at once. */
export function digitIds(ids: readonly string[]): string[] {
  return ids.map((id) => String(id ?? '').trim()).filter((id) => /^\d+$/.test(id))
}

const enc = encodeURIComponent
const under = (...parts: string[]) => [ApiPath.community, ...parts].join('/')

function pageParams(pageNum: number, pageSize: number, extra: Record<string, string | undefined> = {}): Record<string, string | number> {
  const params: Record<string, string | number> = { pageNum, pageSize }
  for (const [key, value] of Object.entries(extra)) if (value !== undefined && value.trim() !== '') params[key] = value.trim()
  return params
}

async function done(fallback: string, run: () => Promise<{ data: unknown }>): Promise<void> {
  await guardApi(fallback, async () => {
    envelopeBody((await run()).data, fallback)
  })
}

async function loadUnreadCounts(): Promise<number> {
  return guardApi('加载社区互动未读数失败', async () => {
    const response = await http.get(`${ApiPath.community}/notice/unreadCounts`)
    return applyUnreadCounts(decodeData(response.data, '加载社区互动未读数失败'))
  })
}

export interface PublishInput {
  momentsType: string
  content: string
  gameId: string
  mediaKind: string
  media: { ossId: string; coverOssId?: string }[]
}

export const communityRepository = {
  feed(options: { pageNum: number; pageSize?: number; gameId?: string }): Promise<ApiPage<CommunityMoment>> {
    const fallback = '加载社区动态失败'
    return guardApi(fallback, async () => {
      const gameId = options.gameId ?? ''
      const response = await http.get(ApiPath.communityFeed, { params: pageParams(options.pageNum, options.pageSize ?? 20, { gameId }) })
      const page = decodePage(response.data, readCommunityMoment, fallback)
      if (options.pageNum === 1) communityFeedCache.writeFromRaw(response.data, gameId)
      return page
    })
  },

  newFeedCount(gameId = ''): Promise<number> {
    return guardApi('检查社区更新失败', async () => {
      const response = await http.get(ApiPath.communityNewFeedCount, { params: gameId.trim() ? { gameId: gameId.trim() } : {} })
      return count(decodeData(response.data, '检查社区更新失败'))
    })
  },

  userPage(options: { pageNum: number; pageSize?: number; userId?: string }): Promise<ApiPage<CommunityMoment>> {
    const fallback = '加载用户动态失败'
    return guardApi(fallback, async () => {
      const response = await http.get(ApiPath.communityUserPage, { params: pageParams(options.pageNum, options.pageSize ?? 20, { userId: options.userId }) })
      return decodePage(response.data, readCommunityMoment, fallback)
    })
  },

  detail(id: string): Promise<CommunityMoment> {
    return guardApi('加载动态详情失败', async () => decodeObject((await http.get(under(enc(id)))).data, readCommunityMoment, '加载动态详情失败'))
  },

  add(input: PublishInput): Promise<string> {
    const body: Record<string, unknown> = { momentsType: input.momentsType, content: input.content, gameId: input.gameId, mediaKind: input.mediaKind }
    if (input.media.length > 0) body.media = input.media.map((item) => (item.coverOssId ? { ossId: item.ossId, coverOssId: item.coverOssId } : { ossId: item.ossId }))
    return guardApi('发布动态失败', async () => text(decodeData((await http.post(ApiPath.community, body)).data, '发布动态失败')))
  },

  deleteMoment(id: string): Promise<void> {
    return done('删除动态失败', () => http.delete(under(enc(id))))
  },

  comments(momentId: string, pageNum: number, pageSize = 10): Promise<ApiPage<CommunityComment>> {
    return guardApi('加载评论失败', async () =>
      decodePage((await http.get(under(enc(momentId), 'comments'), { params: { pageNum, pageSize } })).data, readCommunityComment, '加载评论失败'),
    )
  },

  replies(commentId: string, pageNum: number, pageSize = 10): Promise<ApiPage<CommunityComment>> {
    return guardApi('加载回复失败', async () =>
      decodePage((await http.get(under('comment', enc(commentId), 'replies'), { params: { pageNum, pageSize } })).data, readCommunityComment, '加载回复失败'),
    )
  },

  comment(momentId: string, input: { content: string; replyUserId?: string; replyCommentId?: string }): Promise<CommunityComment> {
    const body: Record<string, string> = { content: input.content }
    if (input.replyUserId) body.replyUserId = input.replyUserId
    if (input.replyCommentId) body.replyCommentId = input.replyCommentId
    return guardApi('评论失败', async () => decodeObject((await http.post(under(enc(momentId), 'comment'), body)).data, readCommunityComment, '评论失败'))
  },

  deleteComment(id: string): Promise<void> {
    return done('删除评论失败', () => http.delete(under('comment', enc(id))))
  },

  like(momentId: string, on: boolean): Promise<void> {
    return done(on ? '点赞失败' : '取消点赞失败', () => http.post(under(enc(momentId), on ? 'like' : 'unlike'), {}))
  },

  likeComment(commentId: string, on: boolean): Promise<void> {
    return done(on ? '点赞评论失败' : '取消点赞评论失败', () => http.post(under('comment', enc(commentId), on ? 'like' : 'unlike'), {}))
  },

  myPrivilege(): Promise<CommunityPrivilege> {
    return guardApi('加载社区限制状态失败', async () => readCommunityPrivilege(decodeData((await http.get(ApiPath.communityMyPrivilege)).data, '加载社区限制状态失败')))
  },

  unreadSummary(): Promise<CommunityUnreadSummary> {
    return guardApi('加载社区未读汇总失败', async () => readUnreadSummary(decodeData((await http.get(ApiPath.communityUnreadSummary)).data, '加载社区未读汇总失败')))
  },

  markAllUnreadRead(): Promise<void> {
    return done('标记全部已读失败', () => http.post(ApiPath.communityUnreadReadAll, {}))
  },

  favoritePage(pageNum: number, pageSize = 20): Promise<ApiPage<CommunityMoment>> {
    return guardApi('加载动态收藏失败', async () =>
      decodePage((await http.get(under('favorite', 'page'), { params: { pageNum, pageSize } })).data, readCommunityMoment, '加载动态收藏失败'),
    )
  },

  favorite(momentId: string, on: boolean): Promise<void> {
    const path = under('favorite', enc(momentId))
    return done(on ? '收藏失败' : '取消收藏失败', () => (on ? http.post(path, {}) : http.delete(path)))
  },

  notices(pageNum: number, pageSize = 20): Promise<ApiPage<CommunityNotice>> {
    return guardApi('加载互动通知失败', async () =>
      decodePage((await http.get(under('notice', 'page'), { params: { pageNum, pageSize } })).data, readCommunityNotice, '加载互动通知失败'),
    )
  },

  loadUnreadCounts,
  noticeUnreadTotal: loadUnreadCounts,

  markNoticeRead(id: string): Promise<void> {
    return done('标记互动通知已读失败', () => http.post(under('notice', enc(id), 'read'), {}))
  },

  /** Marks the notices read whose ids are made of digits, and answers the ids it sent. */
  async markNoticesRead(ids: readonly string[]): Promise<string[]> {
    const sent = digitIds(ids)
    if (sent.length === 0) return []
    await done('标记已读失败', () => http.post(under('notice', 'read'), sent))
    return sent
  },

  searchByPublicUserId(userId: string, pageNum = 1, pageSize = 10): Promise<ApiPage<CommunityMoment>> {
    return guardApi('加载动态失败', async () => decodePage((await http.get(ApiPath.communitySearch, { params: { userId, pageNum, pageSize } })).data, readCommunityMoment, '加载动态失败'))
  },
}
