import { afterEach, beforeEach, describe, expect, it } from 'vitest'
import { endSignedInHttp, serveHandlers as serve, startSignedInHttp } from '@/core/testServer'
import { storage, StorageKeys } from '@/core/storage'
import { threadComments } from './commentThreads'
import { communityFeedCache, feedCacheKey } from './communityFeedCache'
import { isMomentGoneError, isOwnCommunityUser, openCommunityAuthor } from './communityEvents'
import { communityPrivilegeLines } from './communityPrivilege'
import {
  readCommunityComment,
  readCommunityMoment,
  readCommunityNotice,
  readCommunityPrivilege,
  noticeActionText,
  type CommunityComment,
} from './communityRecords'
import { communityGameFilter, communityRepository, communityUnreadState, resetCommunityUnreadState } from './communityRepository'
import { communityRelativeTime } from './communityTime'
import { mediaComposeRules } from './mediaComposeRules'
import { buildMomentShareCard } from '@/chat'

beforeEach(() => {
  startSignedInHttp()
})

afterEach(() => {
  endSignedInHttp()
})

describe('moment, comment and notice readers', () => {
  it.each([
    ['absent likeCount with three likes', { likes: [{}, {}, {}] }, 3],
    ['null likeCount with two likes', { likeCount: null, likes: [1, 2] }, 2],
    ['likeCount 0 beside likes', { likeCount: 0, likes: [1, 2] }, 0],
    ['no likes at all', {}, 0],
    ['a negative count', { likeCount: -4 }, 0],
  ])('%s gives %s likes', (_name, row, likes) => {
    expect(readCommunityMoment(row).likeCount).toBe(likes)
  })

  it('keeps mediaUrl as the URL, drops media without one, and upper-cases service types', () => {
    const moment = readCommunityMoment({
      id: '1234567890123456789',
      media: [{ mediaUrl: 'https://cdn/a.png', mediaKind: '1' }, { coverUrl: 'https://cdn/c.png' }, { url: 'https://cdn/v.mp4', mediaKind: 2, duration: '12' }],
      authorServiceTypes: ['coaching', '', ' companion '],
      content: '<b>hi</b>',
      commentCount: -3,
    })
    expect(moment.media.map((item) => [item.url, item.kind, item.duration])).toEqual([
      ['https://cdn/a.png', '1', 0],
      ['https://cdn/v.mp4', '2', 12],
    ])
    expect(moment).toMatchObject({ id: '1234567890123456789', userName: '用户', authorServiceTypes: ['COACHING', 'COMPANION'], content: '<b>hi</b>', commentCount: 0 })
  })

  it('gives a top-level comment its own id as root and a notice its action text', () => {
    expect(readCommunityComment({ id: 'c1' })).toMatchObject({ rootId: 'c1', name: '用户', replyCommentId: '' })
    const like = readCommunityNotice({ id: 'n1', noticeType: 'like', readFlag: '1' })
    const comment = readCommunityNotice({ id: 'n2', noticeType: 'COMMENT', readFlag: 0 })
    expect([like.read, noticeActionText(like), comment.read, noticeActionText(comment)]).toEqual([true, '赞了你的动态', false, '评论了你的动态'])
  })

  it('reads restriction only from the boolean true', () => {
    expect(readCommunityPrivilege({ restricted: 'true', items: [{ code: 'post' }] }).restricted).toBe(false)
    expect(readCommunityPrivilege(null)).toEqual({ restricted: false, items: [] })
  })
})

describe('relative time', () => {
  const now = new Date(2026, 5, 15, 12, 0, 0)
  it.each([
    [59 * 1000, '刚刚'],
    [5 * 60 * 1000 + 30_000, '5 分钟前'],
    [3 * 3600 * 1000, '3 小时前'],
    [6 * 86_400_000 + 1000, '6 天前'],
    [8 * 86_400_000, '6月7日'],
  ])('%s ms ago reads %s', (ago, expected) => {
    expect(communityRelativeTime(new Date(now.getTime() - ago), now)).toBe(expected)
  })

  it('shows the year for last year and nothing without a time', () => {
    expect(communityRelativeTime(new Date(2025, 0, 3, 9, 0), now)).toBe('2025年1月3日')
    expect(communityRelativeTime(null, now)).toBe('')
  })
})

