import { afterEach, describe, expect, it } from 'vitest'
import { groupKinds } from '../groupKinds'
import { GroupOps } from './groups'
import { ProfileOps } from './profiles'
import { hostOver, settle, useTestWorld } from './testWorld'

const t = useTestWorld()

afterEach(() => {
  groupKinds.reset()
})

const ids = (n: number) => Array.from({ length: n }, (_, i) => `u${i}`)
const sizes = (method: string, key = 'userIDList') =>
  t.world.calls(method).map((c) => ((c.args[0] as Record<string, unknown[]>)[key] ?? []).length)

describe('batches', () => {
  it.each([
    ['member profiles', 120, [50, 50, 20], 'getGroupMemberProfile'],
    ['user statuses', 1200, [500, 500, 200], 'getUserStatus'],
    ['status subscriptions', 250, [100, 100, 50], 'subscribeUserStatus'],
  ])('%s of %i ids', async (_n, count, expected, method) => {
    const alice = await t.signIn('alice')
    t.world.putGroup({ groupID: 'g1', ownerID: 'alice' })
    if (method === 'getGroupMemberProfile') await alice.getGroupMemberProfiles('g1', ids(count))
    if (method === 'getUserStatus') await alice.getUserStatus(ids(count))
    if (method === 'subscribeUserStatus') await alice.subscribeUserStatus(ids(count))
    expect(sizes(method)).toEqual(expected)
  })

  it('turns status off for the page once the plan says it lacks it', async () => {
    const alice = await t.signIn('alice')
    t.world.statusUnsupported = true
    expect((await alice.getUserStatus(ids(1200))).size).toBe(0)
    expect(sizes('getUserStatus')).toEqual([500])
    await alice.subscribeUserStatus(['bob'])
    await alice.getUserStatus(['bob'])
    expect(t.world.calls('subscribeUserStatus')).toHaveLength(0)
    expect(t.world.calls('getUserStatus')).toHaveLength(1)
  })
})

describe('cloud search', () => {
  it.each([
    [60020, false, '云端搜索未开通或消息搜索开关未开启'],
    [2998, false, '前端未集成云端搜索模块'],
    [60018, true, '搜索请求过于频繁，请稍后重试'],
    [70398, true, 'too many keywords'],
  ])('error %i answers cloudEnabled %s', async (code, cloudEnabled, reason) => {
    const alice = await t.signIn('alice')
    t.world.failNext('searchCloudMessages', code, code === 70398 ? 'too many keywords' : 'x')
    const page = await alice.searchCloudMessages('开黑')
    expect(page).toMatchObject({ list: [], cloudEnabled, unavailableReason: reason })
  })

  it('finds messages by substring, asking for 20 by default and at most 100', async () => {
    const alice = await t.signIn('alice')
    await alice.sendTextMessage({ conversationID: 'C2Cbob', kind: 'c2c', userID: 'bob', text: '今晚一起开黑吗' })
    const page = await alice.searchCloudMessages('开黑')
    expect(page.cloudEnabled).toBe(true)
    expect(page.list[0]?.messageList.map((m) => m.text)).toEqual(['今晚一起开黑吗'])
    await alice.searchCloudMessages('开黑', { count: 500 })
    expect(t.world.calls('searchCloudMessages').map((c) => (c.args[0] as { count: number }).count)).toEqual([20, 100])
    expect(await alice.searchCloudMessages('  ')).toMatchObject({ list: [], cloudEnabled: true, unavailableReason: '' })
  })
})

describe('member search cache', () => {
  it('reuses the list after 10 s and loads again after a role change', async () => {
    const alice = await t.signIn('alice')
    t.world.putGroup({ groupID: 'g1', ownerID: 'alice' })
    t.world.putMember('g1', 'bob', 'Member', '博哥')
    const first = await alice.searchGroupMembers('g1', '博')
    expect(first.list.map((m) => m.userID)).toEqual(['bob'])
    await settle(10_000)
    await alice.searchGroupMembers('g1', 'bob')
    expect(t.world.calls('getGroupMemberList')).toHaveLength(1)
    await alice.setGroupMemberRole('g1', 'bob', 'Admin')
    await alice.searchGroupMembers('g1', 'bob')
    expect(t.world.calls('getGroupMemberList')).toHaveLength(2)
  })

  it('refuses a role that is not Admin or Member without a call', async () => {
    const alice = await t.signIn('alice')
    await expect(alice.setGroupMemberRole('g1', 'bob', 'Owner' as never)).rejects.toThrow('管理员参数无效')
    expect(t.world.calls('setGroupMemberRole')).toHaveLength(0)
  })
})

