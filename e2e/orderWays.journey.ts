// The ways to an order in the browser build against the stand-in and its chat world: a self order whose
// first answer is lost, a consultation received by staff who send a custom order the buyer pays, the
// order hall's signals and a lost grab, and an order split shared with another provider.
import { resolve } from 'node:path'
import { openConversation, DEMO, DEMO2, agreeBefore, expect, signInBySession, signedInElsewhere, test, toastShown, type LoggedRequest, type Page } from './fixtures'

const SCREENS = resolve(import.meta.dirname, '../build/e2e/screens')

test.beforeEach(async ({ control }) => {
  await control('reset')
})

function sheet(page: Page) {
  return page.locator('.detail-sheet')
}

/** Opens a conversation of the chats tab, scrolling the virtual list until its row is drawn. */
test('order ways: a self order survives a lost answer as one order, and cancelling the password leads to its sheet', async ({ signedInPage: page, control }) => {
  await page.getByRole('button', { name: /陪玩开黑/ }).first().click()
  const view = page.getByTestId('dispatch-order-create')
  await expect(view).toBeVisible()
  await view.getByRole('button', { name: '星陨战场' }).click()
  await view.getByRole('radio', { name: 'QQ区' }).click()
  await view.getByRole('radio', { name: /娱乐陪玩 1 小时/ }).check()
  await expect(view.locator('.create-sheet__footer-text')).toHaveText('娱乐陪玩 1 小时 · 30.00 金豆')
  await view.getByRole('button', { name: '下一步 · 填写需求' }).click()
  await view.getByPlaceholder('如：今晚 20:00 之后').fill('今晚 21:00')

  await control('lose-answer', { path: '/app/service-orders/dispatch', method: 'POST' })
  await view.getByRole('button', { name: '创建并支付' }).click()
  await expect(view.getByRole('button', { name: '创建并支付' })).toBeEnabled({ timeout: 20_000 })
  await view.getByRole('button', { name: '创建并支付' }).click()
  const dialog = page.getByRole('dialog', { name: '支付服务订单' })
  await expect(dialog).toBeVisible()
  await expect(dialog).toContainText('订单金额 30.00 金豆，支付后直接发布到接单大厅')

  const creations = await control<LoggedRequest[]>('requests', { path: '/app/service-orders/dispatch', method: 'POST' })
  expect(creations).toHaveLength(2)
  const ids = creations.map((request) => (request.body as { requestId: string }).requestId)
  expect(ids[0]).toBe(ids[1])
  expect((creations[0].body as { scheduleText: string }).scheduleText).toBe('今晚 21:00')

  await dialog.getByRole('button', { name: /取消/ }).click()
  await toastShown(page, '订单已创建，可在「我买的服务」中继续支付')
  await expect(view).toBeHidden()
  await expect(sheet(page)).toBeVisible()
  await page.screenshot({ path: `${SCREENS}/order-ways-self-order.png` })
})

