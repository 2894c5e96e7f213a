// The wallet against the stand-in: opening a wallet in steps, a bean recharge by QR code through a lost
// poll, a withdrawal and a transfer whose answers are lost (booked once), and membership by beans and QR.
import { DEMO, DEMO2, agreeBefore, expect, homeShown, signInBySession, test, toastShown, type Control, type Page, enterFundPassword, requestsTo } from './fixtures'

async function openWallet(page: Page): Promise<void> {
  await page.getByTestId('me-entry-wallet').click()
  await expect(page.getByTestId('me-wallet')).toBeVisible()
}

test('wallet: a wallet without fund password opens in steps', async ({ signedInPage: page, control }) => {
  await control('wallet-set', { userId: DEMO.id, walletStatus: '0', kycStatus: '', fundPassword: null })
  await openWallet(page)
  await expect(page.getByText('三步开通你的钱包')).toBeVisible()
  await expect(page.getByTestId('wallet-setup-progress')).toHaveText('0/3')

  await page.getByRole('button', { name: '立即开通' }).click()
  await expect(page.getByTestId('wallet-setup-progress')).toHaveText('1/3')
  const opens = await requestsTo(control, '/app/wallet/open')
  expect(opens.map((request) => request.body)).toEqual([{}])

  await page.getByRole('button', { name: '去设置' }).click()
  await expect(page.getByRole('dialog', { name: '设置资金密码' })).toBeVisible()
  await page.getByTestId('fund-new').fill('246802')
  await page.getByTestId('fund-confirm').fill('246802')
  await page.getByTestId('fund-send').click()
  await toastShown(page, '短信验证码已发送至绑定手机号')
  const codes = await control<{ code: string; purpose: string }[]>('security-codes', { userId: DEMO.id })
  await page.getByTestId('fund-code').fill(codes.filter((entry) => entry.purpose === 'fundPassword').at(-1)?.code ?? '')
  await page.getByTestId('fund-submit').click()
  await toastShown(page, '资金密码已设置')
  await expect(page.getByTestId('wallet-setup-progress')).toHaveText('2/3')
})

test('wallet: a bean recharge by QR code survives a lost poll and books once', async ({ signedInPage: page, control }) => {
  await openWallet(page)
  await expect(page.getByTestId('wallet-balance')).toHaveText(/1288\.50/)
  await page.getByTestId('wallet-recharge').click()
  const amount = page.getByTestId('recharge-amount')
  await amount.fill('12.345ab')
  await expect(amount).toHaveValue('12.34')
  await page.getByTestId('recharge-submit').click()
  await expect(page.getByAltText('支付二维码')).toBeVisible()
  await page.screenshot({ path: 'build/e2e/screens/wallet-recharge-qr-stage.png' })
  const [create] = await requestsTo(control, '/app/wallet/recharge/create')
  expect(create.body).toEqual({ amountCents: 1234, payChannel: 'alipay', platform: 'pc', requestId: expect.stringMatching(/\S/) })

  const [order] = await control<{ orderNo: string }[]>('pay-orders', { userId: DEMO.id, kind: 'recharge' })
  const orderPath = `/app/wallet/recharge/${order.orderNo}`
  await control('clear-requests')
  await control('lose-answer', { path: orderPath, method: 'GET' })
  // The lost poll and one after it: the wait went on.
  await expect.poll(async () => (await requestsTo(control, orderPath, 'GET')).length, { timeout: 20_000 }).toBeGreaterThanOrEqual(2)
  await expect(page.getByTestId('recharge-pay')).toBeVisible()

  await control('pay-order', { orderNo: order.orderNo, status: 'paid' })
  await toastShown(page, '充值成功')
  await expect(page.getByTestId('wallet-balance')).toHaveText(/1300\.84/)
  const first = page.getByTestId('wallet-log-row').first()
  await expect(first).toContainText('钱包充值')
  await expect(first.locator('strong').last()).toHaveText(/^\+\s*12\.34$/)
  await expect(first.locator('strong').last().locator('img[alt="金豆"]')).toBeVisible()
  // The row's detail opens on the first click, though its dialog loads only then.
  await first.click()
  await expect(page.getByRole('dialog', { name: '流水详情' })).toContainText('1300.84')
  expect((await control<{ balanced: boolean }>('money-audit')).balanced).toBe(true)
})

