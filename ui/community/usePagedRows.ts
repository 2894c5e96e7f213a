// One paged list of the community (groups, interaction notices, a user's moments): the first page
// replaces the rows, later pages append the rows not shown yet, and an answer that a reload has
// overtaken is dropped.
import { reactive, shallowRef, type Ref } from 'vue'
import { errorMessage, type ApiPage } from '@/core/envelope'

/** Whether a scrolled list has come within `px` of its end, the moment to ask for its next page. */
export function nearListEnd(el: HTMLElement, px: number): boolean {
  return el.scrollHeight - el.scrollTop - el.clientHeight <= px
}

export interface PagedRowsOptions<T> {
  fetchPage(pageNum: number): Promise<ApiPage<T>>
  keyOf(row: T): string
  /** Shown in the list's failed state when a first page cannot be loaded and the error says nothing. */
  failureText: string
  /** Tells the user a later page failed; the rows already shown stay. */
  onMoreFailed(error: unknown): void
  /** Leaves out the rows of later pages that have no key, for lists whose rows cannot be opened without one. */
  skipKeyless?: boolean
}

export interface PagedRowsState {
  page: number
  total: number
  loading: boolean
  loadingMore: boolean
  error: string
}

export interface PagedRows<T> {
  rows: Ref<T[]>
  state: PagedRowsState
  /** Starts a first-page load of the list's own making and answers its ticket. */
  begin(): number
  /** Whether no reload has started since the load holding `ticket`. */
  isCurrent(ticket: number): boolean
  /** Shows a first page. */
  showFirstPage(page: ApiPage<T>): void
  reload(): Promise<void>
  loadMore(): Promise<void>
}

export function usePagedRows<T>(options: PagedRowsOptions<T>): PagedRows<T> {
  const rows = shallowRef<T[]>([]) as Ref<T[]>
  const state = reactive<PagedRowsState>({ page: 0, total: 0, loading: false, loadingMore: false, error: '' })
  let generation = 0

  function begin(): number {
    return ++generation
  }

  function isCurrent(ticket: number): boolean {
    return ticket === generation
  }

  function showFirstPage(page: ApiPage<T>): void {
    rows.value = page.rows
    state.page = 1
    state.total = page.total
    state.error = ''
  }

  async function reload(): Promise<void> {
    const mine = begin()
    state.loading = true
    try {
      const page = await options.fetchPage(1)
      if (!isCurrent(mine)) return
      showFirstPage(page)
    } catch (error) {
      if (isCurrent(mine)) state.error = errorMessage(error, options.failureText)
    } finally {
      if (isCurrent(mine)) state.loading = false
    }
  }

  async function loadMore(): Promise<void> {
    if (state.loading || state.loadingMore || rows.value.length >= state.total) return
    const mine = generation
    state.loadingMore = true
    try {
      const page = await options.fetchPage(state.page + 1)
      if (!isCurrent(mine)) return
      const known = new Set(rows.value.map((row) => options.keyOf(row)))
      const fresh = page.rows.filter((row) => (!options.skipKeyless || options.keyOf(row)) && !known.has(options.keyOf(row)))
      rows.value = [...rows.value, ...fresh]
      state.page += 1
      state.total = page.rows.length === 0 ? rows.value.length : page.total
    } catch (error) {
      options.onMoreFailed(error)
    } finally {
      state.loadingMore = false
    }
  }

  return { rows, state, begin, isCurrent, showFirstPage, reload, loadMore }
}
