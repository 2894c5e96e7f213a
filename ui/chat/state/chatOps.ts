// The chat service operations the chat state calls. By default they are the IM service's; tests and
// benchmarks put their own in place.

import { imService, type ConversationPage, type MessagePage, type ReadReceiptContext, type ChatConversation } from '@/im'

export type { ConversationPage, MessagePage, ReadReceiptContext }

export interface ChatOps {
  isLoggedIn(): boolean
  loginUserId(): string
  getConversationList(options: { cursor?: string; count?: number }): Promise<ConversationPage>
  getConversation(id: string): Promise<ChatConversation | null>
  getMessageList(conversationId: string, cursor: string, count: number): Promise<MessagePage>
  markConversationAsRead(conversationId: string): Promise<void>
  scheduleSendReadReceipts(context: ReadReceiptContext, delayMs: number): void
}

function serviceOps(): ChatOps {
  return {
    isLoggedIn: () => imService.isLoggedIn,
    loginUserId: () => imService.getLoginUserId(),
    getConversationList: (options) => imService.getConversationList(options),
    getConversation: (id) => imService.getConversation(id),
    getMessageList: (id, cursor, count) => imService.getMessageList(id, cursor, count),
    markConversationAsRead: (id) => imService.markConversationAsRead(id),
    scheduleSendReadReceipts: (context, delayMs) => imService.scheduleSendReadReceipts(context, delayMs),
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