describe('comment threads', () => {
  const c = (id: string, replyCommentId = '', rootId = ''): CommunityComment => readCommunityComment({ id, replyCommentId, rootId: rootId || id })

  it('puts replies under known roots in order', () => {
    const { roots, repliesOf } = threadComments([c('1'), c('2'), c('3', '1', '1'), c('4', '3', '1'), c('5', '2', '2')])
    expect(roots.map((item) => item.id)).toEqual(['1', '2'])
    expect(repliesOf.get('1')?.map((item) => item.id)).toEqual(['3', '4'])
    expect(repliesOf.get('2')?.map((item) => item.id)).toEqual(['5'])
  })

  it('shows every reply to a missing root as a root, not only the first', () => {
    const { roots, repliesOf } = threadComments([c('1'), c('7', '99', '99'), c('8', '7', '99'), c('9', '1', '1')])
    expect(roots.map((item) => item.id)).toEqual(['1', '7', '8'])
    expect(repliesOf.get('1')?.map((item) => item.id)).toEqual(['9'])
    expect(repliesOf.has('99')).toBe(false)
  })

  it('shows a reply whose root is empty or itself as a root', () => {
    const self = readCommunityComment({ id: '5', replyCommentId: '1', rootId: '5' })
    expect(threadComments([self]).roots).toEqual([self])
  })
})

describe('restriction lines', () => {
  const at = (text: string) => new Date(text)
  it.each([
    ['not restricted', { restricted: false, items: [{ code: 'POST', label: '发帖', reason: 'x', expireTime: null }] }, null],
    ['restricted without items', { restricted: true, items: [] }, null],
    [
      'one item without expiry',
      {
        restricted: true,
        items: [
          { code: 'POST', label: '发帖', reason: '', expireTime: at('2026-07-01T10:00:00') },
          { code: 'COMMENT', label: '评论', reason: '刷屏', expireTime: null },
        ],
      },
      ['受限操作：发帖、评论', '限制理由：刷屏', '限制期限：永久', '账号其他功能不受影响'],
    ],
    [
      'two expiries, the later shown',
      {
        restricted: true,
        items: [
          { code: 'POST', label: '', reason: '', expireTime: at('2026-07-01T10:05:00') },
          { code: 'LIKE', label: '', reason: '', expireTime: at('2026-08-02T09:30:00') },
        ],
      },
      ['受限操作：社区互动', '解除时间：2026-08-02 09:30', '账号其他功能不受影响'],
    ],
  ])('%s', (_name, privilege, lines) => {
    expect(communityPrivilegeLines(privilege)).toEqual(lines)
  })
})

describe('media composition', () => {
  it('follows the limits of pictures and video', () => {
    expect(mediaComposeRules.momentsTypeOf(true, 0, 1)).toBe('TEXT_VIDEO')
    expect(mediaComposeRules.momentsTypeOf(false, 2, 0)).toBe('IMAGE')
    expect(mediaComposeRules.momentsTypeOf(true, 0, 0)).toBe('TEXT')
    expect(mediaComposeRules.canAddVideo(1, 0)).toBe(false)
    expect(mediaComposeRules.remainingImages(4, 0)).toBe(5)
    expect(mediaComposeRules.remainingImages(0, 1)).toBe(0)
    expect(mediaComposeRules.mediaKindOf(3, 0)).toBe('1')
  })
})

