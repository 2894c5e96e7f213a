// What every browser journey imports: `test` and `expect` of Playwright's runner with this app's fixtures.
//
// Writing a journey: add e2e/<area>.journey.ts (any folder under e2e/), then
//
//   import { test, expect, DEMO } from './fixtures'
//
//   test('orders: a paid order shows in the list', async ({ signedInPage: page, control, webUrl }) => {
//     await control('some-control', { ... })          // set the stand-in up (POST /__control/<name>)
//     await page.getByTestId('open-orders').click()
//     await expect(page.getByTestId('order-row')).toHaveCount(1)
//   })
//
// - Every journey gets a fresh browser context (empty storage) whose pages talk to the stand-in of its
//   worker: each worker has its own stand-in (own port, own key pair), the journeys of one worker run one
//   after the other, in no fixed order (journeys of one file spread over the workers). So a journey may
//   change the stand-in but puts back what others rely on (a `finally` with the area's restore control,
//   or a `test.beforeEach` that sets the switches the area's journeys read), and never assumes a fresh one.
// - Every request that is not to loopback fails (Chromium's own fence, playwright.config.ts). An uncaught
//   exception in a page fails the journey unless it calls `allowPageErrors()`.
// - Wait on the condition you check (web-first `expect(locator)`, `expect.poll`), never on a fixed time.
//   To show that something did NOT happen, first wait for a later thing that does happen after it
//   (`framesRendered(page)` after an input, a later event, or the page clock: `page.clock`).
// - The view a journey ends on is saved as build/e2e/screens/<file>-<title>.png: look at it. A failed
//   journey also keeps a trace (`npx playwright show-trace <zip>`) under build/e2e/results/.
// - Fixtures: `page`, `context` (Playwright's), `webUrl` (the served build), `standin` (url, port, the
//   running stand-in), `control(name, body)`, `chatWorldUrl`, `agreed` (a page that has consented before),
//   `signedInPage` (DEMO signed in from a session the stand-in issued, on home), `allowPageErrors()`.
//   Helpers: `agreeBefore`, `signInBySession` (any journey not about the sign-in form), `signInByPassword`
//   (the form), `framesRendered`, the demo accounts `DEMO` and `DEMO2`.
import { mkdirSync, mkdtempSync, rmSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join, relative, resolve } from 'node:path'
import { test as base, expect, type Browser, type BrowserContext, type Locator, type Page } from '@playwright/test'
import { startStandin, type Standin } from '../standin/app'
import { buildRuntimePayload } from '../tools/runtime-config/payload'

export { expect }
export type { Page }

const SCREENS_DIR = resolve(import.meta.dirname, '../build/e2e/screens')
const LOOPBACK_HOSTS = new Set(['127.0.0.1', 'localhost', '[::1]', '::1'])

/** The demo accounts of standin/fixtures/accounts.json that journeys sign in with. */
export const DEMO = { id: '1790000000000000001', phone: '13800000001', username: 'orvane_demo1', password: 'orvane-demo', nickname: '演示用户一' }
export const DEMO2 = { id: '1790000000000000002', phone: '13800000002', username: 'orvane_demo2', password: 'orvane-demo', nickname: '演示用户二' }

/** One request as the stand-in logged it (control `requests`). */
export interface LoggedRequest {
  method: string
  path: string
  query: Record<string, string>
  body: Record<string, unknown> | undefined
}

export type Control = <T = unknown>(name: string, body?: Record<string, unknown>) => Promise<T>

export interface WorkerStandin {
  url: string
  port: number
  chatWorldUrl: string
  /** The runtime configuration payload that points a page at this stand-in. */
  payload: string
  standin: Standin
}

interface WorkerFixtures {
  workerStandin: WorkerStandin
}

interface JourneyFixtures {
  webUrl: string
  standin: WorkerStandin
  control: Control
  chatWorldUrl: string
  allowPageErrors: () => void
  /** The first page, in a profile that agreed to the privacy guide and the terms before. */
  agreed: Page
  /** The first page with DEMO signed in from a session the stand-in issued, showing home. */
  signedInPage: Page
  journeyGuard: void
}