test('wallet: a withdrawal and a transfer whose answers are lost are booked once', async ({ page, control, webUrl }) => {
  await agreeBefore(page)
  await signInBySession(page, webUrl, DEMO2)
  await openWallet(page)
  await page.getByTestId('wallet-income').click()
  await expect(page.getByTestId('income-panel')).toBeVisible()

  await page.getByTestId('income-withdraw').click()
  await page.getByTestId('withdraw-amount').fill('100')
  await page.getByTestId('tax-notice-tick').check()
  await page.getByTestId('withdraw-preview-button').click()
  await expect(page.getByTestId('withdraw-fee')).toHaveText('¥2.00')
  await expect(page.getByTestId('withdraw-tax')).toHaveText('¥2.40')
  await expect(page.getByTestId('withdraw-actual')).toHaveText('¥95.60')

  await control('lose-answer', { path: '/app/wallet/withdraw/apply' })
  await page.getByTestId('withdraw-confirm').click()
  await enterFundPassword(page)
  await toastShown(page, '提现结果确认中，已刷新提现记录')
  // Summary and records reload before the button works again; the records already show the one withdrawal.
  await expect(page.getByTestId('withdraw-confirm')).toBeEnabled()
  // Five seeded records and the new one.
  const records = page.getByTestId('withdraw-record')
  await expect(records).toHaveCount(6)
  await expect(records.first()).toContainText('¥100.00')
  await page.getByTestId('withdraw-confirm').click()
  await enterFundPassword(page)
  await toastShown(page, '提现申请已提交')
  await expect(records).toHaveCount(6)
  const applies = await requestsTo(control, '/app/wallet/withdraw/apply')
  expect(applies).toHaveLength(2)
  expect(applies[0].body?.requestId).toBeTruthy()
  expect(applies[1].body?.requestId).toBe(applies[0].body?.requestId)

  await page.getByTestId('income-transfer').click()
  await page.getByTestId('transfer-amount').fill('50')
  await control('lose-answer', { path: '/app/wallet/income/transfer' })
  await page.getByTestId('transfer-continue').click()
  await enterFundPassword(page)
  await toastShown(page, '转入结果确认中，已刷新余额')
  await page.getByTestId('transfer-continue').click()
  await enterFundPassword(page)
  await toastShown(page, '已转入消费账户')
  const transfers = await requestsTo(control, '/app/wallet/income/transfer')
  expect(transfers).toHaveLength(2)
  expect(transfers[1].body?.requestId).toBe(transfers[0].body?.requestId)
  await expect(page.getByTestId('wallet-balance')).toHaveText(/570\.00/)
  const audit = await control<{ balanced: boolean }>('money-audit')
  expect(audit.balanced).toBe(true)
  await page.getByTestId('tab-records').click()
})

// The membership entry belongs to providers: the buyer becomes one before the page is loaded again.
async function openMember(page: Page, control: Control): Promise<void> {
  await control('home-provider', { userId: DEMO.id, provider: true })
  await page.reload()
  await homeShown(page)
  await page.getByTestId('me-entry-member').click()
  await expect(page.getByTestId('member-host')).toBeVisible()
}

