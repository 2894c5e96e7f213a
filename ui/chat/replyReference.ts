// A reply quotes an earlier message inside the replying message itself: a JSON object under
// `messageReply` in its cloud custom data, so every receiver can show the quote without a lookup. An
// older key, `sorvelReply`, is read and never written. Weak quotes (a bare label, or a text) are
// refreshed from the quoted message when it is loaded or can be found.
import { imService, type ChatMessage } from '@/im'
import { messageDisplayKind, relayTitle } from './messageModel'

export type ReplyKind = 'text' | 'image' | 'voice' | 'video' | 'file' | 'location' | 'other' | 'unknown'

export interface ReplyReference {
  messageId: string
  sender: string
  abstract: string
  abstractText: string
  kind: ReplyKind
  timestamp?: number
  seq?: string
}

export interface ReplyNames {
  selfName?: string
  peerName?: string
}

type Quotable = Partial<ChatMessage>

const kindOf = (message: Quotable) => messageDisplayKind(message as Parameters<typeof messageDisplayKind>[0])
const relayTitleOf = (message: Quotable) => relayTitle(message as Parameters<typeof relayTitle>[0])

/** Stored quotes larger than this are not read at all. */
const MAX_CLOUD_DATA_CHARS = 64 * 1024
/** Remembered quoted messages and refreshed quotes, each; the oldest goes first. */
export const REPLY_RESOLVER_LIMIT = 500

const trimmed = (value: unknown) => (typeof value === 'string' ? value.trim() : '')
const firstLine = (text: string) => text.split('\n')[0]?.trim() ?? ''

function isPlainObject(value: unknown): value is Record<string, unknown> {
  return !!value && typeof value === 'object' && !Array.isArray(value)
}

function readInt(value: unknown): number | undefined {
  if (typeof value === 'number' && Number.isFinite(value)) return Math.floor(value)
  if (typeof value === 'string' && /^\s*-?\d+\s*$/.test(value)) return Number.parseInt(value, 10)
  return undefined
}

// ---- Writing ----

export function replySenderName(message: Quotable, names: ReplyNames = {}): string {
  if (message.isSelf) return trimmed(names.selfName) || '我'
  return trimmed(names.peerName) || trimmed(message.nameCard) || trimmed(message.nick) || trimmed(message.from) || '对方'
}

export function replySummary(message: Quotable): string {
  switch (kindOf(message)) {
    case 'text': {
      const text = String(message.text || message.previewText || '')
      return firstLine(text).slice(0, 120) || '[消息]'
    }
    case 'image':
      return '图片'
    case 'video':
      return Number(message.videoSecond) > 0 ? `视频 ${Math.round(Number(message.videoSecond))}s` : '视频'
    case 'audio':
      return Number(message.soundSecond) > 0 ? `语音 ${Math.round(Number(message.soundSecond))}″` : '语音'
    case 'file':
      return trimmed(message.fileName) || '文件'
    case 'sticker':
      return '表情'
    case 'user-card': {
      const nickname = trimmed(message.userCard?.nickname)
      return nickname ? `名片：${nickname}` : '名片'
    }
    case 'mini-program': {
      const title = trimmed(message.miniProgram?.title)
      return title ? `小程序：${title}` : '小程序'
    }
    case 'relay':
      return relayTitleOf(message)
    default:
      return String(message.previewText || message.text || '') || '[消息]'
  }
}

export function replyElemType(message: Quotable): number {
  switch (kindOf(message)) {
    case 'text':
      return 1
    case 'sticker':
    case 'user-card':
    case 'mini-program':
    case 'business-card':
      return 2
    case 'image':
      return 3
    case 'audio':
      return 4
    case 'video':
      return 5
    case 'file':
      return 6
    case 'relay':
      return 10
    default:
      return 0
  }
}