describe('member pages', () => {
  it.each([
    ['a text token', 'abc', 'abc', false],
    ['a numeric text', '200', '200', false],
    ['zero', 0, '0', true],
  ])('an answered offset of %s', async (_n, offset, nextSeq, finished) => {
    const ops = new GroupOps(hostOver({ getGroupMemberList: async () => ({ code: 0, data: { memberList: [{ userID: 'a' }, { nick: 'no id' }], offset } }) }), new ProfileOps(hostOver({})))
    const page = await ops.getGroupMemberList('g1')
    expect(page).toEqual({ list: [expect.objectContaining({ userID: 'a' })], nextSeq, finished })
  })

  it('answers an empty finished page when the list is missing', async () => {
    const ops = new GroupOps(hostOver({ getGroupMemberList: async () => ({ code: 0, data: null }) }), new ProfileOps(hostOver({})))
    expect(await ops.getGroupMemberList('g1')).toEqual({ list: [], nextSeq: '0', finished: true })
  })
})

describe('profiles', () => {
  it.each([
    ['Gender_Type_Female', 2],
    ['Gender_Type_Male', 1],
    [2, 2],
    ['Gender_Type_Unknown', 0],
  ])('own gender %s reads %i', async (gender, expected) => {
    const ops = new ProfileOps(hostOver({ getMyProfile: async () => ({ code: 0, data: { userID: 'alice', nick: '阿丽', gender } }) }))
    expect((await ops.getMyProfile())?.gender).toBe(expected)
  })

  it('updates only the given fields and maps the gender', async () => {
    const alice = await t.signIn('alice')
    await alice.updateMyProfile({ nick: '新名', gender: 2 })
    expect(t.world.calls('updateMyProfile')[0]!.args[0]).toEqual({ nick: '新名', gender: 'Gender_Type_Female' })
    await alice.updateMyProfile({})
    expect(t.world.calls('updateMyProfile')).toHaveLength(1)
    expect((await alice.getMyProfile())?.nick).toBe('新名')
  })
})

describe('joining groups', () => {
  it('answers pending, already and joined', async () => {
    const alice = await t.signIn('alice')
    t.world.putGroup({ groupID: 'free', ownerID: 'bob' })
    t.world.putGroup({ groupID: 'ask', ownerID: 'bob', joinOption: 'NeedPermission' })
    expect(await alice.joinGroup('free')).toBe('joined')
    expect(await alice.joinGroup('free')).toBe('already')
    expect(await alice.joinGroup('ask', ' 想加入 ')).toBe('pending')
    expect(t.world.calls('joinGroup').at(-1)!.args[0]).toEqual({ groupID: 'ask', applyMessage: '想加入' })
    t.world.failNext('joinGroup', 10013, 'already in group')
    expect(await alice.joinGroup('other')).toBe('already')
    await expect(alice.joinGroup(' ')).rejects.toThrow('群ID不能为空')
  })

  it('remembers community groups as having no read receipts', async () => {
    const alice = await t.signIn('alice')
    t.world.putGroup({ groupID: 'c1', ownerID: 'alice', type: 'Community' })
    await alice.getGroupList()
    expect(groupKinds.supportsReadReceipt({ id: 'GROUPc1', kind: 'group' })).toBe(false)
    expect(groupKinds.supportsReadReceipt({ id: 'C2Cbob', kind: 'c2c' })).toBe(true)
    groupKinds.reset()
    expect(groupKinds.supportsReadReceipt({ id: 'GROUPc1', kind: 'group' })).toBe(true)
  })
})

describe('group changes', () => {
  it('sends only the given profile fields, trimmed, and nothing when none is given', async () => {
    const alice = await t.signIn('alice')
    t.world.putGroup({ groupID: 'g1', ownerID: 'alice' })
    await alice.updateGroupProfile({ groupID: 'g1' })
    expect(t.world.calls('updateGroupProfile')).toHaveLength(0)
    await alice.updateGroupProfile({ groupID: 'g1', notification: '  周末开黑  ', customInfo: { ' level ': ' 钻石 ', '  ': 'x' } })
    expect(t.world.calls('updateGroupProfile')[0]!.args[0]).toEqual({ groupID: 'g1', notification: '周末开黑', groupCustomField: [{ key: 'level', value: '钻石' }] })
    expect((await alice.getGroupProfile('g1'))?.notice).toBe('周末开黑')
    await expect(alice.updateGroupProfile({ groupID: ' ', name: 'x' })).rejects.toThrow('群ID缺失')
  })

  it('mutes for no less than 0 s and drops the member cache even when the call fails', async () => {
    const alice = await t.signIn('alice')
    t.world.putGroup({ groupID: 'g1', ownerID: 'alice' })
    t.world.putMember('g1', 'bob')
    await alice.searchGroupMembers('g1', 'bob')
    t.world.failNext('setGroupMemberMuteTime', 10007, 'no permission')
    await expect(alice.muteGroupMember('g1', 'bob', -5)).rejects.toThrow('你没有执行该操作的权限')
    expect(t.world.calls('setGroupMemberMuteTime')[0]!.args[0]).toEqual({ groupID: 'g1', userID: 'bob', muteTime: 0 })
    await alice.searchGroupMembers('g1', 'bob')
    expect(t.world.calls('getGroupMemberList')).toHaveLength(2)
  })
})
