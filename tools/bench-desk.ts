// Benchmarks of the provider desk, printed as "BENCH <name> <value> <unit>":
//   desk_overview_render_ms      the desk overview of 6 authorizations and 120 packages, mount → the frame
//                                that shows the last package (Chromium); median of 5 after a warm-up
//   provider_desk_chunk_gzip_kb  gzip size of what opening the desk and the onboarding view loads beyond
//                                the entry (their lazily loaded chunks, JavaScript and style sheets)
//
//   npx tsx tools/bench-desk.ts
import { bench, keepToLoopback, launchChromium, lazyChunksGzipKb, median, servePages } from './bench-support/pages.ts'

function chunkBench(outDir: string): void {
  bench('provider_desk_chunk_gzip_kb', lazyChunksGzipKb(outDir, ['ui/desk/ProviderDeskPane.vue', 'ui/market/onboarding/components/ProviderOnboardingView.vue']), 'KB')
}

const pages = await servePages('desk')
try {
  chunkBench(pages.outDir)
  const browser = await launchChromium()
  try {
    const page = await browser.newPage({ viewport: { width: 1280, height: 800 } })
    await keepToLoopback(page)
    page.on('pageerror', (error) => console.error(`bench: page error: ${error.message}`))
    await page.goto(`${pages.origin}/e2e/pages/desk-bench.html`)
    await page.waitForFunction(() => typeof window.__deskBench === 'function')
    await page.evaluate(() => window.__deskBench?.()) // warm-up
    const runs: number[] = []
    for (let i = 0; i < 5; i += 1) runs.push((await page.evaluate(() => window.__deskBench?.())) ?? Number.NaN)
    bench('desk_overview_render_ms', median(runs), 'ms')
  } finally {
    await browser.close()
  }
} finally {
  await pages.close()
}
