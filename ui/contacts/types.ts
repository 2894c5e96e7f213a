// Records of the contacts area: one user's relation to the signed-in user, the panels of the contacts
// tab and a refresh request other views send to the home view.

/** One user as seen from the signed-in user. Every field is present after mapping. */
export interface FollowRelation {
  userId: string
  imUserId: string
  username: string
  nickname: string
  avatar: string
  following: boolean
  followedBy: boolean
  mutual: boolean
  blocked: boolean
  remark: string
  care: boolean
  official: boolean
}

export type FollowListKind = 'following' | 'followers' | 'mutual' | 'blacklist'

export type ContactPanel = 'follows' | 'group-applications' | 'blacklist'

export type ContactScope = 'friends' | 'blocks' | 'groups' | 'care' | 'conversations' | 'online-status' | 'total-unread'

export interface ContactRefreshRequest {
  scopes?: ContactScope[]
  delayMs?: number
  reason?: string
}

/** A friend (mutual follow) as the contact list and the member pickers show it. */
export interface FriendEntry {
  id: string
  userId: string
  remark: string
  nick: string
  name: string
  avatar: string
  signature: string
  statusText: string
  online: boolean
  vipLevel: number | null
  vipIconUrl: string
}
