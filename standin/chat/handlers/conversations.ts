// Conversation calls: the list, one profile, drafts, pinning, reminders, deleting and clearing history.
import { EVENT } from '../constants'
import { type Handler, type Json, WorldError } from '../wire'
import type { WorldControls } from '../worldControls'

export function conversationHandlers(w: WorldControls): Record<string, Handler> {
  return {
    getConversationList: (session, [opts]) => {
      const all = w.conversationsOf(String(session.userId))
      const o = (opts && typeof opts === 'object' && !Array.isArray(opts) ? opts : {}) as Json
      if (Array.isArray(opts)) {
        const ids = opts.map(String)
        return { conversationList: all.filter((c) => ids.includes(String(c.conversationID))), isSyncCompleted: true }
      }
      // Pages by cursor (the last conversation id of the previous page) and count.
      const cursor = String(o.nextReqMessageID ?? o.cursor ?? '')
      const start = cursor ? all.findIndex((c) => c.conversationID === cursor) + 1 : 0
      const count = Number(o.count) > 0 ? Math.floor(Number(o.count)) : all.length
      const page = all.slice(start, start + count)
      const finished = start + count >= all.length
      return {
        conversationList: page,
        isSyncCompleted: true,
        nextReqMessageID: finished || !page.length ? '' : String(page[page.length - 1].conversationID),
        isFinished: finished,
      }
    },
    getConversationProfile: (session, [arg]) => {
      const me = String(session.userId)
      const id = String(typeof arg === 'string' ? arg : ((arg ?? {}) as Json).conversationID ?? '')
      const c = w.conversationsOf(me).find((x) => x.conversationID === id)
      if (c) return { conversation: c }
      // A conversation without messages yet (a chat opened from a profile) still has a profile.
      const empty = w.emptyConversation(me, id)
      if (!empty) throw new WorldError(6017, 'conversation does not exist')
      return { conversation: empty }
    },
    setConversationDraft: (session, [opts]) => {
      const o = (opts ?? {}) as Json
      const me = String(session.userId)
      w.state(me, String(o.conversationID)).draftText = String(o.draftText ?? '')
      w.conversationsChanged(me)
      return {}
    },
    pinConversation: (session, [opts]) => {
      const o = (opts ?? {}) as Json
      w.state(String(session.userId), String(o.conversationID)).isPinned = o.isPinned === true
      w.conversationsChanged(String(session.userId))
      return {}
    },
    setMessageRemindType: (session, [opts]) => {
      const o = (opts ?? {}) as Json
      const me = String(session.userId)
      const ids = o.groupID ? [`GROUP${String(o.groupID)}`] : (Array.isArray(o.userIDList) ? o.userIDList : []).map((u) => `C2C${String(u)}`)
      for (const id of ids) w.state(me, id).messageRemindType = String(o.messageRemindType ?? '')
      w.conversationsChanged(me)
      return {}
    },
    deleteConversation: (session, [opts]) => {
      const me = String(session.userId)
      const ids = typeof opts === 'string' ? [opts] : (((opts ?? {}) as Json).conversationIDList as string[] | undefined) ?? []
      for (const id of ids) {
        const st = w.state(me, id)
        st.hidden = true
        st.unreadCount = 0
      }
      w.emitUser(me, EVENT.CONVERSATION_LIST_UPDATED, w.conversationsOf(me))
      w.emitUser(me, EVENT.TOTAL_UNREAD_MESSAGE_COUNT_UPDATED, w.totalUnread(me))
      return { conversationIDList: ids }
    },
    clearHistoryMessage: (session, [id]) => {
      const me = String(session.userId)
      const cid = String(id ?? '')
      const key = cid.startsWith('GROUP') ? `group:${cid.slice(5)}` : w.c2cKey(me, cid.slice(3))
      for (const s of w.messages.get(key) ?? []) s.hiddenFor.add(me)
      w.state(me, cid).unreadCount = 0
      w.conversationsChanged(me)
      return {}
    },

  }
}
