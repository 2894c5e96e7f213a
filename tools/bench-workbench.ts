// Benchmarks of the staff workbenches, printed as "BENCH <name> <value> <unit>":
//   workbench_detail_switch_ms  the order-service pane against the stand-in: 50 orders selected one after
//                               another, each from its click to the frame that shows its detail; median
//                               (Chromium)
//   workbench_chunk_gzip_kb     gzip size of what opening the workbenches loads beyond the entry (their one
//                               lazily loaded module with the chunks it imports, JavaScript and styles)
//
//   npx tsx tools/bench-workbench.ts
import { mkdtempSync, rmSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { startStandin } from '../standin/app.ts'
import { bench, CHAT_WORLD_ENV, keepToLoopback, launchChromium, lazyChunksGzipKb, median, servePages, signInWithPassword, standinInitScript } from './bench-support/pages.ts'

const SELECTIONS = 50

const keyDir = mkdtempSync(join(tmpdir(), 'orvane-bench-workbench-keys-'))
const pages = await servePages('workbench', CHAT_WORLD_ENV)
try {
  bench('workbench_chunk_gzip_kb', lazyChunksGzipKb(pages.outDir, ['ui/orders/workbench/workbenchPanes.ts']), 'KB')

  // The demo run's seed: 13800000002 holds the order-service role and follows the seeded orders.
  const standin = await startStandin({ port: 0, keyDir, quiet: true, browserOrigins: [pages.origin], demoStaffRoles: true })
  const browser = await launchChromium()
  try {
    const context = await browser.newContext({ viewport: { width: 1280, height: 800 } })
    await keepToLoopback(context)
    await context.addInitScript(`${standinInitScript(standin, keyDir)}
    `)
    const page = await context.newPage()
    page.on('pageerror', (error) => console.error(`bench: page error: ${error.message}`))
    await signInWithPassword(page, pages.origin, '13800000002')
    await page.locator('.side-nav [data-tab="order-workbench"]').click({ timeout: 30_000 })
    await page.getByTestId('workbench-order').first().waitFor({ timeout: 30_000 })

    // Each selection: a click on the next card, then the frame after the detail names that order.
    // Written as text: the page runs it as it stands, without the helpers the TypeScript runner adds.
    const times = (await page.evaluate(`(async (count) => {
      const frame = () => new Promise((resolve) => requestAnimationFrame(() => resolve()))
      const cards = [...document.querySelectorAll('[data-testid="workbench-order"]')]
      const out = []
      for (let i = 0; i < count + 1; i += 1) {
        const card = cards[i % cards.length]
        const orderNo = card.querySelector('.wb-order__no')?.textContent?.trim() ?? ''
        const started = performance.now()
        card.click()
        for (;;) {
          const head = document.querySelector('[data-testid="workbench-detail"] .wb-detail__head small')
          if (head?.textContent?.includes(orderNo)) break
          await new Promise((resolve) => setTimeout(resolve, 0))
        }
        await frame()
        // The first selection loads the detail's code and the catalogue: a warm-up, not counted.
        if (i > 0) out.push(performance.now() - started)
      }
      return out
    })(${SELECTIONS})`)) as number[]
    bench('workbench_detail_switch_ms', median(times), 'ms')
  } finally {
    await browser.close()
    await standin.close()
  }
} finally {
  await pages.close()
  rmSync(keyDir, { recursive: true, force: true })
}
