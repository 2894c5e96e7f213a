// Start-up gate and sign-in in the browser build against the stand-in and the chat world: consent, the
// QR, password and SMS sign-in, captcha, returning sessions, lines down, and the forgotten password.
import type { Page } from 'playwright-core'
import { check, checkEqual, journey, waitUntil, type JourneyContext } from './harness'

const DEMO = { id: '1790000000000000001', phone: '13800000001', username: 'orvane_demo1', password: 'orvane-demo', nickname: '演示用户一' }

interface LoggedRequest {
  method: string
  path: string
  query: Record<string, string>
  body: Record<string, unknown> | undefined
}

/** A profile that has agreed to the privacy guide and the terms before. */
async function agreedBefore(page: Page): Promise<void> {
  await page.addInitScript(() => {
    localStorage.setItem('privacy_consent_v1', 'granted')
    localStorage.setItem('protocol_agreed', '1')
  })
}

async function resetStandin(t: JourneyContext): Promise<void> {
  await t.control('captcha', { enabled: false })
  await t.control('probe-status', { status: 200 })
  await t.control('refuse-refresh', { refuse: false })
  await t.control('clear-requests')
}

async function storedValue(page: Page, key: string): Promise<string | null> {
  return page.evaluate((k) => localStorage.getItem(k), key)
}

async function waitForHome(page: Page): Promise<void> {
  await page.getByTestId('home-user-name').waitFor({ state: 'visible', timeout: 15000 })
  checkEqual(await page.getByTestId('home-user-name').textContent(), DEMO.nickname, 'signed-in name')
}

async function openTab(page: Page, mode: 'scan' | 'sms_code' | 'password'): Promise<void> {
  await page.locator(`.login-tabs [data-mode="${mode}"]`).click()
}

/** Signs the demo user in by password on a fresh page and answers the tokens it stored. */
async function passwordSignIn(t: JourneyContext): Promise<void> {
  const { page } = t
  await page.goto(t.webUrl)
  await openTab(page, 'password')
  await page.locator('input[name="account"]').fill(DEMO.phone)
  await page.locator('input[name="password"]').fill(DEMO.password)
  await page.locator('.login-submit').click()
  await waitForHome(page)
}

