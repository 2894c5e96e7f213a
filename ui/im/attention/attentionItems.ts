// The items of message attention and the state of the new-message popup: one item per conversation,
// at most four, newest first. The state lives in the web view's own local storage, which the main
// window and the popup window of one profile share.

export type AttentionTarget = 'conversation' | 'contact-panel' | 'platform-notice'

export interface AttentionItem {
  conversationId: string
  title: string
  body: string
  avatar: string
  unread: number
  timestamp: number
  kind: 'message'
  targetType: AttentionTarget
  targetValue: string
}

export interface AttentionPopupState {
  items: AttentionItem[]
  totalCount: number
  updatedAt: number
}

export const POPUP_STATE_KEY = 'desktop_attention_popup_state'
export const POPUP_MAX_ROWS = 4
export const POPUP_WIDTH = 300
const POPUP_HEADER = 36
const POPUP_LIST_PADDING = 4
const POPUP_ROW = 60
const POPUP_FOOTER = 40
export const POPUP_EDGE_GAP = 12
export const POPUP_TRAY_GAP = 8

export function normalizeAttentionTarget(value: unknown): AttentionTarget {
  return value === 'contact-panel' || value === 'platform-notice' ? value : 'conversation'
}

export function unreadOf(value: unknown): number {
  const n = Math.floor(Number(value))
  return Number.isFinite(n) && n > 1 ? n : 1
}

export function totalOf(items: readonly AttentionItem[]): number {
  return items.reduce((sum, item) => sum + unreadOf(item.unread), 0)
}

/** The popup's logical height for a number of items (one to four rows). */
export function popupHeightFor(count: number): number {
  const rows = Math.min(POPUP_MAX_ROWS, Math.max(1, Math.floor(count) || 0))
  return POPUP_HEADER + 2 * POPUP_LIST_PADDING + rows * POPUP_ROW + POPUP_FOOTER
}

function sortNewest(items: AttentionItem[]): AttentionItem[] {
  return items.sort((a, b) => b.timestamp - a.timestamp).slice(0, POPUP_MAX_ROWS)
}

/** New items into the popup's: one per conversation, the higher unread and the later time win. */
export function mergeAttentionItems(current: readonly AttentionItem[], incoming: readonly AttentionItem[]): AttentionItem[] {
  const byId = new Map<string, AttentionItem>()
  for (const item of current) byId.set(item.conversationId, { ...item })
  for (const item of incoming) {
    if (!item.conversationId) continue
    const old = byId.get(item.conversationId)
    if (!old) {
      byId.set(item.conversationId, { ...item, unread: unreadOf(item.unread) })
      continue
    }
    byId.set(item.conversationId, {
      ...old,
      ...item,
      unread: Math.max(unreadOf(old.unread), unreadOf(item.unread)),
      timestamp: Math.max(old.timestamp, item.timestamp),
    })
  }
  return sortNewest([...byId.values()])
}

/** The items against the current unread counts: each takes its count, items at 0 are dropped. */
export function reconcileAttentionItems(
  items: readonly AttentionItem[],
  counts: { conversationUnreadById: Record<string, number>; platformNoticeUnread: number },
): AttentionItem[] {
  const next: AttentionItem[] = []
  for (const item of items) {
    const raw = item.targetType === 'platform-notice' ? counts.platformNoticeUnread : counts.conversationUnreadById[item.conversationId]
    const unread = Math.floor(Number(raw))
    if (!Number.isFinite(unread) || unread <= 0) continue
    next.push({ ...item, unread })
  }
  return sortNewest(next)
}

function textOf(value: unknown): string {
  return typeof value === 'string' ? value.trim() : typeof value === 'number' ? String(value) : ''
}

/** One stored or received item, or null without a conversation id. */
export function normalizeAttentionItem(raw: unknown): AttentionItem | null {
  if (!raw || typeof raw !== 'object') return null
  const obj = raw as Record<string, unknown>
  const conversationId = textOf(obj.conversationId)
  if (!conversationId) return null
  const timestamp = Math.floor(Number(obj.timestamp))
  return {
    conversationId,
    title: textOf(obj.title),
    body: textOf(obj.body),
    avatar: textOf(obj.avatar),
    unread: unreadOf(obj.unread),
    timestamp: Number.isFinite(timestamp) && timestamp > 0 ? timestamp : 0,
    kind: 'message',
    targetType: normalizeAttentionTarget(obj.targetType),
    targetValue: textOf(obj.targetValue) || conversationId,
  }
}

