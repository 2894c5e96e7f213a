// The Me rail against the stand-in: the daily check-in and the real-name check, buying a premium number
// with beans, claiming an order bought outside, and the referral programme with its poster.
import { readFileSync } from 'node:fs'
import { DEMO, DEMO2, agreeBefore, expect, signInBySession, test, toastShown, type Control, type LoggedRequest, type Page } from './fixtures'

const SCREENS = 'build/e2e/screens'

async function requestsTo(control: Control, path: string, method = 'POST'): Promise<LoggedRequest[]> {
  return control<LoggedRequest[]>('requests', { path, method })
}

async function enterFundPassword(page: Page, password = '123456'): Promise<void> {
  const dialog = page.locator('.fund-password')
  await expect(dialog).toBeVisible()
  await dialog.locator('input').fill(password)
  await dialog.locator('.fund-password__submit').click()
}

test('me: the daily check-in, then the real-name check of a wallet that needs one', async ({ signedInPage: page, control }) => {
  await page.getByTestId('me-entry-growth').click()
  const button = page.getByTestId('growth-check-in')
  await expect(button).toHaveText('签到 +5')
  await button.click()
  await toastShown(page, '签到成功，成长值 +5')
  await expect(button).toHaveText('已签到')
  await expect(button).toBeDisabled()

  await control('wallet-set', { userId: DEMO.id, walletStatus: '1', kycStatus: '', realName: '' })
  await page.getByTestId('me-entry-kyc').click()
  await expect(page.getByTestId('me-kyc')).toBeVisible()
  await page.getByTestId('kyc-name').fill('张三')
  await page.getByTestId('kyc-id').fill('110105194912310021')
  await page.getByTestId('kyc-submit').click()
  await toastShown(page, '身份证号码格式不正确')
  expect(await requestsTo(control, '/app/wallet/kyc/submit')).toHaveLength(0)

  await page.getByTestId('kyc-id').fill('11010519491231002x')
  await expect(page.getByTestId('kyc-id')).toHaveValue('11010519491231002X')
  await page.getByTestId('kyc-submit').click()
  await expect(page.getByRole('dialog', { name: '实名认证成功' })).toBeVisible()
  const [submit] = await requestsTo(control, '/app/wallet/kyc/submit')
  expect(submit).toMatchObject({ body: { realName: '张三', idCard: '11010519491231002X' }, decrypted: true })
  await page.screenshot({ path: `${SCREENS}/me-kyc-approved.png` })
  await page.getByTestId('kyc-done').click()
  await expect(page.getByTestId('kyc-status-card')).toContainText('实名认证已完成')
  await page.screenshot({ path: `${SCREENS}/me-kyc-done.png` })
})

test('me: a premium number bought with beans replaces the account number', async ({ signedInPage: page, control }) => {
  await page.getByTestId('me-entry-premium-id').click()
  await expect(page.getByTestId('premium-current')).toHaveText(DEMO.username)
  await page.getByTestId('premium-search').fill('520')
  const card = page.getByTestId('premium-card').filter({ hasText: '520520' })
  await expect(card).toBeVisible()
  await expect(page.getByTestId('premium-card')).toHaveCount(1)
  await page.screenshot({ path: `${SCREENS}/me-premium-store.png` })
  await card.getByTestId('premium-preview').click()
  await expect(page.getByRole('dialog', { name: '购买靓号' })).toBeVisible()
  await page.getByTestId('premium-buy').click()
  await enterFundPassword(page)
  await toastShown(page, '已更换为 520520')
  const [purchase] = await requestsTo(control, '/app/premiumId/purchase')
  expect(purchase.body).toEqual({ poolId: '503', fundPassword: '123456' })
  await expect(page.getByTestId('premium-current')).toHaveText('520520')
  await page.getByTestId('premium-history-tab').click()
  await expect(page.getByTestId('premium-history')).toContainText('由 orvane_demo1 更换')
  await expect(page.getByTestId('me-entry-premium-id')).toHaveAttribute('title', '靓号 · 已拥有')
  await page.screenshot({ path: `${SCREENS}/me-premium-history.png` })
})

test('me: binding an order bought outside', async ({ signedInPage: page, control }) => {
  await page.getByTestId('me-entry-bind-order').click()
  const field = page.getByTestId('bind-order-no')
  await expect(field).toBeFocused()
  await field.fill(' AB 12-34 ')
  await field.press('Enter')
  await toastShown(page, '已绑定，订单已关联到你的账号')
  const [bind] = await requestsTo(control, '/app/service-orders/external/bind')
  expect(bind.query).toEqual({ externalOrderNo: 'AB12-34' })
  expect(bind.body ?? {}).toEqual({})
  await expect(page.getByTestId('detail-sheet')).toBeVisible()
  await page.keyboard.press('Escape')
  await expect(page.getByTestId('detail-sheet')).toBeHidden()
  await field.fill('CLAIMED-01')
  await page.getByTestId('bind-order-submit').click()
  const notice = page.getByTestId('bind-order-notice')
  await expect(notice).toContainText('该订单已被认领')
  await page.screenshot({ path: `${SCREENS}/me-bind-claimed.png` })
  await notice.getByRole('button', { name: '我知道了' }).click()
  await expect(field).toBeFocused()
})

test("me: a provider's referral list and poster", async ({ page, control, webUrl }) => {
  await control('captcha', { enabled: false })
  await agreeBefore(page)
  await signInBySession(page, webUrl, DEMO2)
  await page.getByTestId('me-entry-referral').click()
  const list = page.getByTestId('referral-invitees')
  await expect(list.locator('li').first()).toBeVisible()
  await expect(page.getByTestId('me-referral')).toContainText('共 25 位直属好友')
  await expect(page.getByTestId('me-referral')).toContainText('永久抽成销售额 15%')
  await page.getByTestId('referral-poster-open').click()
  const poster = page.getByTestId('referral-poster')
  await expect(poster.getByAltText('推广海报')).toBeVisible()
  await page.screenshot({ path: `${SCREENS}/me-referral-poster.png` })
  const [download] = await Promise.all([page.waitForEvent('download'), page.getByTestId('poster-save').click()])
  expect(download.suggestedFilename()).toMatch(/^sorvel_referral_\d+\.png$/)
  const bytes = readFileSync((await download.path()) as string)
  expect(bytes.subarray(1, 4).toString('latin1')).toBe('PNG')
  await toastShown(page, '海报已保存')
})
