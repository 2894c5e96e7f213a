// The chat world: one in-memory model of the chat service (users, sessions, conversations,
// messages, groups, receipts, profiles and online status) behind the chat SDK double. Unit tests use
// it in memory; the stand-in serves it over WebSocket so that several pages chat with each other.
//
// Calls answer like the SDK does: `{code: 0, data}` on success, a rejected `WorldError` with the
// service's numeric code otherwise.

// The world is built in layers, one concern each: `wire` (records and wire shapes), `worldState` (state
// and the call entry), `worldModel` (storing and viewing), `worldControls` (the test controls) and the
// SDK calls in `handlers/`, gathered here.
import { connectionHandlers } from './handlers/connection'
import { conversationHandlers } from './handlers/conversations'
import { groupHandlers } from './handlers/groups'
import { messageHandlers } from './handlers/messages'
import { profileHandlers } from './handlers/profiles'
import { searchHandlers } from './handlers/search'
import type { Handler } from './wire'
import { WorldControls } from './worldControls'

export * from './wire'

export class ChatWorld extends WorldControls {
  protected readonly handlers: Record<string, Handler> = {
    ...connectionHandlers(this),
    ...messageHandlers(this),
    ...conversationHandlers(this),
    ...profileHandlers(this),
    ...groupHandlers(this),
    ...searchHandlers(this),
  }

  /** Methods the world answers (the SDK double exposes exactly these plus its local ones). */
  remoteMethods(): string[] {
    return Object.keys(this.handlers)
  }
}
