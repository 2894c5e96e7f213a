// Changes to sent messages: resend, revoke (also by an administrator), edit, delete, forward, the
// contents of a merged forward, translation and voice to text.

import { valueAddedErrorMessage, valueAddedFeatureUnavailableMessage } from '../errors'
import { asRecord, isRecord, mergedSource, parseJsonRecord, textOf } from '../fields'
import type { ChatMessage } from '../records'
import { normalizeChatMessage } from '../messageRecord'
import type { ChatSdkInstance } from '../sdk'
import { targetOfConversationId } from './conversations'
import { answerOf, fail, type ImHost, ImOperationError, labelled, method, requireInstance } from './host'
import { answerSaysFailed, normalizeOutgoingText, sentRecordOf } from './sends'
import type { SendTarget } from './types'

type AnyRecord = Record<string, unknown>

export const ADMIN_REVOKE_CLOUD_DATA = '{"isRevoke":true,"revokeByAdmin":true}'
const FORWARDABLE_STATUSES = new Set(['', 'success', 'succ'])
const TIP_TYPES = new Set(['TIMGroupTipElem', 'TIMGroupSystemNoticeElem'])

/** The SDK object behind a record: its SDK message, else its raw message when that holds anything. */
export function sdkObjectOf(message: ChatMessage | null | undefined): AnyRecord | null {
  if (isRecord(message?.sdkMessage)) return message.sdkMessage
  const raw = message?.rawMessage
  return isRecord(raw) && Object.keys(raw).length > 0 ? raw : null
}

/** The package's message objects carry their element accessors; plain records do not. */
export function isSdkMessageObject(value: unknown): boolean {
  return isRecord(value) && typeof value.getElements === 'function'
}

export class ChangeOps {
  constructor(private readonly host: ImHost) {}

  private record(raw: unknown): ChatMessage | null {
    return normalizeChatMessage(raw, this.host.normalizeContext())
  }

  /** Initialisation, the SDK object and the SDK method, in that order. */
  private async prepare(message: ChatMessage, sdkName: string, missingObject: string, missingMethod: string) {
    const tim = await requireInstance(this.host)
    const sdkMessage = sdkObjectOf(message)
    if (!sdkMessage) fail(missingObject)
    const call = method<(...args: unknown[]) => Promise<unknown>>(tim, sdkName)
    if (!call) fail(missingMethod)
    return { tim, sdkMessage, call }
  }

  async resendMessage(message: ChatMessage): Promise<ChatMessage> {
    try {
      const { sdkMessage, call } = await this.prepare(message, 'resendMessage', '当前消息缺少原始实例，暂时无法重发', '当前IM SDK不支持重发消息')
      const answer = await call(sdkMessage)
      if (answerSaysFailed(answer)) fail('发送失败')
      const record = this.record(sentRecordOf(answer) ?? sdkMessage)
      if (!record) fail('重发成功但解析失败')
      return record
    } catch (error) {
      throw labelled(error, '重发消息失败')
    }
  }

  async revokeChatMessage(message: ChatMessage, options: { adminRevoked?: boolean } = {}): Promise<ChatMessage | null> {
    if (options.adminRevoked === true) return this.adminRevoke(message)
    try {
      const { sdkMessage, call } = await this.prepare(message, 'revokeMessage', '当前消息缺少原始实例，暂时无法撤回', '当前IM SDK不支持撤回消息')
      await call(sdkMessage)
      return null
    } catch (error) {
      throw labelled(error, '撤回消息失败')
    }
  }

