// Rules of the open conversation's pane and header: whether the user may send (and why not), the
// user's group rights, the member line and the header's "more" menu.
import { groupPermissions, isAdminRole, isOwnerRole } from '@/contacts'
import type { ChatMessage, GroupProfile } from '@/im'
import { isGroupDismissedNotice } from './messageModel'
import { isMuteActive } from './messageMenu'

export type GroupRole = 'owner' | 'admin' | 'member'

/** The pane's test: owner or administrator, also by the numeric role values. */
export function isGroupManagerRole(role: unknown): boolean {
  const text = String(role ?? '').trim().toUpperCase()
  return text.includes('OWNER') || text.includes('ADMIN') || ['200', '300', '400'].includes(text)
}

/** The header's reading of the member role. */
export function groupRoleOf(role: unknown): GroupRole {
  if (isOwnerRole(role)) return 'owner'
  if (isAdminRole(role)) return 'admin'
  return 'member'
}

export function groupIdOf(conversationId: string): string {
  return String(conversationId ?? '').replace(/^GROUP/i, '').trim()
}

export interface SendLockInput {
  kind: 'c2c' | 'group'
  isOfficialAccount: boolean
  isBlocked: boolean
  messages: readonly ChatMessage[]
  groupProfile: Pick<GroupProfile, 'muteAllMembers' | 'role' | 'selfMuteTime'> | null
}

/** Why sending is locked, in order of precedence; "" when the user may send. */
export function sendLockReason(input: SendLockInput, now: number = Date.now()): string {
  if (input.kind === 'c2c' && input.isOfficialAccount) return '官方账号仅用于发送通知，无法回复'
  if (input.kind === 'group') {
    if (input.messages.some((message) => isGroupDismissedNotice(message as Parameters<typeof isGroupDismissedNotice>[0]))) return '群聊已解散或你已被移出，无法发送消息'
    const profile = input.groupProfile
    if (profile?.muteAllMembers && !isGroupManagerRole(profile.role)) return '当前群已开启全员禁言'
    if (profile && isMuteActive(profile.selfMuteTime, now)) return '你已被禁言，暂时无法发言'
  }
  if (input.kind === 'c2c' && input.isBlocked) return '你已将对方加入黑名单'
  return ''
}

export interface HeaderRights {
  manage: boolean
  invite: boolean
  remove: boolean
  transferOwner: boolean
  dismiss: boolean
  quit: boolean
}

const NO_RIGHTS: HeaderRights = { manage: false, invite: false, remove: false, transferOwner: false, dismiss: false, quit: false }

/** The header's group rights (the group rules as the header reads roles); none until the profile is loaded. */
export function headerRights(profile: Pick<GroupProfile, 'role' | 'groupType'> | null, loading: boolean): HeaderRights {
  if (!profile || loading) return NO_RIGHTS
  const rights = groupPermissions(profile.groupType, profile.role, 'header')
  return { manage: rights.rename, invite: rights.invite, remove: rights.remove, transferOwner: rights.transferOwner, dismiss: rights.dismiss, quit: rights.quit }
}

/** The member line of a group header. */
export function memberText(total: number | null, online: number | null): string {
  const hasTotal = total !== null && total > 0
  const hasOnline = online !== null && online >= 0
  if (hasTotal && hasOnline) return online >= total ? `共 ${total} 人，全部在线` : `共 ${total} 人，${online} 人在线`
  if (hasTotal) return `共 ${total} 人`
  if (hasOnline) return `${online} 人在线`
  return ''
}

export interface StatusLine {
  kind: 'official' | 'online' | 'offline' | 'members'
  text: string
}

export interface StatusLineInput {
  conversation: { kind: 'c2c' | 'group'; online?: boolean; onlineLabel?: string }
  isOfficialAccount: boolean
  /** The peer is one of the platform's staff, shown as official too. */
  isOfficialStaff: boolean
  showOnlineStatus: boolean
  /** The member line of a group (memberText). */
  members: string
}

