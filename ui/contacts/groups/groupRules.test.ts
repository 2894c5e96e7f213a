import { describe, expect, it } from 'vitest'
import {
  codePointCount,
  customMuteDuration,
  defaultGroupName,
  formatMuteDuration,
  fullGroupText,
  groupNumberFromInput,
  groupOptionLabel,
  groupPermissions,
  groupQrFileName,
  hasManagerPowers,
  hasOwnerPowers,
  isAdminRole,
  isOwnerRole,
  isPlainMemberRole,
  mayEditGroupTexts,
  mergeMembers,
  muteRemainingSeconds,
  readGroupOption,
  sortMembers,
  type GroupAction,
} from './groupRules'

describe('groupNumberFromInput', () => {
  it.each([
    ['a typed number, unchecked', ' 12345 ', '12345'],
    ['a typed text, unchecked', 'ab-12', 'ab-12'],
    ['an invite link', 'orvane://join?type=group&groupNo=ab12cd', 'ab12cd'],
    ['an https invite link with blanks around the number', 'https://x.test/j?groupNo=%20ab12cd%20&type=group', 'ab12cd'],
    ['33 characters', `orvane://join?type=group&groupNo=${'a'.repeat(33)}`, `orvane://join?type=group&groupNo=${'a'.repeat(33)}`],
    ['32 characters', `orvane://join?type=group&groupNo=${'a'.repeat(32)}`, 'a'.repeat(32)],
    ['a hyphen', 'orvane://join?type=group&groupNo=ab-12', 'orvane://join?type=group&groupNo=ab-12'],
    ['another type', 'orvane://join?type=user&groupNo=ab12cd&x=type=group', 'orvane://join?type=user&groupNo=ab12cd&x=type=group'],
    ['text with type=group that is no URL', 'see type=group groupNo=ab12cd', 'see type=group groupNo=ab12cd'],
    ['empty', '   ', ''],
  ])('%s', (_name, input, expected) => {
    expect(groupNumberFromInput(input)).toBe(expected)
  })
})

describe('fullGroupText', () => {
  const registry = '本群每晚八点固定开车，迟到的请自觉补位，违者禁言一天'
  it.each([
    ['the chat text is the cut summary', registry, `${[...registry].slice(0, 20).join('')}…`, registry],
    ['the chat text equals the registry text', registry, registry, registry],
    ['the chat text is not the beginning', registry, '别的公告…', '别的公告…'],
    ['the registry text is empty', '', '只在聊天服务里', '只在聊天服务里'],
    ['the chat text is empty', registry, '  ', ''],
  ])('%s', (_name, reg, chat, expected) => {
    expect(fullGroupText(reg, chat)).toBe(expected)
  })
})

describe('options', () => {
  it.each([
    ['PERMISSION', 'join', 'NeedPermission', '需要审批'],
    ['need_auth', 'invite', 'NeedPermission', '邀请需审批'],
    ['Forbid', 'join', 'DisableApply', '禁止加入'],
    ['forbid', 'invite', 'DisableInvite', '禁止邀请'],
    ['FreeAccess', 'join', 'FreeAccess', '自由加入'],
    ['x', 'join', '', '未设置'],
    ['', 'invite', '', '未设置'],
  ] as const)('%s (%s) reads as %j, shown %s', (raw, kind, value, label) => {
    expect(readGroupOption(raw, kind)).toBe(value)
    expect(groupOptionLabel(raw, kind)).toBe(label)
  })
})

describe('role tests', () => {
  // role, owner label, admin label, edit texts, owner powers, manager powers, plain
  it.each([
    ['Owner', true, false, true, true, true, false],
    ['400', true, false, true, true, true, false],
    ['300', true, false, true, false, true, false],
    [' admin ', false, true, true, false, true, false],
    ['200', false, true, true, false, true, false],
    ['Member', false, false, false, false, false, true],
    ['', false, false, false, false, false, true],
    ['GUEST', false, false, false, false, false, true],
  ])('%j', (role, owner, admin, edit, ownerPowers, managerPowers, plain) => {
    expect([isOwnerRole(role), isAdminRole(role), mayEditGroupTexts(role), hasOwnerPowers(role), hasManagerPowers(role), isPlainMemberRole(role)]).toEqual([
      owner,
      admin,
      edit,
      ownerPowers,
      managerPowers,
      plain,
    ])
  })
})

