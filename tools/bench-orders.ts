// Benchmarks of the service orders, printed as "BENCH <name> <value> <unit>":
//   orders_rules_10k_ms      10,000 server orders read by the normaliser and given their next action
//                            (median of 5, after a warm-up)
//   orders_list_500_rows_ms  500 provider cards paged in from a fake repository and drawn by the list in
//                            Chromium: mount → the frame after the last page; median of 5
//
//   npx tsx tools/bench-orders.ts
import { normalizeServiceOrder } from '../ui/orders/serviceOrder.ts'
import { orderNextAction } from '../ui/orders/serviceOrderRules.ts'
import { bench, keepToLoopback, launchChromium, median, servePages } from './bench-support/pages.ts'

const STATUSES = ['PENDING_PAYMENT', 'HALL_OPEN', 'WAITING_ACCEPT', 'ACCEPTED', 'IN_SERVICE', 'SUBMITTED', 'REVIEW', 'COMPLETED', 'DISPUTE', 'CANCELLED', 'MYSTERY']
const ROLES = ['BUYER', 'PROVIDER', 'MEMBER', '']

const raw = Array.from({ length: 10_000 }, (_, i) => ({
  id: String(100_000 + i),
  orderNo: `SO${i}`,
  status: STATUSES[i % STATUSES.length],
  viewerRole: ROLES[i % ROLES.length],
  orderKind: i % 2 ? 'COMPANION' : '',
  totalAmount: `${(i % 900) + 10}.50`,
  providerIncomeAmount: '70.40',
  frozen: i % 7 === 0 ? '1' : 0,
  payDeadline: '2026-05-17 12:30:00',
  proofs: i % 3 ? [{ kind: 'LOGIN', url: 'u', mine: true }, { kind: 'END', url: 'u', mine: false }] : [],
  split: i % 5 === 0 ? { viewerRole: 'OWNER', viewerSlotStatus: 'INVITED', viewerSlotNo: 1, slots: [{ slotNo: 1, status: 'ACCEPTED', percent: 30, startProof: true }] } : null,
  dispute: { status: 'OPEN', canCancel: true },
  events: [{ title: 't', time: 1_700_000_000_000 }],
  version: 3,
}))

function rulesRun(): number {
  const started = performance.now()
  let sink = 0
  for (const item of raw) sink += orderNextAction(normalizeServiceOrder(item)).hint.length
  if (sink === 0) throw new Error('no hints')
  return performance.now() - started
}

rulesRun()
bench('orders_rules_10k_ms', median(Array.from({ length: 5 }, rulesRun)), 'ms')

const pages = await servePages('orders')
try {
  const browser = await launchChromium()
  try {
    const page = await browser.newPage({ viewport: { width: 1280, height: 800 } })
    await keepToLoopback(page)
    await page.goto(`${pages.origin}/e2e/pages/orders-bench.html`)
    await page.waitForFunction(() => typeof window.__ordersBench === 'function')
    await page.evaluate(() => window.__ordersBench?.(500))
    const runs: number[] = []
    for (let i = 0; i < 5; i += 1) runs.push((await page.evaluate(() => window.__ordersBench?.(500))) ?? Number.NaN)
    bench('orders_list_500_rows_ms', median(runs), 'ms')
  } finally {
    await browser.close()
  }
} finally {
  await pages.close()
}