export default [
  journey('sign-in: first start asks for consent, stores it, and the QR tab shows a code', async (t) => {
    await resetStandin(t)
    const { page } = t
    await page.goto(t.webUrl)
    await page.getByRole('dialog', { name: '个人信息保护指引' }).waitFor({ state: 'visible' })
    await page.getByRole('button', { name: '同意', exact: true }).click()
    await page.getByRole('dialog', { name: '个人信息保护指引' }).waitFor({ state: 'detached' })
    checkEqual(await storedValue(page, 'privacy_consent_v1'), 'granted', 'stored consent')
    await page.locator('img[alt="登录二维码"]').waitFor({ state: 'visible', timeout: 10000 })
    const sessions = await t.control<{ clientType: string; clientName: string }[]>('scan-sessions')
    checkEqual([sessions.at(-1)?.clientType, sessions.at(-1)?.clientName], ['desktop', 'Orvane桌面端'], 'scan session client')
  }),

  journey('sign-in: password sign-in lands on home and stores the grant, the account directory and the account', async (t) => {
    await resetStandin(t)
    await agreedBefore(t.page)
    await passwordSignIn(t)
    const { page } = t
    checkEqual(await storedValue(page, 'last_grant_type'), 'frontendPassword', 'last_grant_type')
    checkEqual(await storedValue(page, 'selected_username'), DEMO.phone, 'selected_username')
    checkEqual(await storedValue(page, 'auto_login_enabled'), '0', 'auto_login_enabled in a browser')
    const directory = JSON.parse((await storedValue(page, 'account_directory_v1')) ?? '[]') as { id: string }[]
    checkEqual(directory.map((entry) => entry.id), [DEMO.id], 'account directory')
    const remembered = JSON.parse((await storedValue(page, 'remembered_accounts')) ?? '[]') as { u: string; p: string }[]
    checkEqual(remembered.map((entry) => [entry.u, entry.p]), [[DEMO.phone, '']], 'remembered accounts keep no password in a browser')
    const logins = await t.control<LoggedRequest[]>('requests', { path: '/auth/login' })
    checkEqual(logins.length, 1, 'one login request')

    await page.getByRole('button', { name: '退出登录' }).click()
    await page.locator('.login-view').waitFor({ state: 'visible' })
    checkEqual(await storedValue(page, 'access_token'), null, 'tokens cleared by logout')
  }),

  journey('sign-in: a wrong captcha answer shows the server text and fetches a new captcha', async (t) => {
    await resetStandin(t)
    await t.control('captcha', { enabled: true })
    const { page } = t
    await agreedBefore(page)
    await page.goto(t.webUrl)
    await openTab(page, 'password')
    await page.locator('img[alt="图形验证码"]').waitFor({ state: 'visible' })
    const before = (await t.control<LoggedRequest[]>('requests', { path: '/auth/code' })).length
    await page.locator('input[name="account"]').fill(DEMO.phone)
    await page.locator('input[name="password"]').fill(DEMO.password)
    await page.locator('input[name="captcha"]').fill('0000')
    await page.locator('.login-submit').click()
    await page.locator('.toast-item', { hasText: '验证码错误' }).waitFor({ state: 'visible' })
    await waitUntil(async () => (await t.control<LoggedRequest[]>('requests', { path: '/auth/code' })).length === before + 1, 'a new captcha')
    const { answer } = await t.control<{ answer: string }>('captcha-answer')
    await page.locator('input[name="captcha"]').fill(answer)
    await page.locator('.login-submit').click()
    await waitForHome(page)
    await t.control('captcha', { enabled: false })
  }),

  journey('sign-in: SMS sign-in behind the security card with the 60 s countdown', async (t) => {
    await resetStandin(t)
    await t.control('captcha', { enabled: true })
    const { page } = t
    await agreedBefore(page)
    await page.goto(t.webUrl)
    await openTab(page, 'sms_code')
    await page.locator('input[name="phone"]').fill(DEMO.phone)
    await page.locator('.login-code-button').click()
    const card = page.getByRole('dialog', { name: '安全验证' })
    await card.waitFor({ state: 'visible' })
    await card.locator('img[alt="图形验证码"]').waitFor({ state: 'visible' })
    checkEqual((await t.control<unknown[]>('sms-codes', { phone: DEMO.phone })).length, 0, 'no code before the card')
    const { answer } = await t.control<{ answer: string }>('captcha-answer')
    await card.locator('input').fill(answer)
    await card.getByRole('button', { name: '获取验证码' }).click()
    await card.waitFor({ state: 'detached' })
    await page.locator('.toast-item', { hasText: '登录验证码已发送' }).waitFor({ state: 'visible' })
    const label = await page.locator('.login-code-button').textContent()
    check(label === '60s' || label === '59s', `countdown shows ${label}`)
    check(await page.locator('.login-code-button').isDisabled(), 'the code button waits')
    const codes = await t.control<{ code: string }[]>('sms-codes', { phone: DEMO.phone })
    await page.locator('input[name="smsCode"]').fill(codes.at(-1)?.code ?? '')
    await page.locator('.login-submit').click()
    await waitForHome(page)
    checkEqual(await storedValue(page, 'last_grant_type'), 'frontendSms', 'last_grant_type')
    await t.control('captcha', { enabled: false })
  }),

  journey('sign-in: a QR confirmation flipped by the test leads to exactly one scan login and home', async (t) => {
    await resetStandin(t)
    const { page } = t
    await agreedBefore(page)
    await page.goto(t.webUrl)
    await page.locator('img[alt="登录二维码"]').waitFor({ state: 'visible' })
    await t.control('scan-set', { status: 'confirmed', userId: DEMO.id })
    await waitForHome(page)
    await page.waitForTimeout(4500)
    const logins = await t.control<LoggedRequest[]>('requests', { path: '/auth/login' })
    checkEqual(logins.map((request) => request.body?.grantType), ['frontendScanLogin'], 'login grants')
    checkEqual(await storedValue(page, 'last_grant_type'), 'frontendScanLogin', 'last_grant_type')
  }),

  journey('sign-in: a returning session whose token expired refreshes once and lands on home', async (t) => {
    await resetStandin(t)
    await agreedBefore(t.page)
    await passwordSignIn(t)
    await t.control('expire-access', { userId: DEMO.id })
    await t.control('clear-requests')
    await t.page.reload()
    await waitForHome(t.page)
    checkEqual((await t.control<LoggedRequest[]>('requests', { path: '/auth/refresh' })).length, 1, 'refresh requests')
  }),

  journey('sign-in: a refused refresh lands on the sign-in view with the keys cleared', async (t) => {
    await resetStandin(t)
    await agreedBefore(t.page)
    await passwordSignIn(t)
    await t.control('expire-access', { userId: DEMO.id })
    await t.control('refuse-refresh', { refuse: true })
    await t.page.reload()
    await t.page.locator('.login-view').waitFor({ state: 'visible', timeout: 15000 })
    for (const key of ['access_token', 'refresh_token', 'user_sig', 'active_user_id']) checkEqual(await storedValue(t.page, key), null, key)
    await t.control('refuse-refresh', { refuse: false })
  }),

  journey('sign-in: with every line down the retry prompt comes back, then the sign-in view after the splash minimum', async (t) => {
    await resetStandin(t)
    await agreedBefore(t.page)
    await passwordSignIn(t)
    const { page } = t
    const tokens = await storedValue(page, 'access_token')
    await t.control('probe-status', { status: 503 })
    await page.reload()
    const promptText = page.getByText('当前网络线路不可用，是否重试？')
    await promptText.waitFor({ state: 'visible' })
    await page.getByRole('button', { name: '重试' }).click()
    await promptText.waitFor({ state: 'visible' })
    const declinedAt = Date.now()
    await page.getByRole('button', { name: '取消' }).click()
    await page.locator('.login-view').waitFor({ state: 'visible' })
    await page.locator('.app-splash').waitFor({ state: 'detached' })
    check(Date.now() - declinedAt >= 1200, `splash shown ${Date.now() - declinedAt} ms`)
    checkEqual(await storedValue(page, 'access_token'), tokens, 'stored session untouched')
    await t.control('probe-status', { status: 200 })
  }),

  journey('sign-in: the forgotten password is reset end to end and the new one signs in', async (t) => {
    await resetStandin(t)
    const { page } = t
    await agreedBefore(page)
    const phone = '13800000002'
    const newPassword = `new-${Date.now() % 100000}`
    await page.goto(t.webUrl)
    await openTab(page, 'password')
    await page.getByText('忘记密码').click()
    await page.locator('.forgot-view').waitFor({ state: 'visible' })
    check(page.url().endsWith('/forgot-password'), `path ${page.url()}`)
    await page.locator('input[name="phone"]').fill('1380000000')
    await page.locator('.forgot-code').click()
    await page.locator('.toast-item', { hasText: '请输入正确的手机号' }).waitFor({ state: 'visible' })
    await page.locator('input[name="phone"]').fill(phone)
    await page.locator('.forgot-code').click()
    await page.locator('.toast-item', { hasText: '短信验证码已发送' }).waitFor({ state: 'visible' })
    const codes = await t.control<{ code: string }[]>('sms-codes', { phone })
    await page.locator('input[name="smsCode"]').fill(codes.at(-1)?.code ?? '')
    await page.locator('input[name="newPassword"]').fill(newPassword)
    await page.locator('input[name="confirmPassword"]').fill(`${newPassword}x`)
    await page.locator('.forgot-submit').click()
    await page.locator('.toast-item', { hasText: '两次输入的新密码不一致' }).waitFor({ state: 'visible' })
    await page.locator('input[name="confirmPassword"]').fill(newPassword)
    await page.locator('.forgot-submit').click()
    await page.locator('.toast-item', { hasText: '密码已重置，请使用新密码登录' }).waitFor({ state: 'visible' })
    await page.locator('.login-view').waitFor({ state: 'visible' })
    check(!page.url().endsWith('/forgot-password'), 'back on the sign-in path')
    await openTab(page, 'password')
    await page.locator('input[name="account"]').fill(phone)
    await page.locator('input[name="password"]').fill(newPassword)
    await page.locator('.login-submit').click()
    await page.getByTestId('home-user-name').waitFor({ state: 'visible', timeout: 15000 })
    checkEqual(await page.getByTestId('home-user-name').textContent(), '演示用户二', 'signed-in name')
  }),
]
