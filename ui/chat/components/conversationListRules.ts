// Rules of the conversation list column: which rows a filter chip shows (a close friend without a
// conversation gets a stand-in row), the row's mention prefix and own-message state, the unread
// badge text, the jump-to-unread walk and where the row menu opens.

import type { ConversationRow } from '../conversationRows'

export type GroupKey = 'all' | 'pinned' | 'group' | 'care'

export const GROUP_LABELS: Record<GroupKey, string> = { all: '全部', pinned: '置顶', group: '群聊', care: '密友' }
export const GROUP_EMPTY_TEXT: Record<Exclude<GroupKey, 'all'>, string> = { pinned: '还没有置顶会话', group: '还没有群聊', care: '还没有密友' }

export interface ListFriend {
  id: string
  userId?: string
  name: string
  avatar?: string
  vipIconUrl?: string
  online?: boolean
}

/** A count as a badge shows it: "99+" past 99. */
export const countBadge = (n: number): string => (n > 99 ? '99+' : String(n))

/** The row of a conversation the list does not hold: its id, kind and bare id as title, nothing else. */
export function emptyConversationRow(id: string): ConversationRow {
  const kind = id.startsWith('GROUP') ? 'group' : 'c2c'
  const bare = id.replace(/^(C2C|GROUP)/, '')
  return {
    id,
    kind,
    userId: kind === 'c2c' ? bare : undefined,
    title: bare,
    avatar: '',
    online: false,
    onlineLabel: '',
    preview: '',
    previewBody: '',
    time: '',
    unread: 0,
    pinned: false,
    muted: false,
    sortTimeMs: 0,
    atInfoList: [],
    atMe: false,
    atAll: false,
    atInfoSynced: true,
    lastMessageType: '',
    lastMessageStatus: '',
    lastMessageIsSelf: false,
    lastMessagePeerRead: false,
    lastMessageIsRevoked: false,
    lastMessageIsSilentDeleted: false,
    lastMessageSenderId: '',
    lastMessageSenderNick: '',
    lastMessageSenderNameCard: '',
    lastMessageFriendRemark: '',
    lastMessageIsWeakSignal: false,
    draftText: '',
    groupType: '',
  }
}

/** The row a close friend stands in with while there is no conversation with them yet. */
export function placeholderConversationRow(userId: string, friends: readonly ListFriend[]): ConversationRow {
  const friend = friends.find((entry) => (entry.userId || entry.id) === userId)
  return {
    ...emptyConversationRow(`C2C${userId}`),
    title: friend?.name || userId,
    avatar: friend?.avatar ?? '',
    vipIconUrl: friend?.vipIconUrl,
    online: Boolean(friend?.online),
  }
}

/**
 * The rows a filter chip shows. Close friends come in the order of their ids (trimmed, each once),
 * each with their one-to-one conversation or a stand-in row.
 */
export function filterConversationRows(all: readonly ConversationRow[], key: GroupKey, careFriendIds: readonly unknown[], friends: readonly ListFriend[]): ConversationRow[] {
  switch (key) {
    case 'pinned':
      return all.filter((row) => row.pinned)
    case 'group':
      return all.filter((row) => row.kind === 'group')
    case 'care': {
      const ids = [...new Set(careFriendIds.map((id) => String(id ?? '').trim()).filter(Boolean))]
      return ids.map((userId) => all.find((row) => row.kind === 'c2c' && row.userId === userId) ?? placeholderConversationRow(userId, friends))
    }
    default:
      return [...all]
  }
}

/** The mention marks in front of a row's preview, from the mention list or the row's own flags. */
export function mentionPrefix(row: Pick<ConversationRow, 'atInfoList' | 'atAll' | 'atMe'>): string {
  const list = row.atInfoList ?? []
  const has = (type: string) => list.some((info) => info.type === type)
  const atAll = has('at-all') || row.atAll
  const atMe = has('at-me') || row.atMe
  if (has('at-all-at-me') || (atAll && atMe)) return '[@所有人][@我]'
  if (atAll) return '[@所有人]'
  if (atMe) return '[@我]'
  return ''
}

export type OwnMessageState = 'sending' | 'failed' | 'read' | 'delivered' | ''

/** The state mark of the last message when it is one's own in a one-to-one chat. */
export function ownMessageState(row: Pick<ConversationRow, 'kind' | 'lastMessageIsSelf' | 'lastMessageStatus' | 'lastMessagePeerRead'>, showReadStatus: boolean): OwnMessageState {
  if (!showReadStatus || row.kind !== 'c2c' || !row.lastMessageIsSelf) return ''
  if (row.lastMessageStatus === 'unSend') return 'sending'
  if (row.lastMessageStatus === 'fail') return 'failed'
  return row.lastMessagePeerRead ? 'read' : 'delivered'
}

/** The next unread conversation after the one last jumped to, round the list; null with none unread. */
export function nextUnreadConversation(conversations: readonly ConversationRow[], cursor: string): ConversationRow | null {
  const unread = conversations.filter((row) => row.unread > 0)
  if (unread.length === 0) return null
  const at = unread.findIndex((row) => row.id === cursor)
  return at < 0 ? unread[0] : unread[(at + 1) % unread.length]
}

const MENU_WIDTH = 188
const MENU_HEIGHT = 178
const MENU_MARGIN = 12

/** Where the row menu opens: at the pointer, kept a margin inside the window. */
export function rowMenuPlacement(clientX: number, clientY: number, windowWidth: number, windowHeight: number): { left: number; top: number } {
  return {
    left: Math.min(clientX, Math.max(MENU_MARGIN, windowWidth - MENU_WIDTH - MENU_MARGIN)),
    top: Math.min(clientY, Math.max(MENU_MARGIN, windowHeight - MENU_HEIGHT - MENU_MARGIN)),
  }
}
