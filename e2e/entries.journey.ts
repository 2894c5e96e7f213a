// Views opened from places other than their own tab, on a freshly signed-in home: a moment from a
// community notice before 社区 was ever opened, and the report sheet from the chat header and from the
// strip on 首页 (it has no tab of its own).
import { agreeBefore, DEMO2, expect, openConversation, signInBySession, test } from './fixtures'

test.beforeEach(async ({ control }) => {
  await control('reset')
})

test('entries: a community notice opens its moment as 帖子详情 before 社区 was ever opened', async ({ signedInPage: page, control }) => {
  await control('community-interact', { action: 'like' })
  await page.locator('.side-nav [data-tab="chats"]').click()
  await page.locator('.conv-pane__tile', { hasText: '社区互动' }).click()
  const notice = page.getByTestId('community-notice-pane').getByTestId('community-notice').first()
  await expect(notice).toContainText('赞了你的动态')
  await notice.click()
  const sheet = page.getByTestId('detail-sheet')
  await expect(sheet.locator('.detail-sheet__title')).toHaveText('帖子详情')
  await expect(sheet).not.toContainText('占位')
  await expect(page.locator('[data-pane="community"]')).toHaveCount(0)
})

test('entries: 举报违规 in the chat header opens the report sheet with its reasons and the peer', async ({ signedInPage: page }) => {
  await openConversation(page, `C2C${DEMO2.id}`)
  await page.getByTestId('header-more').click()
  await page.getByTestId('header-menu').locator('[data-action="report"]').click()
  const sheet = page.getByRole('dialog', { name: '举报违规' })
  await expect(sheet.locator('.report-dialog__reason').first()).toContainText('诈骗')
  await expect(sheet.locator('.report-dialog__nickname')).toHaveText(DEMO2.nickname)
})

test('entries: the report strip on 首页 opens the report sheet that asks for the account', async ({ signedInPage: page }) => {
  await page.locator('.report-strip').click()
  const sheet = page.getByRole('dialog', { name: '举报违规' })
  await expect(sheet.locator('.report-dialog__reason')).toHaveCount(3)
  await expect(sheet.locator('.report-dialog__account')).toBeVisible()
})

test('entries: 首页 signed in in a short window fills the grown window with cards before any scroll', async ({ page, webUrl }) => {
  await page.setViewportSize({ width: 1280, height: 420 })
  await agreeBefore(page)
  await signInBySession(page, webUrl)
  const cards = page.getByTestId('provider-card')
  await expect(cards.first()).toBeVisible()
  const before = await cards.count()
  await page.setViewportSize({ width: 1280, height: 1400 })
  // The grid takes enough lines to reach the pane's bottom (or every card there is), without a scroll.
  await expect
    .poll(async () =>
      page.getByTestId('masters-pane').evaluate((pane) => {
        const shown = [...pane.querySelectorAll('[data-testid="provider-card"]')]
        const bottom = Math.max(...shown.map((card) => card.getBoundingClientRect().bottom))
        return bottom >= pane.getBoundingClientRect().bottom || shown.length >= 30
      }),
    )
    .toBe(true)
  expect(await cards.count()).toBeGreaterThan(before)
})
