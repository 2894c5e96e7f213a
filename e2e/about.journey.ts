// Announcements, the user's reports and the about page in the browser build: the popup shown once and
// its page marked read with none of its markup running, a report decided by the platform, the policy
// pages and the feedback form with pictures and a refused submission.
import { resolve } from 'node:path'
import { DEMO, expect, framesRendered, test, toastShown, type Page } from './fixtures'

const SCREENS = resolve(import.meta.dirname, '../build/e2e/screens')

test.beforeEach(async ({ control }) => {
  await control('reset')
})

/** Neither the page nor any frame ran the announcement's script or its error handler. */
async function nothingRan(page: Page): Promise<void> {
  const titles = await page.evaluate(() => [document.title, ...[...document.querySelectorAll('iframe')].map((frame) => frame.contentDocument?.title ?? '')])
  for (const title of titles) expect(title).not.toMatch(/ran/)
}

async function waitHome(page: Page): Promise<void> {
  await expect(page.getByTestId('home-user-name')).toHaveText(DEMO.nickname, { timeout: 30_000 })
}

test('announcements: the popup shows once, its page marks it read, and its markup never runs', async ({ signedInPage: page, control }) => {
  // The signed-in page asks for its popup once; that question must be answered before the popup is
  // set, or a late answer shows it there and marks it seen before the new page life asks.
  await expect
    .poll(async () => (await control<{ path: string }[]>('requests')).some((call) => call.path === '/app/announcement/popup'), { timeout: 30_000 })
    .toBe(true)
  await control('announcement-popup', { id: '3004' })
  // A new page life asks for the popup again.
  await page.reload()
  await waitHome(page)
  const popup = page.getByTestId('announcement-popup')
  await expect(popup).toBeVisible()
  await expect(popup.getByRole('heading', { name: '平台服务规范更新' })).toBeVisible()
  const body = popup.frameLocator('iframe')
  await expect(body.locator('table td', { hasText: '接单时长' })).toBeVisible()
  await expect(body.locator('a', { hasText: '完整规范' })).toHaveAttribute('href', 'https://orvane.test/rules')
  await expect(body.locator('img[alt="活动地图"]')).toHaveCount(1)
  expect(await body.locator('script, [onerror]').count()).toBe(0)
  expect(await body.locator('a', { hasText: '不会被打开的链接' }).getAttribute('href')).toBeNull()
  // The content is longer than the popup: both buttons, and the body at its largest.
  await expect(popup.getByRole('button', { name: '查看详情' })).toBeVisible()
  expect(await popup.locator('.announcement-popup__body').evaluate((el) => el.getBoundingClientRect().height)).toBe(360)
  await nothingRan(page)
  await popup.getByRole('button', { name: '我知道了' }).click()
  await expect(popup).toBeHidden()

  // Seen once: the next page life asks again but shows nothing.
  const asked = page.waitForResponse((response) => response.url().includes('/app/announcement/popup'))
  await page.reload()
  await waitHome(page)
  await asked
  await framesRendered(page)
  await expect(popup).toBeHidden()

  // The list: 3004 unread, with the two banners above it.
  await page.locator('.side-nav [data-tab="chats"]').click()
  await page.locator('[data-entry="announcements"]').click()
  const sheet = page.getByTestId('detail-sheet')
  await expect(sheet.locator('.detail-sheet__title')).toHaveText('平台公告')
  await expect(sheet.locator('.announcement-banner__title')).toHaveText('星陨战场春季赛报名开启')
  await expect(sheet.locator('.announcement-banner__dot')).toHaveCount(2)
  const row = sheet.locator('[data-announcement-id="3004"]')
  await expect(row.getByLabel('未读')).toBeVisible()
  // The banner without a cover stays an ordinary entry.
  await expect(sheet.locator('[data-announcement-id="3003"]')).toBeVisible()
  await row.click()
  await expect(sheet.locator('.detail-sheet__title')).toHaveText('平台服务规范更新')
  const article = sheet.frameLocator('iframe')
  await expect(article.locator('blockquote')).toContainText('请文明交流')
  await expect(article.locator('img[alt="活动地图"]')).toHaveJSProperty('complete', true)
  await nothingRan(page)
  await sheet.getByRole('button', { name: '返回' }).click()
  await expect(row.getByLabel('未读')).toHaveCount(0)
  const read = await page.evaluate(() => localStorage.getItem(`announcement_read_v1::${localStorage.getItem('im_user_id') ?? ''}`))
  expect(JSON.parse(read ?? '[]')).toContain('3004')
  await row.click()
  await expect(sheet.locator('.detail-sheet__title')).toHaveText('平台服务规范更新')
  await page.screenshot({ path: resolve(SCREENS, 'about-announcement-page.png') })
})

