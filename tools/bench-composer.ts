// Benchmarks of writing in chats in Chromium, printed as "BENCH <name> <value> <unit>":
//   composer_input_ms   a typed character → the composer's `update:draft`, in a 2,000-character draft
//                       with 50 emoji and 20 mention chips (95th percentile of 200 keys)
//   send_to_bubble_ms   a click on "发送" → the next frame with the sending bubble painted (median of 15)
//
//   npx tsx tools/bench-composer.ts
import { bench, CHAT_WORLD_ENV, keepToLoopback, launchChromium, median, percentile, servePages } from './bench-support/pages.ts'

const pages = await servePages('composer', CHAT_WORLD_ENV)
const browser = await launchChromium({ gpu: true })
try {
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 } })
  await keepToLoopback(context)
  const page = await context.newPage()
  await page.goto(`${pages.origin}/e2e/pages/composer-bench.html`)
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
  bench('composer_input_ms', percentile(samples, 95), 'ms', 2)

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
  bench('send_to_bubble_ms', median(sends), 'ms', 2)
} finally {
  await browser.close()
  await pages.close()
}
