// The order-service workbench in the browser build against the stand-in: card actions on the staff
// member's orders (a 403 takes the workbench away without an error), and the entry of an order paid in
// an outside channel whose answer is lost once.
import { resolve } from 'node:path'
import { DEMO2, agreeBefore, expect, signInBySession, test, toastShown, type LoggedRequest, type Page } from './fixtures'

const SCREENS = resolve(import.meta.dirname, '../build/e2e/screens')

async function openWorkbench(page: Page, webUrl: string): Promise<void> {
  await agreeBefore(page)
  await signInBySession(page, webUrl, DEMO2)
  await page.locator('.side-nav [data-tab="order-workbench"]').click()
  await expect(page.getByTestId('order-workbench')).toBeVisible()
}

test('workbench: publish and freeze from the cards; a publish answered 403 takes the workbench away silently', async ({ page, webUrl, control }) => {
  await control('home-roles', { phone: DEMO2.phone, roles: ['ORDER_SERVICE'] })
  await openWorkbench(page, webUrl)
  const pane = page.getByTestId('order-workbench')
  await expect(pane.getByTestId('workbench-pager')).toHaveText('1 / 3')

  const first = pane.getByTestId('workbench-order').first()
  const orderId = await first.getAttribute('data-order-id')
  const orderNo = (await first.locator('.wb-order__no').textContent())?.trim() ?? ''
  await first.getByRole('button', { name: '发布到接单大厅' }).click()
  const ask = page.getByRole('dialog', { name: '发布到接单大厅' })
  await expect(ask).toContainText(`订单号 ${orderNo}`)
  await ask.getByRole('button', { name: '确定发布' }).click()
  await toastShown(page, '已发布到接单大厅')
  const publishes = await control<LoggedRequest[]>('requests', { path: `/app/staff/order/orders/${orderId}/publish`, method: 'POST' })
  expect(publishes.map((request) => request.body)).toEqual([{}])

  const card = pane.locator(`[data-order-id="${orderId}"]`)
  await card.getByRole('button', { name: '冻结' }).click()
  const freeze = page.getByRole('dialog', { name: '冻结订单' })
  await freeze.locator('textarea, input').first().fill('核查')
  await freeze.getByRole('button', { name: '确定冻结' }).click()
  await toastShown(page, '已冻结，自动确认已暂停')
  await expect(card).toContainText('已冻结：核查')
  const freezes = await control<LoggedRequest[]>('requests', { path: `/app/staff/order/orders/${orderId}/freeze`, method: 'POST' })
  expect(freezes.map((request) => request.body)).toEqual([{ reason: '核查' }])
  await card.click()
  await expect(page.getByTestId('workbench-detail')).toContainText('已冻结：核查，自动确认与各类超时已暂停')
  await page.screenshot({ path: `${SCREENS}/workbench-frozen.png` })

  const next = pane.getByTestId('workbench-order').filter({ has: page.getByRole('button', { name: '发布到接单大厅' }) }).first()
  const nextId = await next.getAttribute('data-order-id')
  await control('fail-next', { path: `/app/staff/order/orders/${nextId}/publish`, method: 'POST', httpStatus: 403, code: 403, msg: '没有订单客服权限' })
  await next.getByRole('button', { name: '发布到接单大厅' }).click()
  await page.getByRole('dialog', { name: '发布到接单大厅' }).getByRole('button', { name: '确定发布' }).click()
  await expect(page.locator('.side-nav [data-tab="order-workbench"]')).toHaveCount(0)
  await expect(page.locator('.side-nav [data-tab="chats"]')).toHaveAttribute('aria-current', 'page')
  // The call's own failure is never shown; only the home frame's notice of the withdrawn role is.
  await expect(page.locator('.toast-item', { hasText: '没有订单客服权限' })).toHaveCount(0)
  await expect(page.locator('.toast-item', { hasText: '发布到接单大厅失败' })).toHaveCount(0)
  await page.screenshot({ path: `${SCREENS}/workbench-forbidden.png` })
})

test('workbench: an entry stops at a used outside number, survives a lost answer as one order and starts over', async ({ page, webUrl, control }) => {
  await control('home-roles', { phone: DEMO2.phone, roles: ['ORDER_SERVICE'] })
  await openWorkbench(page, webUrl)
  await page.getByTestId('order-workbench').getByRole('tab', { name: '录单' }).click()
  const form = page.getByTestId('workbench-create')
  await form.getByRole('button', { name: '星陨战场' }).click()
  await form.getByRole('radio', { name: 'QQ区' }).click()
  await form.getByRole('button', { name: /娱乐陪玩 1 小时/ }).click()
  await expect(form.locator('.wb-create__chosen')).toContainText('娱乐陪玩 1 小时')
  await form.getByTestId('entry-next').click()

  await form.getByTestId('entry-external-no').fill('XY_77810021')
  await form.getByTestId('entry-buyer-ref').fill('李女士')
  await form.getByTestId('entry-next').click()
  await toastShown(page, '该订单号已录入过')
  await expect(form.getByTestId('entry-next')).toHaveText('下一步 · 填写需求')

  await form.getByTestId('entry-external-no').fill('TB-20261216-9001')
  await form.getByTestId('entry-next').click()
  await expect(form.getByTestId('entry-next')).toHaveText('提交订单')
  await form.getByPlaceholder('大神抢单前能看到，写清楚特殊要求').fill('开局前联系')
  await page.screenshot({ path: `${SCREENS}/workbench-entry-step3.png` })

  await control('lose-answer', { path: '/app/staff/order/orders', method: 'POST' })
  await form.getByTestId('entry-next').click()
  await expect(form.getByTestId('entry-next')).toHaveText('提交订单', { timeout: 20_000 })
  await expect(form.getByTestId('entry-next')).toBeEnabled()
  await form.getByTestId('entry-next').click()
  await toastShown(page, '订单已录入，已发布到接单大厅')
  await expect(form.getByTestId('entry-next')).toHaveText('下一步 · 订单与买家')

  const creations = await control<LoggedRequest[]>('requests', { path: '/app/staff/order/orders', method: 'POST' })
  const ids = creations.map((request) => String(request.body?.requestId ?? ''))
  expect(ids).toHaveLength(2)
  expect(ids[0]).toMatch(/^cs-\d{16,}$/)
  expect(ids[1]).toBe(ids[0])
  expect(await control<unknown[]>('staff-orders', { externalOrderNo: 'TB-20261216-9001' })).toHaveLength(1)
  expect((await control<{ balanced: boolean }>('money-audit')).balanced).toBe(true)

  await form.getByTestId('entry-next').click()
  await expect(form.getByTestId('entry-external-no')).toHaveValue('')
  await expect(form.getByTestId('entry-buyer-ref')).toHaveValue('')
  await page.screenshot({ path: `${SCREENS}/workbench-entry-done.png` })
})
