// Favourites of chat messages: the server keeps a copy of each saved message and transfers its media to
// the platform's storage, so a favourite stays viewable after the chat message expires.
import { ApiPath } from '@/core/apiPath'
import { callApi } from '@/core/apiCall'
import { ApiError, asObject, bool, decodeData, objects, text } from '@/core/envelope'
import { http } from '@/core/http'
import { mapMessageFavorite, mapFavoriteCounts, type MessageFavorite, type MessageFavoriteCounts } from './favorites/favoriteModel'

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

export type MessageFavoriteAdd = FavoriteInput

const wholeAtLeastOne = (value: number, fallback: number) => (Number.isInteger(value) && value >= 1 ? value : fallback)

export const favoriteRepository = {
  add(input: FavoriteInput): Promise<{ id: string; duplicated: boolean }> {
    return callApi('收藏失败', () => http.post(ApiPath.appFavoriteAdd, input), (body) => {
      const data = asObject(decodeData(body, '收藏失败'))
      return data ? { id: text(data.id), duplicated: bool(data.duplicated) } : { id: '', duplicated: false }
    })
  },

  page(query: { pageNum?: number; pageSize?: number; elemType?: number } = {}): Promise<{ items: MessageFavorite[]; total: number }> {
    const params: Record<string, unknown> = { pageNum: wholeAtLeastOne(query.pageNum ?? 1, 1), pageSize: wholeAtLeastOne(query.pageSize ?? 20, 20) }
    if (query.elemType !== undefined) params.elemType = query.elemType
    return callApi('获取收藏失败', () => http.get(ApiPath.appFavoritePage, { params }), (body) => {
      const data = asObject(decodeData(body, '获取收藏失败'))
      if (!data) throw new ApiError('收藏列表返回格式异常')
      const list = Array.isArray(data.rows) ? data.rows : Array.isArray(data.items) ? data.items : Array.isArray(data.list) ? data.list : []
      const items = objects(list, mapMessageFavorite)
      const total = Number(data.total)
      return { items, total: Number.isFinite(total) && total >= 0 ? Math.trunc(total) : items.length }
    })
  },

  counts(): Promise<MessageFavoriteCounts> {
    return callApi('获取收藏统计失败', () => http.get(ApiPath.appFavoriteCounts), (body) => mapFavoriteCounts(decodeData(body, '获取收藏统计失败')))
  },

  async delete(id: string): Promise<void> {
    const key = text(id)
    if (!key) return
    await callApi('删除收藏失败', () => http.delete(`${ApiPath.appFavoriteAdd}/${encodeURIComponent(key)}`), (body) => {
      decodeData(body, '删除收藏失败')
    })
  },
}