  /**
   * An administrator's revoke marks the message through a modification. The SDK object is changed
   * before the call (the SDK sends that object); when the server refuses, its old cloud data is put
   * back so that the view keeps showing what the server holds.
   */
  private async adminRevoke(message: ChatMessage): Promise<ChatMessage> {
    try {
      const { sdkMessage, call } = await this.prepare(message, 'modifyMessage', '当前消息缺少原始实例，暂时无法撤回', '当前IM SDK不支持管理员撤回')
      const before = sdkMessage.cloudCustomData
      sdkMessage.cloudCustomData = ADMIN_REVOKE_CLOUD_DATA
      let answer: unknown
      try {
        answer = await call(sdkMessage)
      } catch (error) {
        sdkMessage.cloudCustomData = before
        throw error
      }
      const record = this.record(sentRecordOf(answer) ?? sdkMessage)
      if (!record) fail('管理员撤回成功但消息解析失败')
      return record
    } catch (error) {
      throw labelled(error, '管理员撤回失败')
    }
  }

  /** An edit changes the SDK object before the call; a refused edit restores its text and cloud data. */
  async modifyTextMessage(message: ChatMessage, text: string): Promise<ChatMessage> {
    const next = normalizeOutgoingText(text)
    if (!next) fail('消息内容不能为空')
    try {
      const { sdkMessage, call } = await this.prepare(message, 'modifyMessage', '当前消息缺少原始实例，暂时无法编辑', '当前IM SDK不支持编辑消息')
      const payload = isRecord(sdkMessage.payload) ? sdkMessage.payload : (sdkMessage.payload = {} as AnyRecord)
      const hadText = Object.hasOwn(payload, 'text')
      const beforeText = payload.text
      const beforeCloud = sdkMessage.cloudCustomData
      const cloud = parseJsonRecord(beforeCloud) ?? {}
      cloud.messageEdited = { edited: true, editTime: Math.floor(Date.now() / 1000) }
      payload.text = next
      sdkMessage.cloudCustomData = JSON.stringify(cloud)
      let answer: unknown
      try {
        answer = await call(sdkMessage)
      } catch (error) {
        if (hadText) payload.text = beforeText
        else delete payload.text
        sdkMessage.cloudCustomData = beforeCloud
        throw error
      }
      const record = this.record(sentRecordOf(answer) ?? sdkMessage)
      if (!record) fail('消息编辑成功但解析失败')
      return record
    } catch (error) {
      throw labelled(error, '编辑消息失败')
    }
  }

  async deleteChatMessages(messages: ChatMessage[]): Promise<void> {
    const objects = (Array.isArray(messages) ? messages : []).map(sdkObjectOf).filter((m): m is AnyRecord => m !== null)
    if (!objects.length) fail('当前消息缺少原始实例，暂时无法删除')
    try {
      const tim = await requireInstance(this.host)
      const remove = method(tim, 'deleteMessage')
      if (!remove) fail('当前IM SDK不支持删除消息')
      await remove(objects)
    } catch (error) {
      throw labelled(error, '删除消息失败')
    }
  }

  async forwardChatMessage(message: ChatMessage, target: SendTarget, options: { onCreated?: (m: ChatMessage) => void } = {}): Promise<ChatMessage> {
    if (!textOf(target?.conversationID)) fail('目标会话缺失')
    if (!textOf(message?.messageID)) fail('转发失败：原消息缺少 messageID')
    if (!FORWARDABLE_STATUSES.has(textOf(message.status).toLowerCase())) fail('转发失败：发送失败消息不支持转发')
    if (TIP_TYPES.has(message.type)) fail('转发失败：系统提示消息不支持转发')
    try {
      const tim = await requireInstance(this.host)
      const sdkMessage = sdkObjectOf(message)
      if (!sdkMessage) fail('当前消息缺少原始实例，暂时无法转发')
      const isGroup = target.kind === 'group'
      const to = targetOfConversationId(target.conversationID, target.kind, isGroup ? '' : target.userID)
      if (!to) fail(isGroup ? '目标群ID缺失' : '目标用户ID缺失')
      const create = method<(o: AnyRecord) => unknown>(tim, 'createForwardMessage')
      const send = method<(m: unknown) => Promise<unknown>>(tim, 'sendMessage')
      if (!create || !send) fail('当前IM SDK不支持转发消息')
      const conversationType = isGroup ? this.host.sdkType('CONV_GROUP', 'GROUP') : this.host.sdkType('CONV_C2C', 'C2C')
      const created = create({ to, conversationType, payload: sdkMessage })
      if (!isRecord(created)) fail('转发失败：createForwardMessage 返回空实例')
      const early = this.record(created)
      if (early && options.onCreated) {
        try {
          options.onCreated({ ...early, status: 'unSend' })
        } catch (error) {
          console.warn('[imService] onCreated failed', error)
        }
      }
      const answer = await send(created)
      if (answerSaysFailed(answer)) fail('转发失败：消息发送失败')
      const record = this.record(sentRecordOf(answer) ?? created)
      if (!record) fail('转发成功但解析失败')
      return record
    } catch (error) {
      console.warn('[imService] forward failed', {
        messageID: message.messageID,
        type: message.type,
        status: message.status,
        target: target.conversationID,
      })
      throw labelled(error, '转发消息失败')
    }
  }

