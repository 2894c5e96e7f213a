// The star-show feed's pure rules: reading one server item, what a favourite tells the server, the
// key gate, which players may live and the wheel's thresholds. The feed component wires them to the
// page; everything here is plain data in and out.
import { asObject, int, text } from '@/core/envelope'

export const READY_TIMEOUT_MS = 2000
export const FALLBACK_READY_TIMEOUT_MS = 12000
export const PLAY_MARK_DELAY_MS = 250
export const PRELOAD_DELAY_MS = 1200
export const EMPTY_FETCH_PAUSE_MS = 500
export const EMPTY_FETCH_LIMIT = 4
export const KEY_MOVE_INTERVAL_MS = 220
export const SLIDE_MS = 420
export const WHEEL_QUIET_MS = 140
export const WHEEL_LOCK_MS = 900
export const AMBIENT_MS = 140
export const FAVORITE_TOAST = '已收藏，可在 收藏 → 星秀 查看'
export const NO_VIDEO = '暂无短视频资源'

/** Filler shown when the server leaves author or caption empty, by position modulo 6. */
export const FILLER_AUTHORS = ['甜妹小鹿', '舞蹈小柔', '元气晴晴', '街拍阿宁', '可爱小满', '镜头里的夏夏'] as const
export const FILLER_CAPTIONS = [
  '今天也是元气满满的一天，跟着节奏一起放松一下',
  '随手记录一段好看的舞蹈，快乐就要简单一点',
  '街角阳光刚刚好，分享一秒心动瞬间',
  '甜甜的日常碎片，刷到就是缘分',
  '穿搭和笑容都在线，给生活加一点亮色',
  '镜头里的小美好，适合睡前轻松看一看',
] as const

export interface ShortVideo {
  id: string
  resourceId: string | null
  url: string
  coverUrl: string | null
  favorited: boolean
  /** What the slide shows: the server's value, else the filler. */
  author: string
  description: string
  likes: number
  /** What the server actually said; a favourite sends only these, never the filler. */
  supplied: { author: string; title: string; likeCount: number | null }
}

export interface ShortVideoFavoriteRecord {
  id: string
  resourceId: string
  videoUrl: string
  coverUrl: string
  title: string
  author: string
  duration: string
  likeCount: number
  createdAt: string
}

const INTEGER_ID = /^-?\d+$/

/** The server id when it is an integer text, else null: such items cannot be favourited. */
export function resourceIdOf(value: unknown): string | null {
  const t = typeof value === 'number' && Number.isSafeInteger(value) ? String(value) : typeof value === 'string' ? value.trim() : ''
  return INTEGER_ID.test(t) ? t : null
}

function likeCountOf(value: unknown): number | null {
  if (typeof value === 'number') return Number.isFinite(value) && value >= 0 ? Math.trunc(value) : null
  if (typeof value === 'string' && /^\d+$/.test(value.trim())) return Number(value.trim())
  return null
}

export interface MapOptions {
  now?: () => number
  random?: () => number
}

/** One answer of the short-video page as a feed item at position `index`. */
export function mapShortVideo(raw: unknown, index: number, options: MapOptions = {}): ShortVideo {
  const record = asObject(raw)
  if (!record) throw new Error(NO_VIDEO)
  const url = text(record.videoUrl)
  if (!url) throw new Error(NO_VIDEO)
  const random = options.random ?? Math.random
  const resourceId = resourceIdOf(record.id)
  const id = resourceId ? `sv-${resourceId}-${index}` : `sv-${(options.now ?? Date.now)()}-${index}-${Math.floor(random() * 9999)}`
  const author = text(record.author)
  const title = text(record.title)
  const likeCount = likeCountOf(record.likeCount)
  const slot = ((index % 6) + 6) % 6
  return {
    id,
    resourceId,
    url,
    coverUrl: text(record.coverUrl) || null,
    favorited: record.favorited === true,
    author: author || FILLER_AUTHORS[slot],
    description: title || FILLER_CAPTIONS[slot],
    likes: likeCount ?? 1200 + Math.floor(random() * 28000),
    supplied: { author, title, likeCount },
  }
}

/**
 * The body of a favourite: the resource id and only what the server supplied. The slide's filler
 * (names, captions, a made-up like count) is for the screen and never stored as real data.
 */
export function favoriteBody(item: ShortVideo): Record<string, unknown> | null {
  if (!item.resourceId) return null
  const body: Record<string, unknown> = { resourceId: item.resourceId }
  if (item.supplied.title) body.title = item.supplied.title
  if (item.supplied.author) body.author = item.supplied.author
  if (item.coverUrl) body.coverUrl = item.coverUrl
  if (item.supplied.likeCount !== null) body.likeCount = item.supplied.likeCount
  return body
}

export function mapFavoriteRecord(raw: Record<string, unknown>): ShortVideoFavoriteRecord {
  return {
    id: text(raw.id),
    resourceId: text(raw.resourceId),
    videoUrl: text(raw.videoUrl),
    coverUrl: text(raw.coverUrl),
    title: text(raw.title),
    author: text(raw.author),
    duration: text(raw.duration),
    likeCount: Math.max(0, int(raw.likeCount)),
    createdAt: text(raw.createdAt),
  }
}

export function favoriteLabel(record: Pick<ShortVideoFavoriteRecord, 'author' | 'title'>): string {
  return record.author ? `@${record.author}` : record.title || '星秀'
}

/** Key navigation: at most one move per interval; presses in between are dropped, not queued. */
export function createMoveGate(intervalMs = KEY_MOVE_INTERVAL_MS) {
  let last = Number.NEGATIVE_INFINITY
  return {
    tryMove(now: number): boolean {
      if (now - last < intervalMs) return false
      last = now
      return true
    },
    reset(): void {
      last = Number.NEGATIVE_INFINITY
    },
  }
}

/** The item ids whose players may stay: the previous, the current and the next. */
export function keptPlayerIds(ids: readonly string[], current: number): Set<string> {
  const kept = new Set<string>()
  for (let i = current - 1; i <= current + 1; i++) if (i >= 0 && i < ids.length) kept.add(ids[i])
  return kept
}

/** Wheel delta in pixels: lines count 16 pixels, pages a whole stage. */
export function wheelPixels(deltaY: number, deltaMode: number, stageHeight: number): number {
  if (deltaMode === 1) return deltaY * 16
  if (deltaMode === 2) return deltaY * stageHeight
  return deltaY
}

/** A drag this far slides at once. */
export function instantSlideDistance(stageHeight: number): number {
  return Math.min(stageHeight * 0.14, 90)
}

/** After the wheel rests, a drag at least this far slides; a shorter one springs back. */
export function settleSlideDistance(stageHeight: number): number {
  return Math.max(stageHeight * 0.07, 40)
}

/** Past either end the drag is damped to 30 % and held within 72 pixels. */
export function dampedEdgeDrag(drag: number): number {
  const damped = drag * 0.3
  return Math.max(-72, Math.min(72, damped))
}

/** Where the current index lands after the item at `removed` leaves a feed of `length` (after removal). */
export function indexAfterRemoval(current: number, removed: number, length: number): number {
  const next = removed < current ? current - 1 : current
  return Math.max(0, Math.min(next, length - 1))
}
