// Rules of the profile card: its data from the three sources, its texts, and where the popup goes.
import type { UserProfile } from '@/core/repositories/userQueryRepository'
import { FRIEND_DEFAULT_SIGNATURE } from './relationStore'
import type { FollowRelation, FriendEntry } from './types'

export const DEFAULT_PANE_SIGNATURE = '这家伙很懒，什么都没留下'

export interface ChatUserProfile {
  userID: string
  nick?: string
  avatar?: string
  signature?: string
  gender?: string | number
  location?: string
}

export interface ProfilePaneData {
  userId: string
  brenvoId: string
  name: string
  avatar: string
  signature: string
  cover: string
  following: boolean
  followedBy: boolean
  isBlocked: boolean
  isPremiumId: boolean
  premiumLevel: string
  userLevel: number | null
  vipLevel: number | null
  age: number | null
  gender: '' | '男' | '女'
  region: string
  official: boolean
}

export interface PaneSources {
  userId: string
  /** The relation fetched for this opening (undefined while it has not answered). */
  fresh?: FollowRelation | null
  cached?: FollowRelation | null
  friend?: FriendEntry | null
  inBlockedList?: boolean
  chat?: ChatUserProfile | null
  conversation?: { title?: string; avatar?: string } | null
  query?: UserProfile | null
}

const first = (...values: (string | undefined | null)[]) => values.map((v) => (v ?? '').trim()).find(Boolean) ?? ''

const FEMALE = new Set(['女', 'female', 'gender_type_female', '2'])
const MALE = new Set(['男', 'male', 'gender_type_male', '1'])

/** The chat profile's gender decides when it names one; else the query's sex ("0" male, "1" female). */
export function paneGender(chatGender: unknown, sex: unknown): '' | '男' | '女' {
  const g = chatGender === null || chatGender === undefined ? '' : String(chatGender).trim().toLowerCase()
  if (FEMALE.has(g)) return '女'
  if (MALE.has(g)) return '男'
  const s = sex === null || sex === undefined ? '' : String(sex).trim()
  if (s === '0') return '男'
  if (s === '1') return '女'
  return ''
}

export function buildPaneData(s: PaneSources): ProfilePaneData {
  const relation = s.fresh ?? s.cached ?? null
  const q = s.query ?? null
  const region = [q?.province, q?.city].map((t) => (t ?? '').trim()).filter(Boolean).join(' ')
  return {
    userId: s.userId,
    brenvoId: (q?.username ?? '').trim(),
    name: first(relation?.remark, s.friend?.remark, s.friend?.name, s.chat?.nick, s.conversation?.title, q?.nickname),
    avatar: first(s.chat?.avatar, s.friend?.avatar, s.conversation?.avatar, q?.avatar),
    // The friend entry's stock line is a placeholder, not the user's words: it must not hide the real bio.
    signature: first(s.chat?.signature, s.friend?.signature === FRIEND_DEFAULT_SIGNATURE ? '' : s.friend?.signature, q?.bio),
    cover: (q?.profileCardCover ?? '').trim(),
    following: relation ? relation.following : Boolean(s.friend),
    followedBy: relation ? relation.followedBy : Boolean(s.friend),
    isBlocked: relation ? relation.blocked : Boolean(s.inBlockedList),
    isPremiumId: q?.isPremiumId === '1',
    premiumLevel: (q?.premiumLevel ?? '').trim(),
    userLevel: q?.userLevel ?? null,
    vipLevel: q?.vipLevel ?? null,
    age: q?.age ?? null,
    gender: paneGender(s.chat?.gender, q?.sex),
    region: region || (s.chat?.location ?? '').trim(),
    official: Boolean(relation?.official),
  }
}

export function secondaryLabel(following: boolean, followedBy: boolean): string {
  if (following && followedBy) return '互相关注'
  if (following) return '已关注'
  if (followedBy) return '回关'
  return '关注'
}

export function premiumStyle(level: string): 'S' | 'A' | 'B' | 'default' {
  const up = level.trim().toUpperCase()
  return up === 'S' || up === 'A' || up === 'B' ? up : 'default'
}