/**
 * The status line under the header's title: a peer's online state (the offline label only where the
 * service said so), "官方账号" for official accounts and staff, a group's member line; null for none.
 */
export function headerStatusLine(input: StatusLineInput): StatusLine | null {
  const { conversation, isOfficialAccount } = input
  if (conversation.kind === 'c2c') {
    if (input.isOfficialStaff && !isOfficialAccount) return { kind: 'official', text: '官方账号' }
    if (!isOfficialAccount && input.showOnlineStatus && (conversation.online || conversation.onlineLabel === '离线')) {
      return conversation.online ? { kind: 'online', text: conversation.onlineLabel || '在线' } : { kind: 'offline', text: '离线' }
    }
    if (isOfficialAccount) return { kind: 'official', text: '官方账号' }
    return null
  }
  return input.members ? { kind: 'members', text: input.members } : null
}

export type GroupNameCheck = { kind: 'error'; message: string } | { kind: 'unchanged' } | { kind: 'save'; name: string }

export function checkGroupName(input: string, current: string): GroupNameCheck {
  const name = String(input ?? '').trim()
  if (!name) return { kind: 'error', message: '群名称不能为空' }
  if (name === String(current ?? '').trim()) return { kind: 'unchanged' }
  return { kind: 'save', name }
}

export interface HeaderMenuItem {
  key: string
  label: string
  danger?: boolean
}

export interface HeaderMenuSection {
  title?: string
  items: HeaderMenuItem[]
}

export interface HeaderMenuInput {
  kind: 'c2c' | 'group'
  pinned: boolean
  muted: boolean
  isOfficialAccount: boolean
  following: boolean
  isCare: boolean
  isBlocked: boolean
  role: GroupRole | null
}

export function headerMenuSections(input: HeaderMenuInput): HeaderMenuSection[] {
  const pin: HeaderMenuItem = input.pinned ? { key: 'unpin', label: '取消置顶' } : { key: 'pin', label: '置顶' }
  const mute: HeaderMenuItem = input.muted ? { key: 'unmute', label: '取消免打扰' } : { key: 'mute', label: '免打扰' }
  if (input.kind === 'group') {
    const sections: HeaderMenuSection[] = [{ items: [pin, mute] }]
    if (input.role === 'owner') sections.push({ title: '群主操作', items: [{ key: 'transfer-owner', label: '转让群主' }] })
    const danger: HeaderMenuItem[] = [{ key: 'clear', label: '清空聊天记录', danger: true }]
    if (input.role === 'owner') danger.push({ key: 'dismiss-group', label: '解散群聊', danger: true })
    else danger.push({ key: 'quit-group', label: '退出群聊', danger: true })
    danger.push({ key: 'delete', label: '删除会话', danger: true })
    sections.push({ title: '危险操作', items: danger })
    return sections
  }
  const conversation: HeaderMenuSection = {
    items: [pin, mute, { key: 'clear', label: '清空聊天记录' }, { key: 'delete', label: '删除会话', danger: true }],
  }
  if (input.isOfficialAccount) return [conversation]
  const relation: HeaderMenuItem[] = []
  if (input.following) {
    relation.push({ key: 'set-remark', label: '设置备注' })
    relation.push(input.isCare ? { key: 'unset-care', label: '取消密友' } : { key: 'set-care', label: '添加密友' })
  } else if (!input.isBlocked) relation.push({ key: 'follow', label: '关注' })
  if (input.isBlocked) relation.push({ key: 'unblock', label: '移出黑名单' })
  const danger: HeaderMenuItem[] = [{ key: 'report', label: '举报违规', danger: true }]
  if (!input.isBlocked) danger.push({ key: 'block', label: '拉黑', danger: true })
  if (input.following) danger.push({ key: 'unfollow', label: '取消关注', danger: true })
  return [...(relation.length ? [{ items: relation }] : []), conversation, { items: danger }]
}
