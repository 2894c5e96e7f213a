// Message attention in the browser build against the stand-in and its chat world: site notifications
// and the message sound while the page is in the background, the messages badge, platform notices
// (banner, pane, mark all read, delete), the mute hold-back, the banner switch of the settings window,
// and the new-message popup of the Windows desktop driven through a recording bridge.
//
// Headless Chromium reports every page as visible and focused, so "another page in front" is played by
// an init script that makes this page's document report hidden and unfocused (with the events a real
// switch fires); the page's notifications and sound plays are recorded at the same layer.
import { resolve } from 'node:path'
import { DEMO, DEMO2, agreeBefore, expect, signInBySession, test, type Control, type Page } from './fixtures'

const SCREENS = resolve(import.meta.dirname, '../build/e2e/screens')
const PEER_CHAT = `C2C${DEMO2.id}`

interface Recorded {
  notifications: { title: string; body: string; tag: string; icon: string }[]
  plays: string[]
  background: boolean
}

/** Records site notifications and sound plays, and lets the journey send the page to the background. */
async function installRecorder(page: Page): Promise<void> {
  await page.addInitScript(() => {
    const w = window as unknown as { __attention: Recorded; __setBackground(bg: boolean): void }
    w.__attention = { notifications: [], plays: [], background: false }
    const Real = window.Notification
    class RecordingNotification {
      static get permission(): NotificationPermission {
        return Real ? Real.permission : 'denied'
      }
      static requestPermission(): Promise<NotificationPermission> {
        return Real ? Real.requestPermission() : Promise.resolve('denied')
      }
      onclick: (() => void) | null = null
      constructor(title: string, options: NotificationOptions = {}) {
        w.__attention.notifications.push({ title, body: options.body ?? '', tag: options.tag ?? '', icon: options.icon ?? '' })
      }
      close(): void {}
    }
    Object.defineProperty(window, 'Notification', { value: RecordingNotification, configurable: true, writable: true })
    HTMLMediaElement.prototype.play = function play(this: HTMLMediaElement) {
      w.__attention.plays.push(new URL(this.src, location.href).pathname)
      return Promise.resolve()
    }
    Object.defineProperty(Document.prototype, 'visibilityState', { configurable: true, get: () => (w.__attention.background ? 'hidden' : 'visible') })
    Object.defineProperty(Document.prototype, 'hidden', { configurable: true, get: () => w.__attention.background })
    Document.prototype.hasFocus = () => !w.__attention.background
    w.__setBackground = (bg: boolean) => {
      w.__attention.background = bg
      window.dispatchEvent(new Event(bg ? 'blur' : 'focus'))
      document.dispatchEvent(new Event('visibilitychange'))
    }
  })
}

function recorded(page: Page): Promise<Recorded> {
  return page.evaluate(() => (window as unknown as { __attention: Recorded }).__attention)
}

async function setBackground(page: Page, background: boolean): Promise<void> {
  await page.evaluate((bg) => (window as unknown as { __setBackground(bg: boolean): void }).__setBackground(bg), background)
}

async function signIn(page: Page, webUrl: string): Promise<void> {
  await page.context().grantPermissions(['notifications'], { origin: new URL(webUrl).origin })
  await agreeBefore(page)
  await installRecorder(page)
  await signInBySession(page, webUrl)
  await page.locator('.side-nav [data-tab="chats"]').click()
  await expect(page.locator('.conv-row').first()).toBeVisible()
}

function messagesBadge(page: Page) {
  return page.locator('.side-nav [data-tab="chats"] [data-testid="rail-badge"]')
}

async function badgeNumber(page: Page): Promise<number> {
  const badge = messagesBadge(page)
  if ((await badge.count()) === 0) return 0
  const text = (await badge.textContent())?.trim() ?? ''
  return text === '99+' ? 100 : Number(text)
}

function sendFromPeer(control: Control, payload: Record<string, unknown>, type?: string): Promise<unknown> {
  return control('chat/inject-message', { from: DEMO2.id, to: DEMO.id, payload, ...(type ? { type } : {}) })
}

test.beforeEach(async ({ control }) => {
  await control('reset')
})

