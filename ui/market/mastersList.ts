// The masters pane's list: the stored first page shown at once, page-1 loads ordered by a sequence
// number, paging that never runs two next pages at once, the filters and the applied keyword, the
// 30-second return rule and the youth-mode gate. A composable, so the pane stays layout and the rules
// can be driven by tests with fake timers.
import { computed, reactive, shallowRef, watch } from 'vue'
import { errorMessage } from '@/core/envelope'
import { toast } from '@/core/toast'
import { youthModeStore } from '@/core/youth/youthModeStore'
import { providerDataRevision, providerPageCache } from './providerPageCache'
import { publicProviderRepository } from './publicProviderRepository'
import type { PublicProvider } from './types'

export const PAGE_SIZE = 20
export const STORED_PAGE_FRESH_MS = 600_000
export const RETURN_RELOAD_MS = 30_000

export interface MastersFilters {
  gameId: string
  zoneId: string
  serviceType: string
  gender: string
  badgeCode: string
}

function emptyFilters(): MastersFilters {
  return { gameId: '', zoneId: '', serviceType: '', gender: '', badgeCode: '' }
}

export function useMastersList() {
  const rows = shallowRef<PublicProvider[]>([])
  const state = reactive({ total: 0, page: 1, loading: false, loadingMore: false, error: '', lastLoadAt: 0, keyword: '' })
  const filters = reactive<MastersFilters>(emptyFilters())
  let sequence = 0
  // The sequence number of the latest page-1 load; a next page started before it is dropped.
  let firstPageSequence = 0

  const restricted = computed(() => youthModeStore.restricted.value)
  const hasFilter = computed(() => Boolean(filters.gameId || filters.zoneId || filters.serviceType || filters.gender || filters.badgeCode || state.keyword))

  function query(pageNum: number) {
    return { pageNum, pageSize: PAGE_SIZE, keyword: state.keyword, ...filters }
  }

  async function loadFirst(options: { quiet?: boolean } = {}): Promise<boolean> {
    if (restricted.value) return false
    const mine = ++sequence
    firstPageSequence = mine
    if (!options.quiet) state.loading = true
    state.error = ''
    try {
      const page = await publicProviderRepository.page(query(1))
      if (mine !== sequence) return false
      rows.value = page.rows
      state.total = page.total
      state.page = 1
      state.lastLoadAt = Date.now()
      return true
    } catch (error) {
      if (mine === sequence) state.error = errorMessage(error, '大神服务暂时不可用')
      throw error
    } finally {
      if (mine === sequence) state.loading = false
    }
  }

  function reload(options: { quiet?: boolean } = {}): void {
    void loadFirst(options).catch(() => {})
  }

  async function loadNext(): Promise<void> {
    if (state.loading || state.loadingMore || restricted.value) return
    if (rows.value.length >= state.total) return
    const startedAfter = firstPageSequence
    const mine = ++sequence
    const next = state.page + 1
    state.loadingMore = true
    try {
      const page = await publicProviderRepository.page(query(next))
      if (firstPageSequence !== startedAfter) return
      const known = new Set(rows.value.map((row) => row.publicUserId))
      rows.value = [...rows.value, ...page.rows.filter((row) => !known.has(row.publicUserId))]
      state.total = page.total
      state.page = next
    } catch (error) {
      if (firstPageSequence === startedAfter) toast.error(errorMessage(error, '加载更多失败'))
    } finally {
      void mine
      state.loadingMore = false
    }
  }

  /** Mount: the stored first page at once; a request only when it is missing or ten minutes old. */
  function start(now = Date.now()): void {
    if (restricted.value) return
    const stored = providerPageCache.read()
    if (stored) {
      rows.value = stored.items
      state.total = stored.total
      state.page = 1
      if (now - stored.savedAt < STORED_PAGE_FRESH_MS) {
        state.lastLoadAt = stored.savedAt
        return
      }
    }
    reload({ quiet: Boolean(stored) })
  }

  /** The pane became active or the page visible again. */
  function onReturn(now = Date.now()): void {
    if (restricted.value || state.loading || state.loadingMore || state.page > 1) return
    if (now - state.lastLoadAt >= RETURN_RELOAD_MS) reload({ quiet: true })
  }

  function setGame(gameId: string): void {
    // The zone belongs to the game: both change in one step, so one reload follows.
    filters.gameId = gameId
    filters.zoneId = ''
  }

  function clearAll(): void {
    Object.assign(filters, emptyFilters())
    state.keyword = ''
  }

  watch(
    () => [filters.gameId, filters.zoneId, filters.serviceType, filters.gender, filters.badgeCode, state.keyword],
    () => reload(),
  )
  watch(providerDataRevision, () => reload())
  watch(restricted, (now) => {
    if (now) {
      clearAll()
      return
    }
    reload()
  })

  return { rows, state, filters, restricted, hasFilter, loadFirst, reload, loadNext, start, onReturn, setGame, clearAll }
}

export type MastersList = ReturnType<typeof useMastersList>
