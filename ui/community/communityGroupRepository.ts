// The directory of public community groups, by game.
import { ApiPath } from '@/core/apiPath'
import { decodeData, decodePage, int, nullableInt, objects, text, toApiError, type ApiPage } from '@/core/envelope'
import { http } from '@/core/http'

export interface CommunityGroup {
  groupNo: string
  imGroupId: string
  groupName: string
  introduction: string
  faceUrl: string
  gameId: string
  gameName: string
  gameIconUrl: string
  memberCount: number | null
}

export interface CommunityGroupGame {
  gameId: string
  gameName: string
  iconUrl: string
  groupCount: number
}

/** Pictures of other users' groups are shown only from web addresses. */
export function webUrl(value: unknown): string {
  const url = text(value)
  return /^https?:\/\//i.test(url) ? url : ''
}

export function readCommunityGroup(row: Record<string, unknown>): CommunityGroup {
  return {
    groupNo: text(row.groupNo),
    imGroupId: text(row.imGroupId),
    groupName: text(row.groupName),
    introduction: text(row.introduction),
    faceUrl: webUrl(row.faceUrl),
    gameId: text(row.gameId),
    gameName: text(row.gameName),
    gameIconUrl: webUrl(row.gameIconUrl),
    memberCount: nullableInt(row.memberCount),
  }
}

export function readCommunityGroupGames(data: unknown): CommunityGroupGame[] {
  return objects(data, (row) => ({ gameId: text(row.gameId), gameName: text(row.gameName), iconUrl: webUrl(row.iconUrl), groupCount: Math.max(0, int(row.groupCount)) })).filter(
    (game) => game.gameId,
  )
}

export const communityGroupRepository = {
  async list(options: { gameId?: string; pageNum: number; pageSize?: number }): Promise<ApiPage<CommunityGroup>> {
    const params: Record<string, string | number> = { pageNum: options.pageNum, pageSize: options.pageSize ?? 20 }
    const gameId = (options.gameId ?? '').trim()
    if (gameId) params.gameId = gameId
    try {
      return decodePage((await http.get(ApiPath.appGroupCommunity, { params })).data, readCommunityGroup, '加载社区群聊失败')
    } catch (error) {
      throw toApiError(error, '加载社区群聊失败')
    }
  },

  async games(): Promise<CommunityGroupGame[]> {
    try {
      return readCommunityGroupGames(decodeData((await http.get(ApiPath.appGroupCommunityGames)).data, '加载社区群聊游戏失败'))
    } catch (error) {
      throw toApiError(error, '加载社区群聊游戏失败')
    }
  },
}