export function buildReplyCloudCustomData(message: Quotable, names: ReplyNames = {}): string {
  const elemType = replyElemType(message)
  const timestamp = Number(message.timestampMs) > 0 ? Math.floor(Number(message.timestampMs) / 1000) : 0
  return JSON.stringify({
    messageReply: {
      messageID: trimmed(message.messageID),
      messageAbstract: JSON.stringify({ summary: replySummary(message), elemType, timestamp }),
      messageSender: replySenderName(message, names),
      messageType: elemType,
      version: 1,
    },
  })
}

// ---- Reading ----

const LABEL_KINDS: Record<string, ReplyKind> = {}
for (const [kind, labels] of Object.entries({
  image: ['图片', '[图片]', '[图片消息]'],
  video: ['视频', '[视频]', '[视频消息]'],
  voice: ['语音', '[语音]', '[语音消息]'],
  file: ['文件', '[文件]', '[文件消息]'],
  location: ['位置', '[位置]', '[位置消息]'],
  other: ['表情', '[表情]', '名片', '[名片]', '小程序', '[小程序]'],
})) {
  for (const label of labels) LABEL_KINDS[label] = kind as ReplyKind
}

const KIND_WORDS: Partial<Record<ReplyKind, string>> = { image: '图片', video: '视频', voice: '语音', file: '文件', location: '位置' }
const RELAY_LABELS = new Set(['', '合并', '[合并消息]', '[聊天记录]', '聊天记录', '合并转发', '合并转发消息'])

function labelKind(label: string): ReplyKind {
  if (!label) return 'unknown'
  return LABEL_KINDS[label] ?? 'text'
}

function kindWord(kind: ReplyKind, label: string): string {
  return KIND_WORDS[kind] ?? (label.replace(/^\[/, '').replace(/\]$/, '') || '消息')
}

export function classifyAbstractText(raw: string): { text: string; kind: ReplyKind } {
  const text = String(raw ?? '').trim()
  if (!text) return { text: '原消息', kind: 'unknown' }
  if (text === '[自定义消息]' || text === '自定义') return { text: '消息', kind: 'other' }
  if (text === '名片' || text.startsWith('名片：') || text === '小程序' || text.startsWith('小程序：')) return { text, kind: 'other' }
  if (text === '表情' || text === '[表情]') return { text: '表情', kind: 'other' }
  const card = /^\[名片\]\s*([\s\S]*)$/.exec(text)
  if (card) return { text: card[1].trim() ? `名片：${card[1].trim()}` : '名片', kind: 'other' }
  const mini = /^\[小程序\]\s*(?:·\s*)?([\s\S]*)$/.exec(text)
  if (mini) return { text: mini[1].trim() ? `小程序：${mini[1].trim()}` : '小程序', kind: 'other' }
  if (RELAY_LABELS.has(text)) return { text: '聊天记录', kind: 'other' }
  const labelled = /^\[([^\]]*)消息\]\s*([\s\S]*)$/.exec(text)
  if (labelled) {
    const label = labelled[1]
    const rest = labelled[2].trim()
    if (label === '自定义') return { text: '消息', kind: 'other' }
    const kind = labelKind(label)
    const word = kindWord(kind, label)
    return { text: rest ? `${word}：${rest}` : word, kind }
  }
  const whole = labelKind(text)
  if (whole !== 'text' && whole !== 'unknown') return { text: kindWord(whole, text), kind: whole }
  return { text: firstLine(text) || text, kind: 'text' }
}

const ELEM_KINDS: Record<number, ReplyKind> = { 1: 'text', 3: 'image', 4: 'voice', 5: 'video', 6: 'file', 7: 'location' }

function parseCloudData(message: Quotable): Record<string, unknown> | null {
  const text = trimmed(message.cloudCustomData)
  if (!text || text.length > MAX_CLOUD_DATA_CHARS) return null
  try {
    const parsed: unknown = JSON.parse(text)
    return isPlainObject(parsed) ? parsed : null
  } catch {
    return null
  }
}

