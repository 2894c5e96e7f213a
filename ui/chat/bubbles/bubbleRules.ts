// Rules every bubble shares: the delivery mark of the user's own messages, the time text, the link
// card of a text bubble and the file icon table.

import { invoke } from '../../core/shell'
import { isShellRuntime } from '../../core/platform'
import type { ChatMessage } from '@/im'
import { type LinkCard, localLinkCard } from '../messageModel'
import type { ReplyReference } from '../replyReference'

/** What the message list gives each media bubble. */
export interface MediaBubbleProps {
  message: ChatMessage
  conversationKind: 'c2c' | 'group'
  showReadStatus?: boolean
  replyPreview?: ReplyReference | null
  replyTargetMessage?: ChatMessage | null
}

export type DeliveryState = 'none' | 'sending' | 'failed' | 'read' | 'delivered'

export interface DeliveryInput {
  isSelf?: boolean
  status?: string
  isPeerRead?: boolean
}

export function deliveryState(message: DeliveryInput, conversationKind: 'c2c' | 'group', showReadStatus: boolean, options: { hideFailed?: boolean } = {}): DeliveryState {
  if (!message.isSelf) return 'none'
  const status = String(message.status ?? '')
    .trim()
    .toLowerCase()
  if (status === 'unsend' || status === 'sending') return 'sending'
  if (status === 'fail' || status === 'failed' || status === 'error') return options.hideFailed ? 'none' : 'failed'
  if (!showReadStatus || conversationKind === 'group') return 'none'
  return message.isPeerRead ? 'read' : 'delivered'
}

/** The hour without padding and the minutes padded: "9:05". */
export function formatBubbleTime(ms: number): string {
  const date = new Date(Number(ms) || 0)
  return `${date.getHours()}:${String(date.getMinutes()).padStart(2, '0')}`
}

/** Room kept for the meta line at the right of a card's content. */
export function metaReserve(timeText: string, state: DeliveryState): number {
  return Math.max(34, Math.round(timeText.length * 5.6 + (state === 'none' ? 0 : 14) + 4))
}

/**
 * Room kept at the right of a text bubble's lines for the meta drawn in its bottom corner: the time, the
 * delivery mark, and "已编辑" before them once the message was edited.
 */
export function textMetaReserve(state: DeliveryState, edited: boolean | undefined): number {
  return (state === 'none' ? 44 : 52) + (edited ? 40 : 0)
}

// ---- Link cards ----

function fold(value: string): string {
  return value.replace(/\s+/g, ' ').trim()
}

function clip(value: string, limit: number): string {
  const folded = fold(value)
  if (folded.length <= limit) return folded
  return `${folded.slice(0, limit - 1).trimEnd()}…`
}

export function cardTitleText(title: string): string {
  return clip(title, 72)
}

export function cardDescriptionText(description: string): string {
  return clip(description, 108)
}

interface PreviewMeta {
  href?: string
  title?: string
  description?: string
  iconUrl?: string
}

function mergeCard(local: LinkCard, meta: PreviewMeta | null): LinkCard {
  if (!meta) return local
  const href = String(meta.href ?? '').trim() || local.href
  let host: string
  try {
    host = new URL(href).host.replace(/^www\./i, '')
  } catch {
    return local
  }
  const pick = (...values: unknown[]): string => values.map((value) => String(value ?? '').trim()).find(Boolean) ?? ''
  return {
    href,
    host,
    title: pick(meta.title, local.title, host) || '网页链接',
    description: pick(meta.description, local.description, host) || '点击打开链接',
    favicon: pick(meta.iconUrl, local.favicon),
  }
}

const cardCache = new Map<string, Promise<LinkCard>>()

/** Whether link cards show at all: only inside the desktop shell. */
export function linkCardsAvailable(): boolean {
  return isShellRuntime()
}

/** The card of a URL: the host is asked once per URL for the life of the page. */
export function linkCardFor(url: string): Promise<LinkCard> | null {
  const local = localLinkCard(url)
  if (!local) return null
  const cached = cardCache.get(url)
  if (cached) return cached
  const request = invoke<PreviewMeta>('fetch_url_preview_meta', { url })
    .then((meta) => mergeCard(local, meta))
    .catch(() => local)
  cardCache.set(url, request)
  return request
}

export function resetLinkCardsForTests(): void {
  cardCache.clear()
}

// ---- File icons ----

export interface FileIcon {
  icon: 'file-document' | 'file-image' | 'file-text' | 'presentation' | 'file-spreadsheet' | 'file-archive' | 'brush' | 'audio-lines' | 'file-video' | 'file-code'
  color: string
}

const FILE_ICONS: [string[], FileIcon][] = [
  // A PDF is a document, not a picture: it has a symbol of its own.
  [['pdf'], { icon: 'file-document', color: '#f87171' }],
  [['doc', 'docx'], { icon: 'file-text', color: '#2563EB' }],
  [['ppt', 'pptx'], { icon: 'presentation', color: '#EA580C' }],
  [['xls', 'xlsx', 'csv'], { icon: 'file-spreadsheet', color: '#16A34A' }],
  [['zip', 'rar', '7z', 'tar', 'gz'], { icon: 'file-archive', color: '#F59E0B' }],
  [['psd', 'ai', 'sketch'], { icon: 'brush', color: '#A855F7' }],
  [['mp3', 'aac', 'wav', 'm4a'], { icon: 'audio-lines', color: '#0EA5E9' }],
  [['mp4', 'mov', 'mkv'], { icon: 'file-video', color: '#8B5CF6' }],
  [['png', 'jpg', 'jpeg', 'gif', 'webp'], { icon: 'file-image', color: '#14B8A6' }],
  [['json', 'xml', 'yaml', 'yml'], { icon: 'file-code', color: '#64748B' }],
]

export function fileIconOf(name: string): FileIcon {
  const value = String(name ?? '')
  const dot = value.lastIndexOf('.')
  const ext = dot > 0 && dot < value.length - 1 ? value.slice(dot + 1).toLowerCase() : ''
  for (const [extensions, icon] of FILE_ICONS) if (extensions.includes(ext)) return icon
  return { icon: 'file-text', color: '#9CA3AF' }
}
