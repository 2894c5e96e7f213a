// Rich messages and media in the browser build: the merged forward's stacked overlays, file downloads,
// the H.265 decision of the video preview with the bundled player for H.264, and live quote cards with
// their withdrawal. Voice messages have their own file (they need Chromium's fake microphone).
import { resolve } from 'node:path'
import { RICH_PEER } from '../standin/chat/mediaSeed'
import { openConversation, DEMO, agreeBefore, clickUntilShown, expect, signInBySession, test } from './fixtures'

const SCREENS = resolve(import.meta.dirname, '../build/e2e-screenshots')
const RICH = `C2C${RICH_PEER}`

test.beforeEach(async ({ control }) => {
  await control('reset')
})

test('media: a merged forward opens its whole record, a red packet inside reads as a custom message, a nested one stacks and Escape closes only it', async ({ signedInPage: page }) => {
  await openConversation(page, RICH)
  const overlays = page.getByTestId('relay-overlay')
  // In its first frames after opening, the list settles on the newest message, so a click can land where
  // the bubble was a moment before: the journey clicks again, as a reader would, until the record opens.
  await expect(async () => {
    if ((await overlays.count()) === 0) await page.getByTestId('relay-bubble').first().click({ timeout: 3000 })
    await expect(overlays).toHaveCount(1, { timeout: 3000 })
  }).toPass({ timeout: 30_000 })
  await expect(overlays.first().getByText('完整聊天记录')).toBeVisible()
  await expect(overlays.first().getByText('明天几点集合')).toBeVisible()
  await expect(overlays.first().getByText('自定义消息')).toBeVisible()
  await overlays.first().getByTestId('relay-bubble').click()
  await expect(overlays).toHaveCount(2)
  await expect(overlays.nth(1).getByText('今晚谁指挥')).toBeVisible()
  await page.keyboard.press('Escape')
  await expect(overlays).toHaveCount(1)
  await expect(overlays.first().getByText('明天几点集合')).toBeVisible()
  await page.screenshot({ path: `${SCREENS}/media-relay.png` })
  await page.keyboard.press('Escape')
  await expect(overlays).toHaveCount(0)
})

test('media: a file downloads through the browser with its size shown first, and a missing file says 404', async ({ signedInPage: page }) => {
  await openConversation(page, RICH)
  await page.locator('.file-bubble', { hasText: '赛季录像合集.zip' }).click()
  const popover = page.getByTestId('file-download-popover')
  await expect(popover.getByTestId('file-download-status')).toHaveText('文件大小 20 MB')
  const download = page.waitForEvent('download')
  await popover.getByRole('button', { name: '开始下载' }).click()
  await expect(popover.getByText('浏览器保存已触发')).toBeVisible()
  expect((await download).suggestedFilename()).toBe('赛季录像合集.zip')
  await page.locator('.file-bubble', { hasText: '已过期的文件.pdf' }).click()
  await expect(popover.getByTestId('file-download-status')).toHaveText(/^文件大小/)
  await popover.getByRole('button', { name: '开始下载' }).click()
  await expect(popover.getByTestId('file-download-status')).toHaveText('下载失败 (404)')
  await expect(popover.getByRole('button', { name: '重新下载' })).toBeVisible()
  await page.screenshot({ path: `${SCREENS}/media-download.png` })
})

test('media: without native H.265 the preview probes 4 KiB once and shows the decoder failure; H.264 plays in the player with 另存为', async ({ page, webUrl, control }) => {
  await page.addInitScript(() => {
    const hevc = (type: string) => /hvc1|hev1|hevc/i.test(type)
    const canPlay = HTMLMediaElement.prototype.canPlayType
    HTMLMediaElement.prototype.canPlayType = function (type: string) {
      return hevc(type) ? '' : canPlay.call(this, type)
    }
    const source = (window as unknown as { MediaSource?: { isTypeSupported: (type: string) => boolean } }).MediaSource
    if (source) {
      const supported = source.isTypeSupported.bind(source)
      source.isTypeSupported = (type: string) => (hevc(type) ? false : supported(type))
    }
  })
  await agreeBefore(page)
  await signInBySession(page, webUrl)
  await openConversation(page, RICH)
  const path = '/standin-files/media/h265.mp4'
  const videos = page.getByTestId('video-bubble')
  await expect(videos).toHaveCount(2)
  await videos.nth(1).getByRole('button', { name: '播放视频' }).click()
  const preview = page.getByTestId('media-preview')
  await expect(preview).toHaveAttribute('data-mode', 'software')
  await expect(preview.getByRole('alert')).toHaveText('视频解码组件加载失败')
  await page.getByRole('button', { name: '关闭预览' }).click()
  await videos.nth(1).getByRole('button', { name: '播放视频' }).click()
  await expect(preview.getByRole('alert')).toHaveText('视频解码组件加载失败')
  const ranges = await control<string[]>('media-requests', { path })
  expect(ranges.filter((range) => range === 'bytes=0-4095')).toHaveLength(1)
  await page.getByRole('button', { name: '关闭预览' }).click()

  await clickUntilShown(videos.nth(0).getByRole('button', { name: '播放视频' }), preview)
  await expect(preview).toHaveAttribute('data-mode', 'native')
  await expect(preview.locator('.plyr')).toBeVisible()
  await expect(preview.locator('.plyr__controls')).toBeAttached()
  await expect(preview.getByRole('button', { name: '另存为' })).toBeVisible()
  await expect.poll(() => preview.getByTestId('preview-video').evaluate((video: HTMLVideoElement) => video.videoWidth)).toBe(320)
  await page.screenshot({ path: `${SCREENS}/media-video.png` })
})

test('media: quote cards show their live state from one request, and the sender withdraws one with a confirming second press', async ({ agreed: page, webUrl, control }) => {
  const quotes = Array.from({ length: 30 }, (_, i) => `media-q-${i + 1}`)
  // The cards go into the conversation's history, which the page's chat session reads once: they are
  // there before it signs in.
  await control('media-quote-cards', { issuer: DEMO.id, peer: RICH_PEER, quoteIds: quotes })
  await signInBySession(page, webUrl, DEMO)
  await openConversation(page, RICH)
  const cards = page.locator('[data-card-kind="order-quote"]')
  await expect(cards.first()).toBeVisible()
  await expect(cards.last().getByTestId('card-chip')).toHaveText('待支付')
  const calls = (await control<{ path: string; query: Record<string, string> }[]>('requests')).filter((call) => call.path === '/app/order-quotes/card-states')
  // The virtual list draws the cards near the viewport, possibly over two layout passes: each pass's
  // cards go out in one request, and no card is asked twice.
  expect(calls.length).toBeGreaterThanOrEqual(1)
  expect(calls.length).toBeLessThanOrEqual(2)
  const asked = calls.flatMap((call) => call.query.ids.split(','))
  expect(new Set(asked).size).toBe(asked.length)
  const rendered = await cards.evaluateAll((nodes) => nodes.map((node) => node.getAttribute('data-quote-id')))
  for (const id of rendered) expect(asked).toContain(id)
  for (const id of asked) expect(quotes).toContain(id)
  const last = cards.last()
  await last.getByTestId('quote-withdraw').click()
  await expect(last.getByTestId('quote-withdraw')).toHaveText('确认撤回？')
  await last.getByTestId('quote-withdraw').click()
  await expect(page.getByText('已撤回这一单')).toBeVisible()
  await expect(last.getByTestId('card-chip')).toHaveText('已取消')
  await page.screenshot({ path: `${SCREENS}/media-quotes.png` })
})