function isLoopback(url: string): boolean {
  try {
    const parsed = new URL(url)
    if (parsed.protocol === 'data:' || parsed.protocol === 'blob:' || parsed.protocol === 'about:') return true
    return LOOPBACK_HOSTS.has(parsed.hostname)
  } catch {
    return false
  }
}

function screenName(file: string, title: string): string {
  const stem = relative(resolve(import.meta.dirname), file).replace(/\.journey\.ts$/, '')
  return `${stem}-${title}`.replace(/[^\p{L}\p{N}._-]+/gu, '-').replace(/-+/g, '-').slice(0, 150)
}

/** Marks the profile of `page` as one that agreed to the privacy guide and the terms before. */
export async function agreeBefore(page: Page, extra: Record<string, string> = {}): Promise<void> {
  await page.addInitScript((values) => {
    // Embedded pages (mini programs) are other origins in sandboxed frames: the consent is the app's own.
    if (window !== window.top) return
    localStorage.setItem('privacy_consent_v1', 'granted')
    localStorage.setItem('protocol_agreed', '1')
    // Seeded once, so that a value the page changes later survives a reload.
    for (const [key, value] of Object.entries(values)) {
      if (localStorage.getItem(`seeded:${key}`) === null) {
        localStorage.setItem(key, value)
        localStorage.setItem(`seeded:${key}`, '1')
      }
    }
  }, extra)
}

/** Signs `account` in by password from the sign-in view and waits for home: for journeys about that form (the others start from `signInBySession`). */
export async function signInByPassword(page: Page, webUrl: string, account: { phone: string; password: string; nickname: string } = DEMO): Promise<void> {
  await page.goto(webUrl)
  await page.locator('.login-tabs [data-mode="password"]').click()
  await page.locator('input[name="account"]').fill(account.phone)
  await page.locator('input[name="password"]').fill(account.password)
  await page.locator('.login-submit').click()
  await expect(page.getByTestId('home-user-name')).toHaveText(account.nickname, { timeout: 30_000 })
}

/** An account a journey can be signed in as: its stand-in user id and the name home shows for it. */
export interface JourneyAccount {
  id: string
  nickname: string
}

/** The stand-in of this worker process (one per worker), for helpers that are handed no fixture. */
let workerStandinOfProcess: WorkerStandin | null = null

/**
 * Opens the app on `page` with `account` signed in from a session the stand-in issued, the way a page
 * starts again after a password sign-in: the tokens, the chat signature and the grant are in the page's
 * storage before it loads, and the start-up resumes that session (user reload, chat login) to home.
 * Journeys about the sign-in form itself use `signInByPassword`. The session is stored once, on the
 * next load: a later reload finds what the page made of it (refreshed tokens, a sign-out).
 */
export async function signInBySession(page: Page, webUrl: string, account: JourneyAccount = DEMO): Promise<void> {
  if (!workerStandinOfProcess) throw new Error('no stand-in in this worker')
  const tokens = workerStandinOfProcess.standin.state.issueSession(account.id)
  const values: Record<string, string> = {
    access_token: tokens.access_token,
    refresh_token: tokens.refresh_token,
    user_sig: tokens.user_sig,
    im_user_id: tokens.im_user_id,
    // What the app stores after a password sign-in (its GRANT_PASSWORD).
    last_grant_type: 'frontendPassword',
  }
  await page.addInitScript(
    ({ origin, marker, values }) => {
      if (window !== window.top || location.origin !== origin || localStorage.getItem(marker) !== null) return
      for (const [key, value] of Object.entries(values)) localStorage.setItem(key, value)
      localStorage.setItem(marker, '1')
    },
    { origin: new URL(webUrl).origin, marker: `journey-session:${tokens.access_token}`, values },
  )
  await page.goto(webUrl, { waitUntil: 'commit' })
  await homeShown(page, account)
}

/**
 * Waits until a page that (re)loads with a stored session has been through the start-up (line, base
 * configuration, user reload, chat login) to home. It waits for home itself, not for the page's load
 * event as well: home can show before every picture and preloaded module of the page has arrived. Its
 * limit is what the load and home had together.
 */
