// The state of an order list: the current tab, its counts, the pages loaded so far. A page answer that
// arrives after a newer load began is dropped; rows already listed are not added twice; the tab moves to
// the first one with orders only until the user or a tab request has chosen one.
import { ref, shallowRef } from 'vue'
import { errorMessage } from '@/core/envelope'
import { toast } from '@/core/toast'
import type { ServiceOrder } from './serviceOrder'
import { serviceOrderRepository, type ServiceOrderPage, type StatusCounts } from './serviceOrderRepository'
import { groupStatusCounts, orderListQuery, orderTabs, type OrderListTab, type TabCounts } from './serviceOrderRules'

export const ORDER_PAGE_SIZE = 20
export const LOAD_MORE_THRESHOLD_PX = 160

export interface OrderListSource {
  page: typeof serviceOrderRepository.page
  statusCounts: typeof serviceOrderRepository.statusCounts
}

export function useServiceOrderList(providerSide: () => boolean, source: OrderListSource = serviceOrderRepository) {
  const tab = ref<OrderListTab>(providerSide() ? 'todo' : 'ongoing')
  const rows = shallowRef<ServiceOrder[]>([])
  const cursor = ref('')
  const loading = ref(false)
  const loadingMore = ref(false)
  const error = ref('')
  const rawCounts = shallowRef<StatusCounts>({})
  const tabCounts = shallowRef<TabCounts>({})
  /** Set once the user clicked a tab or a host asked for one: the automatic pick stops. */
  const chosen = ref(false)
  let sequence = 0

  async function loadFirst(): Promise<void> {
    const mine = ++sequence
    loading.value = true
    loadingMore.value = false
    try {
      const page: ServiceOrderPage = await source.page({ providerSide: providerSide(), ...orderListQuery(tab.value, providerSide()), limit: ORDER_PAGE_SIZE })
      if (mine !== sequence) return
      rows.value = page.rows
      cursor.value = page.nextCursor
      error.value = ''
    } catch (failure) {
      if (mine !== sequence) return
      const message = errorMessage(failure, '获取服务订单失败')
      if (rows.value.length > 0) toast.error(message)
      else error.value = message
    } finally {
      if (mine === sequence) loading.value = false
    }
  }

  async function loadCounts(): Promise<void> {
    try {
      const counts = await source.statusCounts(providerSide())
      rawCounts.value = counts
      tabCounts.value = groupStatusCounts(counts, providerSide())
      if (!chosen.value && (tabCounts.value[tab.value] ?? 0) === 0) {
        const first = orderTabs(providerSide()).find((item) => (tabCounts.value[item.key] ?? 0) > 0)
        if (first && first.key !== tab.value) {
          tab.value = first.key
          rows.value = []
          await loadFirst()
        }
      }
    } catch {
      // Counts are a convenience; the list itself shows any real failure.
    }
  }

  async function reload(): Promise<void> {
    await Promise.all([loadCounts(), loadFirst()])
  }

  async function loadMore(): Promise<void> {
    if (loading.value || loadingMore.value || !cursor.value) return
    const mine = sequence
    loadingMore.value = true
    try {
      const page = await source.page({ providerSide: providerSide(), ...orderListQuery(tab.value, providerSide()), cursor: cursor.value, limit: ORDER_PAGE_SIZE })
      if (mine !== sequence) return
      const known = new Set(rows.value.map((row) => row.id))
      rows.value = [...rows.value, ...page.rows.filter((row) => !known.has(row.id))]
      cursor.value = page.nextCursor
    } catch (failure) {
      if (mine === sequence) toast.error(errorMessage(failure, '加载更多失败'))
    } finally {
      if (mine === sequence) loadingMore.value = false
    }
  }

  /** Scrolled to within 160 pixels of the end: the next page. */
  function onScroll(offset: number, viewport: number, size: number): void {
    if (offset + viewport >= size - LOAD_MORE_THRESHOLD_PX) void loadMore()
  }

  function selectTab(next: OrderListTab, byRequest = false): void {
    chosen.value = true
    if (next === tab.value && !byRequest) return
    tab.value = next
    rows.value = []
    error.value = ''
    void loadFirst()
  }

  function resetSide(): void {
    chosen.value = false
    tab.value = providerSide() ? 'todo' : 'ongoing'
    rows.value = []
    void reload()
  }

  return { tab, rows, cursor, loading, loadingMore, error, rawCounts, tabCounts, chosen, reload, loadFirst, loadMore, onScroll, selectTab, resetSide }
}
