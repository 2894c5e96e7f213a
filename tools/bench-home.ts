// Benchmarks of the home frame in Chromium against the stand-in, printed as "BENCH <name> <value> <unit>":
//   home_first_render_ms  the root view switching to home (the home view's set-up) → the first frame that
//                         shows the rail and the first pane; a stored session reloaded 5 times, median
//   home_tab_switch_ms    a rail click → the pane shown once the view update is done (before paint),
//                         cycling 首页, 消息, 联系人, 社区 20 times, median
//
//   npx tsx tools/bench-home.ts
import { spawnSync } from 'node:child_process'
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { chromium } from 'playwright-core'
import { preview } from 'vite'
import { startStandin } from '../standin/app.ts'
import { buildRuntimePayload } from './runtime-config/payload.ts'

const RELOADS = 5
const CYCLES = 20
const TABS = ['masters', 'chats', 'contacts', 'community']

function median(values: number[]): number {
  const sorted = [...values].sort((a, b) => a - b)
  const mid = Math.floor(sorted.length / 2)
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2
}

const work = mkdtempSync(join(tmpdir(), 'orvane-bench-home-'))
const keyDir = join(work, 'keys')
const standin = await startStandin({ port: 0, keyDir, quiet: true })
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
const webUrl = `http://127.0.0.1:${address.port}`

const browser = await chromium.launch({
  executablePath: process.env.ORVANE_CHROMIUM ?? '/usr/bin/chromium',
  args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking', '--disable-component-update', '--disable-sync'],
})
try {
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 } })
  await context.route('**/*', (route) => (/^https?:\/\/(127\.0\.0\.1|localhost)[:/]/.test(route.request().url()) ? route.continue() : route.abort()))
  // Plain text, not a function: the TypeScript runner would add helpers to a function that the page lacks.
  const payload = buildRuntimePayload({ baseUrl: standin.url, standinKeyDir: keyDir })
  await context.addInitScript(`
    globalThis.__ORVANE_JOURNEY_RUNTIME_PAYLOAD__ = ${JSON.stringify(payload)};
    globalThis.__ORVANE_CHAT_WORLD_URL__ = ${JSON.stringify(`ws://127.0.0.1:${standin.port}/chat-world`)};
    localStorage.setItem('privacy_consent_v1', 'granted');
    localStorage.setItem('protocol_agreed', '1');
    // The first frame that shows the rail and the first pane, measured from the home view's set-up.
    const watch = () => {
      const mark = performance.getEntriesByName('orvane:home-setup')[0];
      if (mark && document.querySelector('.side-nav') && document.querySelector('[data-pane="masters"]')) {
        globalThis.__homeFirstFrameMs = performance.now() - mark.startTime;
        return;
      }
      requestAnimationFrame(watch);
    };
    requestAnimationFrame(watch);
  `)
  const page = await context.newPage()
  await page.goto(webUrl)
  await page.locator('.login-tabs [data-mode="password"]').click()
  await page.locator('input[name="account"]').fill('13800000001')
  await page.locator('input[name="password"]').fill('orvane-demo')
  await page.locator('.login-submit').click()
  await page.getByTestId('home-user-name').waitFor({ timeout: 30_000 })

  const firstRender: number[] = []
  for (let i = 0; i < RELOADS; i += 1) {
    await page.reload()
    await page.waitForFunction('typeof globalThis.__homeFirstFrameMs === "number"', null, { timeout: 30_000 })
    firstRender.push((await page.evaluate('globalThis.__homeFirstFrameMs')) as number)
  }
  console.log(`BENCH home_first_render_ms ${median(firstRender).toFixed(1)} ms`)

  await page.waitForLoadState('networkidle')
  const switches = await page.evaluate(
    async ({ tabs, cycles }) => {
      const times: number[] = []
      for (let cycle = 0; cycle < cycles; cycle += 1) {
        for (const tab of tabs) {
          const button = document.querySelector<HTMLElement>(`.side-nav [data-tab="${tab}"]`)
          if (!button) throw new Error(`no rail button ${tab}`)
          const started = performance.now()
          button.click()
          // The view update is queued as a microtask by the click; this one runs after it.
          await Promise.resolve()
          const pane = document.querySelector<HTMLElement>(`[data-pane="${tab}"]`)
          if (!pane || pane.style.display === 'none') throw new Error(`pane ${tab} not shown`)
          times.push(performance.now() - started)
          await new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)))
        }
      }
      return times
    },
    { tabs: TABS, cycles: CYCLES },
  )
  console.log(`BENCH home_tab_switch_ms ${median(switches).toFixed(2)} ms`)
} finally {
  await browser.close()
  await server.close()
  await standin.close()
  rmSync(work, { recursive: true, force: true })
}