export async function homeShown(page: Page, account: JourneyAccount = DEMO): Promise<void> {
  await expect(page.getByTestId('home-user-name')).toHaveText(account.nickname, { timeout: 60_000 })
}

/**
 * Records what the page shows only for a moment, in order, one list per page life: the text of every
 * toast (`window.__journeyToasts`, on screen for two seconds) and the two lines of every reward the
 * reward layer plays (`window.__journeyRewards`, on screen while its animation runs), each with whether
 * its animation stage was playing. A loaded machine can spend that long between two looks.
 */
function recordPassingViews(): void {
  if (window !== window.top) return
  const life = Math.random()
  const toasts: string[] = []
  const rewards: { lines: string[]; playing: boolean }[] = []
  Object.defineProperty(window, '__journeyToasts', { value: { life, shown: toasts } })
  Object.defineProperty(window, '__journeyRewards', { value: { life, shown: rewards } })
  let lastReward = ''
  new MutationObserver((records) => {
    for (const record of records) {
      for (const node of record.addedNodes) {
        if (!(node instanceof Element)) continue
        // A toast can arrive inside a larger inserted block, not only as an item of its own.
        for (const item of node.matches('.toast-item') ? [node] : node.querySelectorAll('.toast-item')) toasts.push(item.textContent ?? '')
      }
    }
    const layer = document.querySelector('[data-testid="reward-layer"]')
    if (!layer) {
      lastReward = ''
      return
    }
    const lines = [...layer.querySelectorAll('[data-testid="reward-headline"], [data-testid="reward-subline"]')].map((line) => (line.textContent ?? '').trim())
    const playing = layer.querySelector('.reward-stage canvas') !== null
    const key = JSON.stringify([lines, playing])
    if (key !== lastReward) rewards.push({ lines, playing })
    lastReward = key
  }).observe(document, { childList: true, subtree: true, characterData: true })
}

/** Per page and record: the page life and the index of the last entry a look matched in it. */
const passingCursors = new WeakMap<Page, Map<string, { life: number; index: number }>>()

type PassingLook =
  | { record: '__journeyToasts'; text: string }
  | { record: '__journeyRewards'; lines: string[]; playing: boolean }

/**
 * Waits until the view `look` describes is on screen, or was recorded after the entry the previous look
 * of this page life at the same record matched (so a view that came and went between two looks counts,
 * and an entry matched once never counts again).
 */
async function passingViewShown(page: Page, look: PassingLook, message: string, timeout?: number): Promise<void> {
  const cursors = passingCursors.get(page) ?? new Map<string, { life: number; index: number }>()
  passingCursors.set(page, cursors)
  await expect
    .poll(
      async () => {
        const cursor = cursors.get(look.record)
        const seen = await page.evaluate(
          ({ look, cursor }) => {
            const same = (a: string[], b: string[]) => a.length === b.length && a.every((line, at) => line === b[at])
            const matches = (entry: unknown): boolean => {
              if (look.record === '__journeyToasts') return typeof entry === 'string' && entry.includes(look.text)
              const reward = entry as { lines: string[]; playing: boolean }
              return same(reward.lines, look.lines) && (reward.playing || !look.playing)
            }
            let visible: boolean
            if (look.record === '__journeyToasts') {
              visible = [...document.querySelectorAll('.toast-item')].some((item) => (item.textContent ?? '').includes(look.text) && item.checkVisibility())
            } else {
              const layer = document.querySelector('[data-testid="reward-layer"]')
              const lines = [...(layer?.querySelectorAll('[data-testid="reward-headline"], [data-testid="reward-subline"]') ?? [])].map((line) => (line.textContent ?? '').trim())
              visible = !!layer && layer.checkVisibility() && matches({ lines, playing: layer.querySelector('.reward-stage canvas') !== null })
            }
            const record = (window as unknown as Record<string, { life: number; shown: unknown[] } | undefined>)[look.record]
            if (!record) return { visible, life: 0, index: -1 }
            const from = cursor && cursor.life === record.life ? cursor.index + 1 : 0
            const index = record.shown.findIndex((entry, at) => at >= from && matches(entry))
            return { visible, life: record.life, index }
          },
          { look, cursor },
        )
        if (seen.index >= 0) cursors.set(look.record, { life: seen.life, index: seen.index })
        return seen.visible || seen.index >= 0
      },
      { message, timeout },
    )
    .toBe(true)
}

