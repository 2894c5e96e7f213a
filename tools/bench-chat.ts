// Benchmarks of the chat views in Chromium, printed as "BENCH <name> <value> <unit>":
//   chat_open_10k_ms           10,000 cached mixed messages handed to the message list → the first frame
//                              with the bottom rows painted and the view at the bottom (median of 7)
//   chat_scroll_frame_p95_ms   95th percentile of frame intervals while scrolling through them (6 s)
//   chat_scroll_long_frames_pct  share of those frames longer than 33 ms
//   conv_list_1k_render_ms     1,000 conversation rows handed to the list → first frame with rows (median of 7)
//   conv_filter_switch_ms      a filter chip click → the next frame with the filtered rows (median of 15)
// and the first three again in WebKitGTK, the desktop's engine (names ending in "_webkitgtk"), through the
// host build's page runner under Xvfb, with the p95 of a blank page scrolled the same way in the same
// run (chat_scroll_blank_frame_p95_ms_webkitgtk) and the list's p95 over it
// (chat_scroll_frame_p95_over_blank_ms_webkitgtk); left out when the host is not built.
//
//   npx tsx tools/bench-chat.ts
import { bench, CHAT_WORLD_ENV, keepToLoopback, launchChromium, median, percentile, runInWebKit, servePages } from './bench-support/pages.ts'

const RUNS = 7

const pages = await servePages('chat', CHAT_WORLD_ENV)
const browser = await launchChromium({ gpu: true })
try {
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 } })
  await keepToLoopback(context)
  const page = await context.newPage()
  await page.goto(`${pages.origin}/e2e/pages/chat-bench.html`)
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

  const webkit = (await runInWebKit(
    `${pages.origin}/e2e/pages/chat-bench.html`,
    `const until = async (probe) => { while (!probe()) await new Promise((r) => setTimeout(r, 50)) };
     await until(() => document.body.dataset.ready === "1");
     const open = [];
     for (let i = 0; i < ${RUNS}; i += 1) {
       window.chatBench.reset();
       open.push(await window.chatBench.openMessages(10000));
     }
     const intervals = await window.chatBench.scrollFrames(6);
     return { open, intervals, blank: await window.chatBench.blankScrollFrames(6) };`,
  )) as { open: number[]; intervals: number[]; blank: number[] } | null
  if (webkit) {
    const p95 = percentile(webkit.intervals, 95)
    const blankP95 = percentile(webkit.blank, 95)
    bench('chat_open_10k_ms_webkitgtk', median(webkit.open), 'ms')
    bench('chat_scroll_frame_p95_ms_webkitgtk', p95, 'ms')
    bench('chat_scroll_blank_frame_p95_ms_webkitgtk', blankP95, 'ms')
    bench('chat_scroll_frame_p95_over_blank_ms_webkitgtk', p95 - blankP95, 'ms')
    bench('chat_scroll_long_frames_pct_webkitgtk', (100 * webkit.intervals.filter((ms) => ms > 33).length) / Math.max(1, webkit.intervals.length), '%')
  } else {
    console.log('bench: no WebKitGTK page runner in the build; the chat benchmarks ran in Chromium only')
  }
} finally {
  await browser.close()
  await pages.close()
}
