import { describe, expect, it } from 'vitest'
import type { ChatWorld } from './chat/world'
import { useStandinForTests } from './testing'

const t = useStandinForTests()
const DEMO1 = '1790000000000000001'
const DEMO2 = '1790000000000000002'
const FRIEND = '1790000000000001001'

async function call(method: string, path: string, token: string, body?: unknown): Promise<{ text: string; json: { code: number; msg?: string; data?: unknown; rows?: Record<string, unknown>[]; total?: number } }> {
  const response = await fetch(`${t.standin.url}${path}`, {
    method,
    headers: { Authorization: `Bearer ${token}`, 'Content-Type': 'application/json' },
    body: body === undefined ? undefined : JSON.stringify(body),
  })
  const text = await response.text()
  return { text, json: JSON.parse(text) }
}

async function tokenOf(userId: string): Promise<string> {
  return (await t.control<{ access_token: string }>('issue-session', { userId })).access_token
}

describe('the follow area of the stand-in', () => {
  it('answers pages with bare integer ids and refuses ids that are not exact digits', async () => {
    const token = await tokenOf(DEMO1)
    const { text, json } = await call('GET', '/app/follow/mutual?pageNum=1&pageSize=2', token)
    expect(json.total).toBe(5)
    expect(json.rows).toHaveLength(2)
    expect(text).toMatch(/"userId":17900000000000\d{5}[,}]/)
    for (const target of [Number(FRIEND), '0123', '']) {
      expect((await call('POST', '/app/follow/cancel', token, { targetUserId: target })).json.code).toBe(400)
    }
  })

  it('tells both users through the chat world when one follows the other, until the reset', async () => {
    const events: [number, string, unknown][] = []
    const world = t.standin.state.services.get('chatWorld') as ChatWorld
    const sessions = [DEMO1, '1790000000000001011'].map((userId) => {
      const session = world.openSession((event, data) => events.push([0, event, data]))
      session.userId = userId
      return session
    })
    await t.control('social-follow', { from: '1790000000000001011', to: DEMO1 })
    expect(events.map((e) => e[1])).toEqual(['onMyFollowingListUpdated', 'onMyFollowersListUpdated'])
    expect(events[1][2]).toMatchObject({ isAdd: true, userInfoList: [{ userID: '1790000000000001011' }] })
    const token = await tokenOf(DEMO1)
    expect((await call('GET', '/app/follow/followers?pageNum=1&pageSize=1', token)).json.rows?.[0]?.imUserId).toBe('1790000000000001011')
    await t.control('reset')
    expect((await call('GET', '/app/follow/followers', token)).json.total).toBe(8)
    for (const session of sessions) world.closeSession(session)
  })

  it('mixes snake_case and camelCase in the user query and keeps a premium number as the public number', async () => {
    const token = await tokenOf(DEMO1)
    const { text, json } = await call('GET', `/app/user/query?id=${FRIEND}`, token)
    expect(text).toContain(`"id":${FRIEND}`)
    expect(json.data).toMatchObject({ username: '888888', user_level: 18, vipLevel: 3, is_premium_id: 1, vip_active: 'yes', province: '上海' })
  })

  it.each([
    ['its premium number', '888888', FRIEND, '888888'],
    ['its account name', 'xiaolu', '1790000000000001002', 'xiaolu'],
  ])('finds a demo person to report by %s, with the picture the follow area serves', async (_, account, id, shown) => {
    const { text, json } = await call('GET', `/app/report/target?account=${account}`, await tokenOf(DEMO1))
    expect(text).toContain(`"userId":${id}`)
    expect(json.data).toMatchObject({ publicUserId: shown, username: shown, kind: 'user' })
    const avatar = String((json.data as { avatarUrl?: unknown }).avatarUrl)
    expect(avatar).toMatch(new RegExp(`/standin-social/avatar/${id}\\.svg$`))
    expect((await fetch(avatar)).headers.get('content-type')).toContain('svg')
  })

  it('shows each demo account with one picture: its user record, its row in a follow list and its chat profile', async () => {
    const world = t.standin.state.services.get('chatWorld') as ChatWorld
    // The picture's own bytes, whether it is inline or a file of the chat world.
    const bytesOf = async (address: string) => (address.startsWith('data:') ? Buffer.from(address.split(',')[1], 'base64') : Buffer.from(await (await fetch(address)).arrayBuffer()))
    for (const [me, other] of [[DEMO1, DEMO2], [DEMO2, DEMO1]]) {
      const own = (await call('GET', '/app/user/getInfo', await tokenOf(me))).json.data as { user?: { avatar?: string }; avatar?: string }
      const record = own.user?.avatar ?? own.avatar ?? ''
      const { json } = await call('GET', '/app/follow/mutual?pageNum=1&pageSize=50', await tokenOf(other))
      const row = json.rows?.find((r) => r.imUserId === me)
      await fetch(`${t.standin.url}/app/follow/overlay`, { method: 'POST' })
      const chat = world.users.get(me)?.avatar ?? ''
      expect(record).not.toBe('')
      expect(row?.avatar).toBe(record)
      expect((await bytesOf(chat)).equals(await bytesOf(record))).toBe(true)
    }
  })

  it('seeds each demo account a group with two pending applications, one an invitation', async () => {
    await fetch(`${t.standin.url}/app/follow/overlay`, { method: 'POST' })
    const world = t.standin.state.services.get('chatWorld') as ChatWorld
    const group = world.groups.get('orvane_demo1_squad')
    expect(group?.applications.map((a) => a.applicationType ?? 0)).toEqual([0, 2])
    expect(world.groups.get('orvane_demo2_studio')?.ownerID).toBe('1790000000000000002')
  })
})
