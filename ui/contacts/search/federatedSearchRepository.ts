// The platform's federated search: one user by id, and the community moments of a user.
import { ApiPath } from '@/core/apiPath'
import { asObject, decodePage, envelopeCode, isSuccessCode, serverTime, toWorkbenchError, type ApiPage } from '@/core/envelope'
import { http } from '@/core/http'

export interface FederatedUserHit {
  userId: string
  imUserId: string
  username: string
  nickname: string
  remark: string
  avatarUrl: string
  following: boolean
  isSelf: boolean
}

export interface CommunitySearchHit {
  id: string
  author: string
  authorAvatarUrl: string
  content: string
  createdAt: Date | null
}

const str = (value: unknown) => (typeof value === 'string' ? value.trim() : typeof value === 'number' && Number.isFinite(value) ? String(value) : '')

export function userHitName(hit: FederatedUserHit): string {
  return hit.remark || hit.nickname || hit.username || '用户'
}

export function mapUserHit(raw: unknown): FederatedUserHit | null {
  const data = asObject(raw)
  const userId = str(data?.userId)
  if (!data || !userId) return null
  return {
    userId,
    imUserId: str(data.imUserId) || userId,
    username: str(data.username),
    nickname: str(data.nickname),
    remark: str(data.remark),
    avatarUrl: str(data.avatar),
    following: data.following === true,
    isSelf: data.isSelf === true || data.self === true,
  }
}

export function mapCommunityHit(data: Record<string, unknown>): CommunitySearchHit {
  const firstPresent = (...keys: string[]) => {
    const key = keys.find((name) => data[name] !== undefined && data[name] !== null)
    return key ? str(data[key]) : ''
  }
  return {
    id: str(data.id) || str(data.momentsId),
    author: firstPresent('userName', 'authorName', 'nickname', 'username') || '用户',
    authorAvatarUrl: firstPresent('userAvatarUrl', 'avatarUrl', 'avatar'),
    content: typeof data.content === 'string' ? data.content : '',
    createdAt: serverTime(data.createTime),
  }
}

export const federatedSearchRepository = {
  async searchUserById(userId: string): Promise<FederatedUserHit | null> {
    const response = await http.get(ApiPath.federatedUserSearch, { params: { userId: userId.trim() } })
    const body = asObject(response.data)
    if (!body || !isSuccessCode(envelopeCode(body))) throw new Error(str(body?.msg) || '搜索用户失败')
    return mapUserHit(body.data)
  },
  async searchCommunity(userId: string, pageNum = 1, pageSize = 20): Promise<ApiPage<CommunitySearchHit>> {
    try {
      const response = await http.get(ApiPath.communitySearch, { params: { userId: userId.trim(), pageNum, pageSize } })
      return decodePage(response.data, mapCommunityHit, '加载该用户的社区内容失败')
    } catch (error) {
      throw toWorkbenchError(error, '加载该用户的社区内容失败')
    }
  },
}
