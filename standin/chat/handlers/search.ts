// Cloud search over messages, users, groups and group members.
import { TYPES } from '../constants'
import { type Handler, type Json } from '../wire'
import type { WorldControls } from '../worldControls'

export function searchHandlers(w: WorldControls): Record<string, Handler> {
  return {
    searchCloudMessages: (session, [opts]) => {
      const o = (opts ?? {}) as Json
      const me = String(session.userId)
      const words = ((o.keywordList as unknown[] | undefined) ?? []).map((w) => String(w).toLowerCase()).filter(Boolean)
      const results: Json[] = []
      for (const c of w.conversationsOf(me)) {
        if (o.conversationID && c.conversationID !== o.conversationID) continue
        const id = String(c.conversationID)
        const key = id.startsWith('GROUP') ? `group:${id.slice(5)}` : w.c2cKey(me, id.slice(3))
        const hits = (w.messages.get(key) ?? []).filter((s) => {
          if (s.hiddenFor.has(me) || s.msg.isRevoked) return false
          const payload = (s.msg.payload ?? {}) as Json
          const text = `${String(payload.text ?? '')}\n${String(payload.fileName ?? '')}\n${String(payload.description ?? '')}`.toLowerCase()
          return words.some((w) => text.includes(w))
        })
        if (hits.length) results.push({ conversationID: id, messageCount: hits.length, messageList: hits.reverse().map((s) => w.viewOf(s, me)) })
      }
      // Pages of conversations: the cursor is the position of the next one.
      const start = Math.max(0, Number(o.cursor) || 0)
      const count = Math.min(Math.max(Number(o.count) || 20, 1), 100)
      const page = results.slice(start, start + count)
      const next = start + count < results.length ? String(start + count) : ''
      return { totalCount: results.reduce((n, r) => n + Number(r.messageCount), 0), searchResultList: page, cursor: next }
    },
    searchCloudUsers: (_session, [opts]) => {
      const words = ((((opts ?? {}) as Json).keywordList as unknown[] | undefined) ?? []).map((w) => String(w).toLowerCase())
      const list = [...w.users.values()].filter((u) => words.some((w) => w && (u.userID.toLowerCase().includes(w) || u.nick.toLowerCase().includes(w))))
      return { totalCount: list.length, searchResultList: list.map((u) => ({ ...u })), cursor: '' }
    },
    searchCloudGroups: (_session, [opts]) => {
      const words = ((((opts ?? {}) as Json).keywordList as unknown[] | undefined) ?? []).map((w) => String(w).toLowerCase())
      const list = [...w.groups.values()].filter(
        (g) => g.type !== TYPES.GRP_AVCHATROOM && words.some((w) => w && (g.groupID.toLowerCase().includes(w) || g.name.toLowerCase().includes(w))),
      )
      return { totalCount: list.length, searchResultList: list.map((g) => w.groupView(g)), cursor: '' }
    },
    searchCloudGroupMembers: (_session, [opts]) => {
      const o = (opts ?? {}) as Json
      const words = ((o.keywordList as unknown[] | undefined) ?? []).map((w) => String(w).toLowerCase())
      const groupIDs = Array.isArray(o.groupIDList) && o.groupIDList.length ? (o.groupIDList as string[]) : [...w.groups.keys()]
      const results: Json[] = []
      for (const id of groupIDs) {
        const g = w.groups.get(String(id))
        if (!g) continue
        const members = [...g.members.values()].filter((m) => {
          const u = w.ensureUser(m.userID)
          return words.some((w) => w && (m.userID.toLowerCase().includes(w) || u.nick.toLowerCase().includes(w) || m.nameCard.toLowerCase().includes(w)))
        })
        if (members.length) results.push({ groupID: g.groupID, memberCount: members.length, memberList: members.map((m) => w.memberView(g, m)) })
      }
      return { totalCount: results.reduce((n, r) => n + Number(r.memberCount), 0), searchResultList: results, cursor: '' }
    },
  }
}