test('order ways: a consultation is received by staff, who send a custom order the buyer pays', async ({ browser, signedInPage: buyer, control, webUrl, standin }) => {
  await control('home-roles', { phone: DEMO2.phone, roles: ['ORDER_SERVICE'] })
  // The seeded consultation would be continued; end it so "找客服" asks for a member afresh.
  await control('quote-put', { id: 'Q0001', status: 'CANCELLED' })
  await buyer.getByTestId('find-customer-service').click()
  const consult = buyer.getByTestId('dispatch-order-create')
  await consult.getByRole('button', { name: '星陨战场' }).click()
  await consult.getByRole('button', { name: '联系客服' }).click()
  await expect(buyer.getByTestId('composer-editor')).toBeVisible({ timeout: 20_000 })

  // The staff member's own browser profile, pointed at this worker's stand-in like the buyer's page.
  const { context, page: staff } = await signedInElsewhere(browser, standin, webUrl, DEMO2)
  await staff.locator('.side-nav [data-tab="chats"]').click()
  await staff.locator(`.conv-row[data-conversation-id="C2C${DEMO.id}"]`).first().click()
  await toastShown(staff, '已接待，欢迎语已发给对方')

  await staff.getByRole('button', { name: '自定义订单', exact: true }).click()
  const dialog = staff.getByTestId('custom-order-dialog')
  await expect(dialog).toBeVisible()
  await dialog.getByRole('radio', { name: 'QQ区' }).click()
  await dialog.getByPlaceholder('如：双排开黑 10 局').fill('双排开黑 10 局')
  await dialog.getByLabel('订单金额').fill('88.50')
  await dialog.getByRole('button', { name: '发送给对方' }).click()
  await toastShown(staff, '自定义订单已发送')
  await expect(staff.getByTestId('consultation-strip')).toHaveText(/本次咨询已发 1 单 · 已付 0 · 待付款 1/)
  await staff.screenshot({ path: `${SCREENS}/order-ways-staff-chat.png` })

  const quotes = (await control<{ id: string; title: string; amountCents: number }[]>('order-quotes')).filter((quote) => quote.title === '双排开黑 10 局' && quote.amountCents === 8850)
  expect(quotes).toHaveLength(1)
  // The quote card arrives in the buyer's open chat with the staff member and opens the quote sheet.
  const card = buyer.locator(`[data-testid="business-card"][data-quote-id="${quotes[0].id}"]`)
  await expect(card).toBeVisible({ timeout: 20_000 })
  await card.click()
  const quoteSheet = buyer.getByTestId('order-quote-detail')
  await expect(quoteSheet).toContainText('双排开黑 10 局')
  await quoteSheet.getByRole('button', { name: '确认并支付' }).click()
  const pay = buyer.getByRole('dialog', { name: '支付自定义订单' })
  await expect(pay).toContainText('订单金额 88.50 金豆')
  await pay.locator('input').first().fill('123456')
  await pay.getByRole('button', { name: '确认支付' }).click()
  await toastShown(buyer, '支付成功')
  const payments = await control<LoggedRequest[]>('requests', { path: `/app/order-quotes/${quotes[0].id}/pay`, method: 'POST' })
  expect(payments).toHaveLength(1)
  const body = payments[0].body as Record<string, unknown>
  expect(Object.keys(body).sort()).toEqual(['buyerNote', 'fundPassword', 'requestId', 'scheduleText', 'version'])
  expect(body.scheduleText).toBe('')
  await expect(quoteSheet).toBeHidden()
  await buyer.screenshot({ path: `${SCREENS}/order-ways-quote-paid.png` })
  await context.close()
})

test('order ways: hall signals refresh once after a burst, a lost grab drops the row, and leaving tells the server once', async ({ page, control, webUrl }) => {
  await agreeBefore(page, { sidebar_provider_hall_pinned: '1' })
  await signInBySession(page, webUrl, DEMO2)
  await page.locator('.side-nav [data-tab="provider-hall"]').click()
  const hall = page.getByTestId('provider-order-hall')
  await expect(hall.locator('.order-hall__row')).toHaveCount(2)
  // The hall polls every 60 s once its channel is joined: wait for the join before counting requests.
  await expect.poll(async () => (await control<LoggedRequest[]>('requests', { path: '/app/service-orders/hall/channel' })).length).toBe(1)
  await page.waitForTimeout(1500)

  await control('clear-requests')
  for (let i = 0; i < 3; i += 1) await control('hall-signal', { event: 'OPEN', gameId: '104', serviceType: 'COMPANION', orderId: `x${i}` })
  const hallLoads = () => control<LoggedRequest[]>('requests', { path: '/app/service-orders/hall', method: 'GET' })
  await expect.poll(async () => (await hallLoads()).length, { timeout: 5000 }).toBe(1)
  await page.waitForTimeout(1500)
  expect(await hallLoads()).toHaveLength(1)

  await control('clear-requests')
  await control('hall-signal', { event: 'OPEN', gameId: '101', serviceType: 'COMPANION', orderId: 'y' })
  await page.waitForTimeout(1800)
  expect(await hallLoads()).toHaveLength(0)

  const first = hall.locator('.order-hall__row').first()
  const orderId = await first.getAttribute('data-order-id')
  await control('hall-grab-by-other', { orderId })
  await first.getByRole('button', { name: '抢单' }).click()
  await toastShown(page, '手慢了，这一单已经被抢走了')
  await expect(hall.locator(`.order-hall__row[data-order-id="${orderId}"]`)).toHaveCount(0)
  await page.screenshot({ path: `${SCREENS}/order-ways-hall.png` })

  await control('clear-requests')
  await page.locator('.side-nav [data-tab="chats"]').click()
  await expect.poll(async () => (await control<LoggedRequest[]>('requests', { path: '/app/service-orders/hall/leave' })).length).toBe(1)
  await page.waitForTimeout(1000)
  expect(await control<LoggedRequest[]>('requests', { path: '/app/service-orders/hall/leave' })).toHaveLength(1)
})

