// The server's do-not-disturb record of a conversation, so the platform's own pushes follow the mute.
import { ApiPath } from '@/core/apiPath'
import { asObject, envelopeCode, isSuccessCode, text, toApiError, ApiError } from '@/core/envelope'
import { http } from '@/core/http'

const FALLBACK = '更新会话免打扰失败'

export const conversationDndRepository = {
  /** `conversationId` is the business id ("c2c_<user>" or "group_<group>"); an empty id sends nothing. */
  async setMuted(conversationId: string, muted: boolean): Promise<void> {
    const id = (conversationId ?? '').trim()
    if (!id) return
    let body: unknown
    try {
      body = (await http.put(ApiPath.appUserConversationNotifUpsert, { conversationId: id, muted, muteForever: muted })).data
    } catch (error) {
      throw toApiError(error, FALLBACK)
    }
    if (!isSuccessCode(envelopeCode(body))) throw new ApiError(text(asObject(body)?.msg) || FALLBACK, envelopeCode(body))
  },
}