test('membership: bean payment, once even when the pay answer is lost', async ({ signedInPage: page, control }) => {
  await openMember(page, control)
  await expect(page.getByTestId('member-subtitle')).toHaveText('尚未开通')
  await expect(page.getByTestId('member-quota')).toContainText('大神服务额度')
  await page.screenshot({ path: 'build/e2e/screens/wallet-membership-page.png', fullPage: true })
  await page.getByTestId('member-buy').click()
  await expect(page.getByTestId('purchase-price')).toHaveText('¥19.90')
  await page.screenshot({ path: 'build/e2e/screens/wallet-membership-purchase-dialog.png' })
  // An agreement opens on the first click, its sanitised frame loaded only then; Escape closes it alone.
  await page.getByRole('button', { name: '《权益服务协议》' }).click()
  const agreement = page.getByRole('dialog', { name: '会员服务协议' })
  await expect(agreement.frameLocator('iframe').getByText('会员服务协议示例。')).toBeVisible()
  await page.keyboard.press('Escape')
  await expect(agreement).toBeHidden()
  await page.getByRole('button', { name: '金豆支付开通' }).click()
  await enterFundPassword(page)
  await toastShown(page, '权益已开通')
  const [create] = await requestsTo(control, '/app/member/pay/order/create')
  expect(create).toMatchObject({ body: { planId: 'p1m', payChannel: 'balance', platform: 'pc' }, decrypted: true })
  const [pay] = await requestsTo(control, '/app/member/pay/order/balance')
  expect(pay).toMatchObject({ decrypted: true })

  // Renewal: the answer of the bean payment is lost; the order tells it was paid, and nothing is paid twice.
  await expect(page.getByTestId('member-buy')).toHaveText('续费权益')
  await expect(page.getByTestId('member-subtitle')).toContainText(' · 有效期至 ')
  await page.screenshot({ path: 'build/e2e/screens/wallet-membership-active.png', fullPage: true })
  await control('lose-answer', { path: '/app/member/pay/order/balance' })
  await page.getByTestId('member-buy').click()
  await page.getByRole('button', { name: '金豆支付续费' }).click()
  await enterFundPassword(page)
  // The first purchase's toast may still be showing, so the renewal is known done by its second order
  // and by the ledger, which must have booked it exactly once.
  await expect.poll(async () => (await requestsTo(control, '/app/member/pay/order/create')).length).toBe(2)
  const audit = () => control<{ balanced: boolean; balances: Record<string, number> }>('money-audit')
  await expect.poll(async () => (await audit()).balances[`consumption:${DEMO.id}`]).toBe(128850 - 1990 - 3000)
  await toastShown(page, '权益已开通')
  const settled = await audit()
  expect(settled.balanced).toBe(true)
  expect(settled.balances[`consumption:${DEMO.id}`]).toBe(128850 - 1990 - 3000)
})

test('membership: by QR code with a countdown, confirmed when the order reads "PAID"', async ({ signedInPage: page, control }) => {
  await page.clock.install()
  await openMember(page, control)
  await expect(page.getByTestId('member-buy')).toBeVisible()
  // With the clock paused no frame is drawn, so clicks go in as events (Playwright waits for frames).
  await page.clock.pauseAt(Date.now() + 60_000)
  await page.getByTestId('member-buy').dispatchEvent('click')
  await page.getByRole('button', { name: '支付宝开通' }).dispatchEvent('click')
  await expect(page.getByAltText('支付二维码')).toBeVisible()
  await page.screenshot({ path: 'build/e2e/screens/wallet-membership-qr-stage.png' })
  const countdown = page.getByTestId('member-qr-countdown')
  await expect(countdown).toHaveText('支付完成后自动确认 · 5:00')
  await page.clock.runFor(1000)
  await expect(countdown).toHaveText('支付完成后自动确认 · 4:59')
  const [order] = await control<{ orderNo: string }[]>('pay-orders', { userId: DEMO.id, kind: 'member' })
  await control('pay-order', { orderNo: order.orderNo, status: 'PAID' })
  await page.clock.runFor(2500)
  await toastShown(page, '权益已开通')
  await page.clock.resume()
  await expect(page.getByTestId('member-qr')).toBeHidden()
})
