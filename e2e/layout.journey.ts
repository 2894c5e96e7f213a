// What sits where on screen: marks, floating buttons and action buttons stay clear of the text they
// belong to and inside the sheet or window that holds them; shared dialogs and disabled links look
// like what they are.
import { DEMO2, expect, openConversation, signInBySession, test, type Page } from './fixtures'
import { GROUP_COMMUNITY, PEERS } from '../standin/chat/seed'

interface Box {
  left: number
  top: number
  right: number
  bottom: number
}

function overlaps(a: Box, b: Box): boolean {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom
}

async function boxOf(page: Page, selector: string): Promise<Box> {
  const box = await page.locator(selector).first().boundingBox()
  if (!box) throw new Error(`${selector} is not on screen`)
  return { left: box.x, top: box.y, right: box.x + box.width, bottom: box.y + box.height }
}

test('layout: the edited mark and the time of a text bubble stay clear of its text', async ({ signedInPage: page }) => {
  await openConversation(page, `C2C${PEERS[4][0]}`)
  const bubble = page.locator('.text-bubble', { has: page.locator('.bubble-meta__edited') }).first()
  await expect(bubble).toContainText('明天下午三点开始')
  const [text, meta] = await bubble.evaluate((el) => {
    const range = document.createRange()
    range.selectNodeContents(el.querySelector('.text-bubble__text') as Element)
    const rects = [...range.getClientRects()].map((r) => ({ left: r.left, top: r.top, right: r.right, bottom: r.bottom }))
    const m = (el.querySelector('.bubble-meta') as Element).getBoundingClientRect()
    return [rects, { left: m.left, top: m.top, right: m.right, bottom: m.bottom }] as const
  })
  expect(text.length).toBeGreaterThan(0)
  for (const line of text) expect(overlaps(line, meta), JSON.stringify({ line, meta })).toBe(false)
})

test('layout: the unread jump and the way back to the newest message cover no message', async ({ signedInPage: page }) => {
  await openConversation(page, `C2C${PEERS[1][0]}`)
  await expect(page.getByTestId('jump-first-unread')).toHaveText('30条新消息')
  const viewport = await boxOf(page, '.message-list__viewport')
  expect((await boxOf(page, '[data-testid="jump-first-unread"]')).bottom).toBeLessThanOrEqual(viewport.top)

  await openConversation(page, `C2C${PEERS[2][0]}`)
  // The reader turns the wheel once the newest message shows, as early as a person could.
  const list = page.locator('.message-list__viewport')
  await expect(list.locator('.message-row').last()).toBeInViewport()
  await list.hover()
  await page.mouse.wheel(0, -600)
  await expect(page.getByTestId('return-latest')).toBeVisible()
  const rows = await boxOf(page, '.message-list__viewport')
  expect((await boxOf(page, '[data-testid="return-latest"]')).top).toBeGreaterThanOrEqual(rows.bottom)
})

test('layout: the ranking medals are drawn with the bundled colour emoji face', async ({ signedInPage: page }) => {
  await page.getByTestId('masters-rank').hover()
  const medals = page.locator('.rank-list__medal')
  await expect(medals.first()).toBeVisible()
  await expect(medals).toHaveText(['🥈', '🥇', '🥉'])
  // A desktop without a colour emoji font of its own draws these from the face the interface brings:
  // each medal, drawn with its element's own font, has coloured pixels (an empty box has none).
  await expect
    .poll(() =>
      medals.evaluateAll(async (elements) => {
        await document.fonts.ready
        return elements.map((el) => {
          const canvas = document.createElement('canvas')
          canvas.width = canvas.height = 64
          const context = canvas.getContext('2d') as CanvasRenderingContext2D
          const style = getComputedStyle(el)
          context.font = `40px ${style.fontFamily}`
          context.fillText(el.textContent ?? '', 4, 48)
          const pixels = context.getImageData(0, 0, 64, 64).data
          let coloured = 0
          for (let at = 0; at < pixels.length; at += 4) if (pixels[at + 3] > 0 && Math.max(pixels[at], pixels[at + 1], pixels[at + 2]) - Math.min(pixels[at], pixels[at + 1], pixels[at + 2]) > 60) coloured += 1
          return coloured > 50
        })
      }),
    )
    .toEqual([true, true, true])
})

test('layout: the mute list keeps each release button inside its sheet', async ({ signedInPage: page, control }) => {
  await control('chat/inject-message', { from: PEERS[0][0], groupID: GROUP_COMMUNITY, payload: { text: '来了' } })
  await openConversation(page, `GROUP${GROUP_COMMUNITY}`)
  await page.getByTestId('header-group-manage').click()
  const dialog = page.getByTestId('group-manage-dialog')
  await dialog.getByRole('button', { name: '查看禁言列表' }).click()
  const sheet = dialog.getByRole('dialog', { name: '禁言列表' })
  await expect(sheet.getByTestId('muted-row')).toHaveCount(3)
  const ends = await sheet.evaluate((el) => {
    const inner = el.getBoundingClientRect().right - Number.parseFloat(getComputedStyle(el).paddingRight)
    return [...el.querySelectorAll('[data-testid="muted-row"] button')].map((button) => inner - button.getBoundingClientRect().right)
  })
  expect(ends).toHaveLength(3)
  for (const room of ends) expect(room).toBeGreaterThanOrEqual(0)
})

test('layout: a shared confirm dialog draws app buttons; a desk link that cannot be used looks disabled', async ({ agreed: page, webUrl, control }) => {
  await signInBySession(page, webUrl, DEMO2)
  await page.locator('[data-tab="provider-desk"]').click()
  await expect(page.getByTestId('provider-center-overview')).toBeVisible()

  await page.getByTestId('package-9003').getByRole('switch').click()
  const dialog = page.getByRole('dialog', { name: '权益等级不足' })
  const look = (name: string) =>
    dialog.getByRole('button', { name }).evaluate((el) => {
      const style = getComputedStyle(el)
      return { radius: style.borderRadius, background: style.backgroundColor, color: style.color, height: el.getBoundingClientRect().height }
    })
  const plain = await look('我知道了')
  const primary = await look('去开通权益')
  // A browser's own button: a 2-pixel-ish radius, a light grey face, black text, about 21 pixels high.
  expect([plain.radius, primary.radius]).toEqual(['8px', '8px'])
  expect([plain.height, primary.height]).toEqual([34, 34])
  expect(primary.background).not.toBe(plain.background)
  expect(primary.color).toBe('rgb(255, 255, 255)')
  await dialog.getByRole('button', { name: '我知道了' }).click()

  const edit = page.getByTestId('edit-zones-5001')
  await expect(edit).toBeEnabled()
  const active = await edit.evaluate((el) => ({ color: getComputedStyle(el).color, opacity: getComputedStyle(el).opacity }))
  await control('provider-console', { variant: 'expired' })
  await page.getByTestId('provider-center-overview').getByRole('button', { name: '刷新' }).click()
  await expect(edit).toBeDisabled()
  const disabled = await edit.evaluate((el) => ({ color: getComputedStyle(el).color, opacity: getComputedStyle(el).opacity }))
  expect(disabled.color).not.toBe(active.color)
  expect(Number(disabled.opacity)).toBeLessThan(Number(active.opacity))
})
