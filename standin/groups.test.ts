import { describe, expect, it } from 'vitest'
import type { ChatWorld } from './chat/world'
import { COMMUNITY_GROUP_SIZE, GROUP_APPLY, GROUP_COMMUNITY } from './chat/seed'
import { useStandinForTests } from './testing'

const t = useStandinForTests()

const call = t.call

async function demoTokens(): Promise<[string, string]> {
  const [one, two] = await t.control<{ id: string }[]>('accounts')
  const token = async (userId: string) => (await t.control<{ access_token: string }>('issue-session', { userId })).access_token
  return [await token(one.id), await token(two.id)]
}

const world = () => t.standin.state.services.get('chatWorld') as ChatWorld

describe('the group registry of the stand-in', () => {
  it('creates a community chat group with its members, or refuses with the permission text', async () => {
    const [demo1] = await demoTokens()
    await t.control('home-group-create', { allowed: false, msg: '建群功能维护中' })
    expect(await call('GET', '/app/group/canCreate', demo1)).toMatchObject({ code: 500, msg: '建群功能维护中' })
    expect(await call('POST', '/app/group', demo1, { groupType: 'Community', groupName: 'x', memberUserIds: [] })).toMatchObject({ code: 500, msg: '建群功能维护中' })

    await t.control('home-group-create', { allowed: true })
    const created = await call('POST', '/app/group', demo1, { groupType: 'Community', groupName: '新群', memberUserIds: ['1790000000000000002', '1790000000000001002'] })
    const group = created.data as { imGroupId: string; groupNo: string; groupType: string }
    expect(group.groupType).toBe('Community')
    expect(group.groupNo).toMatch(/^\d+$/)
    const chatGroup = world().groups.get(group.imGroupId)
    expect(chatGroup?.type).toBe('Community')
    expect([...(chatGroup?.members.keys() ?? [])].sort()).toEqual(['1790000000000000001', '1790000000000000002', '1790000000000001002'])

    expect((await call('POST', '/app/group', demo1, { groupType: 'Community', groupName: 'y', memberUserIds: [], isPublic: true })).msg).toBe('公开群请选择所属游戏')
  })

  it('resolves numeric and alphanumeric numbers, and answers "群不存在" for unknown ones', async () => {
    const [demo1] = await demoTokens()
    expect((await call('GET', '/app/group/resolve?groupNo=ab12cd', demo1)).data).toMatchObject({ imGroupId: GROUP_APPLY, groupNo: 'ab12cd' })
    expect((await call('GET', '/app/group/resolve?groupNo=12345', demo1)).data).toMatchObject({ imGroupId: GROUP_COMMUNITY })
    expect(await call('GET', '/app/group/resolve?groupNo=999', demo1)).toMatchObject({ code: 404, msg: '群不存在' })
    const detail = (await call('GET', `/app/group/detail?imGroupId=${GROUP_COMMUNITY}`, demo1)).data as { inviteUrl: string }
    expect(new URL(detail.inviteUrl).searchParams.get('groupNo')).toBe('12345')
    expect(world().groups.get(GROUP_COMMUNITY)?.members.size).toBe(COMMUNITY_GROUP_SIZE)
  })

  it('keeps the full notice and answers a summary of 20 characters; plain members may not change it', async () => {
    const [demo1] = await demoTokens()
    const long = '一二三四五六七八九十'.repeat(3)
    const saved = await call('PUT', '/app/group/notice', demo1, { imGroupId: GROUP_COMMUNITY, text: ` ${long} ` })
    expect(saved.data).toEqual({ text: long, imSummary: `${long.slice(0, 20)}…` })
    expect(((await call('GET', `/app/group/detail?imGroupId=${GROUP_COMMUNITY}`, demo1)).data as { notification: string }).notification).toBe(long)
    expect((await call('PUT', '/app/group/introduction', demo1, { imGroupId: GROUP_APPLY, text: 'x' })).code).toBe(403)

    await t.control('reset')
    expect(((await call('GET', `/app/group/detail?imGroupId=${GROUP_COMMUNITY}`, demo1)).data as { notification: string }).notification).not.toBe(long)
  })

  it('finds a user by id, number or account and the moments of a user', async () => {
    const [demo1] = await demoTokens()
    expect((await call('GET', '/app/search/users?userId=orvane_demo2', demo1)).data).toMatchObject({ userId: '1790000000000000002', following: true, isSelf: false })
    expect((await call('GET', '/app/search/users?userId=1790000000000000001', demo1)).data).toMatchObject({ isSelf: true })
    expect((await call('GET', '/app/search/users?userId=nobody', demo1)).data).toBeNull()
    // A friend of the chat seed without a platform account.
    expect((await call('GET', '/app/search/users?userId=1790000000000000102', demo1)).data).toMatchObject({ userId: '1790000000000000102', imUserId: '1790000000000000102', nickname: '阿杰教练', isSelf: false })
    const moments = await call('GET', '/app/community/search?userId=OV10002&pageNum=1&pageSize=20', demo1)
    expect(moments.total).toBe(2)
  })
})