/**
 * Waits until a toast with this text is on screen, or one was shown after the toast the previous
 * `toastShown` of this page life matched.
 */
export async function toastShown(page: Page, text: string): Promise<void> {
  await passingViewShown(page, { record: '__journeyToasts', text }, `a toast "${text}"`)
}

/**
 * Waits until the reward layer shows exactly these lines (headline, then subline), with its animation
 * stage playing unless `playing` is false, now or since the reward the previous `rewardShown` of this
 * page life matched.
 */
export async function rewardShown(page: Page, lines: string[], { playing = true, timeout }: { playing?: boolean; timeout?: number } = {}): Promise<void> {
  await passingViewShown(page, { record: '__journeyRewards', lines, playing }, `a reward ${JSON.stringify(lines)}${playing ? ' playing' : ''}`, timeout)
}

/** The requests the stand-in saw to this path with this method, oldest first. */
export async function requestsTo(control: Control, path: string, method = 'POST'): Promise<LoggedRequest[]> {
  return control<LoggedRequest[]>('requests', { path, method })
}

/**
 * The row of the order list with this text. The list is virtual (only the rows near the view are in the
 * page), so it scrolls down until the row is drawn.
 */
export async function orderRow(list: Locator, testId: string, text: string): Promise<Locator> {
  const row = list.getByTestId(testId).filter({ hasText: text })
  const scroller = list.locator('.order-list__rows')
  await expect(async () => {
    if ((await row.count()) > 0) return
    await scroller.evaluate((element) => element.scrollBy(0, element.clientHeight / 2))
    throw new Error(`no order row "${text}" yet`)
  }).toPass({ timeout: 15_000 })
  return row
}

/**
 * Opens a buyer's order from its row and answers the detail sheet. Twice in loaded runs a click on a row
 * opened nothing (the list had moved by then); the click is repeated, as a user would, while no sheet
 * is open.
 */
export async function openBuyerOrder(page: Page, list: Locator, title: string): Promise<Locator> {
  const row = await orderRow(list, 'buyer-order-row', title)
  const sheet = page.getByTestId('order-detail')
  await clickUntilShown(row, sheet)
  return sheet
}

/**
 * Clicks `target` until `shown` is visible, clicking again only while it is not. A list that is still
 * settling (a virtual list taking its scroll back, rows drawn again as they are measured) can move the
 * row between the press and the release, and a person would simply click again.
 */
export async function clickUntilShown(target: Locator, shown: Locator): Promise<void> {
  await expect(async () => {
    if (!(await shown.isVisible())) await target.click({ timeout: 3000 })
    await expect(shown).toBeVisible({ timeout: 3000 })
  }).toPass({ timeout: 30_000 })
}

/**
 * As DEMO, the buyer: confirms the seeded ongoing order "铂金上钻石 · 2 星", reviews it with five stars and
 * accepts the offer of a thank-you gift, so the gift picker for DEMO2 is open. Answers the order's id.
 */
export async function reviewOrderAndOpenGiftPicker(page: Page): Promise<string> {
  await page.getByTestId('me-entry-orders').click()
  const list = page.locator('[data-testid="order-list"][data-side="buyer"]')
  await list.locator('[data-tab="ongoing"]').click()
  const sheet = await openBuyerOrder(page, list, '铂金上钻石 · 2 星')
  const orderId = (await sheet.getAttribute('data-order-id')) ?? ''
  await sheet.getByTestId('order-primary').click()
  await page.getByRole('button', { name: '确定确认' }).click()
  await toastShown(page, '已确认完成，款项将结算给大神')
  await expect(sheet.getByTestId('order-primary')).toHaveText('评价大神')
  await sheet.getByTestId('order-primary').click()
  const review = page.getByTestId('review-dialog')
  await expect(review.getByTestId('review-rating')).toHaveText('5 星')
  await review.getByTestId('review-submit').click()
  await page.getByRole('button', { name: '送礼物' }).click()
  await expect(page.getByTestId('gift-picker').getByRole('heading', { name: `送给 ${DEMO2.nickname}` })).toBeVisible()
  return orderId
}