describe('groupPermissions', () => {
  const allowed = (type: string, role: string, view: 'header' | 'manage') =>
    Object.entries(groupPermissions(type, role, view))
      .filter(([, yes]) => yes)
      .map(([action]) => action as GroupAction)
      .sort()

  it.each([
    ['Community', 'Owner', 'manage', ['admins', 'avatar', 'dismiss', 'editTexts', 'invite', 'inviteOption', 'joinOption', 'memberMute', 'muteAll', 'remove', 'rename', 'transferOwner']],
    ['Community', 'Admin', 'manage', ['avatar', 'editTexts', 'invite', 'inviteOption', 'joinOption', 'memberMute', 'muteAll', 'quit', 'remove', 'rename']],
    ['Community', 'Member', 'manage', ['quit']],
    ['Private', 'Owner', 'manage', ['avatar', 'dismiss', 'editTexts', 'invite', 'inviteOption', 'remove', 'rename', 'transferOwner']],
    ['Private', '200', 'header', ['avatar', 'editTexts', 'invite', 'inviteOption', 'quit', 'rename']],
    ['Public', '200', 'header', ['avatar', 'editTexts', 'invite', 'inviteOption', 'joinOption', 'memberMute', 'muteAll', 'quit', 'remove', 'rename']],
    ['Meeting', 'Owner', 'manage', ['admins', 'avatar', 'dismiss', 'editTexts', 'invite', 'inviteOption', 'memberMute', 'remove', 'rename', 'transferOwner']],
    ['AVChatRoom', 'Owner', 'manage', ['avatar', 'dismiss', 'editTexts', 'memberMute', 'rename', 'transferOwner']],
    ['Strange', 'Owner', 'manage', ['admins', 'avatar', 'dismiss', 'editTexts', 'invite', 'inviteOption', 'memberMute', 'muteAll', 'rename', 'transferOwner']],
  ] as const)('%s × %s (%s)', (type, role, view, actions) => {
    expect(allowed(type, role, view)).toEqual([...actions].sort())
  })

  it('reads role 300 as owner in the header but only as manager in the management dialog', () => {
    expect(groupPermissions('Community', '300', 'header').transferOwner).toBe(true)
    expect(groupPermissions('Community', '300', 'manage').admins).toBe(false)
    expect(groupPermissions('Community', '300', 'manage').muteAll).toBe(true)
  })

  it('lets only the owner remove members of a work group', () => {
    expect(groupPermissions('work', 'Admin', 'header').remove).toBe(false)
    expect(groupPermissions('GRP_PRIVATE', 'Owner', 'header').remove).toBe(true)
  })
})

describe('texts and names', () => {
  it('counts code points of the trimmed text', () => {
    expect(codePointCount('😀'.repeat(500))).toBe(500)
    expect(codePointCount(` ${'😀'.repeat(501)} `)).toBe(501)
  })

  it.each([
    [['A', 'B', 'C', 'D', 'E'], 'A、B、C等'],
    [['A', 'B', 'C'], 'A、B、C'],
    [['甲'], '甲'],
    [[`${'😀'.repeat(20)}`, '一二三四五六七八九十', 'x'], `${'😀'.repeat(20)}、一二三四五六七八九`],
  ])('default name of %j', (names, expected) => {
    const name = defaultGroupName(names)
    expect(name).toBe(expected)
    expect([...name].length).toBeLessThanOrEqual(30)
  })

  it.each([
    ['ab12cd', 'sorvel_group_qr_ab12cd.png'],
    ['../../etc/passwd', 'sorvel_group_qr_etcpasswd.png'],
    ['..\\x\u0000\u001fy', 'sorvel_group_qr_xy.png'],
    ['...', 'sorvel_group_qr_1700000000000.png'],
    ['', 'sorvel_group_qr_1700000000000.png'],
  ])('QR file name of %j', (groupNo, expected) => {
    expect(groupQrFileName(groupNo, 1_700_000_000_000)).toBe(expected)
  })
})

describe('members', () => {
  const member = (userID: string, role = 'Member', nick = '', muteTime = 0) => ({ userID, nick, nameCard: '', avatar: '', role, muteTime })

  it('merges pages by id in place and appends the new ones', () => {
    const merged = mergeMembers([member('a', 'Member', 'old'), member('b')], [member('c'), member('a', 'Member', 'new')])
    expect(merged.map((m) => `${m.userID}${m.nick}`)).toEqual(['anew', 'b', 'c'])
  })

  it('sorts owner, administrators, then by name with numbers in order, then by id', () => {
    const sorted = sortMembers(
      [member('z', 'Member', '成员10'), member('y', 'Member', '成员9'), member('x', 'Admin', '乙'), member('w', 'Owner', '丙'), member('v', 'Member', '成员9')],
      new Map([['x', '甲']]),
    )
    expect(sorted.map((m) => m.userID)).toEqual(['w', 'x', 'v', 'y', 'z'])
  })

  it.each([
    [1_700_000_100, 100],
    [1_700_000_100_000, 100],
    [1_699_999_999, null],
    [60, null],
  ])('mute end %d leaves %j seconds', (muteTime, expected) => {
    expect(muteRemainingSeconds(muteTime, 1_700_000_000_000)).toBe(expected)
  })
})

describe('formatMuteDuration', () => {
  it.each([
    [59, '不到 1 分钟'],
    [3600, '1 小时'],
    [93_784, '1 天 2 小时'],
  ])('mute duration %d', (seconds, text) => expect(formatMuteDuration(seconds)).toBe(text))
})

describe('customMuteDuration', () => {
  it.each([
    ['8760', 'hour', 31_536_000, ''],
    ['8761', 'hour', 0, '最长 365 天'],
    ['365', 'day', 31_536_000, ''],
    ['1.5', 'hour', 0, '请输入正整数'],
    ['0', 'minute', 0, '请输入正整数'],
    ['-3', 'minute', 0, '请输入正整数'],
    ['', 'hour', 0, ''],
    ['5', 'minute', 300, ''],
  ] as const)('%j %s', (amount, unit, seconds, message) => {
    expect(customMuteDuration(amount, unit)).toEqual({ seconds, message })
  })
})
