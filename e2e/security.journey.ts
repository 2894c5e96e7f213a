// Appearance, lock screen and account security in the browser build against the stand-in: the font scale
// and the palette, locking across a reload, a stored lock in a form nobody can open, the phone change
// under the "SMS + login password" policy, and an account-cancellation request withdrawn again.
import { DEMO, agreeBefore, expect, framesRendered, signInBySession, test, toastShown, type LoggedRequest, type Page } from './fixtures'

function stored(page: Page, key: string): Promise<string | null> {
  return page.evaluate((k) => localStorage.getItem(k), key)
}

async function openSecurityPage(page: Page): Promise<void> {
  await page.getByTestId('me-entry-security').click()
  await expect(page.getByTestId('security-level')).toBeVisible()
}

function computed(page: Page, selector: string, property: string): Promise<string> {
  return page.evaluate(([sel, prop]) => getComputedStyle(document.querySelector(sel) as Element).getPropertyValue(prop).trim(), [selector, property])
}

test('appearance: a font scale of 1.20 turns 14 px into 16.8 px, also for content added later, without scaling twice', async ({ page, webUrl }) => {
  await agreeBefore(page, { ui_font_scale: '1.2' })
  await page.goto(webUrl)
  await expect(page.locator('.login-view')).toBeVisible()
  await expect(page.locator('html'), 'applied scale').toHaveAttribute('data-ui-font-scale', '1.20')
  await page.evaluate(() => {
    const box = document.createElement('div')
    box.id = 'scale-probe'
    box.style.fontSize = '14px'
    box.innerHTML = '<span id="scale-child">字</span>'
    document.body.append(box)
  })
  await expect(page.locator('#scale-probe'), 'the added element scaled').toHaveCSS('font-size', '16.8px')
  // The child inherits the parent's size: scaled once, not twice.
  await page.evaluate(() => document.getElementById('scale-probe')?.append(Object.assign(document.createElement('b'), { id: 'late-child', textContent: '后' })))
  await expect(page.locator('#late-child'), 'the late child measured').toHaveAttribute('data-ui-font-size-base', '14')
  await expect(page.locator('#late-child'), 'late child').toHaveCSS('font-size', '16.8px')
  await expect(page.locator('#scale-child'), 'first child').toHaveCSS('font-size', '16.8px')
})

test('appearance: a bundled face is fetched only once it is chosen', async ({ page, webUrl }) => {
  const fontFiles: string[] = []
  page.on('request', (request) => {
    if (/\.woff2(\?|$)/.test(request.url())) fontFiles.push(request.url())
  })
  await agreeBefore(page, { ui_font_family: 'PingFang' })
  await page.goto(webUrl)
  await expect(page.locator('.login-view')).toBeVisible()
  await expect
    .poll(() => page.evaluate(() => document.fonts.load('500 16px "Noto Sans SC"', '登录').then((faces) => faces.length > 0)), { message: 'the bundled face' })
    .toBe(true)
  expect(fontFiles.some((url) => url.includes('noto-sans-sc')), 'the face subsets came from the build').toBe(true)
  expect(fontFiles.filter((url) => url.includes('m-plus-rounded')), 'the other face was not fetched').toEqual([])
  // The colour emoji face leads every stack; it covers emoji code points only, so text takes the chosen face.
  expect(await computed(page, 'body', 'font-family'), 'the body uses the chosen stack').toMatch(/^"Orvane Emoji", "Noto Sans SC"/)
})

test('appearance: the palette follows the emulated colour scheme in "system" mode only', async ({ page, webUrl }) => {
  await agreeBefore(page, { ui_theme_mode: 'system', ui_light_theme_id: 'green' })
  await page.emulateMedia({ colorScheme: 'dark' })
  await page.goto(webUrl)
  await expect(page.locator('.login-view')).toBeVisible()
  const html = page.locator('html')
  const primary = () => computed(page, 'html', '--theme-primary')
  await expect(html, 'system dark').toHaveAttribute('data-ui-theme-resolved', 'dark')
  expect(await primary(), 'dark primary').toBe('#f99b0c')
  await page.emulateMedia({ colorScheme: 'light' })
  await expect(html, 'the switch to light').toHaveAttribute('data-ui-theme-resolved', 'light')
  expect(await primary(), 'green light primary').toBe('#13987f')
  await expect(page.locator('body'), 'body colour from the palette').toHaveCSS('background-color', 'rgb(216, 238, 226)')

  await page.evaluate(() => localStorage.setItem('ui_theme_mode', 'LIGHT'))
  await page.reload()
  await expect(page.locator('.login-view')).toBeVisible()
  // A scheme listener added now runs after the app's (change events go to the oldest query list first):
  // once it has seen the switch to dark, the app has had its chance to follow it.
  await page.evaluate(() => {
    const query = matchMedia('(prefers-color-scheme: dark)')
    query.addEventListener('change', () => document.documentElement.setAttribute('data-journey-saw-dark', String(query.matches)))
  })
  await page.emulateMedia({ colorScheme: 'dark' })
  await expect(html, 'the switch to dark reached the page').toHaveAttribute('data-journey-saw-dark', 'true')
  await expect(html, 'chosen light ignores the system').toHaveAttribute('data-ui-theme-resolved', 'light')
  await expect(html, 'normalised mode').toHaveAttribute('data-ui-theme-mode', 'light')
})

