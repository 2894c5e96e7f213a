// Appearance, lock screen and account security in the browser build against the stand-in: the font scale
// and the palette, locking across a reload, a stored lock in a form nobody can open, the phone change
// under the "SMS + login password" policy, and an account-cancellation request withdrawn again.
import type { Page } from 'playwright-core'
import { check, checkEqual, journey, waitUntil, type JourneyContext } from './harness'

const DEMO = { id: '1790000000000000001', phone: '13800000001', password: 'orvane-demo', nickname: '演示用户一' }

interface LoggedRequest {
  method: string
  path: string
  body: Record<string, unknown> | undefined
}

async function agreedBefore(page: Page, extra: Record<string, string> = {}): Promise<void> {
  await page.addInitScript((values) => {
    localStorage.setItem('privacy_consent_v1', 'granted')
    localStorage.setItem('protocol_agreed', '1')
    for (const [key, value] of Object.entries(values)) if (localStorage.getItem(`seeded:${key}`) === null) {
      localStorage.setItem(key, value)
      localStorage.setItem(`seeded:${key}`, '1')
    }
  }, extra)
}

async function stored(page: Page, key: string): Promise<string | null> {
  return page.evaluate((k) => localStorage.getItem(k), key)
}

async function toastShown(page: Page, text: string): Promise<void> {
  await page.locator('.toast-item', { hasText: text }).first().waitFor({ state: 'visible' })
}

async function signIn(t: JourneyContext): Promise<void> {
  const { page } = t
  await t.control('captcha', { enabled: false })
  await page.goto(t.webUrl)
  await page.locator('.login-tabs [data-mode="password"]').click()
  await page.locator('input[name="account"]').fill(DEMO.phone)
  await page.locator('input[name="password"]').fill(DEMO.password)
  await page.locator('.login-submit').click()
  await page.getByTestId('home-user-name').waitFor({ state: 'visible', timeout: 15000 })
}

async function openSecurityPage(page: Page): Promise<void> {
  await page.getByTestId('open-account-security').click()
  await page.getByTestId('security-level').waitFor({ state: 'visible' })
}

function computed(page: Page, selector: string, property: string): Promise<string> {
  return page.evaluate(([sel, prop]) => getComputedStyle(document.querySelector(sel) as Element).getPropertyValue(prop).trim(), [selector, property])
}