/** The cover: the user's own, else the configured picture service, else a gradient of the user id. */
export function coverUrl(cover: string, service: string, seed: string): string {
  if (cover.trim()) return cover.trim()
  const base = service.trim().replace(/\/+$/, '')
  if (base) return `${base}/960/640?seed=${encodeURIComponent(seed || 'friend-profile')}`
  return ''
}

/** Two hues from the id, so every user keeps the same gradient when no cover service is set. */
export function coverGradient(seed: string): string {
  let hash = 2166136261
  for (const ch of seed || 'friend-profile') hash = Math.imul(hash ^ ch.codePointAt(0)!, 16777619) >>> 0
  const a = hash % 360
  const b = (a + 40 + ((hash >>> 9) % 80)) % 360
  return `linear-gradient(135deg, hsl(${a} 70% 62%), hsl(${b} 72% 48%))`
}

// ---- Placement ----

export const PANE_WIDTH = 320
export const WINDOW_MARGIN = 12
export const ANCHOR_GAP = 12
export const ARROW_OFFSET = 8
export const MIN_PANE_HEIGHT = 260

export interface Rect {
  top: number
  left: number
  right: number
  bottom: number
}

export interface PlacementInput {
  window: { width: number; height: number }
  /** The pane's own size when it is drawn; null while unknown. */
  pane: { width: number; height: number } | null
  anchor: Rect | null
  anchorInDocument?: boolean
  topBoundary?: Rect | null
  bottomBoundary?: Rect | null
  preferred?: 'left' | 'right'
}

export type Placement =
  | { kind: 'closed' }
  | { kind: 'centred'; top: number; left: number; maxHeight: number }
  | { kind: 'beside'; side: 'left' | 'right'; top: number; left: number; arrowTop: number; maxHeight: number }

const clamp = (value: number, low: number, high: number) => Math.min(Math.max(value, low), Math.max(low, high))

export function placePane(input: PlacementInput): Placement {
  const { width: ww, height: wh } = input.window
  const width = input.pane?.width || PANE_WIDTH
  if (!input.anchor) {
    const height = input.pane?.height ?? 0
    return {
      kind: 'centred',
      maxHeight: wh - 2 * WINDOW_MARGIN,
      top: Math.max(WINDOW_MARGIN, (wh - height) / 2),
      left: Math.max(WINDOW_MARGIN, (ww - width) / 2),
    }
  }
  const a = input.anchor
  if (input.anchorInDocument === false || a.bottom <= 0 || a.top >= wh || a.right <= 0 || a.left >= ww) return { kind: 'closed' }
  const upper = Math.max(WINDOW_MARGIN, (input.topBoundary?.top ?? WINDOW_MARGIN) + WINDOW_MARGIN)
  const lower = Math.max(upper + MIN_PANE_HEIGHT, (input.bottomBoundary?.bottom ?? wh - WINDOW_MARGIN) - WINDOW_MARGIN)
  const available = Math.max(MIN_PANE_HEIGHT, lower - upper)
  const height = Math.min(input.pane?.height ?? available, available)
  const roomRight = ww - a.right - 2 * WINDOW_MARGIN
  const roomLeft = a.left - 2 * WINDOW_MARGIN
  let side: 'left' | 'right' = input.preferred === 'left' ? 'left' : 'right'
  if (side === 'right' && roomRight < width && roomLeft > roomRight) side = 'left'
  else if (side === 'left' && roomLeft < width && roomRight > roomLeft) side = 'right'
  const top = clamp(a.top - 16, upper, lower - height)
  const rawLeft = side === 'right' ? a.right + ANCHOR_GAP : a.left - ANCHOR_GAP - width
  const left = clamp(rawLeft, WINDOW_MARGIN, ww - width - WINDOW_MARGIN)
  const centre = (a.top + a.bottom) / 2
  const arrowTop = clamp(centre - top - ARROW_OFFSET, 18, height - 26)
  return { kind: 'beside', side, top, left, arrowTop, maxHeight: available }
}
