// Benchmarks of the community, printed as "BENCH <name> <value> <unit>":
//   thread_comments_10k_ms              threading 10,000 comments (2,000 roots, replies, replies to missing
//                                       roots) into roots and reply lists, median of 15
//   community_feed_scroll_p95_frame_ms  the feed of 1,000 moments (50 pages the stand-in makes for the run)
//                                       scrolled top to bottom in Chromium, 120 px a frame, pages loading on
//                                       the way: 95th percentile of the frame intervals
//
//   npx tsx tools/bench-community.ts
import { mkdtempSync, rmSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { performance } from 'node:perf_hooks'
import { startStandin } from '../standin/app.ts'
import { threadComments } from '../ui/community/commentThreads.ts'
import type { CommunityComment } from '../ui/community/communityRecords.ts'
import { bench, CHAT_WORLD_ENV, keepToLoopback, launchChromium, median, percentile, servePages, signInWithPassword, standinInitScript } from './bench-support/pages.ts'

// ---- Threading ----

function comment(id: number, replyTo: number, root: number): CommunityComment {
  return {
    id: String(id),
    userId: String(1000 + (id % 50)),
    publicUserId: '',
    name: `用户${id % 50}`,
    avatarUrl: '',
    replyUserId: replyTo ? String(1000 + (replyTo % 50)) : '',
    replyName: '',
    replyCommentId: replyTo ? String(replyTo) : '',
    rootId: String(root || id),
    content: `评论 ${id}`,
    createTime: null,
    likeCount: 0,
    likeStatus: false,
    replyCount: 0,
  }
}

const comments: CommunityComment[] = []
for (let i = 1; i <= 10_000; i += 1) {
  if (i % 5 === 1) comments.push(comment(i, 0, 0))
  else if (i % 97 === 0) comments.push(comment(i, 900_000 + i, 900_000 + (i % 7)))
  else {
    const root = i - (i % 5) + 1
    comments.push(comment(i, i % 5 === 2 ? root : i - 1, root))
  }
}
const runs: number[] = []
for (let i = 0; i < 15; i += 1) {
  const started = performance.now()
  threadComments(comments)
  runs.push(performance.now() - started)
}
bench('thread_comments_10k_ms', median(runs), 'ms', 2)

// ---- Feed scrolling ----

const keyDir = mkdtempSync(join(tmpdir(), 'orvane-bench-community-keys-'))
const pages = await servePages('community', CHAT_WORLD_ENV)
const standin = await startStandin({ port: 0, keyDir, quiet: true, browserOrigins: [pages.origin] })
const browser = await launchChromium({ gpu: true })
try {
  await fetch(`${standin.url}/__control/community-feed-size`, { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify({ count: 1000 }) })
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 } })
  await keepToLoopback(context)
  await context.addInitScript(`${standinInitScript(standin, keyDir)}
  `)
  const page = await context.newPage()
  page.on('pageerror', (error) => console.error(`bench: page error: ${error.message}`))
  await signInWithPassword(page, pages.origin, '13800000001')
  await page.locator('.side-nav [data-tab="community"]').click()
  await page.getByTestId('community-feed').getByTestId('community-post').first().waitFor({ timeout: 30_000 })

  if (process.env.BENCH_DEBUG) await page.evaluate('globalThis.__benchSeconds = 20')
  // Passed as text: the page runs it as written, without the helpers the TypeScript runner adds.
  const result = (await page.evaluate(`new Promise((resolve) => {
    const scroller = document.querySelector('[data-testid="community-feed"]')
    const intervals = []
    let last = performance.now()
    const deadline = last + (Number(globalThis.__benchSeconds) || 120) * 1000
    function step(now) {
      intervals.push(now - last)
      last = now
      scroller.scrollTop += 120
      const atEnd = scroller.scrollTop + scroller.clientHeight >= scroller.scrollHeight - 2
      if ((atEnd && document.querySelector('.community-pane__end')) || now > deadline) {
        resolve({ intervals: intervals.slice(1), loaded: document.querySelector('.community-pane__end') !== null })
        return
      }
      requestAnimationFrame(step)
    }
    requestAnimationFrame(step)
  })`)) as { intervals: number[]; loaded: boolean }
  if (!result.loaded) console.error('bench: the feed did not reach its end in time')
  if (process.env.BENCH_DEBUG) console.error(await page.evaluate(`JSON.stringify({ cards: document.querySelectorAll('[data-testid="community-post"]').length, height: document.querySelector('[data-testid="community-feed"]').scrollHeight, top: document.querySelector('[data-testid="community-feed"]').scrollTop })`), result.intervals.length)
  bench('community_feed_scroll_p95_frame_ms', percentile(result.intervals, 95), 'ms')
} finally {
  await browser.close()
  await pages.close()
  await standin.close()
  rmSync(keyDir, { recursive: true, force: true })
}
