// Conversation and history reads, lookups and the per-conversation settings (draft, pin, mute,
// deletion, clearing). Reads never throw; settings throw the user's text.

import { asRecord, firstText, isRecord, textOf } from '../fields'
import type { ChatConversation, ChatMessage } from '../records'
import { HISTORY_LIST_OPTIONS, normalizeChatMessage, normalizeChatMessages } from '../messageRecord'
import { normalizeConversation, normalizeConversations } from '../conversationRecord'
import { groupKinds } from '../groupKinds'
import { answerOf, answerRecord, fail, type ImHost, labelled, method, requireInstance } from './host'
import type { ConversationPage, FileDownloadSource, MessagePage, MuteTarget } from './types'

export const DEFAULT_CONVERSATION_PAGE = 40
export const DEFAULT_FIND_PAGES = 120
export const MAX_FIND_PAGES = 400

function listIn(record: Record<string, unknown>, keys: readonly string[]): unknown[] {
  for (const key of keys) if (Array.isArray(record[key])) return record[key] as unknown[]
  return []
}

function finishedOf(record: Record<string, unknown>, keys: readonly string[], nextCursor: string): boolean {
  for (const key of keys) if (typeof record[key] === 'boolean') return record[key] as boolean
  return nextCursor === ''
}

/** The SDK conversation id's target: the group id or the peer's user id. */
export function targetOfConversationId(conversationID: string, kind: 'c2c' | 'group', userID = ''): string {
  const id = String(conversationID ?? '').trim()
  if (kind === 'group') return id.replace(/^GROUP/i, '')
  const user = String(userID ?? '').trim()
  if (user) return user
  if (id.startsWith('C2C@')) return id.slice(4)
  return id.replace(/^C2C/, '')
}

function rememberGroupKind(conversation: ChatConversation): void {
  if (conversation.kind === 'group') groupKinds.remember(conversation.id.replace(/^GROUP/, ''), conversation.groupType)
}

export class ConversationOps {
  constructor(private readonly host: ImHost) {}

  private async tim() {
    try {
      if (!(await this.host.ensureInitialized())) return null
      return this.host.tim()
    } catch {
      return null
    }
  }

  async getConversationList(options: { cursor?: string; count?: number } = {}): Promise<ConversationPage> {
    const tim = await this.tim()
    const get = method(tim, 'getConversationList')
    if (!get) return { list: [], nextCursor: '', finished: true }
    try {
      const count = Number.isFinite(Number(options.count)) && Number(options.count) > 0 ? Math.floor(Number(options.count)) : DEFAULT_CONVERSATION_PAGE
      const args: Record<string, unknown> = { count }
      if (options.cursor) args.nextReqMessageID = options.cursor
      const data = answerRecord(await get(args))
      const list = normalizeConversations(listIn(data, ['conversationList', 'list']), this.host.normalizeContext())
      for (const c of list) rememberGroupKind(c)
      const nextCursor = firstText(data, ['nextReqMessageID', 'nextSeq', 'nextCursor'])
      return { list, nextCursor, finished: finishedOf(data, ['isFinished', 'finished'], nextCursor) }
    } catch (error) {
      console.warn('[imService] getConversationList failed', error)
      return { list: [], nextCursor: '', finished: true }
    }
  }

  /** One history page, oldest first; the SDK decides the page size (callers' counts are not passed). */
  async getMessageList(conversationID: string, cursor = ''): Promise<MessagePage> {
    const empty: MessagePage = { ok: false, list: [], nextCursor: '', finished: true }
    const id = String(conversationID ?? '').trim()
    if (!id) return empty
    const get = method(await this.tim(), 'getMessageList')
    if (!get) return empty
    try {
      const args: Record<string, unknown> = { conversationID: id }
      if (cursor) args.nextReqMessageID = cursor
      const data = answerRecord(await get(args))
      const list = normalizeChatMessages(listIn(data, ['messageList', 'list']), this.host.normalizeContext(), HISTORY_LIST_OPTIONS)
      const nextCursor = firstText(data, ['nextReqMessageID', 'nextCursor', 'nextSeq'])
      return { ok: true, list, nextCursor, finished: finishedOf(data, ['isCompleted', 'isFinished', 'finished'], nextCursor) }
    } catch (error) {
      console.warn('[imService] getMessageList failed', id, error)
      return empty
    }
  }