test('lock screen: locked with a password, a wrong one is refused, a reload stays locked, the right one welcomes back', async ({ signedInPage: page }) => {
  const password = '  锁屏 密码😀  '
  await page.getByTitle('更多', { exact: true }).click()
  await page.getByRole('menuitem', { name: '锁定屏幕' }).click()
  await page.getByTestId('lock-request-password').fill(password)
  await page.getByTestId('lock-request-hint').fill('猫的名字')
  await page.getByRole('button', { name: '确认锁屏' }).click()
  await expect(page.getByTestId('lock-wallpaper')).toBeVisible()
  const verifier = (await stored(page, 'lock_screen_password')) ?? ''
  expect(verifier, 'stored a verifier, not the password').toMatch(/^pbkdf2-sha256\$/)
  expect(verifier, 'the password is not in the stored text').not.toContain('锁屏')
  expect(await stored(page, 'lock_screen_enabled'), 'lock on').toBe('1')
  expect(await stored(page, 'lock_screen_hint'), 'hint').toBe('猫的名字')

  await page.reload()
  await expect(page.getByTestId('lock-wallpaper')).toBeVisible({ timeout: 30_000 })
  await expect(page.getByText('猫的名字').first(), 'the hint on the wallpaper').toBeVisible()
  await page.keyboard.press('Enter')
  await expect(page.getByTestId('lock-panel')).toBeVisible()
  await expect(page.getByTestId('lock-password'), 'the password field focused').toBeFocused()
  await page.keyboard.type('wrong password')
  await page.keyboard.press('Enter')
  await expect(page.getByText('密码错误，请重试')).toBeVisible()
  await toastShown(page, '密码不对')
  await page.getByTestId('lock-password').fill(password)
  await expect(page.getByText('密码错误，请重试'), 'the error clears when the field changes').toBeHidden()
  await page.getByRole('button', { name: '进入系统' }).click()
  await toastShown(page, '欢迎回来')
  await expect(page.getByTestId('lock-screen')).toHaveCount(0)
  expect(await stored(page, 'lock_screen_enabled'), 'lock off').toBe('0')
  expect(await stored(page, 'lock_screen_password'), 'verifier kept for the next lock').toBe(verifier)
  await page.reload()
  await expect(page.getByTestId('home-user-name')).toBeVisible({ timeout: 30_000 })
  await expect(page.getByTestId('lock-screen'), 'no lock after unlocking').toBeHidden()
})

test('lock screen: a stored verifier in an unknown form keeps the lock on, opens for nothing, and logout clears it', async ({ signedInPage: page }) => {
  await page.evaluate(() => {
    localStorage.setItem('lock_screen_enabled', '1')
    localStorage.setItem('lock_screen_password', '5f4dcc3b5aa765d61d8327deb882cf99')
  })
  await page.reload()
  await expect(page.getByTestId('lock-wallpaper')).toBeVisible({ timeout: 30_000 })
  await page.getByTestId('lock-wallpaper').click()
  for (const attempt of ['password', '5f4dcc3b5aa765d61d8327deb882cf99']) {
    await page.getByTestId('lock-password').fill(attempt)
    await page.getByTestId('lock-password').press('Enter')
    await expect(page.getByText('密码错误，请重试')).toBeVisible()
  }
  await page.getByTestId('lock-panel').getByRole('button', { name: '退出登录' }).click()
  await expect(page.locator('.login-view')).toBeVisible({ timeout: 30_000 })
  expect(await stored(page, 'lock_screen_enabled'), 'lock off').toBe('0')
  expect(await stored(page, 'lock_screen_password'), 'unreadable verifier removed').toBeNull()
  expect(await stored(page, 'access_token'), 'signed out').toBeNull()
})

