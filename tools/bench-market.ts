// Benchmarks of the masters marketplace, printed as "BENCH <name> <value> <unit>":
//   masters_stored_page_paint_ms  the masters pane's set-up → the first frame that shows its cards, with a
//                                 stored first page of 20 providers and a list request that never
//                                 answers; a stored session reloaded 5 times, median (Chromium)
//   market_chunk_gzip_kb          gzip size of what the masters pane and the provider sheet load beyond the entry
//
//   npx tsx tools/bench-market.ts
import { mkdtempSync, rmSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { startStandin } from '../standin/app.ts'
import { bench, CHAT_WORLD_ENV, isLoopback, launchChromium, lazyChunksGzipKb, median, servePages, signInWithPassword, standinInitScript } from './bench-support/pages.ts'

const RELOADS = 5

const keyDir = mkdtempSync(join(tmpdir(), 'orvane-bench-market-keys-'))
const pages = await servePages('market', CHAT_WORLD_ENV)

// What the pane and the provider sheet load beyond the entry, with their styles.
bench('market_chunk_gzip_kb', lazyChunksGzipKb(pages.outDir, ['ui/market/components/MastersPane.vue', 'ui/market/components/ProviderProfileView.vue']), 'KB')

// The chat world answers pages of the origins it is told about.
const standin = await startStandin({ port: 0, keyDir, quiet: true, browserOrigins: [pages.origin] })
const browser = await launchChromium()
try {
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 } })
  let holdList = false
  await context.route('**/*', (route) => {
    const url = route.request().url()
    if (!isLoopback(url)) return route.abort()
    // With the stored page in place the list request is left without an answer.
    if (holdList && url.includes('/app/providers/page')) return
    return route.continue()
  })
  await context.addInitScript(`${standinInitScript(standin, keyDir)}
    const watch = () => {
      const mark = performance.getEntriesByName('orvane:masters-setup')[0];
      if (mark && document.querySelectorAll('[data-testid="provider-card"]').length > 0) {
        requestAnimationFrame(() => (globalThis.__mastersPaintMs = performance.now() - mark.startTime));
        return;
      }
      requestAnimationFrame(watch);
    };
    requestAnimationFrame(watch);
  `)
  const page = await context.newPage()
  page.on('pageerror', (error) => console.error(`bench: page error: ${error.message}`))
  await signInWithPassword(page, pages.origin, '13800000001').catch(async (error: unknown) => {
    await page.screenshot({ path: '/tmp/bench-market-fail.png' })
    throw error
  })
  await page.getByTestId('provider-card').first().waitFor({ timeout: 30_000 })

  // A stored first page of 20 providers, saved just now, for every reload.
  await page.evaluate(() => {
    const user = localStorage.getItem('active_user_id')
    const key = `public_provider_page_v1_${user}`
    const stored = JSON.parse(localStorage.getItem(key) ?? '{"rows":[]}') as { rows: unknown[]; total: number }
    ;(globalThis as unknown as { __storedPage: string }).__storedPage = JSON.stringify({ rows: stored.rows.slice(0, 20), total: stored.total })
    localStorage.setItem('bench_stored_page', (globalThis as unknown as { __storedPage: string }).__storedPage)
  })
  holdList = true
  const paints: number[] = []
  for (let i = 0; i < RELOADS; i += 1) {
    await page.evaluate(() => {
      const user = localStorage.getItem('active_user_id')
      const stored = JSON.parse(localStorage.getItem('bench_stored_page') ?? '{}') as Record<string, unknown>
      localStorage.setItem(`public_provider_page_v1_${user}`, JSON.stringify({ ...stored, savedAt: Date.now() }))
    })
    await page.reload()
    await page.waitForFunction('typeof globalThis.__mastersPaintMs === "number"', null, { timeout: 30_000 })
    paints.push((await page.evaluate('globalThis.__mastersPaintMs')) as number)
  }
  bench('masters_stored_page_paint_ms', median(paints), 'ms')
} finally {
  await browser.close()
  await pages.close()
  await standin.close()
  rmSync(keyDir, { recursive: true, force: true })
}
