import { describe, expect, it, vi } from 'vitest'
import { deferred } from '@/core/testSupport'
import type { ApiPage } from '@/core/envelope'
import { createCommunityFeed, type CommunityFeedDeps } from './communityFeed'
import { readCommunityMoment, type CommunityMoment } from './communityRecords'

const NOW = 1_000_000_000
const moment = (id: string, fields: Record<string, unknown> = {}) => readCommunityMoment({ id, ...fields })

function setup(overrides: Partial<CommunityFeedDeps> = {}) {
  const calls: string[] = []
  let newPosts = 0
  const deps: CommunityFeedDeps = {
    feed: vi.fn(async ({ pageNum, gameId }) => {
      calls.push(`feed ${gameId || 'all'} ${pageNum}`)
      return { rows: [moment(`${gameId || 'all'}-${pageNum}`)], total: 3 } as ApiPage<CommunityMoment>
    }),
    newFeedCount: vi.fn(async (gameId) => {
      calls.push(`count ${gameId}`)
      return 0
    }),
    loadUnreadCounts: vi.fn(async () => {
      calls.push('unread')
      return 0
    }),
    like: vi.fn(async () => {}),
    readCache: () => null,
    newFeedPostCount: () => newPosts,
    clearNewFeedCount: vi.fn(),
    toast: vi.fn(),
    now: () => NOW,
    ...overrides,
  }
  return { feed: createCommunityFeed(deps), deps, calls, setNewPosts: (n: number) => (newPosts = n) }
}

const cached = (ageMs: number) => ({ items: [moment('cached')], total: 1, savedAt: NOW - ageMs })

describe('opening the pane', () => {
  it.each([
    ['no cache', null, 0, false, ['feed all 1']],
    ['a 5-minute cache and nothing new', cached(300_000), 0, false, ['unread']],
    ['a 5-minute cache and two new posts', cached(300_000), 2, false, ['unread', 'feed all 1']],
    ['an 11-minute cache', cached(660_000), 0, false, ['unread', 'feed all 1']],
    ['a cache and failing unread counts', cached(300_000), 0, true, ['unread', 'feed all 1']],
  ])('%s', async (_name, cache, newPosts, unreadFails, expected) => {
    const { feed, calls, setNewPosts } = setup({
      readCache: () => cache,
      loadUnreadCounts: async () => {
        calls.push('unread')
        if (unreadFails) throw new Error('down')
        return 0
      },
    })
    setNewPosts(newPosts)
    await feed.open()
    expect(calls).toEqual(expected)
    expect(feed.moments.value.length).toBe(1)
  })
})

describe('switching games', () => {
  it('drops a slow first page for game A that arrives after the user picked B', async () => {
    const slow = deferred<ApiPage<CommunityMoment>>()
    const { feed } = setup({
      feed: async ({ gameId }) => (gameId === 'A' ? slow.promise : { rows: [moment('b1')], total: 1 }),
    })
    const first = feed.switchGame('A')
    await feed.switchGame('B')
    slow.resolve({ rows: [moment('a1')], total: 1 })
    await first
    expect(feed.state.gameId).toBe('B')
    expect(feed.moments.value.map((item) => item.id)).toEqual(['b1'])
  })

  it('keeps a fresh cache when the new count is 0, and reloads a game already loaded since mount', async () => {
    const { feed, calls } = setup({ readCache: (gameId) => (gameId === 'A' ? cached(60_000) : null) })
    await feed.switchGame('A')
    expect(calls).toEqual(['count A'])
    await feed.switchGame('')
    await feed.switchGame('A')
    expect(calls).toEqual(['count A', 'feed all 1', 'feed A 1'])
  })

  it('clears the new-post count only after the unfiltered first page', async () => {
    const { feed, deps } = setup()
    await feed.switchGame('A')
    expect(deps.clearNewFeedCount).not.toHaveBeenCalled()
    await feed.switchGame('')
    expect(deps.clearNewFeedCount).toHaveBeenCalledTimes(1)
  })

  it('appends only new rows with ids and stops when the total is reached', async () => {
    const { feed } = setup({
      feed: async ({ pageNum }) => ({ rows: pageNum === 1 ? [moment('1'), moment('2')] : [moment('2'), moment(''), moment('3')], total: 3 }),
    })
    await feed.reload()
    expect(feed.state.hasMore).toBe(true)
    await feed.loadMore()
    expect(feed.moments.value.map((item) => item.id)).toEqual(['1', '2', '3'])
    expect(feed.state.hasMore).toBe(false)
  })

  it('shows a failure in place only when nothing is shown', async () => {
    const { feed } = setup({ feed: async () => Promise.reject(new Error('服务繁忙')) })
    await feed.reload()
    expect(feed.state.error).toBe('服务繁忙')
  })
})

describe('likes', () => {
  it('sends one request for two quick likes and restores a failed unlike', async () => {
    const pending = deferred<void>()
    const { feed, deps } = setup({ like: vi.fn(() => pending.promise) })
    feed.moments.value = [moment('m', { likeStatus: true, likeCount: 4 })]
    const first = feed.toggleLike(feed.moments.value[0])
    void feed.toggleLike(feed.moments.value[0])
    expect(deps.like).toHaveBeenCalledTimes(1)
    expect(feed.moments.value[0]).toMatchObject({ likeStatus: false, likeCount: 3 })
    pending.reject(new Error('x'))
    await first
    expect(feed.moments.value[0]).toMatchObject({ likeStatus: true, likeCount: 4 })
    expect(deps.toast).toHaveBeenCalledWith('error', '取消点赞失败')
  })
})
