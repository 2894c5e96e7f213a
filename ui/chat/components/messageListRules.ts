// Rules of the open conversation's message column: when a new list is an older page put in front,
// how many messages came in after the newest one shown, where a focused row sits in the view, and the
// texts of the floating buttons.

import type { ChatMessage } from '@/im'

type Ids = readonly Pick<ChatMessage, 'messageID'>[]

/** The new list is the old one with older messages put in front: longer, new first, same last. */
export function isOlderPagePrepended(before: Ids, next: Ids): boolean {
  return before.length > 0 && next.length > before.length && next[0]?.messageID !== before[0]?.messageID && next[next.length - 1]?.messageID === before[before.length - 1]?.messageID
}

/** How many messages follow the one that was newest; one when that message is no longer there. */
export function incomingAfter(next: Ids, prevLastId: string): number {
  const prevIndex = next.findIndex((message) => message.messageID === prevLastId)
  return Math.max(1, prevIndex >= 0 ? next.length - 1 - prevIndex : 1)
}

/**
 * The scroll position that shows a row in the middle of the view, but never lower than 24 pixels
 * above the row (a tall row shows its top) nor above the start.
 */
export function centredScrollTop(rowTop: number, rowHeight: number, viewHeight: number): number {
  const centred = rowTop - (viewHeight - rowHeight) / 2
  return Math.max(0, Math.min(centred, rowTop - 24))
}

/** The button that jumps to the conversation's mention. */
export function mentionTipLabel(tip: { type: string } | null | undefined): string {
  if (!tip) return ''
  return tip.type === 'at-all' ? '@所有人' : '有人@我'
}

/** The unread count the jump button shows: a whole number, none below zero. */
export function unreadJumpCount(count: unknown): number {
  return Math.max(0, Math.floor(Number(count) || 0))
}