export function parseReplyReference(message: Quotable): ReplyReference | null {
  const data = parseCloudData(message)
  if (!data) return null
  const reply = data.messageReply
  if (!isPlainObject(reply)) {
    const older = data.sorvelReply
    if (!isPlainObject(older)) return null
    const messageId = trimmed(older.messageId)
    if (!messageId) return null
    const classified = classifyAbstractText(trimmed(older.preview))
    const abstract = classified.text || '[消息]'
    return { messageId, sender: trimmed(older.senderName) || '对方', abstract, abstractText: abstract, kind: classified.kind, timestamp: readInt(older.timestamp) }
  }
  const messageId = trimmed(reply.messageID)
  if (!messageId) return null
  let abstract = trimmed(reply.messageAbstract)
  let kind: ReplyKind = 'unknown'
  let seq = trimmed(reply.seq)
  let timestamp = readInt(reply.timestamp) ?? readInt(reply.messageTime)
  if (abstract.startsWith('{') && abstract.endsWith('}')) {
    try {
      const inner: unknown = JSON.parse(abstract)
      if (isPlainObject(inner)) {
        const summary = trimmed(inner.summary)
        if (summary) abstract = summary
        const elemType = readInt(inner.elemType)
        if (elemType !== undefined) kind = ELEM_KINDS[elemType] ?? 'other'
        if (!seq) seq = trimmed(inner.seq) || (typeof inner.seq === 'number' ? String(inner.seq) : '')
        if (timestamp === undefined) timestamp = readInt(inner.timestamp) ?? readInt(inner.messageTime)
      }
    } catch {
      // The text stays as it was.
    }
  }
  const classified = classifyAbstractText(abstract)
  const text = classified.text || '[消息]'
  if (kind === 'unknown') kind = classified.kind
  const reference: ReplyReference = { messageId, sender: trimmed(reply.messageSender) || '对方', abstract: text, abstractText: text, kind }
  if (timestamp !== undefined) reference.timestamp = timestamp
  if (seq) reference.seq = seq
  return reference
}

const GENERIC_LABELS = new Set([
  '文件', '位置', '语音', '图片', '视频', '表情', '[表情]', '名片', '小程序', '聊天记录', '[聊天记录]', '合并', '合并转发', '合并转发消息', '消息', '[消息]', '自定义', '[自定义消息]',
])

export function isWeakReplyAbstract(reference: Pick<ReplyReference, 'abstractText' | 'kind'>): boolean {
  const text = reference.abstractText
  if (!text || reference.kind === 'text') return true
  return GENERIC_LABELS.has(text) || text.startsWith('名片：') || text.startsWith('小程序：')
}

export function refreshReplyReference(quoted: Quotable, reference: ReplyReference): ReplyReference {
  let kind: ReplyKind
  let text: string
  switch (kindOf(quoted)) {
    case 'text':
      kind = 'text'
      text = firstLine(String(quoted.text ?? ''))
      break
    case 'image':
      kind = 'image'
      text = '图片'
      break
    case 'video':
      kind = 'video'
      text = Number(quoted.videoSecond) > 0 ? `视频：${Math.round(Number(quoted.videoSecond))}s` : '视频'
      break
    case 'audio':
      kind = 'voice'
      text = Number(quoted.soundSecond) > 0 ? `语音：${Math.round(Number(quoted.soundSecond))}″` : '语音'
      break
    case 'file':
      kind = 'file'
      text = trimmed(quoted.fileName) ? `文件：${trimmed(quoted.fileName)}` : '文件'
      break
    case 'sticker':
      kind = 'other'
      text = '表情'
      break
    case 'user-card':
      kind = 'other'
      text = trimmed(quoted.userCard?.nickname) ? `名片：${trimmed(quoted.userCard?.nickname)}` : '名片'
      break
    case 'mini-program':
      kind = 'other'
      text = trimmed(quoted.miniProgram?.title) ? `小程序：${trimmed(quoted.miniProgram?.title)}` : '小程序'
      break
    case 'relay':
      kind = 'other'
      text = relayTitleOf(quoted)
      break
    case 'business-card':
      kind = 'other'
      text = trimmed(quoted.text)
      break
    default:
      kind = 'other'
      text = reference.abstract
  }
  if (!text) text = '消息'
  if (text.length > 40) text = `${text.slice(0, 40)}…`
  return { ...reference, kind, abstract: text, abstractText: text }
}

