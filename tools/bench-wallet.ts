// Benchmarks of the wallet, printed as "BENCH <name> <value> <unit>":
//   wallet_ledger_1000_rows_ms  1,000 ledger rows answered by a fake repository through the paged list and
//                               drawn by the ledger view in Chromium: load → the frame showing all; median of 5
//   wallet_chunk_gzip_kb        gzip size of what opening the wallet and membership pages from the "me" tab
//                               loads beyond the entry and the Me pane (their lazily loaded chunks,
//                               JavaScript and style sheets)
//
//   npx tsx tools/bench-wallet.ts
import { bench, HOME_VIEW, keepToLoopback, launchChromium, lazyChunksGzipKb, median, servePages } from './bench-support/pages.ts'

function chunkBench(outDir: string): void {
  bench('wallet_chunk_gzip_kb', lazyChunksGzipKb(outDir, ['ui/me/views/MeWalletView.vue', 'ui/me/views/MeMemberView.vue'], [HOME_VIEW, 'ui/me/MePane.vue']), 'KB')
}

const pages = await servePages('wallet')
try {
  chunkBench(pages.outDir)
  const browser = await launchChromium()
  try {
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