test('reports: a report the platform decided shows its result', async ({ signedInPage: page, control }) => {
  await control('report-decide', { phone: DEMO.phone, banDurationCode: '7d', publicReply: '已对该账号作出处理' })
  await page.evaluate(() => window.dispatchEvent(new CustomEvent('bv:open-detail-sheet', { detail: { kind: 'myReports' } })))
  const sheet = page.getByTestId('detail-sheet')
  await expect(sheet.locator('.detail-sheet__title')).toHaveText('我的举报')
  await expect(sheet.locator('.detail-sheet__subtitle')).toHaveText('处理进度与处罚结果')
  const row = sheet.locator('.my-report-row').first()
  await expect(row).toContainText('辱骂骚扰')
  await expect(row).toContainText('已核实')
  await row.click()
  await expect(sheet.locator('.detail-sheet__title')).toHaveText('举报详情')
  const detail = sheet.getByTestId('report-detail')
  await expect(detail).toContainText('举报已核实')
  await expect(detail).toContainText('处理结果：封禁7 天')
  await expect(detail).toContainText('已对该账号作出处理')
  await expect(detail).not.toContainText('证据截图')
  await page.screenshot({ path: resolve(SCREENS, 'about-report-detail.png') })
})

test('about: policy pages without a platform, feedback with pictures, and a refused submission keeps the form', async ({ signedInPage: page, control }) => {
  await page.getByTitle('更多', { exact: true }).click()
  await page.getByRole('menuitem', { name: '关于' }).click()
  const pane = page.getByTestId('about-pane')
  await expect(pane).toBeVisible()
  // No "检查更新" in a browser; the pane opens on the user agreement.
  await expect(pane.locator('[data-about-key="update"]')).toHaveCount(0)
  await pane.locator('[data-about-key="privacy_policy"]').click()
  await expect(pane.locator('.about-page__title')).toHaveText('隐私政策')
  await expect(pane.frameLocator('iframe').locator('h1')).toHaveText('隐私政策')
  const pages = await control<{ query: Record<string, string> }[]>('requests', { path: '/app/setting/page' })
  const privacy = pages.filter((request) => request.query.key === 'privacy_policy')
  expect(privacy).toHaveLength(1)
  expect(privacy[0].query).not.toHaveProperty('platform')

  await pane.locator('[data-about-key="feedback"]').click()
  const panel = pane.getByTestId('feedback-panel')
  await expect(panel).toContainText('还没有反馈记录')
  await panel.getByTestId('feedback-submit').click()
  await toastShown(page, '请填写反馈内容')
  expect(await control('requests', { path: '/app/setting/feedback', method: 'POST' })).toHaveLength(0)

  const picture = (name: string) => ({ name, mimeType: 'image/png', buffer: Buffer.from('89504e470d0a1a0a0000000d4948445200000001000000010806000000', 'hex') })
  await panel.getByTestId('feedback-file-input').setInputFiles([picture('one.png'), picture('two.png')])
  await expect(panel.locator('.feedback-image')).toHaveCount(2)
  expect(await control('requests', { path: '/app/resource/oss/upload' })).toHaveLength(0)
  await panel.getByTestId('feedback-content').fill('订单页偶尔白屏')
  await panel.getByTestId('feedback-submit').click()
  await toastShown(page, '反馈已提交，我们会认真查看')
  await expect(panel.locator('.feedback-entry')).toContainText('订单页偶尔白屏')
  expect(await control('requests', { path: '/app/resource/oss/upload' })).toHaveLength(2)
  const [sent] = await control<{ body: Record<string, unknown> }[]>('requests', { path: '/app/setting/feedback', method: 'POST' })
  expect(sent.body).toMatchObject({ platform: 'web', appBuild: null, content: '订单页偶尔白屏' })
  expect(JSON.parse(String(sent.body.imagesJson))).toHaveLength(2)

  // The server does not take the next one: the failure shows and the text stays.
  await control('feedback-answer', { answerFalse: true })
  await panel.getByTestId('feedback-content').fill('第二条反馈')
  await panel.getByTestId('feedback-submit').click()
  await toastShown(page, '提交反馈失败')
  await expect(panel.getByTestId('feedback-content')).toHaveValue('第二条反馈')
  await expect(panel.locator('.feedback-entry')).toHaveCount(1)
  await page.screenshot({ path: resolve(SCREENS, 'about-feedback.png') })
})
