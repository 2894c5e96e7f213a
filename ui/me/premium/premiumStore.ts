// The premium-number store's list: the tier filter reloads at once, the number search 350 ms after the
// last keystroke (or at once on Enter) when the trimmed text changed. Each reload takes a new sequence
// number, so an answer for filters that are no longer current, or from an older reload, is dropped.
import { errorMessage, type ApiPage } from '@/core/envelope'
import { reactive } from 'vue'
import type { PremiumStoreItem } from './premiumIdModel'
import type { StoreQuery } from './premiumIdRepository'

export const STORE_SEARCH_DEBOUNCE_MS = 350
export const STORE_PAGE_SIZE = 20

export interface PremiumStoreOptions {
  load: (query: StoreQuery) => Promise<ApiPage<PremiumStoreItem>>
  onError: (message: string) => void
}

export function createPremiumStore(options: PremiumStoreOptions) {
  const state = reactive({
    level: '',
    keyword: '',
    items: [] as PremiumStoreItem[],
    total: 0,
    page: 0,
    loading: false,
    loadingMore: false,
    lastPageSize: 0,
  })
  let seq = 0
  let timer: ReturnType<typeof setTimeout> | null = null
  let typed = ''

  function cancelTimer(): void {
    if (timer) clearTimeout(timer)
    timer = null
  }

  async function reload(): Promise<void> {
    cancelTimer()
    const mine = ++seq
    state.loading = true
    try {
      const answer = await options.load({ page: 1, pageSize: STORE_PAGE_SIZE, level: state.level || undefined, keyword: state.keyword || undefined })
      if (mine !== seq) return
      state.items = answer.rows
      state.total = answer.total
      state.page = 1
      state.lastPageSize = answer.rows.length
    } catch (error) {
      if (mine === seq) options.onError(errorMessage(error, '获取靓号列表失败'))
    } finally {
      if (mine === seq) state.loading = false
    }
  }

  async function loadMore(): Promise<void> {
    if (state.loading || state.loadingMore || !hasMore()) return
    const mine = seq
    state.loadingMore = true
    try {
      const answer = await options.load({ page: state.page + 1, pageSize: STORE_PAGE_SIZE, level: state.level || undefined, keyword: state.keyword || undefined })
      if (mine !== seq) return
      state.items = [...state.items, ...answer.rows]
      state.total = answer.total
      state.page += 1
      state.lastPageSize = answer.rows.length
    } catch (error) {
      if (mine === seq) options.onError(errorMessage(error, '获取靓号列表失败'))
    } finally {
      state.loadingMore = false
    }
  }

  function hasMore(): boolean {
    return state.items.length < state.total && state.lastPageSize > 0
  }

  function setLevel(level: string): void {
    if (level === state.level) return
    state.level = level
    void reload()
  }

  function type(text: string): void {
    typed = text
    cancelTimer()
    if (typed.trim() === state.keyword) return
    timer = setTimeout(() => {
      timer = null
      state.keyword = typed.trim()
      void reload()
    }, STORE_SEARCH_DEBOUNCE_MS)
  }

  function submit(): void {
    cancelTimer()
    if (typed.trim() === state.keyword) return
    state.keyword = typed.trim()
    void reload()
  }

  function dispose(): void {
    cancelTimer()
    seq += 1
  }

  return { state, reload, loadMore, hasMore, setLevel, type, submit, dispose }
}

export type PremiumStore = ReturnType<typeof createPremiumStore>
