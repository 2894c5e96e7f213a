// Profile and status calls: one's own and others' profiles, online status and its subscriptions.
import { EVENT, TYPES } from '../constants'
import { type Handler, type Json } from '../wire'
import type { WorldControls } from '../worldControls'

export function profileHandlers(w: WorldControls): Record<string, Handler> {
  return {
    getMyProfile: (session) => ({ ...w.ensureUser(String(session.userId)) }),
    getUserProfile: (_session, [opts]) => {
      const ids = (((opts ?? {}) as Json).userIDList as unknown[] | undefined) ?? []
      return ids.map(String).filter((id) => w.users.has(id)).map((id) => ({ ...w.users.get(id) }))
    },
    getFriendProfile: (_session, [opts]) => {
      const ids = ((((opts ?? {}) as Json).userIDList as unknown[] | undefined) ?? []).map(String)
      return { friendList: [], failureUserIDList: ids.map((userID) => ({ userID, code: 30001, message: 'not a friend' })) }
    },
    updateMyProfile: (session, [opts]) => {
      const me = String(session.userId)
      const o = (opts ?? {}) as Json
      const user = w.ensureUser(me)
      for (const key of ['nick', 'avatar', 'selfSignature', 'gender', 'location'] as const) {
        if (typeof o[key] === 'string') user[key] = o[key] as string
      }
      w.emitUser(me, EVENT.PROFILE_UPDATED, [{ ...user }])
      return { ...user }
    },
    getUserStatus: (_session, [opts]) => {
      const ids = ((((opts ?? {}) as Json).userIDList as unknown[] | undefined) ?? []).map(String)
      if (w.statusUnsupported) return { successUserList: [], failureUserList: w.statusRefusals(ids) }
      return {
        successUserList: ids.map((userID) => {
          const online = w.sessionsOf(userID).length > 0
          return { userID, statusType: online ? TYPES.USER_STATUS_ONLINE : TYPES.USER_STATUS_OFFLINE, customStatus: '', onlineDevices: online ? ['Web'] : [] }
        }),
        failureUserList: [],
      }
    },
    subscribeUserStatus: (session, [opts]) => {
      const ids = ((((opts ?? {}) as Json).userIDList as unknown[] | undefined) ?? []).map(String)
      if (w.statusUnsupported) return { failureUserList: w.statusRefusals(ids) }
      const set = w.statusSubscribers.get(String(session.userId)) ?? new Set<string>()
      for (const id of ids) set.add(id)
      w.statusSubscribers.set(String(session.userId), set)
      return { failureUserList: [] }
    },
    unsubscribeUserStatus: (session, [opts]) => {
      const ids = (((opts ?? {}) as Json).userIDList as unknown[] | undefined)?.map(String)
      if (w.statusUnsupported) return { failureUserList: w.statusRefusals(ids ?? []) }
      const set = w.statusSubscribers.get(String(session.userId))
      if (set) for (const id of ids ?? [...set]) set.delete(id)
      return { failureUserList: [] }
    },

  }
}
