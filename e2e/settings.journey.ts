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

test('settings: hiding a message group is stored per user; the trial chat plan turns the privacy switches off', async ({ signedInPage: page, control }) => {
  await openSettings(page)
  const pinned = page.locator('[data-group="pinned"]')
  await expect(pinned).toContainText('已显示，可调整排列顺序')
  await pinned.getByRole('switch', { name: '置顶' }).click()
  await expect(pinned).toContainText('已隐藏，不在消息页显示')
  expect(await page.evaluate((id) => localStorage.getItem(`message_filter_order_v1_${id}`), DEMO.id)).toBe('["all","group","specialCare"]')
  await expect(page.locator('[data-group="group"]').getByRole('button', { name: '上移' })).toBeDisabled()
  await expect(page.locator('[data-group="care"]').getByRole('button', { name: '下移' })).toBeDisabled()
  await expect(pinned.getByRole('button', { name: '上移' })).toBeDisabled()
  await page.locator('[data-group="care"]').getByRole('button', { name: '上移' }).click()
  expect(await page.evaluate((id) => localStorage.getItem(`message_filter_order_v1_${id}`), DEMO.id)).toBe('["all","specialCare","group"]')

  await expect(page.getByRole('switch', { name: '消息阅读状态' })).toHaveAttribute('aria-checked', 'true')
  await control('im-edition', { edition: 'trial' })
  await page.locator('.settings-pane__close').click()
  await openSettings(page)
  const read = page.getByRole('switch', { name: '消息阅读状态' })
  const online = page.getByRole('switch', { name: '显示在线状态' })
  await expect(read).toHaveAttribute('aria-checked', 'false')
  await expect(online).toHaveAttribute('aria-checked', 'false')
  await expect(read).toBeDisabled()
  await expect(online).toBeDisabled()
  expect(await page.evaluate(() => [localStorage.getItem('privacy_show_read_status'), localStorage.getItem('privacy_show_online_status')])).toEqual(['0', '0'])
  await page.screenshot({ path: `${SCREENS}/settings-general-trial.png` })
})

test('settings: a stored site record shows under its bare host and goes with its last rule', async ({ signedInPage: page }) => {
  await page.evaluate((id) => {
    const record = { host: 'WWW.Example.com:8080', rules: { camera: 'allow' }, updatedAtMs: Date.now() }
    localStorage.setItem(`web_authorizations_${id}`, JSON.stringify({ 'WWW.Example.com:8080': record }))
  }, DEMO.id)
  await openSettings(page)
  await page.locator('[data-section="authorization"]').click()
  const cards = page.locator('.auth-card')
  await expect(cards).toHaveCount(1)
  await expect(cards.first()).toContainText('example.com')
  await expect(cards.first()).toContainText('已记录 1 项权限 · 允许 1 项')
  await cards.first().locator('.auth-card__head').click()
  const camera = cards.first().locator('[data-permission="camera"]')
  await expect(camera).toContainText('已允许')
  await page.screenshot({ path: `${SCREENS}/settings-authorization-card.png` })
  await camera.getByRole('button', { name: '清除（下次再次询问）' }).click()
  await expect(toast(page, '已清除，下次将再次询问')).toBeVisible()
  await expect(cards).toHaveCount(0)
  await expect(page.locator('.auth-panel__empty')).toContainText('暂无网站授权记录')
  expect(await page.evaluate((id) => localStorage.getItem(`web_authorizations_${id}`), DEMO.id)).toBe('{}')
})
