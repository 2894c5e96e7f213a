// Message calls: send, resend, revoke, modify, delete, history pages, merged lists, translation,
// voice to text, read marks and read receipts.
import { EVENT, TYPES } from '../constants'
import { type Handler, type Json, PAGE_SIZE, REVOKE_LIMIT_MS, translationOf, WorldError } from '../wire'
import type { WorldControls } from '../worldControls'

export function messageHandlers(w: WorldControls): Record<string, Handler> {
  return {
    sendMessage: (session, [message, options]) => {
      const m = (message ?? {}) as Json
      const onlineOnly = ((options ?? {}) as Json).onlineUserOnly === true
      if (onlineOnly) {
        // Online-only messages (typing status) are delivered but never stored.
        const view = { ...m, from: session.userId, time: Math.floor(w.now() / 1000), status: 'success', flow: 'in', conversationID: m.conversationType === TYPES.CONV_GROUP ? m.conversationID : `C2C${String(session.userId)}` }
        const targets = m.conversationType === TYPES.CONV_GROUP ? w.recipientsOf(m) : [String(m.to)]
        for (const userId of targets) if (userId !== session.userId) w.emitUser(userId, EVENT.MESSAGE_RECEIVED, [view])
        return { message: { ...m, status: 'success' } }
      }
      return { message: w.store(m, String(session.userId), session) }
    },
    resendMessage: (session, [message]) => ({ message: w.store((message ?? {}) as Json, String(session.userId), session) }),
    revokeMessage: (session, [message]) => {
      const s = w.stored(message)
      const me = String(session.userId)
      if (s.msg.isRevoked) throw new WorldError(20023, 'message already revoked')
      if (s.msg.from !== me) {
        const g = s.msg.conversationType === TYPES.CONV_GROUP ? w.groups.get(String(s.msg.to)) : undefined
        if (!g || (g.members.get(me)?.role ?? 'Member') === 'Member') throw new WorldError(10007, 'no permission')
      } else if (w.now() - Number(s.msg.time) * 1000 > REVOKE_LIMIT_MS) {
        throw new WorldError(20016, 'revoke time limit exceeded')
      }
      w.markRevoked(s, me, session)
      return { message: w.viewOf(s, me) }
    },
    modifyMessage: (session, [message]) => {
      const m = (message ?? {}) as Json
      const s = w.stored(m)
      if (s.msg.isRevoked) throw new WorldError(20023, 'message already revoked')
      const me = String(session.userId)
      if (s.msg.from !== me) {
        // Only administrators change others' messages (the administrator's revoke is such a change).
        const g = s.msg.conversationType === TYPES.CONV_GROUP ? w.groups.get(String(s.msg.to)) : undefined
        if (!g || (g.members.get(me)?.role ?? 'Member') === 'Member') throw new WorldError(10007, 'no permission')
      }
      w.applyModify(s, m.payload, m.cloudCustomData, session)
      return { message: w.viewOf(s, me) }
    },
    deleteMessage: (session, [list]) => {
      const me = String(session.userId)
      const items = Array.isArray(list) ? list : []
      for (const m of items) w.stored(m).hiddenFor.add(me)
      return { messageList: items }
    },
    getMessageList: (session, [opts]) => {
      const o = (opts ?? {}) as Json
      const me = String(session.userId)
      const id = String(o.conversationID ?? '')
      const key = id.startsWith('GROUP') ? `group:${id.slice(5)}` : id.startsWith('C2C') ? w.c2cKey(me, id.slice(3)) : ''
      if (id.startsWith('GROUP') && !w.groups.get(id.slice(5))?.members.has(me)) throw new WorldError(10007, 'not a member')
      const all = (w.messages.get(key) ?? []).filter((s) => !s.hiddenFor.has(me))
      let end = all.length
      if (o.nextReqMessageID) {
        const at = all.findIndex((s) => s.msg.ID === o.nextReqMessageID)
        end = at >= 0 ? at : 0
      }
      const count = Math.min(Math.max(Number(o.count) || PAGE_SIZE, 1), PAGE_SIZE)
      const start = Math.max(0, end - count)
      const page = all.slice(start, end).map((s) => w.viewOf(s, me))
      return { messageList: page, nextReqMessageID: start > 0 ? String(all[start].msg.ID) : '', isCompleted: start === 0 }
    },
    downloadMergerMessage: (_session, [message]) => {
      // Answers the merged message with its messages filled in, as the SDK does after the download.
      const m = (message ?? {}) as Json
      const payload = (m.payload ?? {}) as Json
      const key = String(payload.downloadKey ?? '')
      if (!key) return { ...m, payload: { ...payload, messageList: Array.isArray(payload.messageList) ? payload.messageList : [] } }
      const list = w.mergers.get(key)
      if (!list) throw new WorldError(20022, 'merged messages not found')
      return { ...m, payload: { ...payload, messageList: list } }
    },
    translateText: (_session, [opts]) => {
      // A fixed rule, so that tests know the answer: the target language in brackets before the text.
      const o = (opts ?? {}) as Json
      const list = Array.isArray(o.sourceTextList) ? o.sourceTextList.map(String) : []
      const target = String(o.targetLanguage ?? 'zh') || 'zh'
      return { translatedTextList: list.map((t) => translationOf(t, target)) }
    },
    convertVoiceToText: (_session, [opts]) => {
      const message = ((opts ?? {}) as Json).message as Json | undefined
      const id = String(message?.ID ?? '')
      const known = w.transcripts.get(id)
      if (known !== undefined) return { result: known }
      const stored = w.byId.get(id)
      const payload = ((stored?.msg ?? message)?.payload ?? {}) as Json
      if ((stored?.msg ?? message)?.type !== TYPES.MSG_AUDIO) throw new WorldError(20001, 'not a voice message')
      return { result: `语音内容（${Math.max(1, Number(payload.second) || 1)}秒）` }
    },
    setMessageRead: (session, [opts]) => {
      const me = String(session.userId)
      const id = String(((opts ?? {}) as Json).conversationID ?? '')
      w.state(me, id).unreadCount = 0
      if (id.startsWith('C2C')) {
        const peer = id.slice(3)
        const newlyRead: Json[] = []
        for (const s of w.messages.get(w.c2cKey(me, peer)) ?? []) {
          if (s.msg.from === peer && !s.readBy.has(me)) {
            s.readBy.add(me)
            newlyRead.push(w.viewOf(s, peer))
          }
        }
        if (newlyRead.length) {
          w.emitUser(peer, EVENT.MESSAGE_READ_BY_PEER, newlyRead)
          w.conversationsChanged(peer)
        }
      }
      w.conversationsChanged(me)
      return {}
    },
    sendMessageReadReceipt: (session, [list]) => {
      const me = String(session.userId)
      for (const m of Array.isArray(list) ? list : []) {
        const s = w.stored(m)
        if (s.msg.from === me || s.readBy.has(me)) continue
        s.readBy.add(me)
        const sender = String(s.msg.from)
        if (s.msg.conversationType === TYPES.CONV_GROUP) {
          const info = w.viewOf(s, sender).readReceiptInfo as Json | undefined
          w.emitUser(sender, EVENT.MESSAGE_READ_RECEIPT_RECEIVED, [
            { groupID: s.msg.to, messageID: s.msg.ID, readCount: info?.readCount ?? 0, unreadCount: info?.unreadCount ?? 0 },
          ])
        } else {
          w.emitUser(sender, EVENT.MESSAGE_READ_BY_PEER, [w.viewOf(s, sender)])
          w.conversationsChanged(sender)
        }
      }
      return {}
    },
    getMessageReadReceiptList: (session, [list]) => ({
      messageList: (Array.isArray(list) ? list : []).map((m) => {
        const s = w.byId.get(String((m as Json)?.ID ?? ''))
        return s ? w.viewOf(s, String(session.userId)) : m
      }),
    }),
    getGroupMessageReadMemberList: (_session, [opts]) => {
      const o = (opts ?? {}) as Json
      const s = w.stored(o.message)
      const g = w.group(s.msg.to)
      const others = [...g.members.keys()].filter((u) => u !== s.msg.from)
      const wanted = Number(o.filter) === 1 ? others.filter((u) => !s.readBy.has(u)) : others.filter((u) => s.readBy.has(u))
      const start = Math.max(0, Number(o.cursor) || 0)
      const count = Math.min(Math.max(Number(o.count) || 100, 1), 100)
      const ids = wanted.slice(start, start + count)
      const done = start + count >= wanted.length
      return {
        messageID: s.msg.ID,
        readUserIDList: Number(o.filter) === 1 ? [] : ids,
        unreadUserIDList: Number(o.filter) === 1 ? ids : [],
        cursor: done ? '' : String(start + count),
        isCompleted: done,
      }
    },

  }
}
