// What a quote drawn on a replying message shows: its display kind and its lines. The quoted message
// may be loaded (its own content wins), revoked (the stored abstract stays, as nothing else is left of
// it) or missing altogether (the stored abstract is all there is).
import type { ChatMessage } from '@/im'
import { formatFileSize, messageDisplayKind, relayTitle } from './messageModel'
import type { ReplyReference } from './replyReference'

export type ReplyPreviewKind =
  | 'text' | 'image' | 'video' | 'voice' | 'file' | 'sticker' | 'user-card' | 'mini-program' | 'relay' | 'location' | 'other' | 'unknown'

const RELAY_LABELS = new Set(['', '合并', '[合并消息]', '[聊天记录]', '聊天记录', '合并转发', '合并转发消息'])

const trimmed = (value: unknown) => (typeof value === 'string' ? value.trim() : '')

const TARGET_KINDS: Record<string, ReplyPreviewKind> = {
  text: 'text',
  image: 'image',
  video: 'video',
  audio: 'voice',
  file: 'file',
  sticker: 'sticker',
  'user-card': 'user-card',
  'mini-program': 'mini-program',
  relay: 'relay',
}

export function replyPreviewKind(reply: ReplyReference, target: ChatMessage | null): ReplyPreviewKind {
  if (target) return TARGET_KINDS[messageDisplayKind(target)] ?? 'other'
  const text = reply.abstractText || reply.abstract
  if (text === '表情' || text === '[表情]') return 'sticker'
  if (text.startsWith('名片')) return 'user-card'
  if (text.startsWith('小程序')) return 'mini-program'
  if (RELAY_LABELS.has(text.trim())) return 'relay'
  return reply.kind
}

const after = (text: string, prefix: string) => (text.startsWith(prefix) ? text.slice(prefix.length).trim() : '')

export interface ReplyPreviewLines {
  kind: ReplyPreviewKind
  sender: string
  /** The main line: the quoted text, file name, card name, title or media line. */
  line: string
  /** A footer naming the kind for cards, stickers and relays; empty otherwise. */
  footer: string
  /** The picture of an image or video quote, a card's avatar or a mini program's icon; "" when none. */
  thumbnail: string
  /** The second line: a file's size, a card's bio, a mini program's description; "" when none. */
  detail: string
  /** Up to three lines of a quoted chat record. */
  relayLines: string[]
  /** The one line of the compact form. */
  compact: string
}

function record(value: unknown): Record<string, unknown> {
  return value && typeof value === 'object' && !Array.isArray(value) ? (value as Record<string, unknown>) : {}
}

function payloadOf(target: ChatMessage): Record<string, unknown> {
  const sdk = record(record(target.sdkMessage).payload)
  return Object.keys(sdk).length ? sdk : record(record(target.rawMessage).payload)
}

/** An image quote's picture: the SDK's thumbnails by type 2, then 3, then 1, then the original, then the URL. */
export function imageQuoteThumbnail(target: ChatMessage | null): string {
  if (!target) return ''
  const payload = payloadOf(target)
  const infos = Array.isArray(payload.imageInfoArray) ? payload.imageInfoArray.map(record) : []
  for (const type of [2, 3, 1]) {
    const info = infos.find((entry) => Number(entry.type) === type)
    const url = info ? trimmed(info.localUrl) || trimmed(info.url) : ''
    if (url) return url
  }
  const original = record(payload.originalImageInfo)
  return trimmed(original.localUrl) || trimmed(original.url) || trimmed(target.imageUrl)
}

export function videoQuoteThumbnail(target: ChatMessage | null): string {
  if (!target) return ''
  const payload = payloadOf(target)
  return trimmed(payload.snapshotPath) || trimmed(payload.localSnapshotUrl) || trimmed(payload.snapshotUrl) || trimmed(target.videoSnapshotUrl)
}

export function replyPreviewLines(reply: ReplyReference, target: ChatMessage | null): ReplyPreviewLines {
  const kind = replyPreviewKind(reply, target)
  const sender = trimmed(reply.sender) || '引用消息'
  const abstract = reply.abstractText || reply.abstract
  let line: string
  let footer = ''
  let thumbnail = ''
  let detail = ''
  let relayLines: string[] = []
  let compact = ''
  switch (kind) {
    case 'text':
      line = (trimmed(target?.text) || trimmed(abstract) || '原消息').trim()
      break
    case 'voice': {
      const seconds = Number(target?.soundSecond)
      line = seconds > 0 ? `语音 ${Math.round(seconds)}″` : '语音'
      compact = seconds > 0 ? `${Math.round(seconds)}″` : '语音'
      break
    }
    case 'file':
      line = trimmed(target?.fileName) || after(abstract, '文件：') || '文件'
      detail = target ? formatFileSize(Number(target.fileSize) || 0) : ''
      break
    case 'sticker':
      line = '表情'
      footer = '表情'
      break
    case 'user-card':
      line = trimmed(target?.userCard?.nickname) || trimmed(target?.userCard?.userId) || after(abstract, '名片：') || '名片'
      footer = '个人名片'
      thumbnail = trimmed(target?.userCard?.avatar)
      detail = trimmed(target?.userCard?.bio) || '这家伙很懒,什么都没留下'
      break
    case 'mini-program':
      line = trimmed(target?.miniProgram?.title) || after(abstract, '小程序：') || '小程序'
      footer = '小程序'
      thumbnail = trimmed(target?.miniProgram?.icon)
      detail = trimmed(target?.miniProgram?.description) || (target?.miniProgram?.entryType === 'app' ? '打开应用' : '打开网页')
      break
    case 'relay':
      line = target ? relayTitle(target) : RELAY_LABELS.has(abstract.trim()) ? '聊天记录' : abstract || '聊天记录'
      footer = '聊天记录'
      relayLines = (target?.relayAbstractList ?? []).map((entry) => trimmed(entry)).filter(Boolean).slice(0, 3)
      break
    case 'image':
      line = target ? '图片' : abstract || '图片'
      thumbnail = imageQuoteThumbnail(target)
      break
    case 'video':
      line = target ? '视频' : abstract || '视频'
      thumbnail = videoQuoteThumbnail(target)
      break
    default:
      line = abstract || reply.abstract || '消息'
  }
  if (!compact) compact = kind === 'text' ? line.split('\n')[0] : line
  return { kind, sender, line, footer, thumbnail, detail, relayLines, compact }
}
