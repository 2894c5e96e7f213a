// The chat service operations the chat state calls. By default they are the IM service's; tests and
// benchmarks put their own in place.

import { imService } from '../../im/imService'
import type { ChatConversation, ChatMessage } from '../../im/records'

export interface ConversationPage {
  list: ChatConversation[]
  nextCursor: string
  finished: boolean
}

export interface MessagePage {
  ok: boolean
  list: ChatMessage[]
  nextCursor: string
  finished: boolean
}

export interface ReadReceiptContext {
  isReadStatusEnabled: boolean
  isLoggedIn: boolean
  loginUserId: string
  currentConversationId: string
  getMessages: () => unknown[]
}

export interface ChatOps {
  isLoggedIn(): boolean
  loginUserId(): string
  getConversationList(options: { cursor?: string; count?: number }): Promise<ConversationPage>
  getConversation(id: string): Promise<ChatConversation | null>
  getMessageList(conversationId: string, cursor: string, count: number): Promise<MessagePage>
  markConversationAsRead(conversationId: string): Promise<void>
  scheduleSendReadReceipts(context: ReadReceiptContext, delayMs: number): void
}

const EMPTY_MESSAGES: MessagePage = { ok: false, list: [], nextCursor: '', finished: true }

type Loose = Partial<Record<keyof ChatOps, (...args: never[]) => unknown>>

/** The IM service's operations, each answering its empty value while the service lacks it. */
function serviceOps(): ChatOps {
  const service = imService as unknown as Loose
  const call = <T>(name: keyof ChatOps, fallback: T, ...args: unknown[]): T => {
    const fn = service[name] as ((...a: unknown[]) => T) | undefined
    return typeof fn === 'function' ? fn.apply(imService, args) : fallback
  }
  return {
    isLoggedIn: () => imService.isLoggedIn,
    loginUserId: () => imService.getLoginUserId(),
    getConversationList: async (options) => (await call<Promise<ConversationPage> | ConversationPage>('getConversationList', { list: [], nextCursor: '', finished: true }, options)) ?? { list: [], nextCursor: '', finished: true },
    getConversation: async (id) => (await call<Promise<ChatConversation | null> | null>('getConversation', null, id)) ?? null,
    getMessageList: async (id, cursor, count) => (await call<Promise<MessagePage> | MessagePage>('getMessageList', EMPTY_MESSAGES, id, cursor, count)) ?? EMPTY_MESSAGES,
    markConversationAsRead: async (id) => {
      await call<Promise<void> | undefined>('markConversationAsRead', undefined, id)
    },
    scheduleSendReadReceipts: (context, delayMs) => {
      call<void>('scheduleSendReadReceipts', undefined, context, delayMs)
    },
  }
}

let ops: ChatOps | null = null

export function chatOps(): ChatOps {
  if (!ops) ops = serviceOps()
  return ops
}

export function setChatOpsForTests(next: ChatOps | null): void {
  ops = next
}
