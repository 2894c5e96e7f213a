// The community's records and the one reader of each: moments with their media, comments, interaction
// notices, the user's restrictions and the unread summary. Every reader accepts whatever the server sends
// and falls back to the record's defaults, so a row with missing or odd fields is still shown.
import { asObject, bool, int, objects, serverTime, strings, text } from '@/core/envelope'

type Plain = Record<string, unknown>

export interface CommunityMomentMedia {
  kind: string
  url: string
  coverUrl: string
  width: number
  height: number
  /** Seconds. */
  duration: number
  sort: number
}

export interface CommunityComment {
  id: string
  userId: string
  publicUserId: string
  name: string
  avatarUrl: string
  replyUserId: string
  replyName: string
  /** Empty for a top-level comment. */
  replyCommentId: string
  rootId: string
  content: string
  createTime: Date | null
  likeCount: number
  likeStatus: boolean
  replyCount: number
}

export interface CommunityMoment {
  id: string
  userId: string
  userName: string
  userPublicId: string
  userAvatarUrl: string
  authorIsProvider: boolean
  authorServiceTypes: string[]
  momentsType: string
  content: string
  gameId: string
  mediaKind: string
  mediaCount: number
  media: CommunityMomentMedia[]
  locationName: string
  createTime: Date | null
  likeStatus: boolean
  favorited: boolean
  likeCount: number
  comments: CommunityComment[]
  commentCount: number
  rootCommentCount: number
}

export interface CommunityNotice {
  id: string
  fromName: string
  fromAvatarUrl: string
  momentsId: string
  type: string
  commentContent: string
  read: boolean
  createdAt: Date | null
}

export interface CommunityPrivilegeItem {
  code: string
  label: string
  reason: string
  expireTime: Date | null
}

export interface CommunityPrivilege {
  restricted: boolean
  items: CommunityPrivilegeItem[]
}

export interface CommunityUnreadUser {
  userId: string
  name: string
  avatarUrl: string
}

export interface CommunityUnreadSummary {
  unreadMomentsUserCount: number
  unreadNoticeCount: number
  topUnreadUsers: CommunityUnreadUser[]
}

/** Counts never go below zero on screen, whatever the server sends. */
function count(value: unknown): number {
  return Math.max(0, int(value))
}

export function readCommunityMedia(item: Plain): CommunityMomentMedia {
  return {
    kind: text(item.mediaKind ?? item.kind),
    url: text(item.url) || text(item.mediaUrl),
    coverUrl: text(item.coverUrl),
    width: count(item.width),
    height: count(item.height),
    duration: count(item.duration),
    sort: int(item.sort),
  }
}

export function readCommunityComment(row: Plain): CommunityComment {
  const id = text(row.id)
  return {
    id,
    userId: text(row.userId),
    publicUserId: text(row.publicUserId ?? row.userPublicId),
    name: text(row.name ?? row.userName ?? row.nickname) || '用户',
    avatarUrl: text(row.avatarUrl ?? row.userAvatarUrl ?? row.avatar),
    replyUserId: text(row.replyUserId),
    replyName: text(row.replyName ?? row.replyUserName),
    replyCommentId: text(row.replyCommentId),
    rootId: text(row.rootId) || id,
    content: text(row.content),
    createTime: serverTime(row.createTime),
    likeCount: count(row.likeCount),
    likeStatus: bool(row.likeStatus),
    replyCount: count(row.replyCount),
  }
}

function likeCountOf(row: Plain): number {
  if (row.likeCount === undefined || row.likeCount === null) return Array.isArray(row.likes) ? row.likes.length : 0
  return count(row.likeCount)
}

export function readCommunityMoment(row: Plain): CommunityMoment {
  return {
    id: text(row.id),
    userId: text(row.userId),
    userName: text(row.userName) || '用户',
    userPublicId: text(row.userPublicId),
    userAvatarUrl: text(row.userAvatarUrl),
    authorIsProvider: bool(row.authorIsProvider),
    authorServiceTypes: strings(row.authorServiceTypes).map((type) => type.toUpperCase()),
    momentsType: text(row.momentsType).toUpperCase(),
    content: text(row.content),
    gameId: text(row.gameId),
    mediaKind: text(row.mediaKind),
    mediaCount: count(row.mediaCount),
    media: objects(row.media, readCommunityMedia).filter((item) => item.url),
    locationName: text(row.locationName),
    createTime: serverTime(row.createTime),
    likeStatus: bool(row.likeStatus),
    favorited: bool(row.favorited),
    likeCount: likeCountOf(row),
    comments: objects(row.comments, readCommunityComment),
    commentCount: count(row.commentCount),
    rootCommentCount: count(row.rootCommentCount),
  }
}

export function readCommunityNotice(row: Plain): CommunityNotice {
  return {
    id: text(row.id),
    fromName: text(row.fromName ?? row.fromUserName) || '用户',
    fromAvatarUrl: text(row.fromAvatarUrl ?? row.fromAvatar),
    momentsId: text(row.momentsId),
    type: text(row.noticeType).toUpperCase(),
    commentContent: text(row.commentContent),
    read: text(row.readFlag) === '1',
    createdAt: serverTime(row.createTime ?? row.createdAt),
  }
}

/** The action text of a notice. */
export function noticeActionText(notice: Pick<CommunityNotice, 'type'>): string {
  return notice.type === 'LIKE' ? '赞了你的动态' : '评论了你的动态'
}

export function readCommunityPrivilege(data: unknown): CommunityPrivilege {
  const row = asObject(data)
  if (!row) return { restricted: false, items: [] }
  return {
    restricted: row.restricted === true,
    items: objects(row.items, (item) => ({ code: text(item.code).toUpperCase(), label: text(item.label), reason: text(item.reason), expireTime: serverTime(item.expireTime) })),
  }
}

export function readUnreadSummary(data: unknown): CommunityUnreadSummary {
  const row = asObject(data) ?? {}
  return {
    unreadMomentsUserCount: count(row.unreadMomentsUserCount),
    unreadNoticeCount: count(row.unreadNoticeCount),
    topUnreadUsers: objects(row.topUnreadUsers, (user) => ({ userId: text(user.userId), name: text(user.name ?? user.nickname), avatarUrl: text(user.avatarUrl ?? user.avatar) })).filter(
      (user) => user.userId,
    ),
  }
}
