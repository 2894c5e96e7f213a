// Benchmarks of the Me pages, printed as "BENCH <name> <value> <unit>":
//   me_chunk_gzip_kb     gzip size of what opening the "me" tab loads beyond the entry (the Me pane's lazily
//                        loaded chunks, JavaScript and style sheets; the bodies of other areas it loads on
//                        their first use are not counted)
//   referral_poster_ms   drawing the referral poster at scale 3 and encoding the PNG (Chromium); median of
//                        5 after a warm-up
//
//   npx tsx tools/bench-me.ts
import { bench, keepToLoopback, launchChromium, lazyChunksGzipKb, median, servePages } from './bench-support/pages.ts'

const pages = await servePages('me')
try {
  bench('me_chunk_gzip_kb', lazyChunksGzipKb(pages.outDir, ['ui/me/MePane.vue']), 'KB')
  const browser = await launchChromium()
  try {
    const page = await browser.newPage({ viewport: { width: 1280, height: 800 } })
    await keepToLoopback(page)
    page.on('pageerror', (error) => console.error(`bench: page error: ${error.message}`))
    await page.goto(`${pages.origin}/e2e/pages/me-bench.html`)
    await page.waitForFunction(() => typeof window.__posterBench === 'function')
    await page.evaluate(() => window.__posterBench?.()) // warm-up
    const runs: number[] = []
    for (let i = 0; i < 5; i += 1) runs.push((await page.evaluate(() => window.__posterBench?.())) ?? Number.NaN)
    bench('referral_poster_ms', median(runs), 'ms')
  } finally {
    await browser.close()
  }
} finally {
  await pages.close()
}
