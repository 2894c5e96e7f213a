// Benchmarks of the wallet, printed as "BENCH <name> <value> <unit>":
//   wallet_ledger_1000_rows_ms  1,000 ledger rows answered by a fake repository through the paged list and
//                               drawn by the ledger view in Chromium: load → the frame showing all; median of 5
//   wallet_chunk_gzip_kb        gzip size of the scripts and style sheets that opening the wallet loads: a
//                               signed-in user on the home at rest clicks the wallet entry of the Me rail
//                               and the usable wallet shows (Chromium against the stand-in)
//
//   npx tsx tools/bench-wallet.ts
import { mkdtempSync, rmSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { startStandin } from '../standin/app.ts'
import { bench, CHAT_WORLD_ENV, keepToLoopback, launchChromium, median, servePages, signInWithPassword, standinInitScript, watchCodeLoads, type ServedPages } from './bench-support/pages.ts'
import type { Browser } from 'playwright-core'

async function chunkBench(browser: Browser, pages: ServedPages): Promise<void> {
  const keyDir = mkdtempSync(join(tmpdir(), 'orvane-bench-wallet-keys-'))
  // The chat world answers pages of the origins it is told about.
  const standin = await startStandin({ port: 0, keyDir, quiet: true, browserOrigins: [pages.origin] })
  try {
    const context = await browser.newContext({ viewport: { width: 1280, height: 800 } })
    await keepToLoopback(context)
    await context.addInitScript(standinInitScript(standin, keyDir))
    const page = await context.newPage()
    const loads = watchCodeLoads(page)
    await signInWithPassword(page, pages.origin, '13800000001')
    // The home at rest: its first pane shown and nothing more on its way.
    await page.locator('[data-pane="masters"]').waitFor()
    await loads.rest()
    loads.mark()
    await page.getByTestId('me-entry-wallet').click()
    await page.getByTestId('wallet-usable').waitFor({ timeout: 30_000 })
    await loads.rest()
    const kb = await loads.weighKb('opening the wallet')
    bench('wallet_chunk_gzip_kb', kb, 'KB')
    await context.close()
  } finally {
    await standin.close()
    rmSync(keyDir, { recursive: true, force: true })
  }
}

const pages = await servePages('wallet', CHAT_WORLD_ENV)
try {
  const browser = await launchChromium()
  try {
    await chunkBench(browser, pages)
    const page = await browser.newPage({ viewport: { width: 1280, height: 800 } })
    await keepToLoopback(page)
    await page.goto(`${pages.origin}/e2e/pages/wallet-bench.html`)
    await page.waitForFunction(() => typeof window.__walletBench === 'function')
    await page.evaluate(() => window.__walletBench?.(1000)) // warm-up
    const runs: number[] = []
    for (let i = 0; i < 5; i += 1) runs.push((await page.evaluate(() => window.__walletBench?.(1000))) ?? Number.NaN)
    bench('wallet_ledger_1000_rows_ms', median(runs), 'ms')
  } finally {
    await browser.close()
  }
} finally {
  await pages.close()
}