test('account security: a phone change under "sms_login_password" sends the login password and ends in a new sign-in', async ({ page, webUrl, control }) => {
  try {
    await control('security-policy', { phoneUpdateVerifyMode: ' SMS_LOGIN_PASSWORD ' })
    await control('captcha', { enabled: false })
    await agreeBefore(page)
    await signInBySession(page, webUrl)
    await openSecurityPage(page)
    await expect(page.getByTestId('row-phone').locator('.me-security__value'), 'masked phone').toHaveText('138****0001')
    await control('clear-requests')
    await page.getByTestId('row-phone').click()
    await expect(page.getByRole('dialog', { name: '修改手机号' })).toBeVisible()
    await expect(page.getByTestId('phone-login-password')).toBeVisible()
    await page.getByTestId('phone-new').fill('13900000009')
    await page.getByTestId('phone-new-send').click()
    await toastShown(page, '新手机号验证码已发送')
    await page.getByTestId('phone-current-send').click()
    await toastShown(page, '验证码已发送至当前手机号')
    await page.getByTestId('phone-new-code').fill('246810')
    await page.getByTestId('phone-current-code').fill('246810')
    await page.getByTestId('phone-submit').click()
    await toastShown(page, '请输入登录密码')
    await page.getByTestId('phone-login-password').fill(DEMO.password)
    await page.getByTestId('phone-submit').click()
    const done = page.getByRole('alertdialog', { name: '手机号已修改' })
    await expect(done).toBeVisible()
    await page.keyboard.press('Escape')
    await framesRendered(page)
    await expect(page.getByRole('dialog', { name: '修改手机号' }), 'Escape does not close the locked dialog').toBeVisible()

    const puts = await control<LoggedRequest[]>('requests', { path: '/app/user/security/phone', method: 'PUT' })
    expect(puts, 'one phone change').toHaveLength(1)
    expect(puts[0].body, 'phone change body').toEqual({ phonenumber: '13900000009', newPhoneCode: '246810', smsCode: '246810', loginPassword: DEMO.password })

    await page.getByRole('button', { name: '重新登录' }).click()
    await expect(page.locator('.login-view')).toBeVisible({ timeout: 30_000 })
    expect(await stored(page, 'access_token'), 'session ended').toBeNull()
  } finally {
    await control('security-restore', { userId: DEMO.id })
  }
})

test('account security: a cancellation request goes under review and is withdrawn again', async ({ signedInPage: page, control }) => {
  try {
    await openSecurityPage(page)
    await page.getByTestId('row-cancel').click()
    const dialog = page.getByRole('dialog', { name: '注销账户' })
    await expect(dialog).toBeVisible()
    await expect(page.getByTestId('cancel-phone'), 'phone line').toHaveText('138 **** 0001 · 验证码 5 分钟内有效')
    await page.getByTestId('cancel-send').click()
    await toastShown(page, '验证码已发送至 138****0001')
    await page.getByTestId('cancel-reason').fill('  不再使用  ')
    await page.getByTestId('cancel-code').fill('246810')
    await page.getByTestId('cancel-apply').click()
    await expect(page.getByRole('alertdialog', { name: '提交注销申请' })).toBeVisible()
    await page.getByRole('button', { name: '确认提交' }).click()
    await toastShown(page, '注销申请已提交，正在等待审核')
    await expect(page.getByText('注销申请审核中')).toBeVisible()
    const posts = await control<LoggedRequest[]>('requests', { path: '/app/setting/cancel', method: 'POST' })
    expect(posts.at(-1)?.body, 'application body').toEqual({ smsCode: '246810', reason: '不再使用' })

    await page.getByTestId('cancel-withdraw').click()
    await expect(page.getByRole('alertdialog', { name: '撤销注销申请' })).toBeVisible()
    await page.getByRole('button', { name: '确认撤销' }).click()
    await toastShown(page, '注销申请已撤销')
    await expect(page.getByTestId('cancel-decided').getByText('申请已撤销')).toBeVisible()
    await expect(page.getByTestId('cancel-apply')).toBeVisible()
    await page.keyboard.press('Escape')
    await expect(dialog).toHaveCount(0)
  } finally {
    await control('security-restore', { userId: DEMO.id })
  }
})