/** Types the fund password into its dialog and submits it. */
export async function enterFundPassword(page: Page, password = '123456'): Promise<void> {
  const dialog = page.locator('.fund-password')
  await expect(dialog).toBeVisible()
  await dialog.locator('input').fill(password)
  await dialog.locator('.fund-password__submit').click()
}

/**
 * Resolves once the page has drawn two more frames: the later marker a "nothing changed" check waits for
 * after an input, since a reaction to the input (its handlers and the view update they cause) is on the
 * screen by then.
 */
export async function framesRendered(page: Page): Promise<void> {
  await page.evaluate(() => new Promise<void>((resolve) => requestAnimationFrame(() => requestAnimationFrame(() => resolve()))))
}

/**
 * The row of the open chats list with this id, drawn: a row outside the virtual list's window (a row
 * that moved to the top while the list was scrolled down, say) is found by scrolling from the top.
 */
export async function shownConversationRow(page: Page, id: string): Promise<Locator> {
  const list = page.getByTestId('conversation-list')
  const row = page.locator(`.conv-row[data-conversation-id="${id}"]`).first()
  if ((await row.count()) === 0) {
    await list.evaluate((el) => el.scrollTo({ top: 0 }))
    await framesRendered(page)
  }
  for (let step = 0; step < 40 && (await row.count()) === 0; step += 1) {
    await list.evaluate((el) => el.scrollBy({ top: 320 }))
    await framesRendered(page)
  }
  return row
}

/**
 * Clicks a row of the open chats list, scrolling the list until the row is drawn, and waits for its
 * conversation to open. A row that moves while the list settles after sign-in can lose a click (press
 * and release land on different rows), so the click is repeated until the conversation opens.
 */
export async function clickConversationRow(page: Page, id: string): Promise<void> {
  const row = await shownConversationRow(page, id)
  await expect(async () => {
    await row.click()
    await expect(page.locator(`.message-list[data-conversation-id="${id}"]`)).toBeAttached({ timeout: 3000 })
  }).toPass({ timeout: 30_000 })
}

/** Opens the chats tab and there the conversation with this id. */
export async function openConversation(page: Page, id: string): Promise<void> {
  await page.locator('.side-nav [data-tab="chats"]').click()
  await expect(page.locator('.conv-row').first()).toBeVisible()
  await clickConversationRow(page, id)
}