  findMessage(messageID: string): ChatMessage | null {
    const id = String(messageID ?? '').trim()
    const find = method<(id: string) => unknown>(this.host.tim(), 'findMessage')
    if (!id || !find) return null
    try {
      const found = find(id)
      return found ? normalizeChatMessage(found, this.host.normalizeContext()) : null
    } catch {
      return null
    }
  }

  async findMessageInConversation(conversationID: string, messageID: string, options: { maxPages?: number } = {}): Promise<ChatMessage | null> {
    const id = String(messageID ?? '').trim()
    if (!id) return null
    const stored = this.findMessage(id)
    if (stored) return stored
    const conversation = String(conversationID ?? '').trim()
    if (!conversation) return null
    const wanted = Number(options.maxPages)
    const maxPages = Number.isFinite(wanted) ? Math.min(MAX_FIND_PAGES, Math.max(1, Math.floor(wanted))) : DEFAULT_FIND_PAGES
    let cursor = ''
    for (let page = 0; page < maxPages; page += 1) {
      const result = await this.getMessageList(conversation, cursor)
      if (!result.ok) break
      const hit = result.list.find((m) => m.messageID === id)
      if (hit) return hit
      const again = this.findMessage(id)
      if (again) return again
      if (result.finished || !result.nextCursor) break
      cursor = result.nextCursor
    }
    return this.findMessage(id)
  }

  async getConversation(conversationID: string): Promise<ChatConversation | null> {
    const id = String(conversationID ?? '').trim()
    const get = method(id ? this.host.tim() : null, 'getConversationProfile')
    if (!get || !this.host.isInitialized()) return null
    try {
      let answer: unknown
      try {
        answer = await get(id)
      } catch {
        answer = await get({ conversationID: id })
      }
      const data = answerOf(answer)
      const record = isRecord(data) && isRecord(data.conversation) ? data.conversation : data
      const conversation = normalizeConversation(record, this.host.normalizeContext())
      if (conversation) rememberGroupKind(conversation)
      return conversation
    } catch (error) {
      console.warn('[imService] getConversation failed', id, error)
      return null
    }
  }

  async getConversationDraft(conversationID: string): Promise<string> {
    const id = String(conversationID ?? '').trim()
    if (!id || !this.host.isInitialized()) return ''
    const get = method(this.host.tim(), 'getConversationProfile')
    if (!get) return ''
    try {
      const data = answerRecord(await get(id))
      const record = isRecord(data.conversation) ? data.conversation : data
      return typeof record.draftText === 'string' ? record.draftText : ''
    } catch {
      return ''
    }
  }

  async setConversationDraft(conversationID: string, draftText: string): Promise<void> {
    const id = String(conversationID ?? '').trim()
    if (!id || !this.host.isInitialized()) return
    const set = method(this.host.tim(), 'setConversationDraft')
    if (!set) return
    try {
      await set({ conversationID: id, draftText: String(draftText ?? '') })
    } catch (error) {
      console.warn('[imService] setConversationDraft failed', id, error)
    }
  }

  async markConversationAsRead(conversationID: string): Promise<void> {
    const id = String(conversationID ?? '').trim()
    if (!id) return
    try {
      await method(await this.tim(), 'setMessageRead')?.({ conversationID: id })
    } catch {
      // Marking read again on the next open is harmless.
    }
  }

  async pinConversation(conversationID: string, isPinned: boolean): Promise<void> {
    const label = isPinned ? '置顶失败' : '取消置顶失败'
    const id = String(conversationID ?? '').trim()
    if (!id) return
    try {
      const pin = method(await requireInstance(this.host), 'pinConversation')
      if (!pin) return
      await pin({ conversationID: id, isPinned: isPinned === true })
    } catch (error) {
      throw labelled(error, label)
    }
  }

