// Benchmarks of the wallet, printed as "BENCH <name> <value> <unit>":
//   wallet_ledger_1000_rows_ms  1,000 ledger rows answered by a fake repository through the paged list and
//                               drawn by the ledger view in Chromium: load → the frame showing all; median of 5
//   wallet_chunk_gzip_kb        gzip size of what opening the wallet and membership pages loads beyond the
//                               entry (their lazily loaded chunks, JavaScript and style sheets)
//
//   npx tsx tools/bench-wallet.ts
import { readFileSync } from 'node:fs'
import { join } from 'node:path'
import { gzipSync } from 'node:zlib'
import { bench, keepToLoopback, launchChromium, median, servePages } from './bench-support/pages.ts'

interface ManifestChunk {
  file: string
  src?: string
  isEntry?: boolean
  imports?: string[]
  dynamicImports?: string[]
  css?: string[]
}

function staticClosure(manifest: Record<string, ManifestChunk>, start: string[]): Set<string> {
  const seen = new Set<string>()
  const queue = [...start]
  while (queue.length) {
    const key = queue.pop() as string
    if (seen.has(key) || !manifest[key]) continue
    seen.add(key)
    queue.push(...(manifest[key].imports ?? []))
  }
  return seen
}

function chunkBench(outDir: string): void {
  const manifest = JSON.parse(readFileSync(join(outDir, '.vite', 'manifest.json'), 'utf8')) as Record<string, ManifestChunk>
  const entry = staticClosure(manifest, ['index.html'])
  const pages = staticClosure(manifest, ['ui/wallet/views/WalletHostView.vue', 'ui/wallet/views/MemberHostView.vue'])
  let bytes = 0
  const files = new Set<string>()
  for (const key of pages) {
    if (entry.has(key)) continue
    files.add(manifest[key].file)
    for (const css of manifest[key].css ?? []) files.add(css)
  }
  for (const file of files) bytes += gzipSync(readFileSync(join(outDir, file)), { level: 9 }).length
  bench('wallet_chunk_gzip_kb', bytes / 1024, 'KB')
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
