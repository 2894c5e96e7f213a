// Read receipts: the batched acknowledgement of messages the user has seen, and the group receipt
// counts and reader lists.

import { asRecord, firstText, isRecord, textOf } from '../fields'
import type { ChatMessage } from '../records'
import { sdkObjectOf } from './changes'
import { answerRecord, clampCount, fail, type ImHost, labelled, method, requireInstance } from './host'
import type { ProfileOps } from './profiles'
import type { GroupReadMemberPage, ReadCounts, ReadReceiptContext } from './types'

export const DEFAULT_READ_RECEIPT_DELAY_MS = 200

type AnyRecord = Record<string, unknown>

export class ReceiptOps {
  private readReceiptTimer: ReturnType<typeof setTimeout> | null = null
  private readonly sentReadReceiptMsgIds = new Set<string>()

  constructor(
    private readonly host: ImHost,
    private readonly profiles: ProfileOps,
  ) {}

  /** (Re)starts the one pending send; several schedules within the delay make one batch. */
  scheduleSendReadReceipts(context: ReadReceiptContext, delayMs = DEFAULT_READ_RECEIPT_DELAY_MS): void {
    try {
      if (!context?.isReadStatusEnabled()) return
    } catch {
      return
    }
    if (this.readReceiptTimer !== null) clearTimeout(this.readReceiptTimer)
    const delay = Math.max(0, Number(delayMs) || 0)
    this.readReceiptTimer = setTimeout(() => {
      this.readReceiptTimer = null
      void this.sendPending(context)
    }, delay)
  }

  /**
   * Sends one receipt call for the messages on screen that want one. A message's `needReadReceipt`
   * flag is cleared only once the call succeeded: a failed batch leaves the flags (and forgets the
   * ids), so the next pass finds and sends the same messages again.
   */
  private async sendPending(context: ReadReceiptContext): Promise<void> {
    try {
      if (!context.isReadStatusEnabled()) return
      if (context.isLoggedIn && !context.isLoggedIn()) return
      if (!this.host.isInitialized()) return
      const send = method(this.host.tim(), 'sendMessageReadReceipt')
      if (!send) return
      const loginUserId = textOf(context.loginUserId?.()) || this.host.loginUserId()
      const current = textOf(context.currentConversationId?.())
      const batch: AnyRecord[] = []
      const ids: string[] = []
      for (const raw of context.getMessages() ?? []) {
        if (!isRecord(raw)) continue
        const id = firstText(raw, ['ID', 'msgID'])
        if (!id || this.sentReadReceiptMsgIds.has(id) || ids.includes(id)) continue
        const conversation = textOf(raw.conversationID)
        if (current && conversation && conversation !== current) continue
        if (raw.isSelf === true || (loginUserId && textOf(raw.from) === loginUserId)) continue
        if (raw.needReadReceipt !== true || raw.isRead === true) continue
        ids.push(id)
        batch.push(raw)
      }
      if (!batch.length) return
      for (const id of ids) this.sentReadReceiptMsgIds.add(id)
      try {
        await send(batch)
        for (const raw of batch) raw.needReadReceipt = false
      } catch (error) {
        for (const id of ids) this.sentReadReceiptMsgIds.delete(id)
        console.warn('[imService] read receipts not sent; the next pass retries them', error)
      }
    } catch (error) {
      console.warn('[imService] read receipt pass failed', error)
    }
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
    const out = new Map<string, ReadCounts>()
    if (!this.host.isInitialized()) return out
    const get = method(this.host.tim(), 'getMessageReadReceiptList')
    const objects = (Array.isArray(messages) ? messages : []).map(sdkObjectOf).filter((m): m is AnyRecord => m !== null)
    if (!get || !objects.length) return out
    try {
      const data = answerRecord(await get(objects))
      const list = Array.isArray(data.messageList) ? data.messageList : Array.isArray(data) ? (data as unknown[]) : []
      for (const entry of list) {
        const r = asRecord(entry)
        const info = asRecord(r.readReceiptInfo)
        const id = firstText(r, ['ID', 'messageID']) || firstText(info, ['messageID', 'ID'])
        if (!id) continue
        const count = (v: unknown) => Math.max(0, Math.floor(Number(v) || 0))
        out.set(id, { readCount: count(info.readCount), unreadCount: count(info.unreadCount) })
      }
    } catch (error) {
      console.warn('[imService] getGroupReadReceipts failed', error)
    }
    return out
  }

  async getGroupReadMembers(message: ChatMessage, options: { read?: boolean; cursor?: string; count?: number } = {}): Promise<GroupReadMemberPage> {
    try {
      const tim = await requireInstance(this.host)
      const sdkMessage = sdkObjectOf(message)
      if (!sdkMessage) fail('当前消息缺少原始实例')
      const get = method(tim, 'getGroupMessageReadMemberList')
      if (!get) fail('当前IM SDK不支持群已读成员')
      const read = options.read !== false
      const data = answerRecord(
        await get({ message: sdkMessage, cursor: textOf(options.cursor), filter: read ? 0 : 1, count: clampCount(options.count, 1, 100, 50) }),
      )
      const listKey = read ? 'readUserIDList' : 'unreadUserIDList'
      const ids = (Array.isArray(data[listKey]) ? (data[listKey] as unknown[]) : []).map(textOf).filter(Boolean)
      const profiles = ids.length ? await this.profiles.getUserProfiles(ids) : []
      const byId = new Map(profiles.map((p) => [p.userID, p]))
      return {
        items: ids.map((id) => ({ userId: id, name: byId.get(id)?.nick || id, avatar: byId.get(id)?.avatar ?? '' })),
        cursor: textOf(data.cursor),
        finished: data.isCompleted === true || ids.length === 0,
      }
    } catch (error) {
      throw labelled(error, '加载已读成员失败')
    }
  }
}
