// Benchmarks of the chat views in Chromium, printed as "BENCH <name> <value> <unit>":
//   chat_open_10k_ms           10,000 cached mixed messages handed to the message list → the first frame
//                              with the bottom rows painted and the view at the bottom (median of 7)
//   chat_scroll_frame_p95_ms   95th percentile of frame intervals while scrolling through them (6 s)
//   chat_scroll_long_frames_pct  share of those frames longer than 33 ms
//   conv_list_1k_render_ms     1,000 conversation rows handed to the list → first frame with rows (median of 7)
//   conv_filter_switch_ms      a filter chip click → the next frame with the filtered rows (median of 15)
//
//   npx tsx tools/bench-chat.ts
import { spawnSync } from 'node:child_process'
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { chromium } from 'playwright-core'
import { preview } from 'vite'
import { buildRuntimePayload } from './runtime-config/payload.ts'

const RUNS = 7

function median(values: number[]): number {
  const sorted = [...values].sort((a, b) => a - b)
  const mid = Math.floor(sorted.length / 2)
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2
}

function percentile(values: number[], p: number): number {
  const sorted = [...values].sort((a, b) => a - b)
  return sorted[Math.min(sorted.length - 1, Math.floor((p / 100) * sorted.length))]
}

const bench = (name: string, value: number, unit: string) => console.log(`BENCH ${name} ${Number.isFinite(value) ? value.toFixed(1) : 'NaN'} ${unit}`)

const work = mkdtempSync(join(tmpdir(), 'orvane-bench-chat-'))
const outDir = join(work, 'web')
const payloadFile = join(work, 'payload')
writeFileSync(payloadFile, buildRuntimePayload({ baseUrl: 'http://127.0.0.1:9', standinKeyDir: join(work, 'build-keys') }))
const build = spawnSync(process.execPath, ['node_modules/vite/bin/vite.js', 'build', '--outDir', outDir, '--emptyOutDir', '--logLevel', 'error'], {
  stdio: 'inherit',
  env: { ...process.env, ORVANE_RUNTIME_PAYLOAD_FILE: payloadFile, ORVANE_E2E_PAGES: '1', ORVANE_CHAT_WORLD: '1', ORVANE_CHAT_WORLD_URL: 'ws://127.0.0.1:9/chat-world' },
})
if (build.status !== 0) throw new Error('vite build failed')
const server = await preview({ root: process.cwd(), configFile: false, logLevel: 'error', build: { outDir }, preview: { host: '127.0.0.1', port: 0, strictPort: true, open: false } })
const address = server.httpServer.address()
if (address === null || typeof address === 'string') throw new Error('no port')
const pageUrl = `http://127.0.0.1:${address.port}/e2e/pages/chat-bench.html`

const browser = await chromium.launch({
  executablePath: process.env.ORVANE_CHROMIUM ?? '/usr/bin/chromium',
  args: ['--no-sandbox', '--disable-quic', '--no-first-run', '--disable-background-networking', '--disable-component-update', '--disable-sync'],
})
try {
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 } })
  await context.route('**/*', (route) => (/^(https?:\/\/(127\.0\.0\.1|localhost)[:/]|data:)/.test(route.request().url()) ? route.continue() : route.abort()))
  const page = await context.newPage()
  await page.goto(pageUrl)
  await page.waitForFunction('document.body.dataset.ready === "1"', null, { timeout: 30_000 })

  const open: number[] = []
  for (let i = 0; i < RUNS; i += 1) {
    await page.evaluate('window.chatBench.reset()')
    open.push((await page.evaluate('window.chatBench.openMessages(10000)')) as number)
  }
  bench('chat_open_10k_ms', median(open), 'ms')

  const intervals = (await page.evaluate('window.chatBench.scrollFrames(6)')) as number[]
  bench('chat_scroll_frame_p95_ms', percentile(intervals, 95), 'ms')
  bench('chat_scroll_long_frames_pct', (100 * intervals.filter((ms) => ms > 33).length) / Math.max(1, intervals.length), '%')

  const list: number[] = []
  for (let i = 0; i < RUNS; i += 1) {
    await page.evaluate('window.chatBench.reset()')
    list.push((await page.evaluate('window.chatBench.renderList(1000)')) as number)
  }
  bench('conv_list_1k_render_ms', median(list), 'ms')

  const filter: number[] = []
  for (let i = 0; i < 15; i += 1) filter.push((await page.evaluate('window.chatBench.switchFilter()')) as number)
  bench('conv_filter_switch_ms', median(filter), 'ms')
} finally {
  await browser.close()
  await server.close()
  rmSync(work, { recursive: true, force: true })
}
