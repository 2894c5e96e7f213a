// Service orders against the stand-in: a provider accepts and proves an order and meets the accept limit,
// a buyer pays an order whose answer is lost (charged once, the sheet shows the paid order), and a buyer's
// thank-you gift after a review plays on the provider's open page.
import { DEMO, DEMO2, agreeBefore, expect, openBuyerOrder, orderRow, otherProfile, signInBySession, test, toastShown, rewardShown, reviewOrderAndOpenGiftPicker, type Control, type LoggedRequest, type Page, enterFundPassword, requestsTo } from './fixtures'

const SCREENSHOT_PNG = Buffer.from('iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==', 'base64')

test('orders: a provider accepts, uploads two start screenshots and meets the accept limit', async ({ page, control, webUrl }) => {
  await agreeBefore(page)
  await signInBySession(page, webUrl, DEMO2)
  await page.locator('.side-nav__tab[title="大神中心"]').click()
  // The provider centre opens on its overview; the orders are one section of its menu.
  await page.getByText('接单、履约、交结果').click()
  const list = page.locator('[data-testid="order-list"][data-side="provider"]')
  await expect(list).toBeVisible()
  await list.locator('[data-tab="todo"]').click()
  const card = await orderRow(list, 'provider-order-card', '钻石上星耀 · 5 星')
  await expect(card).toContainText('老板已付款，等待你接单')
  await card.click()

  const sheet = page.getByTestId('order-detail')
  await expect(sheet.getByTestId('order-hint')).toHaveText('老板已付款，等待你接单')
  await control('clear-requests')
  await sheet.getByTestId('order-primary').click()
  await toastShown(page, '已接单，记得上传服务凭证')
  const [accept] = await control<LoggedRequest[]>('requests', { method: 'POST' }).then((all) => all.filter((request) => request.path.endsWith('/actions')))
  expect(accept.body).toMatchObject({ action: 'ACCEPT', reason: '' })
  expect(typeof (accept.body as { version: unknown }).version).toBe('number')

  await sheet.getByTestId('proof-append-LOGIN').click()
  const dialog = page.getByTestId('proof-dialog')
  await dialog.getByTestId('proof-input').setInputFiles([
    { name: 'start-1.png', mimeType: 'image/png', buffer: SCREENSHOT_PNG },
    { name: 'start-2.png', mimeType: 'image/png', buffer: SCREENSHOT_PNG },
  ])
  await expect(dialog.getByTestId('proof-submit')).toHaveText('提交 2 张')
  await control('clear-requests')
  await dialog.getByTestId('proof-submit').click()
  await toastShown(page, '开局截图已上传 2 张')
  expect(await requestsTo(control, '/app/resource/oss/upload')).toHaveLength(2)
  const proofs = (await control<LoggedRequest[]>('requests', { method: 'POST' })).filter((request) => request.path.endsWith('/proofs'))
  expect(proofs).toHaveLength(1)
  expect(proofs[0].body).toMatchObject({ proofKind: 'LOGIN' })
  await page.screenshot({ path: 'build/e2e/screens/orders-provider-proofs.png' })

  // A third order in service is over the stand-in's limit: the next accept is answered 4291.
  await page.keyboard.press('Escape')
  await list.locator('[data-tab="todo"]').click()
  const other = await orderRow(list, 'provider-order-card', '铂金上钻石 · 4 星')
  await other.getByTestId('provider-card-main').click()
  await expect(page.getByText('同时接单已达上限')).toBeVisible()
  await expect(page.getByRole('button', { name: '去开通权益' })).toBeVisible()
})

test('orders: a buyer pays an order whose answer is lost and is charged once', async ({ signedInPage: page, control }) => {
  await page.getByTestId('me-entry-orders').click()
  const list = page.locator('[data-testid="order-list"][data-side="buyer"]')
  await expect(list).toBeVisible()
  await list.locator('[data-tab="todo"]').click()
  await list.getByTestId('buyer-order-row').first().click()
  const sheet = page.getByTestId('order-detail')
  await expect(sheet.getByTestId('order-primary')).toHaveText('去支付')
  const before = await control<{ balances: Record<string, number> }>('money-audit')
  const orderId = (await sheet.getAttribute('data-order-id')) ?? ''
  await control('lose-answer', { path: `/app/service-orders/${orderId}/pay` })
  await sheet.getByTestId('order-primary').click()
  await enterFundPassword(page)
  await expect(sheet.getByTestId('order-status')).toHaveText('匹配大神中')
  await expect(sheet.getByText('去支付')).toHaveCount(0)
  const after = await control<{ balanced: boolean; balances: Record<string, number> }>('money-audit')
  expect(after.balanced).toBe(true)
  expect(before.balances[`consumption:${DEMO.id}`] - after.balances[`consumption:${DEMO.id}`]).toBe(12800)
  expect(await requestsTo(control, `/app/service-orders/${orderId}/pay`)).toHaveLength(1)
})

