// The masters marketplace and the mini programs in the browser build against the stand-in: filters and
// search, the stored first page, the provider sheet, the ranking, and the isolated web entry and weather.
import { resolve } from 'node:path'
import { DEMO2, agreeBefore, expect, framesRendered, homeShown, signInBySession, test, type LoggedRequest, type Page } from './fixtures'

const SCREENS = resolve(import.meta.dirname, '../build/e2e/screens')

test.beforeEach(async ({ control }) => {
  await control('reset')
})

async function cardsShown(page: Page): Promise<void> {
  await expect(page.getByTestId('provider-card').first()).toBeVisible({ timeout: 15_000 })
}

function pageRequests(control: <T>(name: string, body?: Record<string, unknown>) => Promise<T>): Promise<LoggedRequest[]> {
  return control<LoggedRequest[]>('requests', { path: '/app/providers/page', method: 'GET' })
}

test('market: a game change drops the zone in one request, and the search sends and records its keyword', async ({ signedInPage: page, control }) => {
  await cardsShown(page)
  const filters = page.locator('.masters-filter')
  await filters.locator('[data-game-id="101"]').click()
  await filters.getByRole('radiogroup', { name: '区服' }).getByRole('button', { name: 'QQ区' }).click()
  await expect.poll(async () => (await pageRequests(control)).some((r) => r.query.zoneId === '1011')).toBe(true)
  await control('clear-requests')
  await filters.locator('[data-game-id="102"]').click()
  await expect.poll(async () => (await pageRequests(control)).length).toBe(1)
  await framesRendered(page)
  const [changed] = await pageRequests(control)
  expect(changed.query.gameId).toBe('102')
  expect(changed.query.zoneId).toBeUndefined()

  await control('clear-requests')
  await page.getByTestId('masters-search').fill('  Foo ')
  await expect.poll(async () => (await pageRequests(control)).map((r) => r.query.keyword)).toContain('foo')
  // The history entry lands 2 s after the last keystroke (the page clock runs on its own here).
  await page.waitForTimeout(2300)
  await page.getByTestId('masters-search').fill('')
  await expect(page.getByTestId('masters-search-history')).toContainText('搜索记录')
  await expect(page.getByTestId('masters-search-history').getByRole('button', { name: 'Foo', exact: true })).toBeVisible()
  await page.screenshot({ path: `${SCREENS}/market-search-history.png` })
})

test('market: a reload within ten minutes shows the stored cards before any page request', async ({ signedInPage: page, control }) => {
  await cardsShown(page)
  await page.screenshot({ path: `${SCREENS}/market-masters.png` })
  await control('clear-requests')
  // The reload goes through the whole start-up again (user reload, chat login) before home shows.
  await page.reload({ waitUntil: 'commit' })
  await homeShown(page)
  await cardsShown(page)
  await framesRendered(page)
  expect(await pageRequests(control)).toHaveLength(0)
})

test('market: the provider sheet shows its tabs, favourites, and "聊一聊" opens the chat with that provider', async ({ signedInPage: page, control }) => {
  await cardsShown(page)
  await page.getByTestId('provider-card').first().click()
  const sheet = page.getByTestId('provider-profile')
  await expect(sheet.getByRole('tablist', { name: '大神主页分区' }).getByRole('tab')).toHaveText(['陪', '练', '评价', '社区'])
  await sheet.getByTestId('provider-favorite').click()
  await expect(sheet.getByTestId('provider-favorite')).toContainText('取消收藏')
  // The toast "已收藏" is up for 2 s only; the request and the flipped button are what last.
  await expect.poll(async () => (await control<LoggedRequest[]>('requests', { path: '/app/provider/favorite', method: 'POST' })).length).toBe(1)
  await sheet.getByRole('tab', { name: '评价' }).click()
  await expect(sheet.getByTestId('provider-review')).toHaveCount(3)
  await sheet.getByRole('button', { name: /查看全部 18 条评价/ }).click()
  await expect(sheet.getByTestId('provider-review')).toHaveCount(12)
  await page.screenshot({ path: `${SCREENS}/market-provider-sheet.png` })

  await page.evaluate((id) => window.dispatchEvent(new CustomEvent('bv:open-detail-sheet', { detail: { kind: 'provider', publicUserId: id } })), 'OV10002')
  await expect(page.getByTestId('provider-profile').getByText(DEMO2.nickname).first()).toBeVisible()
  await page.getByTestId('provider-profile').getByTestId('provider-chat').click()
  await expect(page.locator('[data-pane="chats"]')).toBeVisible()
  await expect(page.locator('[data-pane="chats"]')).toContainText(DEMO2.nickname)
})

