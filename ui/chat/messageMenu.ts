// What the message and avatar menus offer, which messages can be replied to, forwarded, favourited or
// retried, and the mute rules shared with the group dialogs.

import type { ChatMessage } from '@/im'
import { businessCardOf, isVoteMessage, isWalletAppMessage, isWalletTipMessage, messageDisplayKind, type MessageLike } from './messageModel'

export type MessageMenuAction =
  | 'copy'
  | 'forward'
  | 'reply'
  | 'favorite'
  | 'addEmoji'
  | 'translate'
  | 'voiceToText'
  | 'retry'
  | 'mute'
  | 'unmute'
  | 'revoke'
  | 'delete'
  | 'reEdit'
  | 'mentionUser'
  | 'viewProfile'

export interface MenuItem {
  id: MessageMenuAction
  label: string
  icon: string
  enabled: boolean
  danger?: boolean
}

export interface MenuSection {
  key: 'primary' | 'secondary' | 'danger' | 'avatar'
  items: MenuItem[]
}

export const MENU_WIDTH = 204
export const MENU_MARGIN = 12
export const REVOKE_WINDOW_S = 120

const item = (id: MessageMenuAction, label: string, icon: string, danger = false): MenuItem => (danger ? { id, label, icon, enabled: true, danger: true } : { id, label, icon, enabled: true })

function statusWord(message: MessageLike): string {
  return String(message.status ?? '')
    .trim()
    .toLowerCase()
}

export function isSentMessage(message: MessageLike): boolean {
  const status = statusWord(message)
  return status === '' || status === 'success' || status === 'succ'
}

export function isFailedMessage(message: MessageLike): boolean {
  const status = statusWord(message)
  return status === 'fail' || status === 'failed' || status === 'error'
}

const hasText = (value: unknown): boolean => typeof value === 'string' && value.trim() !== ''
const isSystem = (message: MessageLike): boolean => messageDisplayKind(message) === 'system'

export function canReplyToMessage(message: MessageLike): boolean {
  return !isSystem(message) && !isWalletAppMessage(message) && !isWalletTipMessage(message) && businessCardOf(message)?.kind !== 'gift'
}

export function canForwardMessage(message: MessageLike): boolean {
  return (
    !isSystem(message) &&
    hasText(message.messageID) &&
    isSentMessage(message) &&
    message.type !== 'TIMGroupTipElem' &&
    message.type !== 'TIMGroupSystemNoticeElem' &&
    !isVoteMessage(message)
  )
}

export function canFavoriteMessage(message: MessageLike): boolean {
  return isSentMessage(message) && ['text', 'image', 'video', 'file'].includes(messageDisplayKind(message))
}

export function canRetryMessage(message: MessageLike): boolean {
  return Boolean(message.isSelf) && isFailedMessage(message)
}

const NO_MENU_CARDS = new Set(['order-progress', 'order-quote', 'order-split', 'gift'])

export function hasMessageContextMenu(message: MessageLike): boolean {
  if (isSystem(message)) return false
  const card = businessCardOf(message)
  if (card && NO_MENU_CARDS.has(card.kind)) return false
  if (isWalletAppMessage(message) || isWalletTipMessage(message)) return false
  return !String(message.customData ?? '').includes('velmora.biz.notice.v1')
}

/** Whether a mute-until time (seconds or milliseconds) is still in force. */
export function isMuteActive(muteTime: unknown, now: number = Date.now()): boolean {
  const value = Number(muteTime)
  if (!Number.isFinite(value) || value <= 0) return false
  if (value > 1e12) return value > now
  if (value > 1e9) return value * 1000 > now
  return true
}

export interface GroupMemberState {
  role: string
  muteTime: number
}

/** The member a group admin may mute from a message, or none. */
export function muteTargetOf(
  message: ChatMessage,
  options: { conversationKind: 'c2c' | 'group'; allowAdminActions: boolean; groupMemberStates: Record<string, GroupMemberState> },
  now: number = Date.now(),
): { muted: boolean } | null {
  if (options.conversationKind !== 'group' || !options.allowAdminActions || message.isSelf) return null
  const member = options.groupMemberStates?.[message.from]
  if (!member) return null
  const role = String(member.role ?? '')
    .trim()
    .toUpperCase()
  if (role.includes('OWNER') || role.includes('ADMIN') || ['200', '300', '400'].includes(role)) return null
  return { muted: isMuteActive(member.muteTime, now) }
}

