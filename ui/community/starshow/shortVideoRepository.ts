// Star-show calls: the next video (the server picks it), favouriting and the favourite list.
// `favoriteRevision` rises after every favourite change so the favourites view reloads its list.
import { ref } from 'vue'
import { ApiPath } from '@/core/apiPath'
import { callApi } from '@/core/apiCall'
import { ApiError, decodeData, decodePage, int, type ApiPage } from '@/core/envelope'
import { http } from '@/core/http'
import { favoriteBody, mapFavoriteRecord, mapShortVideo, NO_VIDEO, type ShortVideo, type ShortVideoFavoriteRecord } from './starShowRules'

export const favoriteRevision = ref(0)

const done = (fallback: string) => (body: unknown) => {
  decodeData(body, fallback)
}

export const shortVideoRepository = {
  fetchNext(index: number): Promise<ShortVideo> {
    return callApi('视频加载失败', () => http.get(ApiPath.shortVideoPage), (body) => {
      try {
        return mapShortVideo(decodeData(body, '视频加载失败'), index)
      } catch (error) {
        if (error instanceof ApiError) throw error
        throw new ApiError(NO_VIDEO)
      }
    })
  },

  async favorite(item: ShortVideo): Promise<void> {
    const body = favoriteBody(item)
    if (!body) return
    await callApi('收藏星秀失败', () => http.post(ApiPath.shortVideoFavorite, body), done('收藏星秀失败'))
    favoriteRevision.value += 1
  },

  async unfavorite(resourceId: string): Promise<void> {
    await callApi('取消收藏失败', () => http.delete(`${ApiPath.shortVideoFavorite}/${encodeURIComponent(resourceId)}`), done('取消收藏失败'))
    favoriteRevision.value += 1
  },

  favoritePage(pageNum = 1, pageSize = 20): Promise<ApiPage<ShortVideoFavoriteRecord>> {
    return callApi('加载收藏的星秀失败', () => http.get(ApiPath.shortVideoFavoritePage, { params: { pageNum, pageSize } }), (body) =>
      decodePage(body, mapFavoriteRecord, '加载收藏的星秀失败'),
    )
  },

  favoriteCount(): Promise<number> {
    return callApi('加载星秀收藏数量失败', () => http.get(ApiPath.shortVideoFavoriteCount), (body) => Math.max(0, int(decodeData(body, '加载星秀收藏数量失败'))))
  },
}
