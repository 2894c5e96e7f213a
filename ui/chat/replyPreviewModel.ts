// What a quote drawn on a replying message shows: its display kind and its lines. The quoted message
// may be loaded (its own content wins), revoked (the stored abstract stays, as nothing else is left of
// it) or missing altogether (the stored abstract is all there is).
import type { ChatMessage } from '@/im/records'
import { messageDisplayKind, relayTitle } from './messageModel'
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
}

export function replyPreviewLines(reply: ReplyReference, target: ChatMessage | null): ReplyPreviewLines {
  const kind = replyPreviewKind(reply, target)
  const sender = trimmed(reply.sender) || '引用消息'
  const abstract = reply.abstractText || reply.abstract
  let line: string
  let footer = ''
  switch (kind) {
    case 'text':
      line = (trimmed(target?.text) || trimmed(abstract) || '原消息').trim()
      break
    case 'voice': {
      const seconds = Number(target?.soundSecond)
      line = seconds > 0 ? `语音 ${Math.round(seconds)}″` : '语音'
      break
    }
    case 'file':
      line = trimmed(target?.fileName) || after(abstract, '文件：') || '文件'
      break
    case 'sticker':
      line = '表情'
      footer = '表情'
      break
    case 'user-card':
      line = trimmed(target?.userCard?.nickname) || trimmed(target?.userCard?.userId) || after(abstract, '名片：') || '名片'
      footer = '个人名片'
      break
    case 'mini-program':
      line = trimmed(target?.miniProgram?.title) || after(abstract, '小程序：') || '小程序'
      footer = '小程序'
      break
    case 'relay':
      line = target ? relayTitle(target) : RELAY_LABELS.has(abstract.trim()) ? '聊天记录' : abstract || '聊天记录'
      footer = '聊天记录'
      break
    case 'image':
      line = target ? '图片' : abstract || '图片'
      break
    case 'video':
      line = target ? '视频' : abstract || '视频'
      break
    default:
      line = abstract || reply.abstract || '消息'
  }
  return { kind, sender, line, footer }
}