  async downloadMergedChatMessages(message: ChatMessage): Promise<ChatMessage[]> {
    try {
      const tim = await requireInstance(this.host)
      const candidates: AnyRecord[] = []
      const add = (value: unknown) => {
        if (isRecord(value) && Object.keys(value).length && !candidates.includes(value)) candidates.push(value)
      }
      add(message?.sdkMessage)
      add(message?.rawMessage)
      const again = textOf(message?.messageID) ? this.findAgain(tim, message.messageID) : null
      if (again) {
        add(again.sdkMessage)
        add(again.rawMessage)
      }
      if (!candidates.length) fail('当前聊天记录缺少原始实例')
      const embedded = candidates.map(embeddedList).find((list) => list.length > 0)
      let entries: unknown[]
      if (embedded) {
        entries = embedded
      } else {
        const download = method<(m: unknown) => Promise<unknown>>(tim, 'downloadMergerMessage')
        if (!download) fail('当前IM SDK不支持查看合并消息')
        const keyed = candidates.find((c) => textOf(asRecord(c.payload).downloadKey) || textOf(c.downloadKey))
        if (!keyed) fail('当前聊天记录未包含完整内容，请刷新会话后重试')
        const subject = isRecord(keyed.payload) ? keyed : { ...keyed, payload: { ...keyed, downloadKey: textOf(keyed.downloadKey) } }
        // The current package answers the merged message itself with its payload's list filled in.
        const data = answerOf(await download(subject))
        entries = Array.isArray(data)
          ? data
          : listIn(asRecord(data), ['messageList', 'messageListArray', 'list', 'messages']).length
            ? listIn(asRecord(data), ['messageList', 'messageListArray', 'list', 'messages'])
            : embeddedList(asRecord(data))
      }
      return this.normalizeEntries(entries, message)
    } catch (error) {
      throw labelled(error, '加载聊天记录失败')
    }
  }

  private findAgain(tim: ChatSdkInstance, id: string): ChatMessage | null {
    try {
      const found = method<(id: string) => unknown>(tim, 'findMessage')?.(id)
      return found ? this.record(found) : null
    } catch {
      return null
    }
  }

  private normalizeEntries(entries: unknown[], merged: ChatMessage): ChatMessage[] {
    const out: ChatMessage[] = []
    for (const entry of entries) {
      if (!isRecord(entry)) continue
      const defaults: AnyRecord = { conversationID: merged.conversationID }
      if (merged.kind === 'group') defaults.groupID = merged.groupID
      else defaults.userID = merged.userID || merged.to || merged.from
      const shaped: AnyRecord = { ...entry }
      for (const [k, v] of Object.entries(defaults)) if (!textOf(shaped[k])) shaped[k] = v
      const record = this.record(shaped)
      if (!record) continue
      record.sdkMessage = isSdkMessageObject(entry) ? entry : shaped
      out.push(record)
    }
    return out
  }

