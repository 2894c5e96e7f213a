// The browser build boots against the stand-in: the line probe, an encrypted answer through CORS, a toast,
// and Escape closing layers from the top down.
import { expect, test, toastShown } from './fixtures'

test('core: the build probes the stand-in line, reads encrypted settings, and closes layers with Escape in order', async ({ page, webUrl, standin, control }) => {
  await page.goto(`${webUrl}/e2e/pages/core-demo.html`)
  await expect(page.getByTestId('line')).toHaveText(`available ${standin.url}`)
  expect(await page.evaluate(() => localStorage.getItem('best_base_url')), 'stored best_base_url').toBe(standin.url)
  await expect(page.getByTestId('features')).toHaveText('wallet=true')
  const probes = await control<unknown[]>('requests', { path: '/app/probe' })
  expect(probes.length, 'the stand-in saw the probe').toBeGreaterThanOrEqual(1)

  await page.getByTestId('toast').click()
  await toastShown(page, '已保存')

  await page.getByTestId('panel').click()
  await page.getByTestId('confirm').click()
  await expect(page.locator('.danger-dialog')).toBeVisible()

  await page.keyboard.press('Escape')
  await expect(page.locator('.danger-dialog')).toHaveCount(0)
  await expect(page.getByTestId('panel-layer'), 'the panel stays open after the first Escape').toBeVisible()

  await page.keyboard.press('Escape')
  await expect(page.getByTestId('panel-layer')).toHaveCount(0)

  await expect(page.locator('.toast-item')).toHaveCount(0, { timeout: 5000 })
})

test('core: an answer under a wrong key becomes the fallback text in a toast, not an uncaught error', async ({ page, webUrl, control }) => {
  await control('response-encryption', { mode: 'wrong-key', times: 1 })
  await page.goto(`${webUrl}/e2e/pages/core-demo.html`)
  // Both at once: the toast leaves again after a few seconds.
  await Promise.all([
    expect(page.getByTestId('features')).toHaveText('error 获取功能开关失败'),
    expect(page.locator('.toast-item', { hasText: '获取功能开关失败' })).toBeVisible(),
  ])
})
