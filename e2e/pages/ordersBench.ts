// A test-only page for the provider order list benchmark: the list over a fake repository that pages 500
// orders in, 20 at a time, measured from the mount to the frame after the last page is drawn. Built only
// with ORVANE_E2E_PAGES=1. `window.__ordersBench(n)` runs once and answers the milliseconds.
import { createApp, h, nextTick, ref } from 'vue'
import ServiceOrderList from '../../ui/orders/components/ServiceOrderList.vue'
import { normalizeServiceOrder } from '../../ui/orders/serviceOrder'
import type { OrderListSource } from '../../ui/orders/useServiceOrderList'

const STATUSES = ['WAITING_ACCEPT', 'ACCEPTED', 'IN_SERVICE', 'PENDING_PAYMENT']

function source(count: number): OrderListSource {
  const all = Array.from({ length: count }, (_, i) =>
    normalizeServiceOrder({
      id: String(10_000 + i),
      orderNo: `SO${20_000 + i}`,
      status: STATUSES[i % STATUSES.length],
      viewerRole: 'PROVIDER',
      orderKind: i % 2 ? 'COMPANION' : 'COACHING',
      packageName: `套餐 ${i}`,
      gameName: '星陨战场',
      zoneName: 'QQ 区',
      customerName: `老板${i}`,
      totalAmount: `${88 + (i % 50)}.00`,
      createTime: 1_700_000_000_000 + i * 60_000,
      proofs: i % 3 ? [{ kind: 'LOGIN', url: 'data:,' }] : [],
      version: 1,
    }),
  )
  return {
    page: async ({ cursor, limit = 20 }) => {
      const start = Number(cursor || 0)
      return { rows: all.slice(start, start + limit), nextCursor: start + limit < all.length ? String(start + limit) : '' }
    },
    statusCounts: async () => ({ WAITING_ACCEPT: count }),
  }
}

declare global {
  interface Window {
    __ordersBench?: (count: number) => Promise<number>
  }
}

window.__ordersBench = async (count) => {
  const host = document.getElementById('app') as HTMLElement
  host.textContent = ''
  const list = ref<InstanceType<typeof ServiceOrderList> | null>(null)
  const started = performance.now()
  const app = createApp({ render: () => h(ServiceOrderList, { ref: list, providerSide: true, tabRequest: { tab: 'todo', token: 1 }, source: source(count) }) })
  app.mount(host)
  const state = () => list.value?.list
  while (!state() || state()!.loading.value || state()!.rows.value.length === 0) await new Promise((r) => setTimeout(r, 0))
  while (state()!.cursor.value) await state()!.loadMore()
  await nextTick()
  await new Promise((r) => requestAnimationFrame(() => r(null)))
  const elapsed = performance.now() - started
  const drawn = document.querySelectorAll('[data-testid="provider-order-card"]').length
  app.unmount()
  // A list that drew no card measured nothing.
  return drawn > 0 ? elapsed : Number.NaN
}
