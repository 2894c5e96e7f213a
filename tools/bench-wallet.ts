// Benchmarks of the wallet, printed as "BENCH <name> <value> <unit>":
//   wallet_ledger_1000_rows_ms  1,000 ledger rows answered by a fake repository through the paged list and
//                               drawn by the ledger view in Chromium: load → the frame showing all; median of 5
//   wallet_chunk_gzip_kb        gzip size of what opening the wallet and membership pages loads beyond the
//                               entry (their lazily loaded chunks, JavaScript and style sheets)
//
//   npx tsx tools/bench-wallet.ts
import { spawnSync } from 'node:child_process'
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { gzipSync } from 'node:zlib'
import { chromium } from 'playwright-core'
import { preview } from 'vite'
import { buildRuntimePayload } from './runtime-config/payload.ts'

interface ManifestChunk {
  file: string
  src?: string
  isEntry?: boolean
  imports?: string[]
  dynamicImports?: string[]
  css?: string[]
}

function median(values: number[]): number {
  const sorted = [...values].sort((a, b) => a - b)
  const mid = Math.floor(sorted.length / 2)
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2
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
  console.log(`BENCH wallet_chunk_gzip_kb ${(bytes / 1024).toFixed(1)} KB`)
}

const work = mkdtempSync(join(tmpdir(), 'orvane-bench-wallet-'))
const outDir = join(work, 'web')
try {
  const payloadFile = join(work, 'payload')
  writeFileSync(payloadFile, buildRuntimePayload({ baseUrl: 'http://127.0.0.1:9', standinKeyDir: join(work, 'build-keys') }))
  const build = spawnSync(process.execPath, ['node_modules/vite/bin/vite.js', 'build', '--outDir', outDir, '--emptyOutDir', '--manifest', '--logLevel', 'error'], {
    stdio: 'inherit',
    env: { ...process.env, ORVANE_RUNTIME_PAYLOAD_FILE: payloadFile, ORVANE_E2E_PAGES: '1' },
  })
  if (build.status !== 0) throw new Error('vite build failed')
  chunkBench(outDir)

  const server = await preview({ root: process.cwd(), configFile: false, logLevel: 'error', build: { outDir }, preview: { host: '127.0.0.1', port: 0, strictPort: true, open: false } })
  const address = server.httpServer.address()
  if (address === null || typeof address === 'string') throw new Error('no port')
  const browser = await chromium.launch({
    executablePath: process.env.ORVANE_CHROMIUM ?? '/usr/bin/chromium',
    args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking', '--disable-component-update', '--disable-sync'],
  })
  try {
    const page = await browser.newPage({ viewport: { width: 1280, height: 800 } })
    await page.route('**/*', (route) => (/^https?:\/\/(127\.0\.0\.1|localhost)[:/]/.test(route.request().url()) ? route.continue() : route.abort()))
    await page.goto(`http://127.0.0.1:${address.port}/e2e/pages/wallet-bench.html`)
    await page.waitForFunction(() => typeof window.__walletBench === 'function')
    await page.evaluate(() => window.__walletBench?.(1000)) // warm-up
    const runs: number[] = []
    for (let i = 0; i < 5; i += 1) runs.push((await page.evaluate(() => window.__walletBench?.(1000))) ?? Number.NaN)
    console.log(`BENCH wallet_ledger_1000_rows_ms ${median(runs).toFixed(1)} ms`)
  } finally {
    await browser.close()
    await new Promise<void>((resolve) => server.httpServer.close(() => resolve()))
  }
} finally {
  rmSync(work, { recursive: true, force: true })
}
