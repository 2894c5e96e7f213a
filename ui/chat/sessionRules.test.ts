import { describe, expect, it } from 'vitest'
import type { ChatMessage } from '@/im'
import { checkGroupName, headerMenuSections, headerRights, headerStatusLine, memberText, sendLockReason, type SendLockInput } from './sessionRules'

const NOW = 1_800_000_000_000
const dismissed = { type: 'TIMCustomElem', customData: JSON.stringify({ type: 'bv_group_notice', ver: 1, data: { text: '群已解散', event: 'GROUP_DISMISSED' } }) } as ChatMessage
const base: SendLockInput = { kind: 'group', isOfficialAccount: false, isBlocked: false, messages: [], groupProfile: { muteAllMembers: false, role: 'Member', selfMuteTime: 0 } }

describe('send lock', () => {
  it.each([
    ['an official account', { kind: 'c2c', isOfficialAccount: true, isBlocked: true }, '官方账号仅用于发送通知，无法回复'],
    ['a blocked peer', { kind: 'c2c', isBlocked: true }, '你已将对方加入黑名单'],
    ['a dismissed group, even for the owner', { messages: [dismissed], groupProfile: { muteAllMembers: true, role: 'Owner', selfMuteTime: 0 } }, '群聊已解散或你已被移出，无法发送消息'],
    ['mute-all for a member', { groupProfile: { muteAllMembers: true, role: 'Member', selfMuteTime: 0 } }, '当前群已开启全员禁言'],
    ['mute-all for an ADMIN', { groupProfile: { muteAllMembers: true, role: 'ADMIN', selfMuteTime: 0 } }, ''],
    ['mute-all for role 200', { groupProfile: { muteAllMembers: true, role: '200', selfMuteTime: 0 } }, ''],
    ['an admin muted one second ahead', { groupProfile: { muteAllMembers: true, role: 'Admin', selfMuteTime: NOW / 1000 + 1 } }, '你已被禁言，暂时无法发言'],
    ['an expired own mute', { groupProfile: { muteAllMembers: false, role: 'Member', selfMuteTime: NOW / 1000 - 1 } }, ''],
    ['a group without a profile', { groupProfile: null }, ''],
  ] as [string, Partial<SendLockInput>, string][])('%s', (_name, over, reason) => {
    expect(sendLockReason({ ...base, ...over }, NOW)).toBe(reason)
  })
})

describe('header rights by role and group type', () => {
  it.each([
    ['200', 'Private', { manage: true, invite: true, remove: false, transferOwner: false, quit: true }],
    ['200', 'Public', { manage: true, invite: true, remove: true }],
    ['Owner', 'Work', { remove: true, transferOwner: true, dismiss: true, quit: false }],
    ['Admin', 'AVChatRoom', { invite: false, remove: false }],
    ['Member', 'Public', { manage: false, invite: false, remove: false, quit: true }],
    ['400', 'GRP_COMMUNITY', { remove: true, dismiss: true }],
  ])('role %s in a %s group', (role, groupType, rights) => {
    expect(headerRights({ role, groupType }, false)).toMatchObject(rights)
  })

  it('grants nothing while the profile loads', () => {
    expect(headerRights({ role: 'Owner', groupType: 'Public' }, true).manage).toBe(false)
    expect(headerRights(null, false).quit).toBe(false)
  })
})

describe('header texts', () => {
  it.each([
    [20, 20, '共 20 人，全部在线'],
    [20, 3, '共 20 人，3 人在线'],
    [20, null, '共 20 人'],
    [null, 4, '4 人在线'],
    [0, null, ''],
  ])('%s members, %s online', (total, online, text) => {
    expect(memberText(total, online)).toBe(text)
  })

  it.each([
    ['   ', 'Old', { kind: 'error', message: '群名称不能为空' }],
    [' Old ', 'Old', { kind: 'unchanged' }],
    ['New', 'Old', { kind: 'save', name: 'New' }],
  ])('renaming to %j', (input, current, check) => {
    expect(checkGroupName(input, current)).toEqual(check)
  })
})

describe('header menu', () => {
  const keys = (input: Parameters<typeof headerMenuSections>[0]) => headerMenuSections(input).map((section) => [section.title ?? '', section.items.map((item) => item.key)])
  const c2c = { kind: 'c2c' as const, pinned: false, muted: false, isOfficialAccount: false, following: false, isCare: false, isBlocked: false, role: null }

  it.each([
    ['a stranger', c2c, [['', ['follow']], ['', ['pin', 'mute', 'clear', 'delete']], ['', ['report', 'block']]]],
    ['a close friend', { ...c2c, following: true, isCare: true, pinned: true }, [['', ['set-remark', 'unset-care']], ['', ['unpin', 'mute', 'clear', 'delete']], ['', ['report', 'block', 'unfollow']]]],
    ['a blocked peer', { ...c2c, isBlocked: true, muted: true }, [['', ['unblock']], ['', ['pin', 'unmute', 'clear', 'delete']], ['', ['report']]]],
    ['an official account', { ...c2c, isOfficialAccount: true }, [['', ['pin', 'mute', 'clear', 'delete']]]],
    ['a group member', { ...c2c, kind: 'group' as const, role: 'member' as const }, [['', ['pin', 'mute']], ['危险操作', ['clear', 'quit-group', 'delete']]]],
    ['a group owner', { ...c2c, kind: 'group' as const, role: 'owner' as const }, [['', ['pin', 'mute']], ['群主操作', ['transfer-owner']], ['危险操作', ['clear', 'dismiss-group', 'delete']]]],
  ])('for %s', (_name, input, expected) => {
    expect(keys(input)).toEqual(expected)
  })
})

describe('header status line', () => {
  const peer = { isOfficialAccount: false, isOfficialStaff: false, showOnlineStatus: true, members: '' }
  const c2c = (online: boolean, onlineLabel = '') => ({ kind: 'c2c' as const, online, onlineLabel })

  it.each([
    ['a peer online on a phone', { ...peer, conversation: c2c(true, 'iPhone在线') }, { kind: 'online', text: 'iPhone在线' }],
    ['a peer online without a label', { ...peer, conversation: c2c(true) }, { kind: 'online', text: '在线' }],
    ['a peer the service says is offline', { ...peer, conversation: c2c(false, '离线') }, { kind: 'offline', text: '离线' }],
    ['a peer whose state is not known yet', { ...peer, conversation: c2c(false) }, null],
    ['an online peer with online states hidden', { ...peer, showOnlineStatus: false, conversation: c2c(true, '在线') }, null],
    ['an online staff member', { ...peer, isOfficialStaff: true, conversation: c2c(true, '在线') }, { kind: 'official', text: '官方账号' }],
    ['an official account that is online', { ...peer, isOfficialAccount: true, conversation: c2c(true, '在线') }, { kind: 'official', text: '官方账号' }],
    ['a group with its member line', { ...peer, members: '共 3 人', conversation: { kind: 'group' as const, online: true } }, { kind: 'members', text: '共 3 人' }],
    ['a group before its counts are in', { ...peer, conversation: { kind: 'group' as const } }, null],
  ])('for %s', (_name, input, line) => {
    expect(headerStatusLine(input)).toEqual(line)
  })
})
