import { beforeEach, describe, expect, it } from 'vitest'
import { followRepository, lenientBool, mapRelations, MISSING_USER_TEXT } from './followRepository'
import { serveAnswers, startSignedInHttp } from '@/core/testServer'

beforeEach(() => startSignedInHttp())

const row = (userId: string, extra: Record<string, unknown> = {}) => ({ userId, imUserId: userId, nickname: `n${userId}`, ...extra })

describe('relation mapping', () => {
  it.each([
    [true, true],
    [1, true],
    [' 1 ', true],
    ['true', true],
    [' true ', true],
    [2, false],
    ['0', false],
    ['false', false],
    [null, false],
    [undefined, false],
    ['yes', false],
  ])('reads %j as %s', (value, expected) => {
    expect(lenientBool(value)).toBe(expected)
  })

  it('skips nulls, arrays and scalars and drops relations without a user id', () => {
    const list = mapRelations([null, [1], 'x', 7, { imUserId: 'only-im' }, { userId: ' 42 ', imUserId: '  ', remark: ' r ' }])
    expect(list).toEqual([
      { userId: '42', imUserId: '42', username: '', nickname: '', avatar: '', following: false, followedBy: false, mutual: false, blocked: false, remark: 'r', care: false, official: false },
    ])
  })
})

describe('followRepository', () => {
  it('reads rows and total from the top level, total "abc" as 0', async () => {
    serveAnswers({ 'GET /app/follow/followers': '{"code":200,"rows":[{"userId":1790000000000000001,"imUserId":"a"}],"total":"abc"}' })
    const page = await followRepository.page('followers', 2, 20)
    expect(page.total).toBe(0)
    expect(page.rows[0].userId).toBe('1790000000000000001')
  })

  it.each([
    ['a total of 230', 230, [100, 100, 30]],
    ['no total', undefined, [100]],
  ])('listAll with %s reads pages of %j', async (_name, total, sizes) => {
    const sent = serveAnswers({
      'GET /app/follow/mutual': (_req, url) => {
        const n = Number(url.searchParams.get('pageNum'))
        const count = sizes[n - 1] ?? 0
        const rows = Array.from({ length: count }, (_, i) => row(String(n * 1000 + i + 1)))
        return total === undefined ? { code: 200, rows } : { code: 200, rows, total }
      },
    })
    const all = await followRepository.listAll('mutual')
    expect(sent.map((r) => [r.query.pageNum, r.query.pageSize])).toEqual(sizes.map((_, i) => [String(i + 1), '100']))
    expect(all).toHaveLength(sizes.reduce((a, b) => a + b, 0))
  })

  it('looks up trimmed, distinct, non-empty ids in one request', async () => {
    const sent = serveAnswers({ 'POST /app/follow/overlay': { code: 200, data: [row('1')] } })
    await followRepository.overlay([' a ', 'a', '', 'b'])
    expect(sent.map((r) => r.body)).toEqual([{ imUserIds: ['a', 'b'] }])
  })

  it('sends 250 ids as slices of 100, 100 and 50, one after another', async () => {
    const sent = serveAnswers({ 'POST /app/follow/overlay': { code: 200, data: [] } })
    await followRepository.overlay(Array.from({ length: 250 }, (_, i) => `id${i}`))
    expect(sent.map((r) => (r.body as { imUserIds: string[] }).imUserIds.length)).toEqual([100, 100, 50])
  })

  it('fails the whole lookup when a later slice fails', async () => {
    let calls = 0
    serveAnswers({ 'POST /app/follow/overlay': () => (++calls === 2 ? { code: 500, msg: '' } : { code: 200, data: [row('1')] }) })
    await expect(followRepository.overlay(Array.from({ length: 150 }, (_, i) => `id${i}`))).rejects.toThrow('获取关注关系失败')
  })

  it('sends no request for no ids', async () => {
    const sent = serveAnswers({})
    expect(await followRepository.overlay(['', '  '])).toEqual([])
    expect(sent).toHaveLength(0)
  })

  it.each(['0123', '12a', '', ' '])('refuses the id %j without a request', async (id) => {
    const sent = serveAnswers({})
    await expect(followRepository.follow(id)).rejects.toThrow(MISSING_USER_TEXT)
    expect(sent).toHaveLength(0)
  })

  it('sends a 19-digit id that arrived as a bare number digit for digit', async () => {
    const sent = serveAnswers({
      'GET /app/follow/following': '{"code":200,"rows":[{"userId":1790000000000000123}],"total":1}',
      'POST /app/follow/cancel': { code: 200 },
    })
    const [relation] = (await followRepository.page('following')).rows
    await followRepository.unfollow(relation.userId)
    expect(sent[1].bodyText).toBe('{"targetUserId":"1790000000000000123"}')
  })

  it.each([
    ['follow', () => followRepository.follow('7'), '关注失败'],
    ['unfollow', () => followRepository.unfollow('7'), '取消关注失败'],
    ['remark', () => followRepository.updateRemark('7', ' x '), '设置备注失败'],
    ['care on', () => followRepository.setCare('7', true), '设为密友失败'],
    ['care off', () => followRepository.setCare('7', false), '取消密友失败'],
    ['block', () => followRepository.block('7'), '加入黑名单失败'],
    ['unblock', () => followRepository.unblock('7'), '移出黑名单失败'],
    ['page', () => followRepository.page('blacklist'), '获取关注列表失败'],
  ])('%s with a blank msg fails with its own text', async (_name, run, text) => {
    serveAnswers(Object.fromEntries(['POST /app/follow', 'POST /app/follow/cancel', 'PUT /app/follow/remark', 'POST /app/follow/care', 'POST /app/follow/block', 'POST /app/follow/unblock', 'GET /app/follow/blacklist'].map((k) => [k, { code: '500', msg: '   ' }])))
    await expect(run()).rejects.toThrow(text)
  })

  it('passes the server message through and trims the remark', async () => {
    const sent = serveAnswers({ 'PUT /app/follow/remark': { code: 200 }, 'POST /app/follow': { code: 400, msg: '请先将对方移出黑名单' } })
    await followRepository.updateRemark('9', '  阿澈  ')
    expect(sent[0].body).toEqual({ targetUserId: '9', remark: '阿澈' })
    await expect(followRepository.follow('9')).rejects.toThrow('请先将对方移出黑名单')
  })
})
