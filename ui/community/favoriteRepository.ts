// Favourites of chat messages. So far the one call the chat's message menu makes.
import { ApiPath } from '@/core/apiPath'
import { asObject, bool, decodeData, text, toApiError } from '@/core/envelope'
import { http } from '@/core/http'

export interface FavoriteInput {
  conversationId: string
  msgKey: string
  elemType: number
  fromUserId: string
  fromName: string
  fromAvatar: string
  msgTime: number
  summary: string
  textContent?: string
  fileName?: string
  fileSize?: number
  originMediaUrl?: string
  originCoverUrl?: string
  duration?: number
}

export const favoriteRepository = {
  async add(input: FavoriteInput): Promise<{ id: string; duplicated: boolean }> {
    try {
      const response = await http.post(ApiPath.appFavoriteAdd, input)
      const data = asObject(decodeData(response.data, '收藏失败')) ?? {}
      return { id: text(data.id), duplicated: bool(data.duplicated) }
    } catch (error) {
      throw toApiError(error, '收藏失败')
    }
  },
}
