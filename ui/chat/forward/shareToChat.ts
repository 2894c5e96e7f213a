// The one share flow of the main window, wired to the chat state, the chat service, the friend list,
// the joined groups and the game catalogue. The chat pane's "转发", the favourites, the provider page's
// share and the community's "bv:share-community-moment" all open it.
import { toast } from '@/core/toast'
import { buildMomentShareCard, type ShareableMoment } from './momentShareCard'
import { relationStore } from '@/contacts'
import { imService } from '@/im'
import { gameCatalogService } from '@/market'
import { canForwardMessage } from '../messageMenu'
import { wantsReadReceipt } from '../readStatus'
import { chatState } from '../state/chatState'
import { createShareFlow, type ShareFlow, type ShareMoment } from './shareFlow'

export const SHARE_MOMENT_EVENT = 'bv:share-community-moment'

let flow: ShareFlow | null = null

async function momentCard(moment: ShareMoment) {
  const item = moment as unknown as ShareableMoment
  const gameId = typeof item.gameId === 'string' ? item.gameId.trim() : ''
  const game = gameId ? ((await gameCatalogService.catalogMap()).get(gameId) ?? null) : null
  return buildMomentShareCard({ ...item, media: Array.isArray(item.media) ? item.media : [], mediaCount: Number(item.mediaCount) || 0 }, game)
}

export function shareToChat(): ShareFlow {
  if (flow) return flow
  flow = createShareFlow({
    ops: () => imService,
    upsertMessage: (id, message) => chatState.upsertMessage(id, message),
    markFailed: (id, messageId) => chatState.setMessageStatus(id, messageId, 'fail'),
    refreshListSoon: (ms) => chatState.scheduleConversationRefresh(ms),
    needReadReceipt: wantsReadReceipt,
    canForward: (message) => canForwardMessage(message),
    rows: () => chatState.rows.value,
    friends: () => relationStore.friendList.value,
    groups: () => imService.getGroupList(),
    openConversationTitle: () => {
      const id = chatState.view.openId
      return chatState.rows.value.find((row) => row.id === id)?.title || id.replace(/^(C2C|GROUP)/i, '')
    },
    momentCard,
    notify: { success: toast.success, error: toast.error, info: toast.info, warning: toast.warning },
  })
  return flow
}

/** Leaving an account: a picker of the old account closes. */
export function resetShareToChat(): void {
  flow?.close()
}