  async translateText(text: string, targetLanguage = 'zh'): Promise<string> {
    const source = textOf(text)
    if (!source) fail('该消息内容不支持翻译')
    try {
      const tim = await requireInstance(this.host)
      const translate = method(tim, 'translateText')
      if (!translate) fail(valueAddedFeatureUnavailableMessage('文本翻译'))
      const data = asRecord(answerOf(await translate({ sourceTextList: [source], sourceLanguage: 'auto', targetLanguage })))
      const found = translationIn(data, source)
      if (!found) fail('该消息内容不支持翻译')
      return found
    } catch (error) {
      if (error instanceof ImOperationError) throw error
      throw new Error(valueAddedErrorMessage(error, '翻译消息', '文本翻译'), { cause: error })
    }
  }

  async convertVoiceToText(message: ChatMessage, language = 'zh'): Promise<string> {
    const unavailable = valueAddedFeatureUnavailableMessage('语音转文字')
    let tim: ChatSdkInstance
    try {
      tim = await requireInstance(this.host)
    } catch (error) {
      throw labelled(error, '语音转文字')
    }
    const convert = method(tim, 'convertVoiceToText')
    if (!convert) fail(unavailable)
    const again = textOf(message?.messageID) ? this.findAgain(tim, message.messageID) : null
    const objects: unknown[] = [message?.sdkMessage, message?.rawMessage, again?.sdkMessage, again?.rawMessage]
    const candidates: AnyRecord[] = []
    for (const o of objects) if (isRecord(o) && isSdkMessageObject(o) && !candidates.includes(o)) candidates.push(o)
    for (const o of objects) if (isRecord(o) && Object.keys(o).length && !candidates.includes(o)) candidates.push(o)
    if (!candidates.length) fail(unavailable)
    let last: unknown = null
    for (const candidate of candidates) {
      try {
        const answer = answerOf(await convert({ message: candidate, language }))
        const result = typeof answer === 'string' ? answer.trim() : firstTextOfRecord(asRecord(answer), ['text', 'result', 'voiceText', 'convertedText'])
        if (!result) fail('该消息不支持语音转文字')
        return result
      } catch (error) {
        if (error instanceof ImOperationError) throw error
        last = error
      }
    }
    throw new Error(valueAddedErrorMessage(last, '语音转文字', '语音转文字'), { cause: last })
  }
}

function firstTextOfRecord(record: AnyRecord, keys: readonly string[]): string {
  for (const key of keys) {
    const t = textOf(record[key])
    if (t) return t
  }
  return ''
}

function listIn(record: AnyRecord, keys: readonly string[]): unknown[] {
  for (const key of keys) if (Array.isArray(record[key])) return record[key] as unknown[]
  return []
}

/** Forwarded messages a merged message already carries, from its payload, its merged view or itself. */
function embeddedList(candidate: AnyRecord): unknown[] {
  const keys = ['messageList', 'messageListArray', 'messages']
  const source = mergedSource(candidate)
  for (const record of [asRecord(source.payload), source, candidate]) {
    const list = listIn(record, keys).filter(isRecord)
    if (list.length) return list
  }
  return []
}

const TRANSLATION_LISTS = ['translateTextList', 'translatedTextList', 'translationList', 'translations', 'resultList', 'list']
const TRANSLATION_KEYS = ['targetText', 'translation', 'translatedText', 'text']

function translationIn(data: AnyRecord, source: string): string {
  const direct = textOf(asRecord(data.translatedTextList)[source]) || textOf(data[source])
  if (direct) return direct
  for (const key of TRANSLATION_LISTS) {
    const list = data[key]
    if (!Array.isArray(list) || !list.length) continue
    const first: unknown = list[0]
    const text = typeof first === 'string' ? first.trim() : firstTextOfRecord(asRecord(first), TRANSLATION_KEYS)
    if (text) return text
  }
  return firstTextOfRecord(data, TRANSLATION_KEYS)
}
