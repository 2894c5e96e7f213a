// The HR workbench in the browser build against the stand-in: an assigned application is taken up and
// gets its first contract, and a provider's membership level is adjusted from their file, after which a
// 403 takes the workbench away without an error.
import { resolve } from 'node:path'
import { DEMO2, agreeBefore, expect, signInBySession, test, toastShown, type LoggedRequest, type Page } from './fixtures'
import { gradientPng } from './support/pictures'

const SCREENS = resolve(import.meta.dirname, '../build/e2e/screens')

/** Today in UTC+08:00, the platform's calendar, whatever zone the browser runs in. */
function chinaToday(): string {
  return new Date(Date.now() + 8 * 3600 * 1000).toISOString().slice(0, 10)
}

async function openHrWorkbench(page: Page, webUrl: string): Promise<void> {
  await agreeBefore(page)
  await signInBySession(page, webUrl, DEMO2)
  await page.locator('.side-nav [data-tab="hr-workbench"]').click()
  await expect(page.getByTestId('hr-dashboard')).toBeVisible({ timeout: 20_000 })
}

test.beforeEach(async ({ control }) => {
  await control('reset')
  await control('home-roles', { phone: DEMO2.phone, roles: ['HR_SERVICE'] })
})

test('人事工作台: an assigned application is taken up and gets a same-day contract with a picture', async ({ page, webUrl, control }) => {
  await openHrWorkbench(page, webUrl)
  await page.getByRole('tab', { name: '入驻申请' }).click()
  await page.getByTestId('hr-application-card').filter({ hasText: '小鹿乱撞' }).click()
  const detail = page.getByTestId('hr-application-detail')
  await expect(detail.getByRole('button', { name: '开始沟通' })).toBeVisible()
  await expect(detail.getByRole('button', { name: '联系申请人' })).toHaveCount(0)
  await expect(detail).toContainText('1 个游戏 · 2 个服务')

  await detail.getByRole('button', { name: '开始沟通' }).click()
  const confirm = page.getByRole('dialog', { name: '开始沟通' })
  await expect(confirm).toContainText('确定对申请 ')
  await confirm.getByRole('button', { name: '确认' }).click()
  await toastShown(page, '处理成功')
  await expect(detail.getByTestId('hr-application-status')).toHaveText('沟通中')
  await expect(detail.getByRole('button', { name: '联系申请人' })).toBeVisible()
  const actions = await control<LoggedRequest[]>('requests', { path: '/app/staff/hr/applications/7001/actions', method: 'POST' })
  expect(actions.map((request) => request.body)).toEqual([{ action: 'START_COMMUNICATION', version: 3 }])

  await detail.getByRole('button', { name: '新建合同' }).click()
  const editor = page.getByTestId('hr-contract-editor')
  await expect(editor).toContainText('新建合同')
  const today = chinaToday()
  await editor.getByTestId('hr-contract-start').fill(today)
  await editor.getByTestId('hr-contract-end').fill(today)
  await editor.getByTestId('hr-contract-picker').setInputFiles({ name: '合同首页.png', mimeType: 'image/png', buffer: gradientPng(120, 160) })
  await toastShown(page, '附件上传成功')
  await expect(editor).toContainText('1/9')
  await editor.getByRole('button', { name: '保存合同' }).click()
  await toastShown(page, '合同副本已保存')

  const writes = await control<LoggedRequest[]>('requests', { path: '/app/staff/hr/applications/7001/initial-contract', method: 'POST' })
  expect(writes).toHaveLength(1)
  expect(writes[0].body).toMatchObject({ contractType: 'INITIAL', startTime: `${today}T00:00:00.000`, endTime: `${today}T23:59:59.000`, submit: false })
  await expect(editor).toContainText('合同首页.png')
  await expect(editor.getByTestId('hr-contract-start')).toHaveValue(today)
  await page.screenshot({ path: `${SCREENS}/hr-application-contract.png` })
})

test('我的大神: a provider with an active membership is moved to another level, then a 403 removes the workbench', async ({ page, webUrl, control }) => {
  await openHrWorkbench(page, webUrl)
  await expect(page.getByTestId('hr-dashboard')).toContainText('近 30 天平均首次处理')
  await page.screenshot({ path: `${SCREENS}/hr-dashboard.png` })
  await page.getByRole('tab', { name: '我的大神' }).click()
  await page.getByTestId('hr-relation-card').filter({ hasText: '雪见' }).click()
  const file = page.getByTestId('hr-provider-detail')
  const member = file.getByTestId('hr-provider-member')
  await expect(member).toContainText('白银大神')
  await expect(file).toContainText('暂停 · 保证金不足')

  await member.getByRole('button', { name: '黄金大神' }).click()
  const dialog = page.getByRole('dialog', { name: '调整为黄金大神' })
  await expect(dialog).toContainText('当前白银大神，只调整等级，有效期不变。')
  await dialog.getByPlaceholder('调整原因（选填）').fill('连续三个月好评')
  await dialog.getByRole('button', { name: '确认调整' }).click()
  await toastShown(page, '已调整为黄金大神')
  const puts = await control<LoggedRequest[]>('requests', { path: '/app/staff/hr/relations/9101/vip-level', method: 'PUT' })
  expect(puts.map((request) => request.body)).toEqual([{ vipLevel: 2, reason: '连续三个月好评' }])
  await expect(member.getByRole('button', { name: '黄金大神' })).toBeDisabled()

  await page.screenshot({ path: `${SCREENS}/hr-provider-file.png` })
  await file.locator('[data-contract]').first().click()
  const archive = page.getByTestId('hr-archive-dialog')
  await expect(archive).toContainText('¥450.00')
  await page.screenshot({ path: `${SCREENS}/hr-contract-archive.png` })
  await page.keyboard.press('Escape')
  await expect(archive).toBeHidden()

  await control('fail-next', { path: '/app/staff/hr/me', httpStatus: 403, code: 403, msg: '没有人事工作台权限' })
  await page.getByRole('button', { name: '刷新' }).click()
  await expect(page.locator('.side-nav [data-tab="hr-workbench"]')).toHaveCount(0)
  await expect(page.locator('.toast-item', { hasText: '权限' })).toHaveCount(0)
})