test('order ways: an owner splits an accepted order in three, shares a part, and the member accepts it from the chat card', async ({ page, browser, standin, control, webUrl }) => {
  await control('home-provider', { phone: DEMO.phone, provider: true })
  await agreeBefore(page)
  await signInBySession(page, webUrl, DEMO2)
  // The seeded accepted order of 13800000002: its order group holds the order's progress card.
  await openConversation(page, 'GROUPorder_grp_1004')
  await page.locator('[data-testid="business-card"][data-card-kind="order-progress"]').last().click()
  const order = page.getByTestId('order-detail')
  await expect(order).toHaveAttribute('data-order-id', '1004')
  await order.getByTestId('order-split-entry').filter({ hasText: '拆分订单' }).click()
  const view = page.getByTestId('order-split-view')
  await view.getByRole('button', { name: '3 份' }).click()
  await control('clear-requests')
  await view.getByRole('button', { name: '确认拆分' }).click()
  await toastShown(page, '已拆分，请把每一份分享给对应的大神')
  const creations = await control<LoggedRequest[]>('requests', { path: '/app/order-splits/1004', method: 'POST' })
  expect(creations).toHaveLength(1)
  expect((creations[0].body as { percents: number[] }).percents).toEqual([33, 33])

  await view.locator('[data-slot="1"]').getByRole('button', { name: '分享给大神' }).click()
  const share = page.getByTestId('split-share-dialog')
  await share.getByPlaceholder('搜索会话').fill(DEMO.nickname)
  await share.getByRole('button', { name: DEMO.nickname }).click()
  await toastShown(page, `已分享给 ${DEMO.nickname}，对方会在私聊收到卡片`)
  await expect(view.locator('[data-slot="1"]')).toContainText(DEMO.nickname)
  await page.screenshot({ path: `${SCREENS}/order-ways-split.png` })

  // Back on the order sheet the owner cannot start before every share is accepted.
  await sheet(page).getByRole('button', { name: '返回' }).click()
  await expect(order.getByTestId('order-hint')).toHaveText('拆分的订单还有 2 份没被接受，全部接受后才能开始')
  await expect(order.getByRole('button', { name: '开始服务' })).toHaveCount(0)

  // The member finds the invitation card in the private chat with the owner and accepts from its sheet.
  const { context, page: member } = await signedInElsewhere(browser, standin, webUrl, DEMO)
  try {
    await openConversation(member, `C2C${DEMO2.id}`)
    const invitation = member.locator('[data-testid="business-card"][data-card-kind="order-split"]').last()
    await expect(invitation).toBeVisible({ timeout: 20_000 })
    await invitation.click()
    const memberOrder = member.getByTestId('order-detail')
    await expect(memberOrder).toHaveAttribute('data-order-id', '1004')
    await memberOrder.getByTestId('order-primary').filter({ hasText: '接受分份' }).click()
    await member.getByRole('button', { name: '确定接受' }).click()
    await toastShown(member, '已接受，记得上传开始截图')
    await member.screenshot({ path: `${SCREENS}/order-ways-split-accepted.png` })
  } finally {
    await context.close()
  }
})