test('attention: a message to a page in the background gives one notification and one sound; in front none', async ({ page, control, webUrl }) => {
  await signIn(page, webUrl)
  // A page of its own in front of the app, as the user would have it.
  const other = await page.context().newPage()
  await other.goto('about:blank')
  await setBackground(page, true)
  const before = await badgeNumber(page)
  await sendFromPeer(control, { text: '今晚开黑吗？' })
  await expect.poll(async () => (await recorded(page)).notifications.length).toBe(1)
  const first = await recorded(page)
  expect(first.notifications[0]).toEqual({ title: '演示用户二', body: '今晚开黑吗？', tag: `brenvo-${PEER_CHAT}`, icon: expect.any(String) })
  expect(first.plays).toEqual(['/audio/msg_sound_8.wav'])
  if (before < 99) await expect(messagesBadge(page)).toHaveText(String(before + 1))
  await other.close()

  await page.bringToFront()
  await setBackground(page, false)
  await sendFromPeer(control, { text: '在吗' })
  await expect(page.locator(`.conv-row[data-conversation-id="${PEER_CHAT}"]`)).toContainText('在吗')
  expect((await recorded(page)).notifications).toHaveLength(1)
  await page.screenshot({ path: `${SCREENS}/attention-foreground.png` })
})

test('attention: a platform notice reaches a background page and the notice pane lists, reads and deletes', async ({ page, control, webUrl }) => {
  await signIn(page, webUrl)
  await setBackground(page, true)
  const before = await badgeNumber(page)
  await control('notice-push', { phone: DEMO.phone, title: '订单已完成', content: '<b>请评价</b>本次服务', targetType: 'ORDER_LIST' })
  await expect.poll(async () => (await recorded(page)).notifications.length).toBe(1)
  expect((await recorded(page)).notifications[0]).toMatchObject({ title: 'Orvane通知', body: '订单已完成：<b>请评价</b>本次服务' })
  if (before < 99) await expect.poll(() => badgeNumber(page)).toBeGreaterThan(before)
  await setBackground(page, false)

  await page.getByTestId('conversation-list-pane').getByText('平台通知', { exact: true }).click()
  const pane = page.getByTestId('platform-notice-pane')
  await expect(pane.getByTestId('notice-card').first()).toContainText('订单已完成')
  await expect(pane.getByTestId('notice-card').first()).toContainText('<b>请评价</b>本次服务')
  await page.screenshot({ path: `${SCREENS}/attention-notice-pane.png` })
  await control('clear-requests')
  await pane.getByRole('button', { name: '全部已读' }).click()
  await expect(pane.getByTestId('notice-subtitle')).toHaveText('业务进度、待办与处理结果 · 全部已读')
  const posts = await control<{ method: string; path: string }[]>('requests', { path: '/app/notice/readAll' })
  expect(posts.filter((r) => r.method === 'POST')).toHaveLength(1)

  await pane.getByRole('button', { name: '管理' }).click()
  await pane.getByRole('button', { name: '全选已加载' }).click()
  const count = await pane.getByTestId('notice-card').count()
  await pane.getByRole('button', { name: `删除(${count})` }).click()
  await page.getByRole('alertdialog', { name: '删除所选通知' }).getByRole('button', { name: '删除' }).click()
  await expect(page.locator('.toast-item', { hasText: `已删除${count}条通知` })).toBeVisible()
  await expect(pane.getByText('暂无平台通知')).toBeVisible()
})

test('attention: a freshly muted chat stays silent; a red packet after the hold-back still alerts', async ({ page, control, webUrl }) => {
  await signIn(page, webUrl)
  await control('clear-requests')
  const row = page.locator(`.conv-row[data-conversation-id="${PEER_CHAT}"]`)
  await row.scrollIntoViewIfNeeded()
  await row.click({ button: 'right' })
  await page.getByRole('menuitem', { name: '消息免打扰' }).click()
  await expect.poll(async () => (await control<{ method: string; body: unknown }[]>('requests', { path: '/app/user/notification/conversation' })).map((r) => r.body)).toEqual([
    { conversationId: `c2c_${DEMO2.id}`, muted: true, muteForever: true },
  ])
  await setBackground(page, true)
  await sendFromPeer(control, { text: '静音期间的消息' })
  await page.waitForTimeout(400)
  expect(await recorded(page)).toMatchObject({ notifications: [], plays: [] })

  await page.waitForTimeout(1800)
  const redPacket = JSON.stringify({ type: 'bv_red_packet', data: { greeting: '恭喜发财' } })
  await sendFromPeer(control, { data: redPacket, description: '[红包]', extension: '' }, 'TIMCustomElem')
  await expect.poll(async () => (await recorded(page)).notifications.length).toBe(1)
  expect((await recorded(page)).notifications[0]).toMatchObject({ title: '演示用户二', body: '[红包] 恭喜发财' })
})

