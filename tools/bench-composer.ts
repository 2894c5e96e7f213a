// Benchmarks of writing in chats in Chromium, printed as "BENCH <name> <value> <unit>":
//   composer_input_ms   a typed character → the composer's `update:draft`, in a 2,000-character draft
//                       with 50 emoji and 20 mention chips (95th percentile of 200 keys)
//   send_to_bubble_ms   a click on "发送" → the next frame with the sending bubble painted (median of 15)
//
//   npx tsx tools/bench-composer.ts
import { spawnSync } from 'node:child_process'
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { chromium } from 'playwright-core'
import { preview } from 'vite'
import { buildRuntimePayload } from './runtime-config/payload.ts'

const bench = (name: string, value: number, unit: string) => console.log(`BENCH ${name} ${Number.isFinite(value) ? value.toFixed(2) : 'NaN'} ${unit}`)
const percentile = (values: number[], p: number) => [...values].sort((a, b) => a - b)[Math.min(values.length - 1, Math.floor((p / 100) * values.length))]

const work = mkdtempSync(join(tmpdir(), 'orvane-bench-composer-'))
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

const browser = await chromium.launch({
  executablePath: process.env.ORVANE_CHROMIUM ?? '/usr/bin/chromium',
  args: ['--no-sandbox', '--disable-quic', '--no-first-run', '--disable-background-networking', '--disable-component-update', '--disable-sync'],
})
try {
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 } })
  await context.route('**/*', (route) => (/^(https?:\/\/(127\.0\.0\.1|localhost)[:/]|data:)/.test(route.request().url()) ? route.continue() : route.abort()))
  const page = await context.newPage()
  await page.goto(`http://127.0.0.1:${address.port}/e2e/pages/composer-bench.html`)
  await page.waitForFunction('document.body.dataset.ready === "1"', null, { timeout: 30_000 })
  await page.evaluate('window.composerBench.loadLongDraft()')
  const editor = page.getByTestId('composer-editor')
  await editor.click()
  await page.keyboard.press('End')

  // Each key: the time from the key's input event to the draft the composer emits for it.
  await page.evaluate(`(() => {
    const editor = document.querySelector('[data-testid="composer-editor"]')
    window.__inputs = []
    editor.addEventListener('input', () => window.__inputs.push(performance.now()), true)
  })()`)
  const samples: number[] = []
  for (let i = 0; i < 200; i += 1) {
    const before = (await page.evaluate('window.composerBench.drafts')) as number
    await page.keyboard.type(String.fromCharCode(97 + (i % 26)))
    await page.waitForFunction(`window.composerBench.drafts > ${before}`)
    samples.push((await page.evaluate('window.composerBench.lastDraftAt - window.__inputs[window.__inputs.length - 1]')) as number)
  }
  bench('composer_input_ms', percentile(samples, 95), 'ms')

  const sends: number[] = []
  for (let i = 0; i < 15; i += 1) {
    await editor.click()
    await page.keyboard.press('Control+A')
    await page.keyboard.press('Delete')
    await page.keyboard.type(`第 ${i} 条`)
    const elapsed = (await page.evaluate(`new Promise((resolve) => {
      const button = document.querySelector('[data-testid="composer-send"]')
      const list = document.querySelector('.message-list') || document.body
      const before = document.querySelectorAll('.message-row.outgoing').length
      const started = performance.now()
      const observer = new MutationObserver(() => {
        if (document.querySelectorAll('.message-row.outgoing').length > before) {
          observer.disconnect()
          requestAnimationFrame(() => requestAnimationFrame(() => resolve(performance.now() - started)))
        }
      })
      observer.observe(list, { childList: true, subtree: true })
      button.click()
    })`)) as number
    sends.push(elapsed)
  }
  bench('send_to_bubble_ms', [...sends].sort((a, b) => a - b)[Math.floor(sends.length / 2)], 'ms')
} finally {
  await browser.close()
  server.httpServer.close()
  rmSync(work, { recursive: true, force: true })
}
