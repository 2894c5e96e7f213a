// The desk's badge centre as the provider demo account: a required field left empty is named, a filled
// form with picture evidence is sent once as {formData, evidenceOssIds} and shows under 申请记录 as under
// review, and a COMPANION badge reads as paused once the console suspends that service.
import { DEMO2, expect, requestsTo, signInBySession, test, toastShown, type Page } from './fixtures'

const PNG = Buffer.from('iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==', 'base64')

async function openBadges(page: Page): Promise<void> {
  await page.locator('[data-tab="provider-desk"]').click()
  await page.getByTestId('desk-menu-badges').click()
  await expect(page.getByTestId('badge-center').getByText('已点亮')).toBeVisible()
}

test('badges: apply with a form and evidence, then see it under review', async ({ agreed: page, webUrl, control }) => {
  await signInBySession(page, webUrl, DEMO2)
  await openBadges(page)
  await page.locator('[data-testid="badge-tile"][data-badge-id="305"]').click()
  const detail = page.getByTestId('badge-detail')
  await expect(detail).toContainText('段位认证')
  await detail.getByTestId('badge-apply-open').click()
  const form = page.getByTestId('badge-apply')
  await expect(form).toContainText('1–3 张，单张不超过 5MB')
  await expect(form.locator('[data-field="rankCode"]')).toContainText('请先选择游戏')

  await control('clear-requests')
  await form.getByTestId('badge-apply-submit').click()
  await toastShown(page, '请填写游戏')

  await form.getByRole('button', { name: '星陨战场' }).click()
  await form.getByRole('button', { name: '星耀' }).click()
  await form.getByTestId('badge-apply-submit').click()
  await toastShown(page, '请填写游戏昵称')
  await form.getByPlaceholder('与截图一致的游戏昵称').fill('夜行者')
  await form.getByTestId('badge-apply-submit').click()
  await toastShown(page, '请至少上传 1 张凭证图片')
  expect(await requestsTo(control, '/app/badges/305/apply', 'POST')).toEqual([])

  await form.getByTestId('badge-evidence-input').setInputFiles({ name: '段位.png', mimeType: 'image/png', buffer: PNG })
  await expect(form.locator('[data-testid="badge-evidence"][data-state="done"]')).toHaveCount(1)
  await form.getByTestId('badge-apply-submit').click()
  await toastShown(page, '申请已提交，请耐心等待审核')
  const [apply] = await requestsTo(control, '/app/badges/305/apply', 'POST')
  expect(apply.body).toMatchObject({ gameId: '101', formData: { rankCode: 'S-STAR', nickname: '夜行者' } })
  expect(apply.body?.formData).not.toHaveProperty('gameId')
  expect((apply.body?.evidenceOssIds as string[]).length).toBe(1)
  await expect(form).toBeHidden()

  await page.getByTestId('badge-tab-applications').click()
  const record = page.locator('[data-testid="badge-application"][data-badge-id="305"]')
  await expect(record).toContainText('审核中')
  await expect(page.getByTestId('badge-center')).toContainText('2 个申请正在审核')
})

test('badges: the COMPANION badge reads as paused while that service is suspended', async ({ agreed: page, webUrl, control }) => {
  await control('provider-console', { variant: 'companion-suspended' })
  await signInBySession(page, webUrl, DEMO2)
  await openBadges(page)
  await page.locator('[data-testid="badge-tile"][data-badge-id="306"]').click()
  const detail = page.getByTestId('badge-detail')
  await expect(detail.getByTestId('badge-ineligible')).toContainText('陪服务授权已暂停')
  await expect(detail.getByRole('button', { name: '暂不可申请' })).toBeDisabled()
})
