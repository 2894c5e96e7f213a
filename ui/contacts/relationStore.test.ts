import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { startEmptyBrowser } from '@/core/testServer'
import { createFollowOverlayCache } from './followOverlayCache'
import { createNewFollowerStore } from './newFollowerStore'
import { createRelationStore, defaultRelationDeps, FRIEND_DEFAULT_SIGNATURE } from './relationStore'
import type { FollowListKind, FollowRelation } from './types'
import { followRelation } from './testRecords'

const rel = (id: string, over: Partial<FollowRelation> = {}): FollowRelation =>
  followRelation({ userId: `9${id}`, imUserId: id, nickname: `nick-${id}`, following: true, followedBy: true, mutual: true, ...over })

function setup(lists: Partial<Record<FollowListKind, FollowRelation[]>> = {}) {
  const listAll = vi.fn(async (kind: FollowListKind) => lists[kind] ?? [])
  const overlay = vi.fn(async (ids: readonly unknown[]) => ids.map((id) => rel(String(id))))
  const applyRemarks = vi.fn()
  const refreshConversations = vi.fn(async () => {})
  const followers = createNewFollowerStore()
  const cache = createFollowOverlayCache({ storage: () => null })
  const store = createRelationStore(
    defaultRelationDeps({ repository: { listAll, overlay }, cache, followers, isLoggedIn: () => true, account: () => 'me', applyRemarks, refreshConversations }),
  )
  return { store, listAll, overlay, applyRemarks, refreshConversations, followers, cache }
}

beforeEach(() => {
  vi.useFakeTimers()
  startEmptyBrowser()
})
afterEach(() => vi.useRealTimers())