test('market: the ranking popover, the full ranking and a two-row rating month without podium', async ({ signedInPage: page, control }) => {
  await cardsShown(page)
  await control('clear-requests')
  await page.getByTestId('masters-rank').hover()
  const popover = page.getByRole('dialog', { name: '大神排行榜' })
  await expect(popover.getByTestId('rank-podium')).toBeVisible()
  await expect(popover.locator('.rank-list__medal')).toHaveText(['🥈', '🥇', '🥉'])
  const ranks = await control<LoggedRequest[]>('requests', { path: '/app/providers/rank' })
  expect(ranks[0].query).toMatchObject({ metric: 'orders', period: 'day', limit: '5' })
  await page.screenshot({ path: `${SCREENS}/market-rank-popover.png` })

  await popover.getByRole('button', { name: '查看完整榜单' }).click()
  const sheet = page.getByTestId('detail-sheet')
  await expect(sheet).toContainText('大神排行榜')
  await expect.poll(async () => (await control<LoggedRequest[]>('requests', { path: '/app/providers/rank' })).some((r) => r.query.limit === '50')).toBe(true)
  await sheet.getByRole('tab', { name: '评分榜' }).click()
  await sheet.getByRole('tab', { name: '月榜' }).click()
  await expect(sheet.getByTestId('rank-row')).toHaveCount(2)
  await expect(sheet.getByTestId('rank-podium')).toHaveCount(0)
  await page.screenshot({ path: `${SCREENS}/market-rank-sheet.png` })
})

test('market: mini programs list only safe entries, isolate the web page and show the weather', async ({ signedInPage: page }) => {
  await page.locator('.side-nav [data-tab="mini-programs"]').click()
  await expect(page.getByTestId('mini-program-count')).toHaveText('共 5 个')
  // The small headings read as written, not shouted in capitals.
  await expect(page.locator('.mini__head .mini__eyebrow')).toHaveText('My Mini Programs', { useInnerText: true })
  await expect(page.locator('.mini__list .mini__eyebrow')).toHaveText('Programs', { useInnerText: true })
  await expect(page.getByTestId('mini-program-card')).not.toContainText(['AI 助手', '工作台', '脚本入口', '数据入口'])
  await page.getByTestId('mini-program-card').filter({ hasText: '开黑助手' }).click()
  const frame = page.getByTestId('mini-program-frame')
  await expect(frame).toHaveAttribute('sandbox', 'allow-scripts allow-same-origin allow-forms allow-popups')
  await expect(frame).toHaveAttribute('referrerpolicy', 'no-referrer')
  await expect(frame).not.toHaveAttribute('allow', /camera/)
  const inner = page.frameLocator('[data-testid="mini-program-frame"]')
  await expect(inner.getByText('parent: blocked')).toBeVisible()
  await expect(inner.getByText('bridge: blocked')).toBeVisible()
  await page.screenshot({ path: `${SCREENS}/market-mini-web.png` })

  await page.getByTestId('mini-program-card').filter({ hasText: '天气' }).click()
  await expect(page.getByTestId('weather-panel')).toContainText('杭州')
  await expect(page.getByTestId('weather-temperature')).toHaveText('25°')
  await page.screenshot({ path: `${SCREENS}/market-weather.png` })
})

test('market: the weather service failing shows its error face with "重试"', async ({ page, webUrl, control }) => {
  await control('weather-mode', { mode: 'error500' })
  await agreeBefore(page)
  await signInBySession(page, webUrl)
  await page.locator('.side-nav [data-tab="mini-programs"]').click()
  await page.getByTestId('mini-program-card').filter({ hasText: '天气' }).click()
  await expect(page.getByTestId('weather-panel')).toContainText('天气接口请求失败（500）')
  await expect(page.getByTestId('weather-panel').getByRole('button', { name: '重试' })).toBeVisible()
  await page.screenshot({ path: `${SCREENS}/market-weather-error.png` })
})
