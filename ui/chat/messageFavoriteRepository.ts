// Saving a chat message as a favourite: the server keeps a copy of the message and transfers its media to
// the platform's storage, so the favourite stays viewable after the chat message expires.
import { ApiPath } from '@/core/apiPath'
import { callApi } from '@/core/apiCall'
import { asObject, bool, decodeData, text } from '@/core/envelope'
import { http } from '@/core/http'

/** The body of an add request, built from a chat message. */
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
  locationDesc?: string
  latitude?: number
  longitude?: number
}

export const messageFavoriteRepository = {
  add(input: FavoriteInput): Promise<{ id: string; duplicated: boolean }> {
    return callApi('收藏失败', () => http.post(ApiPath.appFavoriteAdd, input), (body) => {
      const data = asObject(decodeData(body, '收藏失败'))
      return data ? { id: text(data.id), duplicated: bool(data.duplicated) } : { id: '', duplicated: false }
    })
  },
}
