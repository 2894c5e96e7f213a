// The feed of the community pane: pages of moments for the selected game, the opening decision (the
// cached first page at once, the server's page only when something is new or the cache is old), game
// switching in which answers for a game no longer selected are dropped, and optimistic likes.
import { reactive, shallowRef } from 'vue'
import { errorMessage, type ApiPage } from '@/core/envelope'
import { FEED_CACHE_FRESH_MS, type CachedFeed } from './communityFeedCache'
import type { CommunityMoment } from './communityRecords'

export const FEED_PAGE_SIZE = 20

export interface CommunityFeedDeps {
  feed(options: { pageNum: number; pageSize: number; gameId: string }): Promise<ApiPage<CommunityMoment>>
  newFeedCount(gameId: string): Promise<number>
  loadUnreadCounts(): Promise<number>
  like(momentId: string, on: boolean): Promise<void>
  readCache(gameId: string): CachedFeed | null
  /** The new-post count of the unread state, read after `loadUnreadCounts`. */
  newFeedPostCount(): number
  clearNewFeedCount(): void
  toast(kind: 'error' | 'success', text: string): void
  now(): number
}

export function createCommunityFeed(deps: CommunityFeedDeps) {
  const moments = shallowRef<CommunityMoment[]>([])
  const state = reactive({
    gameId: '',
    page: 0,
    total: 0,
    hasMore: false,
    loading: false,
    loadingMore: false,
    error: '',
    likeBusy: new Set<string>() as Set<string>,
  })
  /** Games whose first page came from the server since the pane was mounted. */
  const loadedGames = new Set<string>()
  const firstInFlight = new Set<string>()

  function show(rows: CommunityMoment[], total: number): void {
    moments.value = rows
    state.total = total
    state.page = 1
    state.hasMore = rows.length < total && rows.length > 0
  }

  async function loadFirst(): Promise<boolean> {
    const gameId = state.gameId
    if (firstInFlight.has(gameId)) return false
    firstInFlight.add(gameId)
    state.loading = true
    try {
      const page = await deps.feed({ pageNum: 1, pageSize: FEED_PAGE_SIZE, gameId })
      if (state.gameId !== gameId) return false
      show(page.rows, page.total)
      state.hasMore = page.rows.length < page.total && page.rows.length > 0
      state.error = ''
      if (!gameId) deps.clearNewFeedCount()
      loadedGames.add(gameId)
      return true
    } catch (error) {
      if (state.gameId === gameId && moments.value.length === 0) state.error = errorMessage(error, '加载社区动态失败')
      throw error
    } finally {
      firstInFlight.delete(gameId)
      state.loading = firstInFlight.has(state.gameId)
    }
  }

  /** The first page, with failures kept in the pane's state rather than thrown. */
  async function reload(): Promise<boolean> {
    try {
      return await loadFirst()
    } catch {
      return false
    }
  }

  async function loadMore(): Promise<void> {
    if (state.loading || state.loadingMore || !state.hasMore) return
    const gameId = state.gameId
    state.loadingMore = true
    try {
      const page = await deps.feed({ pageNum: state.page + 1, pageSize: FEED_PAGE_SIZE, gameId })
      if (state.gameId !== gameId) return
      const known = new Set(moments.value.map((moment) => moment.id))
      const added = page.rows.filter((moment) => moment.id && !known.has(moment.id))
      moments.value = [...moments.value, ...added]
      state.page += 1
      state.total = page.total
      state.hasMore = moments.value.length < page.total && page.rows.length > 0
      state.error = ''
    } catch (error) {
      if (state.gameId === gameId) deps.toast('error', errorMessage(error, '加载社区动态失败'))
    } finally {
      state.loadingMore = false
    }
  }

  const fresh = (cache: CachedFeed) => deps.now() - cache.savedAt < FEED_CACHE_FRESH_MS

  /** The first opening of the pane. */
  async function open(): Promise<void> {
    const cache = deps.readCache(state.gameId)
    if (!cache) {
      await reload()
      return
    }
    show(cache.items, cache.total)
    try {
      await deps.loadUnreadCounts()
      if (deps.newFeedPostCount() > 0 || !fresh(cache)) await reload()
    } catch {
      await reload()
    }
  }

  async function switchGame(gameId: string): Promise<void> {
    state.gameId = gameId
    moments.value = []
    state.hasMore = false
    state.error = ''
    state.page = 0
    state.loading = firstInFlight.has(gameId)
    if (loadedGames.has(gameId)) {
      await reload()
      return
    }
    const cache = deps.readCache(gameId)
    if (!cache) {
      await reload()
      return
    }
    show(cache.items, cache.total)
    try {
      const count = await deps.newFeedCount(gameId)
      if (state.gameId !== gameId) return
      if (count === 0 && fresh(cache)) {
        loadedGames.add(gameId)
        return
      }
    } catch {
      if (state.gameId !== gameId) return
    }
    await reload()
  }

  function replace(moment: CommunityMoment): void {
    const at = moments.value.findIndex((item) => item.id === moment.id)
    if (at < 0) return
    const next = moments.value.slice()
    next[at] = { ...next[at], ...moment, comments: next[at].comments }
    moments.value = next
  }

  function remove(momentId: string): void {
    moments.value = moments.value.filter((item) => item.id !== momentId)
  }

  async function toggleLike(moment: CommunityMoment): Promise<void> {
    if (!moment.id || state.likeBusy.has(moment.id)) return
    const on = !moment.likeStatus
    state.likeBusy.add(moment.id)
    replace({ ...moment, likeStatus: on, likeCount: Math.max(0, moment.likeCount + (on ? 1 : -1)) })
    try {
      await deps.like(moment.id, on)
    } catch {
      replace({ ...moment })
      deps.toast('error', on ? '点赞失败' : '取消点赞失败')
    } finally {
      state.likeBusy.delete(moment.id)
    }
  }

  return { state, moments, loadedGames, open, reload, loadFirst, loadMore, switchGame, replace, remove, toggleLike }
}

export type CommunityFeed = ReturnType<typeof createCommunityFeed>
