// Rules of the conversation rows: the row record built from the chat service's conversations, its
// merge, sort, preview line and time label, the online label of a peer (shared with the friend list),
// the server's name of a conversation and the refresh throttle.

import type { AtInfo, ChatConversation } from '@/im'

const WORD_IOS = /\bios\b/
const WORD_WIN = /\bwin\b/

function isIphone(device: string): boolean {
  return !device.includes('ipad') && (device.includes('iphone') || device === 'ios' || WORD_IOS.test(device))
}

function isHarmony(device: string): boolean {
  return device === 'ohos' || device.includes('harmony') || device.includes('openharmony') || device.includes('open harmony')
}

function isDesktop(device: string): boolean {
  if (device.includes('ipad') || isIphone(device) || device.includes('android') || isHarmony(device)) return false
  return (
    device === 'web' ||
    device.includes('windows') ||
    device.includes('win32') ||
    WORD_WIN.test(device) ||
    device.includes('macos') ||
    device.includes('osx') ||
    device.includes('pc') ||
    device.includes('desktop') ||
    device === 'mac' ||
    (device.includes('mac') && !device.includes('iphone') && !device.includes('ipad'))
  )
}

/**
 * The label of a user's online state: "离线" unless the status type is online (1); else by the first
 * device rule that any of the devices meets, in a fixed order (tablet before phone before desktop).
 * Callers pass no devices when the device-model entitlement is missing.
 */
export function onlineStatusLabel(statusType: unknown, devices: readonly unknown[] = []): string {
  if (Number(statusType) !== 1) return '离线'
  const list = devices.map((device) => String(device ?? '').trim().toLowerCase()).filter(Boolean)
  if (list.length === 0) return '在线'
  if (list.some((device) => device.includes('ipad'))) return 'iPad在线'
  if (list.some(isIphone)) return 'iPhone在线'
  if (list.some((device) => device.includes('android'))) return '安卓在线'
  if (list.some(isHarmony)) return '鸿蒙在线'
  if (list.some(isDesktop)) return 'PC在线'
  return '在线'
}

// ---- Rows of the conversation list ----


export interface ConversationRow extends ChatConversation {
  online: boolean
  onlineLabel: string
  time: string
  vipLevel?: number
  vipIconUrl?: string
  /** The name the chat service gives; `title` may show a remark or a friend's name instead. */
  plainTitle?: string
}

/** The server's name of a conversation: "c2c_" + peer id or "group_" + group id. */
export type BusinessConversationId = string

export function businessConversationId(row: Pick<ConversationRow, 'id' | 'kind' | 'userId'>): BusinessConversationId | null {
  const id = String(row.id ?? '')
  if (row.kind === 'group') {
    const groupId = id.replace(/^GROUP/i, '').trim()
    return groupId ? `group_${groupId}` : null
  }
  const userId = String(row.userId ?? '').trim() || id.replace(/^C2C@?/i, '').trim()
  return userId ? `c2c_${userId}` : null
}

const SYSTEM_PREVIEW = /(群聊|群组|社群).*(创建|解散)|(创建群组|创建社群|解散群聊|解散群组|解散社群)/

export function isSystemPreview(body: string): boolean {
  return SYSTEM_PREVIEW.test(body)
}

/** The preview line: the body, for group messages of members behind the sender's name. */
export function conversationPreviewLine(row: ConversationRow | ChatConversation, remarks?: ReadonlyMap<string, string> | Record<string, string>): string {
  const body = String(row.previewBody ?? '').trim()
  if (!body) return ''
  if (row.kind !== 'group' || row.lastMessageIsSelf || row.lastMessageIsRevoked) return body
  if (
    row.lastMessageType === 'TIMGroupTipElem' ||
    row.lastMessageType === 'TIMGroupSystemNoticeElem' ||
    row.lastMessageSenderId === '@TIM#SYSTEM' ||
    isSystemPreview(body)
  ) {
    return body
  }
  const senderId = row.lastMessageSenderId ?? ''
  const remark = remarks instanceof Map ? remarks.get(senderId) : (remarks as Record<string, string> | undefined)?.[senderId]
  const name = [remark, row.lastMessageFriendRemark, row.lastMessageSenderNameCard, row.lastMessageSenderNick].map((value) => String(value ?? '').trim()).find(Boolean) ?? '有人'
  return `${name}: ${body}`
}

const pad2 = (value: number): string => String(value).padStart(2, '0')

function localMidnight(date: Date): number {
  return new Date(date.getFullYear(), date.getMonth(), date.getDate()).getTime()
}

/** "HH:MM" today, "昨天" the day before, "MM-DD" this year, else "YYYY-MM-DD". */
export function formatConversationTime(ms: number, now: number = Date.now()): string {
  const value = Number(ms)
  if (!Number.isFinite(value) || value <= 0) return ''
  const date = new Date(value)
  const today = new Date(now)
  const days = Math.round((localMidnight(today) - localMidnight(date)) / 86_400_000)
  if (days === 0) return `${pad2(date.getHours())}:${pad2(date.getMinutes())}`
  if (days === 1) return '昨天'
  if (date.getFullYear() === today.getFullYear()) return `${pad2(date.getMonth() + 1)}-${pad2(date.getDate())}`
  return `${date.getFullYear()}-${pad2(date.getMonth() + 1)}-${pad2(date.getDate())}`
}

export function sortConversationRows<T extends ConversationRow>(rows: T[]): T[] {
  return [...rows].sort((a, b) => {
    if (a.pinned !== b.pinned) return a.pinned ? -1 : 1
    const at = Number(a.sortTimeMs) || 0
    const bt = Number(b.sortTimeMs) || 0
    if (at !== bt) return bt - at
    return a.id.localeCompare(b.id)
  })
}

