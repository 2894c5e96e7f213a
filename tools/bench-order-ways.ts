// Benchmarks of the ways to an order, printed as "BENCH <name> <value> <unit>":
//   hall_signal_burst_ms          script time of the order hall handling 1,000 relevant realtime signals
//                                 spread over one second (a hall request follows the burst once)
//   hall_signal_burst_requests    the hall requests that burst caused (one)
//   order_create_chunk_gzip_kb    gzip size of what the creation sheets, the quote sheet, the in-chat order
//                                 dialog and the split editor load beyond the entry, with their styles
//
//   npx tsx tools/bench-order-ways.ts
import { performance } from 'node:perf_hooks'
import { HALL_SIGNAL_SCHEMA, type RealtimeSignal } from '../ui/im/customMessage.ts'
import { createHallController } from '../ui/orders/hall/hallController.ts'
import { normalizeServiceOrder } from '../ui/orders/serviceOrder.ts'
import { bench, CHAT_WORLD_ENV, lazyChunksGzipKb, servePages } from './bench-support/pages.ts'

const SIGNALS = 1000

async function hallBurst(): Promise<void> {
  let handler: ((signal: RealtimeSignal) => void) | null = null
  let requests = 0
  const rows = Array.from({ length: 50 }, (_, i) => normalizeServiceOrder({ id: `o${i}`, status: 'HALL_OPEN', gameId: '104', serviceType: 'COMPANION' }))
  const hall = createHallController({
    hall: async () => {
      requests += 1
      return rows
    },
    hallChannel: async () => ({ groupId: 'hall', scopes: new Set(['104#COMPANION', '101#COACHING']) }),
    leaveHall: async () => {},
    grab: async (order) => rows.find((row) => row.id === order.id) ?? rows[0],
    joinRealtimeChannel: async () => true,
    leaveRealtimeChannel: async () => {},
    onRealtimeSignal: (_schema, next) => {
      handler = next
      return () => (handler = null)
    },
    onRealtimeReconnected: () => () => {},
    pageVisible: () => true,
  })
  await hall.mount({ active: true })
  requests = 0
  let scriptMs = 0
  await new Promise<void>((resolve) => {
    let sent = 0
    const tick = () => {
      const signal: RealtimeSignal = sent % 2 ? { schema: HALL_SIGNAL_SCHEMA, event: 'CLOSED', orderId: `o${sent % 50}` } : { schema: HALL_SIGNAL_SCHEMA, event: 'OPEN', gameId: '104', serviceType: 'COMPANION', orderId: `n${sent}` }
      const started = performance.now()
      handler?.(signal)
      scriptMs += performance.now() - started
      sent += 1
      if (sent < SIGNALS) setTimeout(tick, SIGNALS > 1 ? 1000 / SIGNALS : 0)
      else resolve()
    }
    tick()
  })
  await new Promise((resolve) => setTimeout(resolve, 1200))
  hall.unmount()
  bench('hall_signal_burst_ms', scriptMs, 'ms', 2)
  bench('hall_signal_burst_requests', requests, 'requests', 0)
}

async function chunkSize(): Promise<void> {
  const pages = await servePages('order-ways', CHAT_WORLD_ENV)
  try {
    const sheets = ['create/DispatchOrderCreateView.vue', 'create/ProviderOrderCreateView.vue', 'quotes/OrderQuoteDetailView.vue', 'create/ProviderCustomOrderDialog.vue', 'split/OrderSplitView.vue']
    bench('order_create_chunk_gzip_kb', lazyChunksGzipKb(pages.outDir, sheets.map((sheet) => `ui/orders/${sheet}`)), 'KB')
  } finally {
    await pages.close()
  }
}

await hallBurst()
if (!process.argv.includes("--hall-only")) await chunkSize()