  async setConversationMuted(target: MuteTarget, muted: boolean): Promise<void> {
    const label = muted ? '设置免打扰失败' : '取消免打扰失败'
    const id = String(target?.conversationId ?? '').trim()
    if (!id) return
    let tim
    try {
      tim = await requireInstance(this.host)
    } catch (error) {
      throw labelled(error, label)
    }
    const set = method(tim, 'setMessageRemindType')
    if (!set) fail('当前IM SDK不支持设置会话免打扰')
    const messageRemindType = muted
      ? this.host.sdkType('MSG_REMIND_ACPT_NOT_NOTE', 'AcceptNotNotify')
      : this.host.sdkType('MSG_REMIND_ACPT_AND_NOTE', 'AcceptAndNotify')
    const isGroup = target.kind === 'group' || /^GROUP/i.test(id)
    const peer = targetOfConversationId(id, isGroup ? 'group' : 'c2c', target.userId)
    try {
      if (!peer) throw new Error(isGroup ? 'missing group id' : 'missing user id')
      await set(isGroup ? { groupID: peer, messageRemindType } : { userIDList: [peer], messageRemindType })
    } catch (error) {
      console.warn('[imService] setConversationMuted failed', id, error)
      fail(label)
    }
  }

  async deleteConversation(conversationID: string): Promise<void> {
    const id = String(conversationID ?? '').trim()
    if (!id) return
    try {
      await method(await this.tim(), 'deleteConversation')?.({ conversationIDList: [id], clearHistoryMessage: false })
    } catch (error) {
      console.warn('[imService] deleteConversation failed', id, error)
    }
  }

  async clearHistoryMessage(conversationID: string): Promise<void> {
    const id = String(conversationID ?? '').trim()
    if (!id) return
    const tim = await this.tim()
    if (!tim) return
    const clear = method(tim, 'clearHistoryMessage')
    if (!clear) return
    try {
      await clear(id)
    } catch (error) {
      throw labelled(error, '清空聊天记录失败')
    }
  }

  /** The download address, name and size of a file message, from wherever it is found first. */
  async resolveFileDownloadSource(message: ChatMessage): Promise<FileDownloadSource> {
    const debug = (phase: string, detail: Record<string, unknown>) => {
      try {
        console.groupCollapsed(`[imService] file-download-debug:${phase}`)
        console.debug(detail)
        console.groupEnd()
      } catch {
        // Tracing is best effort.
      }
    }
    const messageID = textOf(message?.messageID)
    debug('start', { messageID })
    const direct = textOf(message?.fileUrl)
    const rawPayloads = (raw: unknown) => {
      const payload = asRecord(asRecord(raw).payload)
      return [payload, asRecord(payload.file), asRecord(payload.fileElem)]
    }
    const urlKeys = ['fileUrl', 'remoteFileUrl', 'path', 'url', 'downloadUrl', 'filePath']
    const nameOf = (records: unknown[]) => {
      for (const r of records) {
        const n = firstText(r, ['fileName', 'name'])
        if (n) return n
      }
      return ''
    }
    const sizeOf = (records: unknown[]) => {
      for (const r of records) {
        const n = Number(asRecord(r).fileSize ?? asRecord(r).size)
        if (Number.isFinite(n) && n > 0) return n
      }
      return 0
    }
    const own = [message, ...rawPayloads(message?.rawMessage)]
    let fileName = nameOf(own)
    let fileSize = sizeOf(own)
    if (direct) {
      debug('resolved-from-direct', { messageID, url: direct })
      return { url: direct, fileName: fileName || '文件', fileSize }
    }
    for (const record of rawPayloads(message?.rawMessage)) {
      const url = firstText(record, urlKeys)
      if (url) {
        debug('resolved-from-raw', { messageID, url })
        return { url, fileName: fileName || '文件', fileSize }
      }
    }
    const again = messageID ? this.findMessage(messageID) : null
    if (again) {
      const records = [again, ...rawPayloads(again.rawMessage)]
      fileName ||= nameOf(records)
      fileSize ||= sizeOf(records)
      const url = textOf(again.fileUrl) || rawPayloads(again.rawMessage).map((r) => firstText(r, urlKeys)).find(Boolean) || ''
      if (url) {
        debug('resolved-from-findMessage', { messageID, url })
        return { url, fileName: fileName || '文件', fileSize }
      }
      debug('findMessage-without-url', { messageID })
    }
    debug('unresolved', { messageID })
    return { url: '', fileName: fileName || '文件', fileSize }
  }
}