/** A second browser profile pointed at this worker's stand-in, like the journey's own page. */
test('orders: a buyer confirms, reviews with 5 stars and thanks the provider with a gift', async ({ signedInPage: page, control, browser, standin, webUrl }) => {
  // The provider keeps the client open on home: the thank-you gift plays there without a reload.
  const providerContext = await otherProfile(browser, standin)
  try {
    const provider = await providerContext.newPage()
    await agreeBefore(provider)
    await signInBySession(provider, webUrl, DEMO2)
    await buyerThanksWithAGift(page, control, provider)
  } finally {
    await providerContext.close()
  }
})

async function buyerThanksWithAGift(page: Page, control: Control, provider: Page): Promise<void> {
  const orderId = await reviewOrderAndOpenGiftPicker(page)
  const picker = page.getByTestId('gift-picker')
  await control('clear-requests')
  await picker.getByTestId('gift-4').click()
  await enterFundPassword(page)
  // The gift is animated: its SVGA plays on the stage (two seconds) rather than the picture. The page
  // records what its reward layer showed, so an animation that ended between two looks still counts.
  await rewardShown(page, ['「比心」已送给 演示用户二', '你的好评和心意，TA 都会收到'])
  await page.screenshot({ path: 'build/e2e/screens/orders-review-gift.png' })
  const [sent] = await requestsTo(control, '/app/gift/order/send')
  expect((sent.body as { requestId: string }).requestId).toMatch(new RegExp(`^order-${orderId}-\\d+$`))
  const effects = await control<{ giftNo: string; rating: number; shown: boolean }[]>('gift-effects', { userId: DEMO2.id })
  expect(effects).toEqual([expect.objectContaining({ rating: 5 })])

  // The payment sends the provider an "ORDER_REVIEW_GIFT" business notice; the open page fetches the
  // pending effect, plays it and marks it shown.
  await rewardShown(provider, [`${DEMO.nickname} 送你「比心」`, '5 星好评 · 感谢你这一单的用心服务'], { playing: false, timeout: 30_000 })
  await provider.screenshot({ path: 'build/e2e/screens/orders-review-gift-provider.png' })
  const [fetched] = (await control<LoggedRequest[]>('requests', { method: 'GET' })).filter((request) => request.path === '/app/gift/order/effects/pending')
  expect(fetched).toBeDefined()
  await expect.poll(async () => (await control<{ shown: boolean }[]>('gift-effects', { userId: DEMO2.id })).map((effect) => effect.shown)).toEqual([true])
  const [shown] = await requestsTo(control, '/app/gift/order/effects/shown')
  expect(shown.body).toEqual({ giftNos: [effects[0].giftNo] })
  await expect(page.getByTestId('reward-layer')).toHaveCount(0, { timeout: 12_000 })
  await expect(provider.getByTestId('reward-layer')).toHaveCount(0, { timeout: 12_000 })
}

test('orders: a dispute with one failed evidence upload needs a second press and is withdrawn', async ({ signedInPage: page, control }) => {
  await page.getByTestId('me-entry-orders').click()
  const list = page.locator('[data-testid="order-list"][data-side="buyer"]')
  await list.locator('[data-tab="ongoing"]').click()
  const sheet = await openBuyerOrder(page, list, '语音陪玩 · 2 小时')
  const orderId = (await sheet.getAttribute('data-order-id')) ?? ''
  await sheet.getByRole('button', { name: '申请介入' }).click()
  const dialog = page.getByTestId('dispute-dialog')
  await dialog.getByTestId('dispute-reason').fill('大神迟迟不开局')
  await control('fail-next', { path: '/app/resource/oss/upload', code: 500, msg: '上传失败', times: 1 })
  await dialog.getByTestId('dispute-input').setInputFiles([
    { name: 'chat-1.png', mimeType: 'image/png', buffer: SCREENSHOT_PNG },
    { name: 'chat-2.png', mimeType: 'image/png', buffer: SCREENSHOT_PNG },
  ])
  await expect(dialog.getByTestId('dispute-warning')).toHaveText('有 1 份证据上传失败，已成功 1 份。可点击重试，或直接提交。')
  await control('clear-requests')
  await dialog.getByTestId('dispute-submit').click()
  await expect(dialog.getByTestId('dispute-submit')).toHaveText('仍然提交')
  await dialog.getByTestId('dispute-submit').click()
  await toastShown(page, '纠纷已提交，客服会尽快处理')
  const [opened] = await requestsTo(control, `/app/service-orders/${orderId}/disputes`)
  expect(opened.body).toMatchObject({ reason: '大神迟迟不开局', description: '大神迟迟不开局' })
  expect((opened.body as { evidenceOssIds: string[] }).evidenceOssIds).toHaveLength(1)
  await expect(sheet.getByTestId('order-status')).toHaveText('纠纷中')

  await sheet.getByRole('button', { name: '撤回纠纷' }).click()
  await page.locator('.workbench-dialog__input').fill('已和大神约好时间')
  await page.getByRole('button', { name: '下一步' }).click()
  await toastShown(page, '已撤回，订单恢复到纠纷前状态')
  await expect(sheet.getByTestId('order-status')).toHaveText('已接单')
  await page.screenshot({ path: 'build/e2e/screens/orders-dispute-withdrawn.png' })
})
