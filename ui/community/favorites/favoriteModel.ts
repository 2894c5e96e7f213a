// Saved chat messages as the favourites pane reads them, and the pane's display rules: type names,
// summaries, transfer states, times, senders, which address opens a favourite and the voice bars.
import { asObject, text } from '@/core/envelope'

export type FavoriteElemType = 1 | 3 | 4 | 5 | 6 | 7

export const FAVORITE_TYPE_NAMES: Readonly<Record<number, string>> = { 1: '文本', 3: '图片', 4: '语音', 5: '视频', 6: '文件', 7: '位置' }

export interface MessageFavorite {
  id: string
  conversationId: string
  msgKey: string
  elemType: number
  fromUserId: string
  fromName: string
  fromAvatar: string
  msgTime: number
  title: string
  summary: string
  textContent: string
  latitude: number | null
  longitude: number | null
  locationDesc: string
  duration: number | null
  fileName: string
  fileSize: number | null
  originMediaUrl: string
  originCoverUrl: string
  mediaOssId: string
  mediaUrl: string
  coverOssId: string
  coverUrl: string
  transferStatus: string
  transferFailReason: string
  createTimeMs: number
}

export interface MessageFavoriteCounts {
  total: number
  text: number
  image: number
  video: number
  file: number
}

export type FavoriteFilter = 'all' | 1 | 3 | 5 | 6

export const FAVORITE_FILTERS: readonly { key: FavoriteFilter; label: string; count: keyof MessageFavoriteCounts }[] = [
  { key: 'all', label: '全部', count: 'total' },
  { key: 1, label: '文本', count: 'text' },
  { key: 3, label: '图片', count: 'image' },
  { key: 5, label: '视频', count: 'video' },
  { key: 6, label: '文件', count: 'file' },
]

const COUNT_OF_TYPE: Readonly<Record<number, keyof MessageFavoriteCounts>> = { 1: 'text', 3: 'image', 5: 'video', 6: 'file' }

function finiteOrNull(value: unknown): number | null {
  if (value === null || value === undefined || value === '') return null
  const n = Number(value)
  return Number.isFinite(n) ? n : null
}

function intOrNull(value: unknown): number | null {
  const n = finiteOrNull(value)
  return n === null ? null : Math.trunc(n)
}

/** A positive number unchanged, else a number text, else a parsed date text, else 0. */
export function createTimeOf(value: unknown): number {
  if (typeof value === 'number') return value > 0 ? value : 0
  const t = text(value)
  if (!t) return 0
  if (/^\d+(\.\d+)?$/.test(t)) return Number(t)
  const parsed = Date.parse(t.replace(' ', 'T'))
  return Number.isFinite(parsed) ? parsed : 0
}

export function mapMessageFavorite(raw: Record<string, unknown>): MessageFavorite {
  return {
    id: text(raw.id),
    conversationId: text(raw.conversationId),
    msgKey: text(raw.msgKey),
    elemType: intOrNull(raw.elemType) ?? 0,
    fromUserId: text(raw.fromUserId),
    fromName: text(raw.fromName),
    fromAvatar: text(raw.fromAvatar),
    msgTime: intOrNull(raw.msgTime) ?? 0,
    title: text(raw.title),
    summary: text(raw.summary),
    textContent: text(raw.textContent),
    latitude: finiteOrNull(raw.latitude),
    longitude: finiteOrNull(raw.longitude),
    locationDesc: text(raw.locationDesc),
    duration: intOrNull(raw.duration),
    fileName: text(raw.fileName),
    fileSize: intOrNull(raw.fileSize),
    originMediaUrl: text(raw.originMediaUrl),
    originCoverUrl: text(raw.originCoverUrl),
    mediaOssId: text(raw.mediaOssId),
    mediaUrl: text(raw.mediaUrl),
    coverOssId: text(raw.coverOssId),
    coverUrl: text(raw.coverUrl),
    transferStatus: text(raw.transferStatus),
    transferFailReason: text(raw.transferFailReason),
    createTimeMs: createTimeOf(raw.createTimeMs ?? raw.createTime),
  }
}

export function mapFavoriteCounts(data: unknown): MessageFavoriteCounts {
  const record = asObject(data) ?? {}
  const count = (value: unknown) => {
    const n = Math.trunc(Number(value))
    return Number.isFinite(n) && n > 0 ? n : 0
  }
  return { total: count(record.total), text: count(record.text), image: count(record.image), video: count(record.video), file: count(record.file) }
}

