// Benchmarks of the home frame in Chromium against the stand-in, printed as "BENCH <name> <value> <unit>":
//   home_first_render_ms  the root view switching to home (the home view's set-up) → the first frame that
//                         shows the rail and the first pane; a stored session reloaded 5 times, median
//   home_tab_switch_ms    a rail click → the pane shown once the view update is done (before paint),
//                         cycling 首页, 消息, 联系人, 社区 20 times, median
//
//   npx tsx tools/bench-home.ts
import { mkdtempSync, rmSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { startStandin } from '../standin/app.ts'
import { bench, CHAT_WORLD_ENV, keepToLoopback, launchChromium, median, servePages, signInWithPassword, standinInitScript } from './bench-support/pages.ts'

const RELOADS = 5
const CYCLES = 20
const TABS = ['masters', 'chats', 'contacts', 'community']

const keyDir = mkdtempSync(join(tmpdir(), 'orvane-bench-home-keys-'))
const pages = await servePages('home', CHAT_WORLD_ENV)
// The chat world answers pages of the origins it is told about.
const standin = await startStandin({ port: 0, keyDir, quiet: true, browserOrigins: [pages.origin] })
const browser = await launchChromium()
try {
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 } })
  await keepToLoopback(context)
  // Plain text, not a function: the TypeScript runner would add helpers to a function that the page lacks.
  await context.addInitScript(`${standinInitScript(standin, keyDir)}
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
  await signInWithPassword(page, pages.origin, '13800000001')

  const firstRender: number[] = []
  for (let i = 0; i < RELOADS; i += 1) {
    await page.reload()
    await page.waitForFunction('typeof globalThis.__homeFirstFrameMs === "number"', null, { timeout: 30_000 })
    firstRender.push((await page.evaluate('globalThis.__homeFirstFrameMs')) as number)
  }
  bench('home_first_render_ms', median(firstRender), 'ms')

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
  bench('home_tab_switch_ms', median(switches), 'ms', 2)
} finally {
  await browser.close()
  await pages.close()
  await standin.close()
  rmSync(keyDir, { recursive: true, force: true })
}