describe('share card', () => {
  it('cuts by code points, not by UTF-16 units', () => {
    const { data, summary } = buildMomentShareCard({ id: 'm', content: '😀'.repeat(30), mediaKind: '0', mediaCount: 0, media: [] })
    expect(JSON.parse(data).data.content).toBe('😀'.repeat(30))
    expect(summary).toBe(`[社区动态] ${'😀'.repeat(24)}…`)
  })

  it.each([
    ['#a1B2c3', 'ffa1b2c3'],
    ['80A1B2C3', '80a1b2c3'],
    ['purple', undefined],
    ['#12345', undefined],
  ])('game colour %s gives %s', (color, expected) => {
    const card = JSON.parse(buildMomentShareCard({ id: 'm', content: '', mediaKind: '', mediaCount: 0, media: [] }, { id: 'g', label: 'G', themeColor: color }).data).data
    expect(card.gameThemeColor).toBe(expected)
  })

  it('uses the first media cover, drops fractions of the time and falls back to the moment game', () => {
    const moment = readCommunityMoment({
      id: 'm',
      userName: '阿星',
      gameId: 'g9',
      createTime: 1_700_000_000_999,
      media: [{ url: 'https://cdn/v1.mp4' }, { url: 'https://cdn/v2.mp4', coverUrl: 'https://cdn/c2.jpg' }],
    })
    const card = JSON.parse(buildMomentShareCard(moment, null).data)
    expect(card).toMatchObject({ type: 'bv_moment', ver: 1 })
    expect(card.data).toMatchObject({ coverUrl: 'https://cdn/c2.jpg', createdAt: 1_700_000_000, mediaCount: 2, gameId: 'g9', authorName: '阿星' })
  })
})

describe('feed cache', () => {
  const answer = { code: 200, rows: [{ id: '1', content: 'a' }, 'junk', { id: '2' }], total: 40 }

  it('has no key, reads and writes nothing without an active user', () => {
    expect(feedCacheKey('')).toBeNull()
    communityFeedCache.writeFromRaw(answer, '')
    expect(storage.keys().filter((key) => key.startsWith('community_feed'))).toEqual([])
    expect(communityFeedCache.read('')).toBeNull()
  })

  it('keeps one first page per user and game, object rows only', () => {
    storage.set(StorageKeys.activeUserId, 'u1')
    expect(feedCacheKey('')).toBe('community_feed_v1_u1')
    expect(feedCacheKey('g2')).toBe('community_feed_v1_gg2_u1')
    communityFeedCache.writeFromRaw({ code: 200, data: answer }, 'g2')
    const read = communityFeedCache.read('g2')
    expect(read?.items.map((item) => item.id)).toEqual(['1', '2'])
    expect(read?.total).toBe(40)
    expect(communityFeedCache.read('')).toBeNull()
  })

  it('ignores stored values that are not a cache', () => {
    storage.set(StorageKeys.activeUserId, 'u1')
    for (const stored of ['not json', '{"rows":[],"savedAt":1}', '{"rows":[{"id":"1"}]}', '{"rows":["x"],"savedAt":1}']) {
      storage.set('community_feed_v1_u1', stored)
      expect(communityFeedCache.read('')).toBeNull()
    }
  })
})

describe('own user and author', () => {
  it('compares the cached username with the public id and the cached id with the user id', () => {
    storage.set(StorageKeys.userInfoCache, JSON.stringify({ userName: 'alice', userId: 42 }))
    expect(isOwnCommunityUser(' alice ', '')).toBe(true)
    expect(isOwnCommunityUser('', '42')).toBe(true)
    expect(isOwnCommunityUser('bob', '7')).toBe(false)
    storage.set(StorageKeys.userInfoCache, '{broken')
    expect(isOwnCommunityUser('alice', '42')).toBe(false)
  })

  it('opens the own moments for oneself and the profile card for others', () => {
    storage.set(StorageKeys.userInfoCache, JSON.stringify({ username: 'alice', id: '42' }))
    const seen: [string, unknown][] = []
    const listen = (name: string) => window.addEventListener(name, (event) => seen.push([name, (event as CustomEvent).detail]))
    listen('bv:open-community')
    listen('bv:open-community-user-profile')
    expect(openCommunityAuthor({ userId: '' })).toBeNull()
    expect(openCommunityAuthor({ userId: '42' })).toBe('self')
    expect(openCommunityAuthor({ userId: '7' })).toBe('other')
    expect(seen).toEqual([
      ['bv:open-community', { kind: 'mine' }],
      ['bv:open-community-user-profile', { userId: '7', anchorEl: null }],
    ])
  })

  it.each([
    ['动态不存在', true],
    ['该动态已删除', true],
    ['网络错误', false],
  ])('"%s" is a gone moment: %s', (message, gone) => {
    expect(isMomentGoneError(message)).toBe(gone)
  })
})

