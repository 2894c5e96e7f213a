// What the conversation rows take from the user's relations: the remark map (remarks of followed users,
// then each friend's remark or name), the peer's name and picture for one-to-one rows, the VIP marks
// once known, the peer's online state once read, and the preview line with the senders' remarks. The friend's name is the friend entry's
// own, so the rule for it lives with the friend list only.
import { type ConversationRow, conversationPreviewLine } from '../conversationRows'

export interface RemarkRelation {
  imUserId: string
  remark: string
  following: boolean
}

export interface RowFriend {
  userId: string
  remark: string
  name: string
  avatar: string
}

export interface VipMark {
  level: number | null
  iconUrl: string
}

export interface RowDecorationSource {
  remarks: ReadonlyMap<string, string>
  friends: ReadonlyMap<string, RowFriend>
  vipOf(userId: string): VipMark
  /** The peer's online label as the status refresh last read it; undefined while it has not. */
  onlineLabelOf?(userId: string): string | undefined
}

/** Online is any label but "离线"; an empty label (statuses turned off) is offline too. */
export function isOnlineLabel(label: string): boolean {
  return label !== '' && label !== '离线'
}

/** The remarks of followed users, then the remark (else the name) of each friend; later ones win. */
export function buildRemarkMap(relations: Iterable<RemarkRelation>, friends: readonly RowFriend[]): Map<string, string> {
  const map = new Map<string, string>()
  for (const relation of relations) {
    const id = String(relation?.imUserId ?? '').trim()
    const remark = String(relation?.remark ?? '').trim()
    if (id && remark && relation.following) map.set(id, remark)
  }
  for (const friend of friends) {
    const id = String(friend?.userId ?? '').trim()
    const name = String(friend?.remark || friend?.name || '').trim()
    if (id && name) map.set(id, name)
  }
  return map
}

export function friendsById(friends: readonly RowFriend[]): Map<string, RowFriend> {
  return new Map(friends.filter((friend) => friend?.userId).map((friend) => [friend.userId, friend]))
}

const isPicture = (value: string): boolean => /^(https?:\/\/|data:image\/)/i.test(String(value ?? '').trim())

/**
 * One row with the relations applied: a one-to-one row is named by the remark of its peer, then by the
 * friend's name, else by the name the chat service gave; a friend's picture replaces the row's. The same
 * object comes back when nothing changed.
 */
export function decorateRow(row: ConversationRow, source: RowDecorationSource): ConversationRow {
  const plainTitle = row.plainTitle ?? row.title
  let title = plainTitle
  let avatar = row.avatar
  let vipLevel = row.vipLevel
  let vipIconUrl = row.vipIconUrl
  let online = row.online
  let onlineLabel = row.onlineLabel
  const peer = row.kind === 'c2c' ? String(row.userId ?? '').trim() : ''
  if (peer) {
    title = source.remarks.get(peer) || plainTitle
    const friend = source.friends.get(peer)
    if (friend) {
      title = friend.name || title
      if (isPicture(friend.avatar)) avatar = friend.avatar
    }
    const vip = source.vipOf(peer)
    if (vip.level !== null) vipLevel = vip.level
    if (vip.iconUrl) vipIconUrl = vip.iconUrl
    const label = source.onlineLabelOf?.(peer)
    if (label !== undefined) {
      online = isOnlineLabel(label)
      onlineLabel = label
    }
  }
  const preview = row.lastMessageIsWeakSignal ? row.preview : conversationPreviewLine(row, source.remarks)
  if (
    title === row.title &&
    avatar === row.avatar &&
    vipLevel === row.vipLevel &&
    vipIconUrl === row.vipIconUrl &&
    preview === row.preview &&
    plainTitle === row.plainTitle &&
    online === row.online &&
    onlineLabel === row.onlineLabel
  )
    return row
  return { ...row, plainTitle, title, avatar, vipLevel, vipIconUrl, preview, online, onlineLabel }
}

export function decorateRows(rows: readonly ConversationRow[], source: RowDecorationSource): ConversationRow[] {
  return rows.map((row) => decorateRow(row, source))
}
