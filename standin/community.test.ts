import { describe, expect, it } from 'vitest'
import { useStandinForTests } from './testing'

const t = useStandinForTests()

type Answer = { code: number; data?: unknown; msg?: string; rows?: Record<string, unknown>[]; total?: number }

async function call(method: string, path: string, token: string, body?: unknown): Promise<Answer> {
  const response = await fetch(`${t.standin.url}${path}`, {
    method,
    headers: { Authorization: `Bearer ${token}`, ...(body === undefined ? {} : { 'Content-Type': 'application/json' }) },
    body: body === undefined ? undefined : JSON.stringify(body),
  })
  return (await response.json()) as Answer
}

async function tokens(): Promise<[string, string]> {
  const accounts = await t.control<{ id: string }[]>('accounts')
  const issue = async (userId: string) => (await t.control<{ access_token: string }>('issue-session', { userId })).access_token
  return [await issue(accounts[0].id), await issue(accounts[1].id)]
}

async function upload(token: string): Promise<Answer> {
  const form = new FormData()
  form.append('file', new Blob([new Uint8Array([1, 2, 3])], { type: 'image/png' }), 'a.png')
  const response = await fetch(`${t.standin.url}/app/resource/oss/upload`, { method: 'POST', headers: { Authorization: `Bearer ${token}` }, body: form })
  return (await response.json()) as Answer
}

describe('the community endpoints of the stand-in', () => {
  it('seed about forty moments over three games, with pictures, videos and a reply whose root is gone', async () => {
    const [player] = await tokens()
    const feed = await call('GET', '/app/community/page?pageNum=1&pageSize=100', player)
    expect(feed.total).toBe(40)
    const rows = feed.rows ?? []
    expect(new Set(rows.map((row) => row.gameId))).toEqual(new Set(['101', '102', '103']))
    expect(rows.some((row) => row.mediaKind === '2')).toBe(true)
    expect(Math.max(...rows.map((row) => (row.media as unknown[]).length))).toBe(9)
    const commented = rows.find((row) => Number(row.commentCount) > 0)!
    const detail = (await call('GET', `/app/community/${commented.id}`, player)).data as { comments: { id: string; rootId: string; replyCommentId: string }[] }
    const ids = new Set(detail.comments.map((comment) => comment.id))
    expect(detail.comments.some((comment) => comment.replyCommentId && !ids.has(comment.rootId))).toBe(true)
  })

  it('marks only the listed notices read and counts them in the unread counts', async () => {
    const [player] = await tokens()
    const before = (await call('GET', '/app/community/notice/unreadCounts', player)).data as { counts: Record<string, number> }
    const notices = (await call('GET', '/app/community/notice/page?pageNum=1&pageSize=20', player)).rows ?? []
    expect(notices.some((row) => !/^\d+$/.test(String(row.id)))).toBe(true)
    const digitUnread = notices.filter((row) => row.readFlag === '0' && /^\d+$/.test(String(row.id))).map((row) => String(row.id))
    expect((await call('POST', '/app/community/notice/read', player, digitUnread)).data).toBe(digitUnread.length)
    const after = (await call('GET', '/app/community/notice/unreadCounts', player)).data as { counts: Record<string, number> }
    const total = (counts: Record<string, number>) => Object.values(counts).reduce((a, b) => a + b, 0)
    expect(total(before.counts) - total(after.counts)).toBe(digitUnread.length)
    expect(total(after.counts)).toBe(1)
  })

  it('let demo 2 like a moment of demo 1 by control, restrict posting, and fail the n-th upload', async () => {
    const [player] = await tokens()
    const { momentId } = await t.control<{ momentId: string }>('community-interact', { action: 'like' })
    const notices = (await call('GET', '/app/community/notice/page?pageNum=1&pageSize=1', player)).rows ?? []
    expect(notices[0]).toMatchObject({ momentsId: momentId, noticeType: 'LIKE', readFlag: '0' })

    await t.control('community-restrict', { phone: '13800000001', reason: '刷屏' })
    expect(await call('POST', '/app/community', player, { momentsType: 'TEXT', content: 'hi', gameId: '101', mediaKind: '0' })).toMatchObject({ code: 403, msg: '刷屏' })
    expect(((await call('GET', '/app/community/myPrivilege', player)).data as { restricted: boolean }).restricted).toBe(true)
    await t.control('community-restrict', { phone: '13800000001', clear: true })

    await t.control('community-upload-fail', { n: 2 })
    const first = await upload(player)
    expect((await upload(player)).code).toBe(500)
    expect((await upload(player)).code).toBe(200)
    const ossId = (first.data as { ossId: string }).ossId
    const id = (await call('POST', '/app/community', player, { momentsType: 'TEXT_IMAGE', content: 'hi', gameId: '102', mediaKind: '1', media: [{ ossId }] })).data
    const mine = (await call('GET', '/app/community/page?pageNum=1&pageSize=1', player)).rows ?? []
    expect(mine[0]).toMatchObject({ id, content: 'hi', gameId: '102' })
  })

  it('list community groups by game and reset to the seed', async () => {
    const [player] = await tokens()
    const games = (await call('GET', '/app/group/community/games', player)).data as { gameId: string; groupCount: number }[]
    expect(games.map((game) => game.gameId)).toEqual(expect.arrayContaining(['101', '102', '103']))
    const groups = await call('GET', '/app/group/community?pageNum=1&pageSize=20&gameId=102', player)
    expect(groups.rows?.map((row) => row.groupName)).toContain('雾谷传说探险队')
    await t.control('community-feed-size', { count: 1000 })
    expect((await call('GET', '/app/community/page?pageNum=50&pageSize=20', player)).rows).toHaveLength(20)
    await t.control('reset')
    expect((await call('GET', '/app/community/page?pageNum=1&pageSize=20', player)).total).toBe(40)
  })
})
