// Money paths whose first answer is lost: the stand-in applies the request and drops the connection, the
// user does what the screen then offers (press again, or read the refreshed state), and the ledger shows
// one charge. Each path of the table loses exactly one answer of its own request.
import { DEMO, openConversation, DEMO2, expect, test, toastShown, type Control, type Page, enterFundPassword, requestsTo } from './fixtures'

interface Audit {
  balanced: boolean
  balances: Record<string, number>
}

const BEANS = `consumption:${DEMO.id}`

interface MoneyPath {
  name: string
  /** The request whose first answer is lost. */
  path: string | ((control: Control) => Promise<string>)
  /** Opens the screen; runs before the answer is set to be lost. */
  open: (page: Page, control: Control) => Promise<void>
  /** Pays as the user would, including the retry the screen offers after the lost answer. */
  pay: (page: Page, control: Control, path: string) => Promise<void>
  /** What the beans account changed by, once. */
  beansDelta: number
}

const PATHS: MoneyPath[] = [
  {
    name: 'a bean recharge whose pay order answer is lost makes one pay order, booked once',
    path: '/app/wallet/recharge/create',
    open: async (page) => {
      await page.getByTestId('me-entry-wallet').click()
      await expect(page.getByTestId('me-wallet')).toBeVisible()
      await page.getByTestId('wallet-recharge').click()
      await page.getByTestId('recharge-amount').fill('50')
    },
    pay: async (page, control, path) => {
      await page.getByTestId('recharge-submit').click()
      // Nothing is charged by making a pay order: the lost answer reads as a failed one, and the user
      // presses again.
      await toastShown(page, '创建充值订单失败')
      await page.getByTestId('recharge-submit').click()
      await expect(page.getByAltText('支付二维码')).toBeVisible()
      const creations = await requestsTo(control, path)
      expect(creations).toHaveLength(2)
      expect(creations[1].body?.requestId).toBeTruthy()
      expect(creations[1].body?.requestId).toBe(creations[0].body?.requestId)
      const pending = (await control<{ orderNo: string; payStatus: string }[]>('pay-orders', { userId: DEMO.id, kind: 'recharge' })).filter((order) => order.payStatus === 'pending')
      expect(pending).toHaveLength(1)
      await control('pay-order', { orderNo: pending[0].orderNo, status: 'paid' })
      await toastShown(page, '充值成功')
    },
    beansDelta: 5000,
  },
  {
    name: 'a quote payment whose answer is lost is charged once, and its sheet then shows it paid',
    path: async (control) => {
      const quotes = await control<{ id: string; title: string; status: string }[]>('order-quotes')
      const quote = quotes.find((item) => item.title === '<b>夜猫</b>专属陪玩' && item.status === 'SENT')
      if (!quote) throw new Error('no seeded quote to pay')
      return `/app/order-quotes/${quote.id}/pay`
    },
    open: async (page) => {
      await page.getByTestId('me-entry-orders').click()
      const list = page.locator('[data-testid="order-list"][data-side="buyer"]')
      await list.getByTestId('order-list-quotes').click()
      await page.locator('.quote-list__card').filter({ hasText: '<b>夜猫</b>专属陪玩' }).click()
      await expect(page.getByTestId('order-quote-detail')).toBeVisible()
    },
    pay: async (page, control, path) => {
      const sheet = page.getByTestId('order-quote-detail')
      await sheet.locator('textarea').fill('晚上八点开')
      await sheet.getByRole('button', { name: '确认并支付' }).click()
      const dialog = page.getByRole('dialog', { name: '支付自定义订单' })
      await dialog.locator('input').first().fill('123456')
      await dialog.getByRole('button', { name: '确认支付' }).click()
      // The sheet reloads after the failure and shows what the server holds: paid, nothing to press again.
      await expect(sheet).toContainText('已支付，订单已生成')
      expect(await requestsTo(control, path)).toHaveLength(1)
    },
    beansDelta: -8850,
  },
  {
    name: 'a premium number whose purchase answer is lost is bought once, and a second press cannot buy it again',
    path: '/app/premiumId/purchase',
    open: async (page) => {
      await page.getByTestId('me-entry-premium-id').click()
      await page.getByTestId('premium-search').fill('520')
      await page.getByTestId('premium-card').filter({ hasText: '520520' }).getByTestId('premium-preview').click()
      await expect(page.getByRole('dialog', { name: '购买靓号' })).toBeVisible()
    },
    pay: async (page, control, path) => {
      await page.getByTestId('premium-buy').click()
      await enterFundPassword(page)
      await toastShown(page, '购买靓号失败')
      // The dialog is still open; the user tries once more and learns the number is gone.
      await page.getByTestId('premium-buy').click()
      await enterFundPassword(page)
      await toastShown(page, '该靓号已被购买或下架')
      expect(await requestsTo(control, path)).toHaveLength(2)
      await page.reload()
      await page.getByTestId('me-entry-premium-id').click()
      await expect(page.getByTestId('premium-current')).toHaveText('520520')
    },
    beansDelta: -88800,
  },
  {
    name: 'a chat gift whose payment answer is lost is sent again under the same request id and charged once',
    path: '/app/gift/send',
    open: async (page) => {
      await openConversation(page, `C2C${DEMO2.id}`)
      await page.getByRole('button', { name: '礼物', exact: true }).click()
      await expect(page.getByTestId('gift-picker')).toBeVisible()
    },
    pay: async (page, control, path) => {
      const picker = page.getByTestId('gift-picker')
      await picker.getByTestId('gift-1').click()
      await enterFundPassword(page)
      await toastShown(page, '送出礼物失败')
      // The picker stays open with the real balance; the user sends the same gift again.
      await picker.getByTestId('gift-1').click()
      await enterFundPassword(page)
      await expect(picker).toBeHidden()
      const sends = await requestsTo(control, path)
      expect(sends).toHaveLength(2)
      expect(sends[1].body?.requestId).toBe(sends[0].body?.requestId)
    },
    beansDelta: -100,
  },
]

test.beforeEach(async ({ control }) => {
  await control('reset')
})

for (const money of PATHS) {
  test(`money retry: ${money.name}`, async ({ signedInPage: page, control }) => {
    await money.open(page, control)
    const path = typeof money.path === 'string' ? money.path : await money.path(control)
    const before = await control<Audit>('money-audit')
    await control('clear-requests')
    await control('lose-answer', { path })
    await money.pay(page, control, path)
    const after = await control<Audit>('money-audit')
    expect(after.balanced).toBe(true)
    expect(after.balances[BEANS] - before.balances[BEANS]).toBe(money.beansDelta)
  })
}
