// The browser build boots against the stand-in: the line probe, an encrypted answer through CORS, a toast,
// and Escape closing layers from the top down.
import { check, checkEqual, journey, waitUntil } from './harness'

export default [
  journey('core: the build probes the stand-in line, reads encrypted settings, and closes layers with Escape in order', async (t) => {
    const { page } = t
    await page.goto(`${t.webUrl}/e2e/pages/core-demo.html`)
    await waitUntil(async () => (await page.getByTestId('line').textContent())?.startsWith('available'), 'the line probe')
    checkEqual(await page.getByTestId('line').textContent(), `available ${t.standinUrl}`, 'probed line')
    checkEqual(await page.evaluate(() => localStorage.getItem('best_base_url')), t.standinUrl, 'stored best_base_url')
    await waitUntil(async () => await page.getByTestId('features').textContent(), 'the feature switches')
    checkEqual(await page.getByTestId('features').textContent(), 'wallet=true', 'encrypted feature answer')
    const probes = await t.control<unknown[]>('requests', { path: '/app/probe' })
    check(probes.length >= 1, 'the stand-in saw the probe')

    await page.getByTestId('toast').click()
    await page.locator('.toast-item', { hasText: '已保存' }).waitFor({ state: 'visible' })

    await page.getByTestId('panel').click()
    await page.getByTestId('confirm').click()
    await page.locator('.danger-dialog').waitFor({ state: 'visible' })

    await page.keyboard.press('Escape')
    await page.locator('.danger-dialog').waitFor({ state: 'detached' })
    check(await page.getByTestId('panel-layer').isVisible(), 'the panel stays open after the first Escape')

    await page.keyboard.press('Escape')
    await page.getByTestId('panel-layer').waitFor({ state: 'detached' })

    await page.locator('.toast-item').waitFor({ state: 'detached', timeout: 5000 })
  }),

  journey('core: an answer under a wrong key becomes the fallback text in a toast, not an uncaught error', async (t) => {
    const { page } = t
    await t.control('response-encryption', { mode: 'wrong-key', times: 1 })
    await page.goto(`${t.webUrl}/e2e/pages/core-demo.html`)
    await waitUntil(async () => await page.getByTestId('features').textContent(), 'the feature switches')
    checkEqual(await page.getByTestId('features').textContent(), 'error 获取功能开关失败', 'fallback text')
    await page.locator('.toast-item', { hasText: '获取功能开关失败' }).waitFor({ state: 'visible' })
  }),
]
