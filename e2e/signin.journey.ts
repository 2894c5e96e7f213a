// Start-up gate and sign-in in the browser build against the stand-in and the chat world: consent, the
// QR, password and SMS sign-in, captcha, returning sessions, lines down, and the forgotten password.
import { DEMO, DEMO2, expect, signInByPassword, test, toastShown, type Control, type LoggedRequest, type Page } from './fixtures'

/** How often the sign-in view asks about the QR session (ui/auth/useScanLogin.ts). */
const SCAN_POLL_MS = 2000

// Journeys of one worker share its stand-in: each starts from the switches the others may have turned.
test.beforeEach(async ({ control }) => {
  await control('captcha', { enabled: false })
  await control('probe-status', { status: 200 })
  await control('refuse-refresh', { refuse: false })
  await control('clear-requests')
})

function stored(page: Page, key: string): Promise<string | null> {
  return page.evaluate((k) => localStorage.getItem(k), key)
}

async function openTab(page: Page, mode: 'scan' | 'sms_code' | 'password'): Promise<void> {
  await page.locator(`.login-tabs [data-mode="${mode}"]`).click()
}

/**
 * The user leaves the app: the tab shows a page of another origin (a blank page's opaque origin would
 * refuse the profile's start-up script its local storage), so nothing of the app runs until it returns.
 */
async function leaveApp(page: Page, standin: { url: string }): Promise<void> {
  await page.goto(`${standin.url}/app/probe`)
}

function requests(control: Control, path: string): Promise<LoggedRequest[]> {
  return control<LoggedRequest[]>('requests', { path })
}

test('sign-in: first start asks for consent, stores it, and the QR tab shows a code', async ({ page, webUrl, control }) => {
  await page.goto(webUrl)
  const consent = page.getByRole('dialog', { name: '个人信息保护指引' })
  await expect(consent).toBeVisible()
  await page.getByRole('button', { name: '同意', exact: true }).click()
  await expect(consent).toHaveCount(0)
  expect(await stored(page, 'privacy_consent_v1'), 'stored consent').toBe('granted')
  await expect(page.locator('img[alt="登录二维码"]')).toBeVisible()
  const sessions = await control<{ clientType: string; clientName: string }[]>('scan-sessions')
  expect([sessions.at(-1)?.clientType, sessions.at(-1)?.clientName], 'scan session client').toEqual(['desktop', 'Orvane桌面端'])
})

test('sign-in: password sign-in lands on home and stores the grant, the account directory and the account', async ({ agreed: page, webUrl, control }) => {
  await signInByPassword(page, webUrl)
  expect(await stored(page, 'last_grant_type'), 'last_grant_type').toBe('frontendPassword')
  expect(await stored(page, 'selected_username'), 'selected_username').toBe(DEMO.phone)
  expect(await stored(page, 'auto_login_enabled'), 'auto_login_enabled in a browser').toBe('0')
  const directory = JSON.parse((await stored(page, 'account_directory_v1')) ?? '[]') as { id: string }[]
  expect(directory.map((entry) => entry.id), 'account directory').toEqual([DEMO.id])
  const remembered = JSON.parse((await stored(page, 'remembered_accounts')) ?? '[]') as { u: string; p: string }[]
  expect(remembered.map((entry) => [entry.u, entry.p]), 'remembered accounts keep no password in a browser').toEqual([[DEMO.phone, '']])
  expect(await requests(control, '/auth/login'), 'one login request').toHaveLength(1)

  await page.getByTitle('更多', { exact: true }).click()
  await page.getByRole('menuitem', { name: '退出登录' }).click()
  await page.getByRole('alertdialog', { name: '退出登录' }).getByRole('button', { name: '退出', exact: true }).click()
  await expect(page.locator('.login-view')).toBeVisible()
  expect(await stored(page, 'access_token'), 'tokens cleared by logout').toBeNull()
})