// ---- Resolution ----

/** A map that forgets its oldest entry beyond its limit; reading an entry makes it the newest. */
class BoundedMap<V> {
  private readonly map = new Map<string, V>()
  constructor(private readonly limit: number) {}
  get(key: string): V | undefined {
    const value = this.map.get(key)
    if (value !== undefined) {
      this.map.delete(key)
      this.map.set(key, value)
    }
    return value
  }
  set(key: string, value: V): void {
    this.map.delete(key)
    this.map.set(key, value)
    while (this.map.size > this.limit) this.map.delete(this.map.keys().next().value as string)
  }
  clear(): void {
    this.map.clear()
  }
  get size(): number {
    return this.map.size
  }
}

export interface ReplyLookupOps {
  findMessage(messageId: string): ChatMessage | null
  findMessageInConversation(conversationId: string, messageId: string): Promise<ChatMessage | null>
}

export function createReplyResolver(ops: () => ReplyLookupOps, limit = REPLY_RESOLVER_LIMIT) {
  const refreshed = new BoundedMap<ReplyReference>(limit)
  const quoted = new BoundedMap<ChatMessage>(limit)
  const inFlight = new Map<string, Promise<ChatMessage | null>>()

  function findLoaded(id: string, loaded: readonly Quotable[]): ChatMessage | null {
    return (loaded.find((message) => trimmed(message.messageID) === id) as ChatMessage | undefined) ?? null
  }

  function resolveNow(message: Quotable, loaded: readonly Quotable[] = []): ReplyReference | null {
    const reference = parseReplyReference(message)
    if (!reference) return null
    const remembered = refreshed.get(reference.messageId)
    if (remembered) return remembered
    const target = quoted.get(reference.messageId) ?? findLoaded(reference.messageId, loaded)
    if (!target) return reference
    quoted.set(reference.messageId, target)
    const next = refreshReplyReference(target, reference)
    refreshed.set(reference.messageId, next)
    return next
  }

  async function resolve(message: Quotable, loaded: readonly Quotable[] = []): Promise<ReplyReference | null> {
    const now = resolveNow(message, loaded)
    if (!now) return null
    if (refreshed.get(now.messageId) || !isWeakReplyAbstract(now)) return now
    const id = now.messageId
    let lookup = inFlight.get(id)
    if (!lookup) {
      const conversationId = trimmed(message.conversationID)
      lookup = (async () => {
        try {
          return conversationId ? await ops().findMessageInConversation(conversationId, id) : ops().findMessage(id)
        } catch {
          return null
        }
      })().finally(() => inFlight.delete(id))
      inFlight.set(id, lookup)
    }
    const found = await lookup
    if (!found) return now
    quoted.set(id, found)
    const next = refreshReplyReference(found, now)
    refreshed.set(id, next)
    return next
  }

  return {
    resolveReplyReferenceNow: resolveNow,
    resolveReplyReference: resolve,
    replyTargetMessage(message: Quotable, loaded: readonly Quotable[] = []): ChatMessage | null {
      const reference = parseReplyReference(message)
      if (!reference) return null
      return quoted.get(reference.messageId) ?? findLoaded(reference.messageId, loaded)
    },
    /** Account change: nothing of the previous account's chats is kept. */
    clear(): void {
      refreshed.clear()
      quoted.clear()
      inFlight.clear()
    },
    get sizes(): { refreshed: number; quoted: number } {
      return { refreshed: refreshed.size, quoted: quoted.size }
    },
  }
}

export const replyResolver = createReplyResolver(() => imService)
export const resolveReplyReferenceNow = replyResolver.resolveReplyReferenceNow
export const resolveReplyReference = replyResolver.resolveReplyReference
export const replyTargetMessage = replyResolver.replyTargetMessage