export function buildConversationRow(conversation: ChatConversation): ConversationRow {
  const row: ConversationRow = {
    ...conversation,
    plainTitle: conversation.title,
    atInfoList: [...(conversation.atInfoList ?? [])],
    online: false,
    onlineLabel: '',
    time: formatConversationTime(conversation.sortTimeMs),
  }
  row.preview = conversationPreviewLine(row)
  return row
}

const LAST_MESSAGE_FACTS = [
  'lastMessageType',
  'lastMessageStatus',
  'lastMessageIsSelf',
  'lastMessagePeerRead',
  'lastMessageIsRevoked',
  'lastMessageIsSilentDeleted',
  'lastMessageSenderId',
  'lastMessageSenderNick',
  'lastMessageSenderNameCard',
  'lastMessageFriendRemark',
] as const

/** The row without the first mention of that type and sequence; `atMe` and `atAll` follow the rest. */
export function withoutAtInfo(row: ConversationRow, tip: Pick<AtInfo, 'type' | 'sequence'>): ConversationRow {
  const list = [...(row.atInfoList ?? [])]
  const at = list.findIndex((info) => info.type === tip.type && info.sequence === tip.sequence)
  if (at >= 0) list.splice(at, 1)
  return {
    ...row,
    atInfoList: list,
    atMe: list.some((info) => info.type === 'at-me' || info.type === 'at-all-at-me'),
    atAll: list.some((info) => info.type === 'at-all' || info.type === 'at-all-at-me'),
    atInfoSynced: true,
  }
}

function keepAtInfo(next: ConversationRow, old: ConversationRow): void {
  const oldList: AtInfo[] = old.atInfoList ?? []
  const newList: AtInfo[] = next.atInfoList ?? []
  if (!next.atInfoSynced || (oldList.length > 0 && newList.length === 0)) {
    next.atMe = old.atMe
    next.atAll = old.atAll
    next.atInfoList = [...oldList]
    next.atInfoSynced = old.atInfoSynced
  }
}

function keepAcrossWeakSignal(next: ConversationRow, old: ConversationRow): void {
  if (!next.lastMessageIsWeakSignal) return
  next.preview = old.preview
  next.previewBody = old.previewBody
  next.unread = old.unread
  next.sortTimeMs = old.sortTimeMs
  next.time = old.time
  const target = next as unknown as Record<string, unknown>
  const source = old as unknown as Record<string, unknown>
  for (const key of LAST_MESSAGE_FACTS) target[key] = source[key]
}

/** One conversation over its existing row: at-information and typing signals keep the old state. */
function updateRow(old: ConversationRow, conversation: ChatConversation): ConversationRow {
  const next: ConversationRow = { ...old, ...conversation, plainTitle: conversation.title, atInfoList: [...(conversation.atInfoList ?? [])], online: old.online, onlineLabel: old.onlineLabel, time: formatConversationTime(conversation.sortTimeMs) }
  keepAtInfo(next, old)
  keepAcrossWeakSignal(next, old)
  if (!next.lastMessageIsWeakSignal) next.preview = conversationPreviewLine(next)
  return next
}

export function mergeConversationRows(rows: readonly ConversationRow[], conversations: readonly ChatConversation[]): ConversationRow[] {
  const byId = new Map(rows.map((row) => [row.id, row]))
  for (const conversation of conversations) {
    const old = byId.get(conversation.id)
    byId.set(conversation.id, old ? updateRow(old, conversation) : buildConversationRow(conversation))
  }
  return sortConversationRows([...byId.values()])
}

export function replaceConversationRows(rows: readonly ConversationRow[], conversations: readonly ChatConversation[]): ConversationRow[] {
  const byId = new Map(rows.map((row) => [row.id, row]))
  const out: ConversationRow[] = []
  for (const conversation of conversations) {
    const old = byId.get(conversation.id)
    if (old) {
      out.push(updateRow(old, conversation))
      continue
    }
    const row = buildConversationRow(conversation)
    if (row.lastMessageIsWeakSignal) {
      row.preview = ''
      row.previewBody = ''
      row.unread = 0
    }
    if (row.kind === 'c2c' && row.userId) {
      const twin = rows.find((other) => other.kind === 'c2c' && other.userId === row.userId && other.online && other.onlineLabel)
      if (twin) {
        row.online = true
        row.onlineLabel = twin.onlineLabel
      }
    }
    out.push(row)
  }
  return sortConversationRows(out)
}

/**
 * Coalesces refresh requests: each request cancels the pending one and runs the refresh after
 * max(60 ms, the delay, 3 s after the start of the previous refresh).
 */
export class ConversationRefreshThrottle {
  private timer: ReturnType<typeof setTimeout> | null = null
  private lastStart = Number.NEGATIVE_INFINITY

  constructor(
    private readonly refresh: () => unknown,
    private readonly now: () => number = Date.now,
  ) {}

  schedule(delayMs = 240): void {
    this.cancel()
    const wait = Math.max(60, delayMs, this.lastStart + 3000 - this.now())
    this.timer = setTimeout(() => {
      this.timer = null
      this.lastStart = this.now()
      try {
        const result = this.refresh()
        if (result instanceof Promise) result.catch(() => undefined)
      } catch {
        // A failing refresh keeps the rows; the next request tries again.
      }
    }, wait)
  }

  cancel(): void {
    if (this.timer) clearTimeout(this.timer)
    this.timer = null
  }
}
