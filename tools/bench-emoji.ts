// Benchmarks of stickers and quick phrases, printed as "BENCH <name> <value> <unit>":
//   emoji_panel_open_ms     Chromium: a click on "表情" → the frame with the panel's grid painted, over warm
//                           caches of 200 favourites and 10 panel packs (median of 20 openings)
//   quick_phrase_filter_ms  the slash list over 500 phrases in two roles for one keystroke's query
//                           (95th percentile of 500 queries)
//
//   npx tsx tools/bench-emoji.ts
import { readQuickPhrasePanel, slashEntries } from '../ui/chat/quickPhrases/quickPhraseRules.ts'
import { bench, keepToLoopback, launchChromium, median, percentile, servePages } from './bench-support/pages.ts'

// ---- Slash filtering ----
const roles = ['ORDER_SERVICE', 'USER'].map((roleType, r) => ({
  roleType,
  label: roleType,
  platform: Array.from({ length: 150 }, (_, i) => ({ id: `${r}-f-${i}`, content: `{对方昵称}你好，第${i}条平台话术，订单{订单号}已安排 游戏${i % 7}` })),
  personal: Array.from({ length: 100 }, (_, i) => ({ id: `${r}-p-${i}`, content: `我的第${i}条快捷语 ${i % 2 ? '开黑' : '上分'}` })),
}))
const panel = readQuickPhrasePanel({ roles, variables: { 对方昵称: '演示用户二', 我的昵称: '演示用户一' } })
const queries = ['', '你', '你好', '第1', '第12', '开黑', '上分', '订单', 'zzz', '游戏3']
const filterSamples: number[] = []
for (let i = 0; i < 500; i += 1) {
  const started = performance.now()
  slashEntries(panel, queries[i % queries.length])
  filterSamples.push(performance.now() - started)
}
bench('quick_phrase_filter_ms', percentile(filterSamples, 95), 'ms', 3)

// ---- Emoji panel ----
const pages = await servePages('emoji')
const browser = await launchChromium({ gpu: true })
try {
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 } })
  await keepToLoopback(context)
  const page = await context.newPage()
  await page.goto(`${pages.origin}/e2e/pages/emoji-panel-bench.html`)
  await page.waitForFunction('document.body.dataset.ready === "1"', null, { timeout: 30_000 })
  const openOnce = () =>
    page.evaluate(`new Promise((resolve) => {
      const button = document.querySelector('[data-testid="composer-emoji"]')
      const started = performance.now()
      const check = () => {
        const grid = document.querySelector('[data-testid="emoji-defaults"]')
        if (grid && grid.children.length > 0) requestAnimationFrame(() => resolve(performance.now() - started))
        else requestAnimationFrame(check)
      }
      button.click()
      requestAnimationFrame(check)
    })`) as Promise<number>
  const close = () => page.evaluate('window.emojiPanelBench.close()')
  // Warm-up: the first opening loads the default emoji list and fills the page's caches.
  await openOnce()
  await close()
  const samples: number[] = []
  for (let i = 0; i < 20; i += 1) {
    samples.push(await openOnce())
    await close()
    await page.waitForTimeout(30)
  }
  bench('emoji_panel_open_ms', median(samples), 'ms', 1)
} finally {
  await browser.close()
  await pages.close()
}
