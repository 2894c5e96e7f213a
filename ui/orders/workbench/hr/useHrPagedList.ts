// The paged, searchable list on the left of the HR workbench's list tabs. It keeps the typed search apart
// from the search the list was last asked with, so the list changes only when a search is sent, and it
// lets the arrow keys walk the selection through the cards.
import { computed, nextTick, ref, shallowRef, type ComputedRef, type Ref, type ShallowRef } from 'vue'
import type { ApiPage } from '@/core/envelope'
import { useHrLoad } from './useHrLoad'

export interface HrPagedListOptions<T> {
  /** Rows a page. */
  pageSize: number
  /** Asks for one page of the rows that match the searched text. */
  fetch: (pageNum: number, pageSize: number, searched: string) => Promise<ApiPage<T>>
  /** The error text of a failure that carries no message of its own. */
  fallback: string
  /** Called for a 403 answer, in place of any error on screen. */
  onForbidden: () => void
}

export interface HrPagedList<T> {
  rows: ShallowRef<T[]>
  total: Ref<number>
  pageNum: Ref<number>
  pages: ComputedRef<number>
  /** The text in the search box. */
  search: Ref<string>
  /** The search the list is asked with. */
  searched: Ref<string>
  /** The search the rows on screen answer, which tells "nothing found" from "nothing yet". */
  answeredSearch: Ref<string>
  loading: Ref<boolean>
  loadedOnce: Ref<boolean>
  loadError: Ref<string>
  /** The scrolling element of the cards, bound with `ref="list"`. */
  list: Ref<HTMLElement | null>
  load: (silent?: boolean) => Promise<void>
  /** Loads the first page again, after a filter changed. */
  fromFirstPage: () => void
  searchFromStart: () => void
  clearSearch: () => void
  turn: (step: number) => void
  /** Moves the selection one card down or up for the arrow keys and keeps the selected card in sight. */
  onArrowKey: (event: KeyboardEvent, selectedId: string | undefined, select: (row: T) => unknown) => void
}

export function useHrPagedList<T extends { id: string }>(options: HrPagedListOptions<T>): HrPagedList<T> {
  const rows = shallowRef<T[]>([])
  const total = ref(0)
  const pageNum = ref(1)
  const search = ref('')
  const searched = ref('')
  const answeredSearch = ref('')
  const loadedOnce = ref(false)
  const list = ref<HTMLElement | null>(null)
  const pages = computed(() => Math.max(1, Math.ceil(total.value / options.pageSize)))

  const { loading, loadError, load } = useHrLoad({
    fetch: async () => {
      // The search is taken when the request leaves: one typed while it runs belongs to the next load.
      const query = searched.value
      return { page: await options.fetch(pageNum.value, options.pageSize, query), query }
    },
    apply: ({ page, query }) => {
      rows.value = page.rows
      total.value = page.total
      answeredSearch.value = query
      loadedOnce.value = true
    },
    showing: () => rows.value.length > 0,
    fallback: options.fallback,
    onForbidden: options.onForbidden,
  })

  function fromFirstPage(): void {
    pageNum.value = 1
    void load()
  }

  function searchFromStart(): void {
    searched.value = search.value.trim()
    fromFirstPage()
  }

  function clearSearch(): void {
    search.value = ''
    searchFromStart()
  }

  function turn(step: number): void {
    const next = Math.min(pages.value, Math.max(1, pageNum.value + step))
    if (next === pageNum.value) return
    pageNum.value = next
    void load()
  }

  function onArrowKey(event: KeyboardEvent, selectedId: string | undefined, select: (row: T) => unknown): void {
    if ((event.key !== 'ArrowDown' && event.key !== 'ArrowUp') || rows.value.length === 0) return
    event.preventDefault()
    const at = rows.value.findIndex((row) => row.id === selectedId)
    const next = at < 0 ? 0 : Math.min(rows.value.length - 1, Math.max(0, at + (event.key === 'ArrowDown' ? 1 : -1)))
    void select(rows.value[next])
    void nextTick(() => list.value?.querySelector<HTMLElement>('.is-selected')?.scrollIntoView({ block: 'nearest' }))
  }

  return { rows, total, pageNum, pages, search, searched, answeredSearch, loading, loadedOnce, loadError, list, load, fromFirstPage, searchFromStart, clearSearch, turn, onArrowKey }
}
