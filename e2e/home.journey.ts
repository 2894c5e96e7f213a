// The home frame in the browser build against the stand-in and the chat world: the rail of a plain
// player, the role-gated tabs and a withdrawn role, switching between two accounts and signing out, and
// the detail sheet's stack.
import { resolve } from 'node:path'
import { DEMO, DEMO2, agreeBefore, expect, signInByPassword, signInBySession, test, toastShown, type LoggedRequest, type Page } from './fixtures'

const SCREENS = resolve(import.meta.dirname, '../build/e2e/screens')

test.beforeEach(async ({ control }) => {
  await control('reset')
})

test.afterEach(async ({ control }) => {
  await control('reset')
})

function railTitles(page: Page): Promise<string[]> {
  return page.locator('.side-nav .side-nav__tab').evaluateAll((tabs) => tabs.map((tab) => tab.getAttribute('title') ?? ''))
}

async function openMore(page: Page): Promise<void> {
  await page.getByTitle('更多', { exact: true }).click()
  await expect(page.getByRole('menu')).toBeVisible()
}

function dispatch(page: Page, name: string, detail?: unknown): Promise<void> {
  return page.evaluate(([n, d]) => void window.dispatchEvent(new CustomEvent(n as string, { detail: d })), [name, detail] as const)
}

test('home: a plain player lands on 首页 with the plain rail and no update check in the browser', async ({ signedInPage: page }) => {
  await expect(page.locator('.side-nav [data-tab="masters"]')).toHaveAttribute('aria-current', 'page')
  await expect(page.locator('[data-pane="masters"]')).toBeVisible()
  expect(await railTitles(page)).toEqual(['首页', '消息', '联系人', '社区', '表情', '小程序', '收藏列表', '更多'])
  await openMore(page)
  await expect(page.getByRole('menuitem')).toHaveText(['锁定屏幕', '设置', '关于', '切换账号', '退出登录'])
  await page.screenshot({ path: `${SCREENS}/home-more-menu-light.png` })
  await page.keyboard.press('Escape')
  await page.locator('.side-nav__avatar').click()
  await expect(page.getByRole('dialog', { name: '个人信息' })).toContainText('ID: orvane_demo1')
  await page.screenshot({ path: `${SCREENS}/home-profile-card-light.png` })
})

test('home: the dark palette covers the rail, the panes and the sheet', async ({ page, webUrl }) => {
  await agreeBefore(page, { ui_theme_mode: 'dark' })
  await signInBySession(page, webUrl)
  await page.locator('.side-nav [data-tab="community"]').click()
  await expect(page.locator('[data-pane="community"]')).toBeVisible()
  await page.screenshot({ path: `${SCREENS}/home-community-dark.png` })
  await dispatch(page, 'bv:open-detail-sheet', { kind: 'order', orderId: 'A' })
  await expect(page.getByTestId('detail-sheet')).toBeVisible()
  await page.screenshot({ path: `${SCREENS}/home-sheet-dark.png` })
})

test('home: a provider sees 大神中心; a granted order role opens 订单, and its withdrawal is noticed on return', async ({ page, webUrl, control }) => {
  await agreeBefore(page)
  await signInBySession(page, webUrl, DEMO2)
  await expect(page.locator('.side-nav [data-tab="provider-desk"]')).toHaveAttribute('title', '大神中心')
  await page.locator('.side-nav [data-tab="provider-desk"]').click()
  await expect(page.locator('[data-pane="provider-desk"]')).toBeVisible()

  await openMore(page)
  await page.getByRole('menuitem', { name: '退出登录' }).click()
  await page.getByRole('alertdialog', { name: '退出登录' }).getByRole('button', { name: '退出', exact: true }).click()
  await expect(page.locator('.login-view')).toBeVisible()

  // The page's clock is ours from here on, so the 60 s role cache can be passed without waiting.
  await page.clock.install()
  await control('home-roles', { phone: DEMO.phone, roles: ['ORDER_SERVICE'] })
  await signInByPassword(page, webUrl, DEMO)
  await expect(page.locator('.side-nav [data-tab="provider-desk"]')).toHaveCount(0)
  await dispatch(page, 'bv:open-workbench-order', { orderId: 'SO-1' })
  await expect(page.locator('.side-nav [data-tab="order-workbench"]')).toHaveText('订单')
  await expect(page.locator('[data-pane="order-workbench"] [data-testid="order-workbench"]')).toContainText('订单客服工作台')

  await control('home-roles', { phone: DEMO.phone, roles: [] })
  await page.clock.fastForward('01:01')
  await page.evaluate(() => window.dispatchEvent(new Event('focus')))
  await toastShown(page, '订单客服权限已停用，已退出订单工作台')
  await expect(page.locator('.side-nav [data-tab="chats"]')).toHaveAttribute('aria-current', 'page')
  await expect(page.locator('.side-nav [data-tab="order-workbench"]')).toHaveCount(0)
})