export function emptyPopupState(): AttentionPopupState {
  return { items: [], totalCount: 0, updatedAt: 0 }
}

/** A state from stored text or an event payload; anything unreadable is the empty state. */
export function readPopupState(raw: unknown): AttentionPopupState {
  let value = raw
  if (typeof raw === 'string') {
    try {
      value = JSON.parse(raw)
    } catch {
      return emptyPopupState()
    }
  }
  if (!value || typeof value !== 'object') return emptyPopupState()
  const obj = value as Record<string, unknown>
  const items = Array.isArray(obj.items) ? obj.items.map(normalizeAttentionItem).filter((item): item is AttentionItem => item !== null) : []
  const total = Math.floor(Number(obj.totalCount))
  const updatedAt = Math.floor(Number(obj.updatedAt))
  return {
    items,
    totalCount: obj.totalCount === undefined ? items.length : Number.isFinite(total) && total > 0 ? total : 0,
    updatedAt: Number.isFinite(updatedAt) && updatedAt > 0 ? updatedAt : 0,
  }
}

function localStore(): Storage | null {
  try {
    return typeof localStorage === 'undefined' ? null : localStorage
  } catch {
    return null
  }
}

export function readDesktopAttentionPopupState(): AttentionPopupState {
  return readPopupState(localStore()?.getItem(POPUP_STATE_KEY) ?? null)
}

export function writeDesktopAttentionPopupState(state: AttentionPopupState): void {
  const store = localStore()
  if (!store) return
  try {
    if (state.items.length === 0) store.removeItem(POPUP_STATE_KEY)
    else store.setItem(POPUP_STATE_KEY, JSON.stringify(state))
  } catch {
    // A full or refused storage leaves the popup with the state it receives by event.
  }
}

export interface Rect {
  x: number
  y: number
  width: number
  height: number
}

/** A tray rectangle with finite numbers and a positive size, else null. */
export function validRect(raw: unknown): Rect | null {
  if (!raw || typeof raw !== 'object') return null
  const r = raw as Record<string, unknown>
  const [x, y, width, height] = [r.x, r.y, r.width, r.height].map(Number)
  if (![x, y, width, height].every(Number.isFinite) || width <= 0 || height <= 0) return null
  return { x, y, width, height }
}

function clamp(value: number, min: number, max: number): number {
  return max < min ? min : Math.min(max, Math.max(min, value))
}

/**
 * Where the popup goes, in physical pixels: beside the tray icon on the side of the taskbar, else the
 * bottom-right corner of the work area. `workArea` and `anchor` are physical, the height logical.
 */
export function placePopup(options: { workArea: Rect; scaleFactor: number; anchor: Rect | null; height: number }): { x: number; y: number } {
  const scale = options.scaleFactor > 0 ? options.scaleFactor : 1
  const area = options.workArea
  const w = POPUP_WIDTH * scale
  const h = options.height * scale
  const right = area.x + area.width
  const bottom = area.y + area.height
  const anchor = options.anchor
  if (!anchor) {
    const gap = POPUP_EDGE_GAP * scale
    return { x: Math.round(right - w - gap), y: Math.round(bottom - h - gap) }
  }
  const gap = POPUP_TRAY_GAP * scale
  const cx = anchor.x + anchor.width / 2
  const cy = anchor.y + anchor.height / 2
  const centreX = clamp(cx - w / 2, area.x + gap, right - w - gap)
  const centreY = clamp(cy - h / 2, area.y + gap, bottom - h - gap)
  let x: number
  let y: number
  if (cy >= bottom) [x, y] = [centreX, bottom - h - gap]
  else if (cy <= area.y) [x, y] = [centreX, area.y + gap]
  else if (cx <= area.x) [x, y] = [area.x + gap, centreY]
  else if (cx >= right) [x, y] = [right - w - gap, centreY]
  else [x, y] = [centreX, anchor.y - h - gap]
  return { x: Math.round(x), y: Math.round(y) }
}