export const test = base.extend<JourneyFixtures, WorkerFixtures>({
  workerStandin: [
    // eslint-disable-next-line no-empty-pattern
    async ({}, use) => {
      const dir = mkdtempSync(join(tmpdir(), 'orvane-journey-'))
      const keyDir = join(dir, 'keys')
      // The one web build's origin is the browser origin this stand-in's controls and chat world answer.
      const webUrl = process.env.ORVANE_JOURNEY_WEB_URL
      const standin = await startStandin({ port: 0, keyDir, quiet: true, browserOrigins: webUrl ? [new URL(webUrl).origin] : [] })
      try {
        workerStandinOfProcess = {
          url: standin.url,
          port: standin.port,
          chatWorldUrl: `ws://127.0.0.1:${standin.port}/chat-world`,
          payload: buildRuntimePayload({ baseUrl: standin.url, standinKeyDir: keyDir }),
          standin,
        }
        await use(workerStandinOfProcess)
      } finally {
        workerStandinOfProcess = null
        await standin.close()
        rmSync(dir, { recursive: true, force: true })
      }
    },
    { scope: 'worker' },
  ],

  // eslint-disable-next-line no-empty-pattern
  webUrl: async ({}, use) => {
    const url = process.env.ORVANE_JOURNEY_WEB_URL
    if (!url) throw new Error('no web build: run the journeys through playwright.config.ts (make test-e2e)')
    await use(url)
  },

  standin: async ({ workerStandin }, use) => use(workerStandin),

  chatWorldUrl: async ({ workerStandin }, use) => use(workerStandin.chatWorldUrl),

  control: async ({ workerStandin }, use) => {
    await use(async <T>(name: string, body: Record<string, unknown> = {}) => {
      const response = await fetch(`${workerStandin.url}/__control/${name}`, { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(body) })
      const answer = (await response.json()) as { ok: boolean; value: T; error?: string }
      if (!answer.ok) throw new Error(`control ${name}: ${answer.error}`)
      return answer.value
    })
  },

  // eslint-disable-next-line no-empty-pattern
  allowPageErrors: async ({}, use, testInfo) => use(() => void pageErrorsAllowed.add(testInfo.testId)),

  // Runs around every journey: the worker's stand-in back at its seed (a switch an earlier journey of the
  // worker flipped must not reach this one), the loopback fence, the stand-in's payload on every page,
  // uncaught page errors, and the screenshot of the view the journey ends on.
  journeyGuard: [
    async ({ context, page, workerStandin }, use, testInfo) => {
      workerStandin.standin.state.resetToSeed()
      // Chromium itself refuses every address that is not loopback (playwright.config.ts); what it
      // refused is noted on the journey.
      const blocked: string[] = []
      context.on('requestfailed', (request) => {
        if (!isLoopback(request.url())) blocked.push(request.url())
      })
      await context.addInitScript(
        ({ payload, chatWorldUrl }) => {
          const page = globalThis as unknown as Record<string, unknown>
          page.__ORVANE_JOURNEY_RUNTIME_PAYLOAD__ = payload
          page.__ORVANE_CHAT_WORLD_URL__ = chatWorldUrl
        },
        { payload: workerStandin.payload, chatWorldUrl: workerStandin.chatWorldUrl },
      )
      await context.addInitScript(recordPassingViews)
      const pageErrors: Error[] = []
      const watch = (p: Page) => p.on('pageerror', (error) => pageErrors.push(error))
      context.on('page', watch)
      watch(page)

      await use()

      if (!page.isClosed()) {
        mkdirSync(SCREENS_DIR, { recursive: true })
        const path = join(SCREENS_DIR, `${screenName(testInfo.file, testInfo.title)}.png`)
        await page.screenshot({ path }).catch(() => {})
      }
      if (blocked.length > 0) testInfo.annotations.push({ type: 'blocked', description: blocked.slice(0, 5).join(', ') })
      const allowed = pageErrorsAllowed.has(testInfo.testId)
      pageErrorsAllowed.delete(testInfo.testId)
      if (pageErrors.length > 0 && !allowed && testInfo.status === testInfo.expectedStatus) {
        throw new Error(`uncaught page error: ${pageErrors[0].stack ?? pageErrors[0].message}`)
      }
    },
    { auto: true },
  ],

  agreed: async ({ page }, use) => {
    await agreeBefore(page)
    await use(page)
  },

  signedInPage: async ({ page, webUrl }, use) => {
    await agreeBefore(page)
    await signInBySession(page, webUrl)
    await use(page)
  },
})

/** Journeys of this worker that called allowPageErrors(). */
const pageErrorsAllowed = new Set<string>()

/**
 * A second browser profile pointed at this worker's stand-in like the journey's own page (the stand-in's
 * payload and chat world; loopback only, as every profile of the browser), for a second user of the
 * same conversation or order.
 */
export async function otherProfile(browser: Browser, standin: WorkerStandin): Promise<BrowserContext> {
  const context = await browser.newContext()
  await context.addInitScript(
    ({ payload, chatWorldUrl }) => {
      const scope = globalThis as unknown as Record<string, unknown>
      scope.__ORVANE_JOURNEY_RUNTIME_PAYLOAD__ = payload
      scope.__ORVANE_CHAT_WORLD_URL__ = chatWorldUrl
    },
    { payload: standin.payload, chatWorldUrl: standin.chatWorldUrl },
  )
  await context.addInitScript(recordPassingViews)
  return context
}

/** A page of `account` signed in on a profile of its own (closed with the returned context). */
export async function signedInElsewhere(browser: Browser, standin: WorkerStandin, webUrl: string, account: JourneyAccount): Promise<{ context: BrowserContext; page: Page }> {
  const context = await otherProfile(browser, standin)
  const page = await context.newPage()
  await agreeBefore(page)
  await signInBySession(page, webUrl, account)
  return { context, page }
}

