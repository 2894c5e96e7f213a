// Money paths whose first answer is lost: the stand-in applies the request and drops the connection, the
// user does what the screen then offers (press again, or read the refreshed state), and the ledger shows
// one charge. Each path of the table loses exactly one answer of its own request.
import { DEMO, openConversation, DEMO2, expect, homeShown, test, toastShown, rewardShown, reviewOrderAndOpenGiftPicker, type Control, type Page, enterFundPassword, requestsTo } from './fixtures'

interface Audit {
  balanced: boolean
  balances: Record<string, number>
}

const BEANS = `consumption:${DEMO.id}`
/** The priced sticker pack "跳跳球" (9.90 beans), which DEMO does not own. */
const PRICED_PACK = '1790000000000000102'

/** Picks a gift in the open gift picker and confirms it with the fund password. */
async function pickGift(page: Page, giftId: string): Promise<void> {
  await page.getByTestId('gift-picker').getByTestId(`gift-${giftId}`).click()
  await enterFundPassword(page)
}

/** The contract of DEMO's provider application, made when the application entered the contract phase. */
async function onboardingContractNo(control: Control): Promise<string> {
  const state = await control<{ application: { contractNo?: string } | null }>('onboarding-state', { phone: DEMO.phone })
  const contractNo = state.application?.contractNo
  if (!contractNo) throw new Error('the application has no contract')
  return contractNo
}

interface MoneyPath {
  name: string
  /** The request whose first answer is lost. */
  path: string | ((control: Control) => Promise<string>)
  /** Opens the screen; runs before the answer is set to be lost. */
  open: (page: Page, control: Control) => Promise<void>
  /** Pays as the user would, including the retry the screen offers after the lost answer. */
  pay: (page: Page, control: Control, path: string) => Promise<void>
  /** The ledger account the payment books to or from, when it is not DEMO's beans. */
  account?: (control: Control) => Promise<string>
  /** What that account changed by, once. */
  delta: number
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
    delta: 5000,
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
    delta: -8850,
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
      await homeShown(page)
      await page.getByTestId('me-entry-premium-id').click()
      await expect(page.getByTestId('premium-current')).toHaveText('520520')
    },
    delta: -88800,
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
      await pickGift(page, '1')
      await toastShown(page, '送出礼物失败')
      // The picker stays open with the real balance; the user sends the same gift again.
      await pickGift(page, '1')
      await expect(page.getByTestId('gift-picker')).toBeHidden()
      const sends = await requestsTo(control, path)
      expect(sends).toHaveLength(2)
      expect(sends[1].body?.requestId).toBe(sends[0].body?.requestId)
    },
    delta: -100,
  },
  {
    name: 'a deposit whose pay order answer is lost makes one pay order, and paying it books the deposit once',
    path: async (control) => `/app/provider/contracts/${await onboardingContractNo(control)}/deposit/pay-orders`,
    open: async (page, control) => {
      // DEMO's application is approved up to the deposit.
      await control('onboarding-status', { phone: DEMO.phone, status: 'DEPOSIT_PENDING', hr: true })
      await page.getByTestId('me-entry-onboarding').click()
      const deposit = page.getByTestId('onboarding-deposit')
      await expect(deposit).toContainText('¥500.00')
      await deposit.getByRole('button', { name: '缴纳保证金并开通服务' }).click()
      await expect(page.getByTestId('deposit-pay-dialog')).toContainText('¥500.00')
    },
    pay: async (page, control, path) => {
      await page.getByTestId('deposit-go-pay').click()
      await enterFundPassword(page)
      // Making a pay order charges nothing: the lost answer reads as a failed one, and the user presses again.
      await toastShown(page, '创建保证金支付订单失败')
      await page.getByTestId('deposit-go-pay').click()
      await enterFundPassword(page)
      await expect(page.getByAltText('支付二维码')).toBeVisible()
      const creations = await requestsTo(control, path)
      expect(creations).toHaveLength(2)
      expect(creations[1].body?.requestId).toBeTruthy()
      expect(creations[1].body?.requestId).toBe(creations[0].body?.requestId)
      const orders = await control<{ orderNo: string }[]>('pay-orders', { userId: DEMO.id, kind: 'deposit' })
      expect(orders).toHaveLength(1)
      await control('pay-order', { orderNo: orders[0].orderNo, status: 'paid' })
      await toastShown(page, '保证金已缴纳，大神服务已开通')
      await expect(page.getByTestId('deposit-pay-dialog')).toBeHidden()
    },
    account: async (control) => `deposit:${await onboardingContractNo(control)}`,
    delta: 50000,
  },
  {
    name: 'a sticker pack whose purchase answer is lost is charged once, and buying it again only adds it',
    path: `/app/emoji/store/packs/${PRICED_PACK}/purchase`,
    open: async (page) => {
      await page.locator('.side-nav [data-tab="emoji"]').click()
      await expect(page.getByTestId('emoji-center').locator(`.emoji-center__card[data-pack-id="${PRICED_PACK}"]`)).toBeVisible()
    },
    pay: async (page, control, path) => {
      const card = page.getByTestId('emoji-center').locator(`.emoji-center__card[data-pack-id="${PRICED_PACK}"]`)
      await card.getByRole('button', { name: '购买' }).click()
      await page.getByRole('button', { name: '确认购买' }).click()
      await toastShown(page, '购买表情包失败')
      // The card still offers the purchase; the user buys again, and the pack the server already sold
      // is only added.
      await card.getByRole('button', { name: '购买' }).click()
      await page.getByRole('button', { name: '确认购买' }).click()
      await toastShown(page, '已添加到聊天面板')
      await expect(card.getByText('已拥有')).toBeVisible()
      expect(await requestsTo(control, path)).toHaveLength(2)
    },
    delta: -990,
  },
  {
    name: 'a thank-you gift whose answer is lost, then another gift the order refuses, is sent again under its first request id and charged once',
    path: '/app/gift/order/send',
    open: async (page) => {
      await reviewOrderAndOpenGiftPicker(page)
    },
    pay: async (page, control, path) => {
      await pickGift(page, '4')
      await toastShown(page, '送出礼物失败')
      // The user tries a smaller gift; the order already holds the first one, so it is refused.
      await pickGift(page, '1')
      await toastShown(page, '这一单已经送过礼物了')
      // Back to the first gift: the server knows its request and answers the payment it made.
      await pickGift(page, '4')
      await rewardShown(page, [`「比心」已送给 ${DEMO2.nickname}`, '你的好评和心意，TA 都会收到'])
      const sends = await requestsTo(control, path)
      expect(sends).toHaveLength(3)
      expect(sends[2].body?.requestId).toBe(sends[0].body?.requestId)
      expect(sends[1].body?.requestId).not.toBe(sends[0].body?.requestId)
    },
    delta: -1314,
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
    const account = money.account ? await money.account(control) : BEANS
    expect((after.balances[account] ?? 0) - (before.balances[account] ?? 0)).toBe(money.delta)
  })
}