test('home: switching to another account and back, then signing out once', async ({ signedInPage: page, control }) => {
  await openMore(page)
  await page.getByRole('menuitem', { name: '切换账号' }).click()
  const dialog = page.getByRole('dialog', { name: '切换账号' })
  await expect(dialog).toBeVisible()
  await page.screenshot({ path: `${SCREENS}/home-account-switch-one.png` })
  await dialog.getByRole('button', { name: '添加账号' }).click()
  await page.getByRole('alertdialog', { name: '添加账号' }).getByRole('button', { name: '去登录' }).click()
  await page.locator('.login-tabs [data-mode="password"]').click()
  await page.locator('input[name="account"]').fill(DEMO2.phone)
  await page.locator('input[name="password"]').fill(DEMO2.password)
  await page.locator('.login-submit').click()
  await expect(page.getByTestId('home-user-name')).toHaveText(DEMO2.nickname)
  await expect(page.locator('.side-nav [data-tab="provider-desk"]')).toBeVisible()

  await openMore(page)
  await page.getByRole('menuitem', { name: '切换账号' }).click()
  await expect(dialog.locator(`[data-account-id="${DEMO2.id}"]`)).toContainText('当前')
  await page.screenshot({ path: `${SCREENS}/home-account-switch-two.png` })
  await dialog.locator(`[data-account-id="${DEMO.id}"]`).click()
  const ask = page.getByRole('alertdialog', { name: '切换账号' })
  await expect(ask).toContainText('确定切换到“演示用户一”吗？')
  await ask.getByRole('button', { name: '切换', exact: true }).click()
  await toastShown(page, '账号切换成功')
  await expect(page.getByTestId('home-user-name')).toHaveText(DEMO.nickname)
  await expect(page.locator('.side-nav [data-tab="masters"]')).toHaveAttribute('aria-current', 'page')
  await expect(page.locator('.side-nav [data-tab="provider-desk"]')).toHaveCount(0)

  await control('clear-requests')
  await openMore(page)
  await page.getByRole('menuitem', { name: '退出登录' }).click()
  await page.getByRole('alertdialog', { name: '退出登录' }).getByRole('button', { name: '退出', exact: true }).click()
  await toastShown(page, '已退出登录')
  await expect(page.locator('.login-view')).toBeVisible()
  const logouts = await control<LoggedRequest[]>('requests', { path: '/auth/logout', method: 'POST' })
  expect(logouts).toHaveLength(1)
})

test('home: order A, quote B, order A leaves one sheet without "返回", and Escape closes it', async ({ signedInPage: page }) => {
  await dispatch(page, 'bv:open-detail-sheet', { kind: 'order', orderId: 'A' })
  await dispatch(page, 'bv:open-detail-sheet', { kind: 'quote', quoteId: 'B' })
  const sheet = page.getByTestId('detail-sheet')
  await expect(sheet.getByTitle('返回')).toBeVisible()
  await page.screenshot({ path: `${SCREENS}/home-sheet-two-light.png` })
  await dispatch(page, 'bv:open-detail-sheet', { kind: 'order', orderId: 'A' })
  // The order's own view now answers kind order; the quote sheet above it is gone.
  await expect(sheet.getByTestId('order-quote-detail')).toHaveCount(0)
  await expect(sheet.getByTitle('返回')).toHaveCount(0)
  await page.keyboard.press('Escape')
  await expect(sheet).toHaveCount(0)
})
