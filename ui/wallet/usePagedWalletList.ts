// One paged list of a wallet view: the first page replaces, later pages append, and an answer of an
// older generation (a reload started since) is dropped.
import { ref, shallowRef, type Ref } from 'vue'
import { errorMessage, type ApiPage } from '@/core/envelope'

export interface PagedWalletList<T> {
  items: Ref<T[]>
  initialLoading: Ref<boolean>
  loadingMore: Ref<boolean>
  hasMore: Ref<boolean>
  error: Ref<string>
  loadMoreError: Ref<string>
  reload(): Promise<void>
  loadMore(): Promise<void>
}

export function usePagedWalletList<T>(loader: (page: number) => Promise<ApiPage<T>>, fallback: string): PagedWalletList<T> {
  const items = shallowRef<T[]>([]) as Ref<T[]>
  const initialLoading = ref(true)
  const loadingMore = ref(false)
  const hasMore = ref(false)
  const error = ref('')
  const loadMoreError = ref('')
  let generation = 0
  let nextPage = 1

  async function reload(): Promise<void> {
    generation += 1
    const mine = generation
    initialLoading.value = true
    loadingMore.value = false
    error.value = ''
    loadMoreError.value = ''
    try {
      const page = await loader(1)
      if (mine !== generation) return
      items.value = page.rows
      nextPage = 2
      hasMore.value = page.rows.length < page.total
    } catch (failure) {
      if (mine !== generation) return
      error.value = errorMessage(failure, fallback)
      hasMore.value = false
    } finally {
      if (mine === generation) initialLoading.value = false
    }
  }

  async function loadMore(): Promise<void> {
    if (initialLoading.value || loadingMore.value || !hasMore.value || loadMoreError.value || error.value) return
    const mine = generation
    loadingMore.value = true
    try {
      const page = await loader(nextPage)
      if (mine !== generation) return
      items.value = [...items.value, ...page.rows]
      if (page.rows.length > 0) nextPage += 1
      hasMore.value = items.value.length < page.total && page.rows.length > 0
    } catch (failure) {
      if (mine !== generation) return
      loadMoreError.value = errorMessage(failure, fallback)
    } finally {
      if (mine === generation) loadingMore.value = false
    }
  }

  return { items, initialLoading, loadingMore, hasMore, error, loadMoreError, reload, loadMore }
}
