// Read receipts: the batched acknowledgement of messages the user has seen, and the group receipt
// counts and reader lists.

import type { ChatMessage } from '../records'
import type { ImHost } from './host'
import type { GroupReadMemberPage, ReadCounts, ReadReceiptContext } from './types'

export const DEFAULT_READ_RECEIPT_DELAY_MS = 200

export class ReceiptOps {
  private readReceiptTimer: ReturnType<typeof setTimeout> | null = null
  private readonly sentReadReceiptMsgIds = new Set<string>()

  constructor(private readonly host: ImHost) {}

  scheduleSendReadReceipts(context: ReadReceiptContext, delayMs = DEFAULT_READ_RECEIPT_DELAY_MS): void {
    void context
    void delayMs
  }
  forgetReadReceiptMessageId(id: string): void {
    this.sentReadReceiptMsgIds.delete(String(id ?? ''))
  }
  clearReadReceiptState(): void {
    if (this.readReceiptTimer !== null) clearTimeout(this.readReceiptTimer)
    this.readReceiptTimer = null
    this.sentReadReceiptMsgIds.clear()
  }
  async getGroupReadReceipts(messages: ChatMessage[]): Promise<Map<string, ReadCounts>> {
    void messages
    void this.host
    return new Map()
  }
  async getGroupReadMembers(message: ChatMessage, options: { read?: boolean; cursor?: string; count?: number } = {}): Promise<GroupReadMemberPage> {
    void message
    void options
    return { items: [], cursor: '', finished: true }
  }
}