export default [
  journey('appearance: a font scale of 1.20 turns 14 px into 16.8 px, also for content added later, without scaling twice', async (t) => {
    const { page } = t
    await agreedBefore(page, { ui_font_scale: '1.2' })
    await page.goto(t.webUrl)
    await page.locator('.login-view').waitFor({ state: 'visible' })
    checkEqual(await page.evaluate(() => document.documentElement.getAttribute('data-ui-font-scale')), '1.20', 'applied scale')
    await page.evaluate(() => {
      const box = document.createElement('div')
      box.id = 'scale-probe'
      box.style.fontSize = '14px'
      box.innerHTML = '<span id="scale-child">字</span>'
      document.body.append(box)
    })
    await waitUntil(async () => (await computed(page, '#scale-probe', 'font-size')) === '16.8px', 'the added element scaled')
    // The child inherits the parent's size: scaled once, not twice.
    await page.evaluate(() => document.getElementById('scale-probe')?.append(Object.assign(document.createElement('b'), { id: 'late-child', textContent: '后' })))
    await waitUntil(async () => (await page.evaluate(() => document.getElementById('late-child')?.hasAttribute('data-ui-font-size-base'))) === true, 'the late child measured')
    checkEqual(await computed(page, '#late-child', 'font-size'), '16.8px', 'late child')
    checkEqual(await computed(page, '#scale-child', 'font-size'), '16.8px', 'first child')
    checkEqual(await page.evaluate(() => document.getElementById('late-child')?.getAttribute('data-ui-font-size-base')), '14', 'late child base')
  }),

  journey('appearance: a bundled face is fetched only once it is chosen', async (t) => {
    const { page } = t
    const fontFiles: string[] = []
    page.on('request', (request) => {
      if (/\.woff2(\?|$)/.test(request.url())) fontFiles.push(request.url())
    })
    await agreedBefore(page, { ui_font_family: 'PingFang' })
    await page.goto(t.webUrl)
    await page.locator('.login-view').waitFor({ state: 'visible' })
    await waitUntil(() => page.evaluate(() => document.fonts.load('500 16px "Noto Sans SC"', '登录').then((faces) => faces.length > 0)), 'the bundled face')
    check(fontFiles.some((url) => url.includes('noto-sans-sc')), 'the face subsets came from the build')
    check(!fontFiles.some((url) => url.includes('m-plus-rounded')), 'the other face was not fetched')
    check((await computed(page, 'body', 'font-family')).startsWith('"Noto Sans SC"'), 'the body uses the chosen stack')
  }),

  journey('appearance: the palette follows the emulated colour scheme in "system" mode only', async (t) => {
    const { page } = t
    await agreedBefore(page, { ui_theme_mode: 'system', ui_light_theme_id: 'green' })
    await page.emulateMedia({ colorScheme: 'dark' })
    await page.goto(t.webUrl)
    await page.locator('.login-view').waitFor({ state: 'visible' })
    const resolved = () => page.evaluate(() => document.documentElement.getAttribute('data-ui-theme-resolved'))
    const primary = () => computed(page, 'html', '--theme-primary')
    checkEqual(await resolved(), 'dark', 'system dark')
    checkEqual(await primary(), '#f99b0c', 'dark primary')
    await page.emulateMedia({ colorScheme: 'light' })
    await waitUntil(async () => (await resolved()) === 'light', 'the switch to light')
    checkEqual(await primary(), '#13987f', 'green light primary')
    checkEqual(await computed(page, 'body', 'background-color'), 'rgb(216, 238, 226)', 'body colour from the palette')

    await page.evaluate(() => localStorage.setItem('ui_theme_mode', 'LIGHT'))
    await page.reload()
    await page.locator('.login-view').waitFor({ state: 'visible' })
    await page.emulateMedia({ colorScheme: 'dark' })
    await page.waitForTimeout(200)
    checkEqual(await resolved(), 'light', 'chosen light ignores the system')
    checkEqual(await page.evaluate(() => document.documentElement.getAttribute('data-ui-theme-mode')), 'light', 'normalised mode')
  }),

  journey('lock screen: locked with a password, a wrong one is refused, a reload stays locked, the right one welcomes back', async (t) => {
    const { page } = t
    await agreedBefore(page)
    await signIn(t)
    const password = '  锁屏 密码😀  '
    await page.getByTestId('open-lock-screen').click()
    await page.getByTestId('lock-request-password').fill(password)
    await page.getByTestId('lock-request-hint').fill('猫的名字')
    await page.getByRole('button', { name: '确认锁屏' }).click()
    await page.getByTestId('lock-wallpaper').waitFor({ state: 'visible' })
    const verifier = (await stored(page, 'lock_screen_password')) ?? ''
    check(verifier.startsWith('pbkdf2-sha256$'), `stored a verifier, not the password (${verifier.slice(0, 20)})`)
    check(!verifier.includes('锁屏'), 'the password is not in the stored text')
    checkEqual(await stored(page, 'lock_screen_enabled'), '1', 'lock on')
    checkEqual(await stored(page, 'lock_screen_hint'), '猫的名字', 'hint')

    await page.reload()
    await page.getByTestId('lock-wallpaper').waitFor({ state: 'visible', timeout: 15000 })
    check(await page.getByText('猫的名字').first().isVisible(), 'the hint on the wallpaper')
    await page.keyboard.press('Enter')
    await page.getByTestId('lock-panel').waitFor({ state: 'visible' })
    await waitUntil(() => page.evaluate(() => document.activeElement?.getAttribute('data-testid') === 'lock-password'), 'the password field focused')
    await page.keyboard.type('wrong password')
    await page.keyboard.press('Enter')
    await page.getByText('密码错误，请重试').waitFor({ state: 'visible' })
    await toastShown(page, '密码不对')
    await page.getByTestId('lock-password').fill(password)
    check(!(await page.getByText('密码错误，请重试').isVisible()), 'the error clears when the field changes')
    await page.getByRole('button', { name: '进入系统' }).click()
    await toastShown(page, '欢迎回来')
    await page.getByTestId('lock-screen').waitFor({ state: 'detached' })
    checkEqual(await stored(page, 'lock_screen_enabled'), '0', 'lock off')
    checkEqual(await stored(page, 'lock_screen_password'), verifier, 'verifier kept for the next lock')
    await page.reload()
    await page.getByTestId('home-user-name').waitFor({ state: 'visible', timeout: 15000 })
    check(!(await page.getByTestId('lock-screen').isVisible()), 'no lock after unlocking')
  }),

  journey('lock screen: a stored verifier in an unknown form keeps the lock on, opens for nothing, and logout clears it', async (t) => {
    const { page } = t
    await agreedBefore(page)
    await signIn(t)
    await page.evaluate(() => {
      localStorage.setItem('lock_screen_enabled', '1')
      localStorage.setItem('lock_screen_password', '5f4dcc3b5aa765d61d8327deb882cf99')
    })
    await page.reload()
    await page.getByTestId('lock-wallpaper').waitFor({ state: 'visible', timeout: 15000 })
    await page.getByTestId('lock-wallpaper').click()
    for (const attempt of ['password', '5f4dcc3b5aa765d61d8327deb882cf99']) {
      await page.getByTestId('lock-password').fill(attempt)
      await page.getByTestId('lock-password').press('Enter')
      await page.getByText('密码错误，请重试').waitFor({ state: 'visible' })
    }
    await page.getByTestId('lock-panel').getByRole('button', { name: '退出登录' }).click()
    await page.locator('.login-view').waitFor({ state: 'visible', timeout: 15000 })
    checkEqual(await stored(page, 'lock_screen_enabled'), '0', 'lock off')
    checkEqual(await stored(page, 'lock_screen_password'), null, 'unreadable verifier removed')
    checkEqual(await stored(page, 'access_token'), null, 'signed out')
  }),

  journey('account security: a phone change under "sms_login_password" sends the login password and ends in a new sign-in', async (t) => {
    const { page } = t
    try {
      await t.control('security-policy', { phoneUpdateVerifyMode: ' SMS_LOGIN_PASSWORD ' })
      await agreedBefore(page)
      await signIn(t)
      await openSecurityPage(page)
      checkEqual(await page.getByTestId('row-phone').locator('.me-security__value').textContent(), '138****0001', 'masked phone')
      await t.control('clear-requests')
      await page.getByTestId('row-phone').click()
      await page.getByRole('dialog', { name: '修改手机号' }).waitFor({ state: 'visible' })
      await page.getByTestId('phone-login-password').waitFor({ state: 'visible' })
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
      await page.getByRole('alertdialog', { name: '手机号已修改' }).waitFor({ state: 'visible' })
      await page.keyboard.press('Escape')
      check(await page.getByRole('dialog', { name: '修改手机号' }).isVisible(), 'Escape does not close the locked dialog')

      const puts = await t.control<LoggedRequest[]>('requests', { path: '/app/user/security/phone', method: 'PUT' })
      checkEqual(puts.length, 1, 'one phone change')
      checkEqual(puts[0].body, { phonenumber: '13900000009', newPhoneCode: '246810', smsCode: '246810', loginPassword: DEMO.password }, 'phone change body')

      await page.getByRole('button', { name: '重新登录' }).click()
      await page.locator('.login-view').waitFor({ state: 'visible', timeout: 15000 })
      checkEqual(await stored(page, 'access_token'), null, 'session ended')
    } finally {
      await t.control('security-restore', { userId: DEMO.id })
    }
  }),

  journey('account security: a cancellation request goes under review and is withdrawn again', async (t) => {
    const { page } = t
    try {
      await agreedBefore(page)
      await signIn(t)
      await openSecurityPage(page)
      await page.getByTestId('row-cancel').click()
      const dialog = page.getByRole('dialog', { name: '注销账户' })
      await dialog.waitFor({ state: 'visible' })
      await page.getByTestId('cancel-phone').waitFor({ state: 'visible' })
      checkEqual(await page.getByTestId('cancel-phone').textContent(), '138 **** 0001 · 验证码 5 分钟内有效', 'phone line')
      await page.getByTestId('cancel-send').click()
      await toastShown(page, '验证码已发送至 138****0001')
      await page.getByTestId('cancel-reason').fill('  不再使用  ')
      await page.getByTestId('cancel-code').fill('246810')
      await page.getByTestId('cancel-apply').click()
      await page.getByRole('alertdialog', { name: '提交注销申请' }).waitFor({ state: 'visible' })
      await page.getByRole('button', { name: '确认提交' }).click()
      await toastShown(page, '注销申请已提交，正在等待审核')
      await page.getByText('注销申请审核中').waitFor({ state: 'visible' })
      const posts = await t.control<LoggedRequest[]>('requests', { path: '/app/setting/cancel', method: 'POST' })
      checkEqual(posts.at(-1)?.body, { smsCode: '246810', reason: '不再使用' }, 'application body')

      await page.getByTestId('cancel-withdraw').click()
      await page.getByRole('alertdialog', { name: '撤销注销申请' }).waitFor({ state: 'visible' })
      await page.getByRole('button', { name: '确认撤销' }).click()
      await toastShown(page, '注销申请已撤销')
      await page.getByTestId('cancel-decided').getByText('申请已撤销').waitFor({ state: 'visible' })
      await page.getByTestId('cancel-apply').waitFor({ state: 'visible' })
      await page.keyboard.press('Escape')
      await dialog.waitFor({ state: 'detached' })
    } finally {
      await t.control('security-restore', { userId: DEMO.id })
    }
  }),
]