/** The counts after one favourite of `elemType` is gone: the total and that type's count, never below 0. */
export function countsAfterDelete(counts: MessageFavoriteCounts | null, elemType: number): MessageFavoriteCounts | null {
  if (!counts) return null
  const next = { ...counts, total: Math.max(0, counts.total - 1) }
  const key = COUNT_OF_TYPE[elemType]
  if (key) next[key] = Math.max(0, next[key] - 1)
  return next
}

export function typeName(elemType: number): string {
  return FAVORITE_TYPE_NAMES[elemType] ?? '消息'
}

export const isMediaType = (elemType: number) => elemType === 3 || elemType === 4 || elemType === 5 || elemType === 6

export function summaryOf(favorite: MessageFavorite): string {
  if (favorite.summary) return favorite.summary
  switch (favorite.elemType) {
    case 1:
      return favorite.textContent || '文本'
    case 3:
      return '图片'
    case 4:
      return favorite.duration ? `语音 ${favorite.duration}″` : '语音'
    case 5:
      return favorite.duration ? `视频 ${favorite.duration}s` : '视频'
    case 6:
      return favorite.fileName || '文件'
    case 7:
      return favorite.locationDesc || '位置'
    default:
      return typeName(favorite.elemType)
  }
}

export function transferText(favorite: MessageFavorite): string {
  if (favorite.transferStatus === '0') return '转存中'
  if (favorite.transferStatus === '2') return '转存失败'
  return '已转存'
}

/** The line under a summary: the file name, the location, or why the transfer failed. */
export function secondLine(favorite: MessageFavorite): string {
  if (favorite.transferStatus === '2' && favorite.transferFailReason) return favorite.transferFailReason
  if (favorite.elemType === 6) return favorite.fileName
  if (favorite.elemType === 7) return favorite.locationDesc.split('\n')[0] ?? ''
  return ''
}

/** Month-day and time this year; with the four-digit year in front otherwise. */
export function favoriteTimeText(seconds: number, now: Date = new Date()): string {
  if (!seconds) return ''
  const date = new Date(seconds * 1000)
  const pad = (n: number) => String(n).padStart(2, '0')
  const day = `${pad(date.getMonth() + 1)}-${pad(date.getDate())} ${pad(date.getHours())}:${pad(date.getMinutes())}`
  return date.getFullYear() === now.getFullYear() ? day : `${date.getFullYear()}-${day}`
}

export interface SenderProfile {
  nick: string
  avatar: string
}

export function senderOf(favorite: MessageFavorite, profile: SenderProfile | undefined): { name: string; avatar: string; letter: string } {
  const name = profile?.nick || favorite.fromName || favorite.fromUserId || '未知用户'
  const avatar = profile?.avatar || favorite.fromAvatar
  const hasName = !!(profile?.nick || favorite.fromName || favorite.fromUserId)
  return { name, avatar, letter: hasName ? Array.from(name)[0].toUpperCase() : 'U' }
}

export function mediaUrlOf(favorite: MessageFavorite): string {
  return favorite.mediaUrl || favorite.originMediaUrl
}

export function coverUrlOf(favorite: MessageFavorite): string {
  return favorite.coverUrl || favorite.originCoverUrl || mediaUrlOf(favorite)
}

const UNAVAILABLE: Readonly<Record<number, string>> = { 3: '当前图片预览不可用', 4: '当前语音预览不可用', 5: '当前视频预览不可用', 6: '当前文件另存为不可用' }

/** Why a media favourite cannot be opened, or '' when it can. */
export function openRefusal(favorite: MessageFavorite): string {
  if (favorite.transferStatus === '2') return '内容转存失败，暂时无法打开'
  if (!mediaUrlOf(favorite)) return UNAVAILABLE[favorite.elemType] ?? ''
  return ''
}

const BAR_HEIGHTS = [5, 10, 14, 18, 12, 16, 9] as const

/** 9 + ceil(duration / 5) bars, kept between 9 and 19, heights cycling through a fixed pattern. */
export function voiceBars(duration: number | null): number[] {
  const seconds = Math.max(1, Math.round(Number(duration) || 0))
  const count = Math.max(9, Math.min(19, 9 + Math.ceil(seconds / 5)))
  return Array.from({ length: count }, (_, index) => BAR_HEIGHTS[index % BAR_HEIGHTS.length])
}

/** What the chat service sends when a favourite is forwarded. */
export function forwardRecordOf(favorite: MessageFavorite) {
  return {
    id: favorite.id,
    elemType: favorite.elemType,
    textContent: favorite.textContent,
    summary: favorite.summary,
    locationDesc: favorite.locationDesc,
    mediaUrl: favorite.mediaUrl,
    originMediaUrl: favorite.originMediaUrl,
    fileName: favorite.fileName,
    duration: favorite.duration ?? undefined,
  }
}