describe('repository', () => {
  it('marks read only the digit ids and answers the ids it sent', async () => {
    const requests = serve({ 'POST /app/community/notice/read': () => ({ code: 200, data: null }) })
    const sent = await communityRepository.markNoticesRead(['101', 'n-7', ' 102 ', '1e3', ''])
    expect(sent).toEqual(['101', '102'])
    expect(requests).toEqual([{ method: 'POST', path: '/app/community/notice/read', query: '', body: ['101', '102'] }])
  })

  it('sends nothing when no selected id is made of digits', async () => {
    const requests = serve({})
    expect(await communityRepository.markNoticesRead(['abc'])).toEqual([])
    expect(requests).toEqual([])
  })

  it('writes the first feed page to the cache of its game and sends the game only when set', async () => {
    storage.set(StorageKeys.activeUserId, 'u1')
    const requests = serve({ 'GET /app/community/page': () => ({ code: 200, rows: [{ id: '1' }], total: 1 }) })
    await communityRepository.feed({ pageNum: 1, gameId: ' g1 ' })
    await communityRepository.feed({ pageNum: 2, gameId: '' })
    expect(requests.map((request) => request.query)).toEqual(['?pageNum=1&pageSize=20&gameId=g1', '?pageNum=2&pageSize=20'])
    expect(communityFeedCache.read('g1')?.items).toHaveLength(1)
    expect(communityFeedCache.read('')).toBeNull()
  })

  it('publishes media with covers only when given, and fails with the server message or the fallback', async () => {
    const requests = serve({ 'POST /app/community': () => ({ code: 200, data: 9001 }) })
    const id = await communityRepository.add({ momentsType: 'TEXT_IMAGE', content: 'hi', gameId: 'g', mediaKind: '1', media: [{ ossId: 'a' }, { ossId: 'b', coverOssId: 'c' }] })
    expect(id).toBe('9001')
    expect(requests[0].body).toEqual({ momentsType: 'TEXT_IMAGE', content: 'hi', gameId: 'g', mediaKind: '1', media: [{ ossId: 'a' }, { ossId: 'b', coverOssId: 'c' }] })
    serve({ 'POST /app/community': () => ({ code: 500, msg: '' }), 'POST /app/community/x%2Fy/like': () => ({ code: 500, msg: '已被限制' }) })
    await expect(communityRepository.add({ momentsType: 'TEXT', content: 'hi', gameId: 'g', mediaKind: '0', media: [] })).rejects.toThrow('发布动态失败')
    await expect(communityRepository.like('x/y', true)).rejects.toThrow('已被限制')
  })

  it('fills the unread state from counts and resets it with the game filter', async () => {
    serve({ 'GET /app/community/notice/unreadCounts': () => ({ code: 200, data: { counts: { like: 2, comment: -1 }, newFeedPostCount: 3, unreadMomentsUserCount: '1' } }) })
    expect(await communityRepository.loadUnreadCounts()).toBe(2)
    expect(communityUnreadState).toMatchObject({ newFeedPostCount: 3, unreadMomentsUserCount: 1 })
    communityGameFilter.value = 'g1'
    resetCommunityUnreadState()
    expect([communityUnreadState.newFeedPostCount, communityGameFilter.value]).toEqual([0, ''])
  })
})
