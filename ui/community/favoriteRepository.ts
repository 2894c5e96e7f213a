// Favourites of chat messages as the favourites view reads them: their pages, counts and deletion. The
// server keeps a copy of each saved message and its media, so a favourite outlives the chat message.
import { ApiPath } from '@/core/apiPath'
import { callApi } from '@/core/apiCall'
import { ApiError, asObject, decodeData, objects, text } from '@/core/envelope'
import { http } from '@/core/http'
import { mapMessageFavorite, mapFavoriteCounts, type MessageFavorite, type MessageFavoriteCounts } from './favorites/favoriteModel'

const wholeAtLeastOne = (value: number, fallback: number) => (Number.isInteger(value) && value >= 1 ? value : fallback)

export const favoriteRepository = {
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