export interface MessageMenuInput {
  message: MessageLike
  canTranslateMessages: boolean
  canVoiceToText: boolean
  muteTarget: { muted: boolean } | null
  now?: number
}

export function buildMessageMenuSections(input: MessageMenuInput): MenuSection[] {
  const { message } = input
  const kind = messageDisplayKind(message)
  const now = input.now ?? Date.now()
  const primary: MenuItem[] = []
  if (kind === 'text' && hasText(message.text)) primary.push(item('copy', '复制', 'copy'))
  if (canForwardMessage(message)) primary.push(item('forward', '转发', 'forward'))
  if (canReplyToMessage(message)) primary.push(item('reply', '引用', 'reply'))
  if (canFavoriteMessage(message)) primary.push(item('favorite', '收藏', 'bookmark'))
  if (kind === 'sticker' && isSentMessage(message) && hasText(message.stickerAssetId)) primary.push(item('addEmoji', '添加表情', 'smile-plus'))

  const secondary: MenuItem[] = []
  if (input.canTranslateMessages && kind === 'text' && hasText(message.text)) secondary.push(item('translate', '翻译', 'languages'))
  if (input.canVoiceToText && kind === 'audio' && hasText(message.messageID)) secondary.push(item('voiceToText', '转文字', 'notes'))

  const danger: MenuItem[] = []
  if (canRetryMessage(message)) danger.push(item('retry', '重试', 'refresh-cw'))
  if (input.muteTarget && !message.isSelf && kind !== 'system') {
    danger.push(input.muteTarget.muted ? item('unmute', '解除禁言', 'volume-2') : item('mute', '禁言', 'volume-x'))
  }
  const sentAtS = Math.floor((Number(message.timestampMs) || 0) / 1000)
  const nowS = Math.floor(now / 1000)
  if (message.isSelf && isSentMessage(message) && !isFailedMessage(message) && hasText(message.messageID) && sentAtS > 0 && nowS - sentAtS < REVOKE_WINDOW_S) {
    danger.push(item('revoke', '撤回', 'undo-2'))
  }
  if (hasText(message.messageID)) danger.push(item('delete', '删除', 'trash-2', true))

  const sections: MenuSection[] = [
    { key: 'primary', items: primary },
    { key: 'secondary', items: secondary },
    { key: 'danger', items: danger },
  ]
  return sections.filter((section) => section.items.length > 0)
}

export function buildAvatarMenuSections(options: { canMention: boolean; canOpenProfile: boolean }): MenuSection[] {
  const items: MenuItem[] = []
  if (options.canMention) items.push(item('mentionUser', '@TA', 'at-sign'))
  if (options.canOpenProfile) items.push(item('viewProfile', '查看资料', 'user'))
  return items.length ? [{ key: 'avatar', items }] : []
}

export interface MenuArea {
  left: number
  top: number
  width: number
  height: number
}

/** The menu's position: the pointer plus 4 pixels, kept 12 pixels inside the area. */
export function placeMenu(clientX: number, clientY: number, sections: readonly MenuSection[], area: MenuArea): { left: number; top: number } {
  const itemCount = sections.reduce((sum, section) => sum + section.items.length, 0)
  const height = 16 + 38 * itemCount + 13 * Math.max(0, sections.length - 1)
  const minLeft = area.left + MENU_MARGIN
  const maxLeft = area.left + area.width - MENU_WIDTH - MENU_MARGIN
  const minTop = area.top + MENU_MARGIN
  const maxTop = area.top + area.height - height - MENU_MARGIN
  const left = Math.max(minLeft, Math.min(clientX + 4, maxLeft))
  const top = Math.max(minTop, Math.min(clientY + 4, maxTop))
  return { left, top }
}