describe('relation store', () => {
  it('refetches a new follower without a social refresh', async () => {
    const { store, overlay, listAll, followers } = setup()
    followers.bindAccount('me')
    followers.reconcile([])
    expect(store.handleFollowListChange({ kind: 'followers', userIDs: [' f1 '], isAdd: true })).toBe(false)
    await vi.advanceTimersByTimeAsync(2000)
    expect(overlay).toHaveBeenCalledWith(['f1'])
    expect(listAll).not.toHaveBeenCalled()
    expect(followers.unseenIds.value).toEqual(['f1'])
  })

  it('schedules one social refresh for a following change', async () => {
    const { store, listAll, refreshConversations } = setup({ mutual: [rel('a')] })
    store.handleFollowListChange({ kind: 'following', userIDs: ['a'], isAdd: false })
    store.handleFollowListChange({ kind: 'mutual', userIDs: ['a'], isAdd: false })
    await vi.advanceTimersByTimeAsync(399)
    expect(listAll).not.toHaveBeenCalled()
    await vi.advanceTimersByTimeAsync(1)
    expect(listAll.mock.calls.map((c) => c[0])).toEqual(['mutual'])
    expect(refreshConversations).toHaveBeenCalledTimes(1)
  })

  it('turns three blacklist events into one refresh after 420 ms', async () => {
    const { store, listAll } = setup({ blacklist: [rel('x', { blocked: true })] })
    store.handleBlacklistChange()
    await vi.advanceTimersByTimeAsync(200)
    store.handleBlacklistChange()
    store.handleBlacklistChange()
    await vi.advanceTimersByTimeAsync(419)
    expect(listAll).not.toHaveBeenCalled()
    await vi.advanceTimersByTimeAsync(1)
    expect(listAll.mock.calls).toEqual([['blacklist']])
    expect(store.blockedList.value).toEqual(['x'])
  })

  it('runs queued jobs one after another and swallows a failing one', async () => {
    const { store } = setup()
    const order: string[] = []
    void store.enqueue(async () => {
      order.push('a')
      throw new Error('boom')
    })
    let release = () => {}
    void store.enqueue(async () => {
      await new Promise<void>((r) => (release = r))
      order.push('b')
    })
    const last = store.enqueue(async () => void order.push('c'))
    await vi.advanceTimersByTimeAsync(0)
    expect(order).toEqual(['a'])
    release()
    await last
    expect(order).toEqual(['a', 'b', 'c'])
  })

  it('builds the friend and care lists from the mutual list and keeps earlier signatures', async () => {
    const { store, applyRemarks } = setup({ mutual: [rel('a', { remark: '阿澈', care: true }), rel('b', { nickname: '', username: 'bee' }), rel('c', { nickname: '' })] })
    await store.refreshMutualFriends()
    expect(store.careList.value).toEqual(['a'])
    expect(store.friendList.value.map((f) => [f.id, f.name, f.avatar, f.signature])).toEqual([
      ['friend-a', '阿澈', '阿', FRIEND_DEFAULT_SIGNATURE],
      ['friend-b', 'bee', 'B', FRIEND_DEFAULT_SIGNATURE],
      ['friend-c', 'c', 'C', FRIEND_DEFAULT_SIGNATURE],
    ])
    expect(applyRemarks).toHaveBeenCalled()
  })

  it('requires a relation before a change and fails without one', async () => {
    const { store, overlay } = setup()
    overlay.mockResolvedValueOnce([])
    await expect(store.requireRelation('ghost')).rejects.toThrow('用户信息缺失，请稍后重试')
    store.putRelations([rel('k')])
    expect((await store.requireRelation('k')).userId).toBe('9k')
  })

  it('looks up only stale ids unless forced', async () => {
    const { store, overlay, cache } = setup()
    cache.bindAccount('me')
    cache.put([rel('fresh')])
    await store.refreshStaleRelations(['fresh', 'old'])
    expect(overlay).toHaveBeenLastCalledWith(['old'])
    await store.refreshStaleRelations(['fresh', ' fresh ', ''], { force: true })
    expect(overlay).toHaveBeenLastCalledWith(['fresh'])
  })

  it('refreshes followers at most once a minute on page attention', async () => {
    let now = 0
    const listAll = vi.fn(async () => [])
    const store = createRelationStore(defaultRelationDeps({ repository: { listAll, overlay: async () => [] }, cache: createFollowOverlayCache({ storage: () => null }), followers: createNewFollowerStore(), isLoggedIn: () => true, now: () => now }))
    store.onPageAttention()
    now = 30_000
    store.onPageAttention()
    now = 60_001
    store.onPageAttention()
    expect(listAll).toHaveBeenCalledTimes(2)
  })

  it('gives friends the VIP marks that arrive after the list, and keeps the list when none changed', async () => {
    const vip = new Map<string, { level: number | null; iconUrl: string }>()
    const store = createRelationStore(
      defaultRelationDeps({ repository: { listAll: async () => [rel('a'), rel('b')], overlay: async () => [] }, cache: createFollowOverlayCache({ storage: () => null }), followers: createNewFollowerStore(), isLoggedIn: () => true, vipOf: (id) => vip.get(id) ?? { level: null, iconUrl: '' } }),
    )
    await store.refreshMutualFriends()
    const before = store.friendList.value
    store.applyFriendVip()
    expect(store.friendList.value).toBe(before)
    vip.set('b', { level: 2, iconUrl: 'https://x/2.png' })
    store.applyFriendVip()
    expect(store.friendList.value.map((f) => [f.vipLevel, f.vipIconUrl])).toEqual([
      [null, ''],
      [2, 'https://x/2.png'],
    ])
  })

  it('forgets everything on reset, also a pending social refresh', async () => {
    const { store, listAll } = setup({ mutual: [rel('a')] })
    await store.refreshMutualFriends()
    store.scheduleSocialRefresh(120)
    store.reset()
    await vi.advanceTimersByTimeAsync(1000)
    expect(listAll).toHaveBeenCalledTimes(1)
    expect([store.followRelations.value.size, store.friendList.value.length, store.careList.value.length]).toEqual([0, 0, 0])
  })
})
