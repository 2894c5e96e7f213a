// Benchmark of message attention in Chromium against the stand-in, printed as "BENCH <name> <value> <unit>":
//   attention_latency_ms  the chat world delivering a message to a signed-in page in the background →
//                         the page's site notification for it; 20 messages, median
//
// Headless Chromium reports every page as visible and focused; an init script makes the page report
// hidden and unfocused (as another page in front would), grants notifications and records the moment
// each notification is created, in the same clock as this program (the epoch in milliseconds).
//   npx tsx tools/bench-attention.ts
import { mkdtempSync, rmSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { performance } from 'node:perf_hooks'
import { startStandin } from '../standin/app.ts'
import { bench, CHAT_WORLD_ENV, keepToLoopback, launchChromium, median, servePages, signInWithPassword, standinInitScript } from './bench-support/pages.ts'

const MESSAGES = 20
const DEMO1 = '1790000000000000001'
const DEMO2 = '1790000000000000002'

const keyDir = mkdtempSync(join(tmpdir(), 'orvane-bench-attention-keys-'))
const pages = await servePages('attention', CHAT_WORLD_ENV)
const standin = await startStandin({ port: 0, keyDir, quiet: true, browserOrigins: [pages.origin] })
const browser = await launchChromium()

async function control(name: string, body: Record<string, unknown>): Promise<unknown> {
  const response = await fetch(`${standin.url}/__control/${name}`, { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(body) })
  return response.json()
}

const now = (): number => performance.timeOrigin + performance.now()

try {
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 } })
  await keepToLoopback(context)
  await context.grantPermissions(['notifications'], { origin: pages.origin })
  await context.addInitScript(`${standinInitScript(standin, keyDir)}
    globalThis.__noticeTimes = [];
    globalThis.__background = false;
    const Real = window.Notification;
    class Timed {
      static get permission() { return Real ? Real.permission : 'denied'; }
      static requestPermission() { return Real.requestPermission(); }
      constructor(title, options) { globalThis.__noticeTimes.push({ at: performance.timeOrigin + performance.now(), body: options && options.body }); }
      close() {}
    }
    Object.defineProperty(window, 'Notification', { value: Timed, configurable: true, writable: true });
    HTMLMediaElement.prototype.play = function () { return Promise.resolve(); };
    Object.defineProperty(Document.prototype, 'visibilityState', { configurable: true, get: () => (globalThis.__background ? 'hidden' : 'visible') });
    Document.prototype.hasFocus = () => !globalThis.__background;
  `)
  const page = await context.newPage()
  await signInWithPassword(page, pages.origin, '13800000001')
  await page.locator('.side-nav [data-tab="chats"]').click()
  await page.locator('.conv-row').first().waitFor({ timeout: 30_000 })
  await page.evaluate(`globalThis.__background = true; window.dispatchEvent(new Event('blur')); document.dispatchEvent(new Event('visibilitychange'))`)

  const latencies: number[] = []
  for (let i = 0; i < MESSAGES; i += 1) {
    const text = `基准消息 ${i}`
    const sentAt = now()
    await control('chat/inject-message', { from: DEMO2, to: DEMO1, payload: { text } })
    await page.waitForFunction((body) => (globalThis as unknown as { __noticeTimes: { body: string }[] }).__noticeTimes.some((n) => n.body === body), text, { timeout: 10_000, polling: 5 })
    const shown = (await page.evaluate((body) => (globalThis as unknown as { __noticeTimes: { at: number; body: string }[] }).__noticeTimes.find((n) => n.body === body)?.at ?? Number.NaN, text)) as number
    latencies.push(shown - sentAt)
  }
  bench('attention_latency_ms', median(latencies), 'ms')
} finally {
  await browser.close()
  await pages.close()
  await standin.close()
  rmSync(keyDir, { recursive: true, force: true })
}
