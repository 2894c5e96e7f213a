// Signing in and out of the chat world: the user signature check and the session it binds.
import { EVENT, TYPES } from '../constants'
import { type Handler, type Json, WorldError } from '../wire'
import type { WorldControls } from '../worldControls'

export function connectionHandlers(w: WorldControls): Record<string, Handler> {
  return {
    login: (session, [opts]) => {
      const o = (opts ?? {}) as Json
      const userID = String(o.userID ?? '').trim()
      const userSig = String(o.userSig ?? '').trim()
      if (!userID) throw new WorldError(60004, 'invalid userID')
      if (!userSig || w.expiredSigs.get(userID)?.has(userSig)) throw new WorldError(70001, 'userSig is expired')
      w.ensureUser(userID)
      // A second instance of the same account ends the first one.
      for (const other of w.sessionsOf(userID)) {
        if (other === session) continue
        other.userId = null
        w.emitTo(other, EVENT.KICKED_OUT, { type: TYPES.KICKED_OUT_MULT_ACCOUNT })
      }
      session.userId = userID
      session.userSig = userSig
      setTimeout(() => {
        if (session.userId !== userID) return
        w.emitTo(session, EVENT.SDK_READY, {})
        w.conversationsChanged(userID)
        w.statusChanged(userID)
      }, 0)
      return { repeatLogin: false }
    },
    logout: (session) => {
      const userId = session.userId
      session.userId = null
      w.emitTo(session, EVENT.SDK_NOT_READY, {})
      if (userId) w.statusChanged(userId)
      return {}
    },

  }
}
