// The settings page in the browser build: youth mode turned on from settings with the guardian password,
// the daily budget running out into the lock, the unlock, and a restricted tab; the message groups, the
// trial chat plan and the site authorisations.
import { resolve } from 'node:path'
import { DEMO, expect, test, type Page } from './fixtures'

const SCREENS = resolve(import.meta.dirname, '../build/e2e/screens')

test.beforeEach(async ({ control }) => {
  await control('reset')
})

test.afterEach(async ({ control }) => {
  await control('reset')
})

function toast(page: Page, text: string) {
  return page.locator('.toast-item__text', { hasText: text })
}

async function openSettings(page: Page): Promise<void> {
  await page.getByTitle('更多', { exact: true }).click()
  await page.getByRole('menuitem', { name: '设置' }).click()
  await expect(page.locator('.settings-pane')).toBeVisible()
}

async function typePin(page: Page, digits: string): Promise<void> {
  await page.keyboard.type(digits)
}

test('settings: youth mode is turned on with the guardian password, locks at the budget and unlocks', async ({ signedInPage: page, control }) => {
  await openSettings(page)
  const row = page.getByTestId('settings-youth-mode')
  await expect(row).toContainText('未开启')
  await row.click()
  const youthPage = page.getByRole('dialog', { name: '青少年模式' })
  await expect(youthPage).toContainText('青少年模式未开启')
  await youthPage.getByRole('button', { name: '开启青少年模式' }).click()

  const setup = page.getByRole('dialog', { name: '设置监护密码' })
  await expect(setup).toContainText('设置 4 位监护密码')
  await typePin(page, '1234')
  await expect(setup).toContainText('请再次输入监护密码')
  await typePin(page, '5678')
  await expect(setup).toContainText('两次输入不一致，请重新设置')
  await expect(setup).toContainText('设置 4 位监护密码')
  await typePin(page, '1234')
  await typePin(page, '1234')
  await expect(toast(page, '青少年模式已开启')).toBeVisible()
  await expect(setup).toBeHidden()
  await expect(youthPage).toContainText('青少年模式已开启')
  await expect(row).toContainText('已开启')

  const enables = await control<{ headers: Record<string, string>; decrypted: boolean; body: Record<string, unknown> }[]>('requests', { path: '/app/minor/enable', method: 'POST' })
  expect(enables).toHaveLength(1)
  expect(enables[0].decrypted).toBe(true)
  expect(enables[0].body).toEqual({ password: '1234', confirmPassword: '1234' })

  // Five seconds left for today: the page reads the state again and the heartbeat brings the lock.
  await youthPage.getByRole('button', { name: '关闭', exact: true }).click()
  await control('youth-set', { phone: DEMO.phone, remainingSeconds: 5 })
  await row.click()
  const lock = page.getByRole('dialog', { name: '青少年模式锁屏' })
  await expect(lock).toContainText('今日使用时长已达上限', { timeout: 15_000 })
  await expect(lock).toContainText('青少年模式每天可使用 40 分钟，明天再来吧')
  await page.screenshot({ path: `${SCREENS}/settings-youth-lock.png` })

  await lock.locator('.minor-pin').click()
  await typePin(page, '1234')
  await expect(toast(page, '已解锁，请合理安排使用时间')).toBeVisible()
  await expect(lock).toBeHidden()

  await page.getByRole('dialog', { name: '青少年模式' }).getByRole('button', { name: '关闭', exact: true }).click()
  await page.locator('.settings-pane__close').click()
  await page.locator('.side-nav [data-tab="mini-programs"]').click()
  await expect(toast(page, '青少年模式下暂不支持打开小程序')).toBeVisible()
  await page.screenshot({ path: `${SCREENS}/settings-youth-restricted-tab.png` })
})
