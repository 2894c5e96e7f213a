// The server's sticker area. So far the chat's "add to my stickers".
import { ApiPath } from '@/core/apiPath'
import { decodeData, toApiError } from '@/core/envelope'
import { http } from '@/core/http'

export const emojiRepository = {
  async addFavorite(assetId: string, scene = 'chat'): Promise<void> {
    try {
      const response = await http.post(`${ApiPath.appEmojiFavorite}/${encodeURIComponent(assetId)}`, { scene })
      decodeData(response.data, '收藏表情失败')
    } catch (error) {
      throw toApiError(error, '收藏表情失败')
    }
  },
}