test('sign-in: a wrong captcha answer shows the server text and fetches a new captcha', async ({ agreed: page, webUrl, control }) => {
  await control('captcha', { enabled: true })
  await page.goto(webUrl)
  await openTab(page, 'password')
  await expect(page.locator('img[alt="图形验证码"]')).toBeVisible()
  const before = (await requests(control, '/auth/code')).length
  await page.locator('input[name="account"]').fill(DEMO.phone)
  await page.locator('input[name="password"]').fill(DEMO.password)
  await page.locator('input[name="captcha"]').fill('0000')
  await page.locator('.login-submit').click()
  await toastShown(page, '验证码错误')
  await expect.poll(async () => (await requests(control, '/auth/code')).length, { message: 'a new captcha' }).toBe(before + 1)
  const { answer } = await control<{ answer: string }>('captcha-answer')
  await page.locator('input[name="captcha"]').fill(answer)
  await page.locator('.login-submit').click()
  await expect(page.getByTestId('home-user-name')).toHaveText(DEMO.nickname, { timeout: 30_000 })
})

test('sign-in: SMS sign-in behind the security card with the 60 s countdown', async ({ agreed: page, webUrl, control }) => {
  await control('captcha', { enabled: true })
  await page.goto(webUrl)
  await openTab(page, 'sms_code')
  await page.locator('input[name="phone"]').fill(DEMO.phone)
  await page.locator('.login-code-button').click()
  const card = page.getByRole('dialog', { name: '安全验证' })
  await expect(card.locator('img[alt="图形验证码"]')).toBeVisible()
  expect(await control<unknown[]>('sms-codes', { phone: DEMO.phone }), 'no code before the card').toHaveLength(0)
  const { answer } = await control<{ answer: string }>('captcha-answer')
  await card.locator('input').fill(answer)
  const requestedAt = Date.now()
  await card.getByRole('button', { name: '获取验证码' }).click()
  await expect(card).toHaveCount(0)
  await toastShown(page, '登录验证码已发送')
  const codeButton = page.locator('.login-code-button')
  await expect(codeButton, 'the code button waits').toBeDisabled()
  // The countdown started at 60 when the code was asked for, and has not run further than the time since.
  const label = (await codeButton.textContent()) ?? ''
  const elapsed = Math.ceil((Date.now() - requestedAt) / 1000)
  expect(label, 'the countdown').toMatch(/^\d+s$/)
  expect(Number.parseInt(label, 10), `the countdown after ${elapsed} s`).toBeLessThanOrEqual(60)
  expect(Number.parseInt(label, 10), `the countdown after ${elapsed} s`).toBeGreaterThanOrEqual(60 - elapsed - 1)
  const codes = await control<{ code: string }[]>('sms-codes', { phone: DEMO.phone })
  await page.locator('input[name="smsCode"]').fill(codes.at(-1)?.code ?? '')
  await page.locator('.login-submit').click()
  await expect(page.getByTestId('home-user-name')).toHaveText(DEMO.nickname, { timeout: 30_000 })
  expect(await stored(page, 'last_grant_type'), 'last_grant_type').toBe('frontendSms')
})

test('sign-in: a QR confirmation flipped by the test leads to exactly one scan login and home', async ({ agreed: page, webUrl, control }) => {
  // The page's clock is the test's, so the QR session is asked about exactly when the test lets time pass.
  let pollsSent = 0
  let pollsAnswered = 0
  page.on('request', (request) => void (request.url().includes('/app/scanLogin/status') && (pollsSent += 1)))
  // A poll still on its way when the sign-in view closes is cancelled: it has settled too, and no answer
  // can come of it any more.
  const settled = (request: { url(): string }) => void (request.url().includes('/app/scanLogin/status') && (pollsAnswered += 1))
  page.on('requestfinished', settled)
  page.on('requestfailed', settled)
  await page.clock.install()
  await page.goto(webUrl)
  await expect(page.locator('img[alt="登录二维码"]')).toBeVisible()
  await page.clock.pauseAt(Date.now() + SCAN_POLL_MS)
  await control('scan-set', { status: 'confirmed', userId: DEMO.id })
  // Two ticks back to back: both polls are on their way before the first answer says "confirmed", so the
  // second answer arrives while the first one's login is under way and must not start another.
  await page.clock.runFor(2 * SCAN_POLL_MS)
  await page.clock.resume()
  await expect(page.getByTestId('home-user-name')).toHaveText(DEMO.nickname, { timeout: 30_000 })
  await expect.poll(() => pollsSent >= 1 && pollsAnswered === pollsSent, { message: 'every poll settled' }).toBe(true)
  const [session] = (await control<{ status: string; exchanges: number }[]>('scan-sessions')).slice(-1)
  expect(session.status, 'the scan session is used').toBe('consumed')
  expect(session.exchanges, 'login attempts with the scan session').toBe(1)
  const logins = await requests(control, '/auth/login')
  expect(logins.map((request) => request.body?.grantType), 'login grants').toEqual(['frontendScanLogin'])
  expect(await stored(page, 'last_grant_type'), 'last_grant_type').toBe('frontendScanLogin')
})

