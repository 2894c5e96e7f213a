// 首页 in youth mode: the filter bar and the provider list give way to the youth-mode gate, whose
// button opens the youth-mode page.
import { resolve } from 'node:path'
import { DEMO, expect, signInBySession, test } from './fixtures'

const SCREENS = resolve(import.meta.dirname, '../build/e2e/screens')

test.beforeEach(async ({ control }) => {
  await control('reset')
})

test('masters: with youth mode on, the gate stands in for the list and opens the youth-mode page', async ({ agreed: page, control, webUrl }) => {
  await control('youth-set', { phone: DEMO.phone, enabled: true, password: '1234' })
  await signInBySession(page, webUrl)
  const gate = page.getByTestId('masters-youth-gate')
  await expect(gate).toContainText('青少年模式下暂不开放此功能')
  await expect(gate).toContainText('关闭青少年模式后可浏览大神、下单')
  await expect(page.getByTestId('provider-card')).toHaveCount(0)
  await page.screenshot({ path: `${SCREENS}/masters-youth-gate.png` })
  await gate.getByRole('button', { name: '查看青少年模式' }).click()
  await expect(page.getByRole('dialog', { name: '青少年模式' })).toBeVisible()
})