test('attention: switching banners off in the settings sends the setting and leaves only the sound', async ({ page, control, webUrl }) => {
  await signIn(page, webUrl)
  await control('clear-requests')
  await page.evaluate(() => window.dispatchEvent(new CustomEvent('bv:notification-sound-settings-updated', { detail: { bannerEnabled: false } })))
  await expect.poll(async () => (await control<{ method: string; body: Record<string, unknown> }[]>('requests', { path: '/app/user/notification/setting' })).filter((r) => r.method === 'PUT').map((r) => r.body.inAppBannerEnabled)).toEqual(['1'])
  await setBackground(page, true)
  await sendFromPeer(control, { text: '横幅关闭后的消息' })
  await expect.poll(async () => (await recorded(page)).plays).toEqual(['/audio/msg_sound_8.wav'])
  expect((await recorded(page)).notifications).toEqual([])
})

test('attention: the Windows popup shows the stored state and a row click opens the chat in the main window', async ({ page, webUrl }) => {
  await page.context().addInitScript(() => {
    const calls: { cmd: string; args: unknown }[] = []
    ;(window as unknown as { __calls: typeof calls }).__calls = calls
    Object.defineProperty(navigator, 'userAgent', { get: () => 'Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120 Safari/537.36' })
    localStorage.setItem('privacy_consent_v1', 'granted')
    localStorage.setItem(
      'desktop_attention_popup_state',
      JSON.stringify({
        items: [
          { conversationId: 'C2C1790000000000000002', title: '', body: '今晚开黑吗？', unread: 150, timestamp: Date.now() },
          { conversationId: 'GROUPorvane_free', title: '开黑交流群', body: '小鹿：[e:001]上号', unread: 2, timestamp: Date.now() - 60_000 },
        ],
        totalCount: 152,
        updatedAt: Date.now(),
      }),
    )
    // The recording bridge of a popup window: every command is kept and answered with nothing.
    ;(window as unknown as { __ORVANE__: unknown }).__ORVANE__ = {
      label: 'message-attention-popup',
      invoke: async (cmd: string, args: unknown) => {
        calls.push({ cmd, args })
        // The runtime configuration is the one the journey hands every page; the store starts empty.
        if (cmd === 'load_runtime_secret_payload') return (window as unknown as { __ORVANE_JOURNEY_RUNTIME_PAYLOAD__: string }).__ORVANE_JOURNEY_RUNTIME_PAYLOAD__
        if (cmd === 'list_auth_storage_entries') return []
        return null
      },
      listen: () => () => {},
      channel: () => ({ __channel__: 0 }),
    }
  })
  // The popup window's own size for two rows.
  await page.setViewportSize({ width: 300, height: 204 })
  await page.goto(`${webUrl}/?notifyPopup=1`)
  const popup = page.getByTestId('notify-popup')
  await expect(popup).toContainText('152 条新消息')
  const rows = popup.getByTestId('notify-popup-row')
  await expect(rows.first()).toContainText('99+')
  await expect(rows.first()).toContainText('新消息')
  await expect(rows.nth(1).locator('img[alt="[表情]"]')).toHaveCount(1)
  // Everything at the rows' and the footer's right end lies within the 300-pixel window.
  const rightEnds = await popup.evaluate((root) =>
    ['.notify-popup__time', '.notify-popup__badge', '.notify-popup__primary'].flatMap((selector) => [...root.querySelectorAll(selector)].map((el) => ({ selector, right: el.getBoundingClientRect().right }))),
  )
  expect(rightEnds.length).toBeGreaterThanOrEqual(5)
  for (const end of rightEnds) expect(end.right, end.selector).toBeLessThanOrEqual(300)
  await page.screenshot({ path: `${SCREENS}/attention-notify-popup.png` })
  await rows.first().click()
  await expect.poll(async () => (await page.evaluate(() => (window as unknown as { __calls: { cmd: string; args: Record<string, unknown> }[] }).__calls)).map((c) => c.cmd)).toContain('plugin:window|hide')
  const calls = await page.evaluate(() => (window as unknown as { __calls: { cmd: string; args: Record<string, unknown> }[] }).__calls)
  const open = calls.findIndex((c) => c.cmd === 'plugin:event|emit_to' && c.args.event === 'bv:open-notify-conversation')
  const front = calls.findIndex((c) => c.cmd === 'bring_window_to_front')
  expect(open).toBeGreaterThanOrEqual(0)
  expect(calls[open].args).toEqual({ target: 'main', event: 'bv:open-notify-conversation', payload: { conversationId: 'C2C1790000000000000002', targetType: 'conversation', targetValue: 'C2C1790000000000000002' } })
  expect(front).toBeGreaterThan(open)
  expect(calls[front].args).toEqual({ label: 'main' })
})