test('sign-in: a returning session whose token expired refreshes once and lands on home', async ({ agreed: page, webUrl, control, standin }) => {
  await signInByPassword(page, webUrl)
  // The user leaves and comes back later: the token expires while no page of the app runs. (Expiring it
  // under a live home view would let that view renew the session itself, and a reload that interrupts
  // the renewal after the server has rotated the tokens loses them with the page.)
  await leaveApp(page, standin)
  await control('expire-access', { userId: DEMO.id })
  await control('clear-requests')
  await page.goto(webUrl)
  await expect(page.getByTestId('home-user-name')).toHaveText(DEMO.nickname, { timeout: 30_000 })
  expect(await requests(control, '/auth/refresh'), 'refresh requests').toHaveLength(1)
})

test('sign-in: a refused refresh lands on the sign-in view with the keys cleared', async ({ agreed: page, webUrl, control, standin }) => {
  await signInByPassword(page, webUrl)
  await leaveApp(page, standin)
  await control('expire-access', { userId: DEMO.id })
  await control('refuse-refresh', { refuse: true })
  await page.goto(webUrl)
  await expect(page.locator('.login-view')).toBeVisible({ timeout: 30_000 })
  for (const key of ['access_token', 'refresh_token', 'user_sig', 'active_user_id']) expect(await stored(page, key), key).toBeNull()
})

test('sign-in: with every line down the retry prompt comes back, then the sign-in view after the splash minimum', async ({ agreed: page, webUrl, control }) => {
  await signInByPassword(page, webUrl)
  const tokens = await stored(page, 'access_token')
  await control('probe-status', { status: 503 })
  await page.reload()
  const promptText = page.getByText('当前网络线路不可用，是否重试？')
  await expect(promptText).toBeVisible()
  await page.getByRole('button', { name: '重试' }).click()
  await expect(promptText).toBeVisible()
  const declinedAt = Date.now()
  await page.getByRole('button', { name: '取消' }).click()
  await expect(page.locator('.login-view')).toBeVisible()
  await expect(page.locator('.app-splash')).toHaveCount(0)
  expect(Date.now() - declinedAt, 'splash shown for its minimum (ms)').toBeGreaterThanOrEqual(1200)
  expect(await stored(page, 'access_token'), 'stored session untouched').toBe(tokens)
})

test('sign-in: the forgotten password is reset end to end and the new one signs in', async ({ agreed: page, webUrl, control }) => {
  const newPassword = `new-${Date.now() % 100000}`
  await page.goto(webUrl)
  await openTab(page, 'password')
  await page.getByText('忘记密码').click()
  await expect(page.locator('.forgot-view')).toBeVisible()
  expect(page.url(), 'path').toMatch(/\/forgot-password$/)
  await page.locator('input[name="phone"]').fill('1380000000')
  await page.locator('.forgot-code').click()
  await toastShown(page, '请输入正确的手机号')
  await page.locator('input[name="phone"]').fill(DEMO2.phone)
  await page.locator('.forgot-code').click()
  await toastShown(page, '短信验证码已发送')
  const codes = await control<{ code: string }[]>('sms-codes', { phone: DEMO2.phone })
  await page.locator('input[name="smsCode"]').fill(codes.at(-1)?.code ?? '')
  await page.locator('input[name="newPassword"]').fill(newPassword)
  await page.locator('input[name="confirmPassword"]').fill(`${newPassword}x`)
  await page.locator('.forgot-submit').click()
  await toastShown(page, '两次输入的新密码不一致')
  await page.locator('input[name="confirmPassword"]').fill(newPassword)
  await page.locator('.forgot-submit').click()
  await toastShown(page, '密码已重置，请使用新密码登录')
  await expect(page.locator('.login-view')).toBeVisible()
  expect(page.url(), 'back on the sign-in path').not.toMatch(/\/forgot-password$/)
  await openTab(page, 'password')
  await page.locator('input[name="account"]').fill(DEMO2.phone)
  await page.locator('input[name="password"]').fill(newPassword)
  await page.locator('.login-submit').click()
  await expect(page.getByTestId('home-user-name')).toHaveText(DEMO2.nickname, { timeout: 30_000 })
})
