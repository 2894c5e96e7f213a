// Stickers, quick phrases and forwarding in the browser build against the stand-in and its chat world:
// the composer's emoji panel, adding and removing a favourite sticker, buying a pack in the emoji tab,
// the "/" quick-phrase pop-up and the manager, forwarding a message to several chats and sharing a moment.
import { openConversation, DEMO, DEMO2, expect, test, toastShown } from './fixtures'

const GROUP_FREE = 'orvane_free'
const GROUP_MUTED = 'orvane_notice'
const PRICED_PACK = '1790000000000000102'
const CATS_PACK = '1790000000000000101'
const CAT_STICKER = '2790000000000000003'

interface WorldMessage {
  ID?: string
  type?: string
  payload?: { text?: string; data?: string; extension?: string }
}

test.beforeEach(async ({ control }) => {
  await control('reset')
})

async function worldMessages(control: (name: string, body?: Record<string, unknown>) => Promise<unknown>, userId: string, conversationID: string): Promise<WorldMessage[]> {
  return (await control('chat/messages', { userId, conversationID })) as WorldMessage[]
}

async function requestsTo(control: (name: string, body?: Record<string, unknown>) => Promise<unknown>, path: string, method = 'GET'): Promise<number> {
  return ((await control('requests', { path, method })) as unknown[]).length
}

test('forward: the emoji panel loads tabs and panel packs, a default emoji leads the recent row, a sticker reaches the peer', async ({ signedInPage: page, control }) => {
  await openConversation(page, `C2C${DEMO2.id}`)
  await control('clear-requests')
  await page.getByTestId('composer-emoji').click()
  const panel = page.getByTestId('emoji-panel')
  await expect(panel.getByTestId('emoji-defaults').locator('button')).toHaveCount(92)
  await expect.poll(() => requestsTo(control, '/app/emoji/tabs')).toBe(1)
  await expect.poll(() => requestsTo(control, '/app/emoji/my/panel/packs')).toBe(1)
  await panel.locator('[data-emoji-id="015"]').first().click()
  const piece = page.getByTestId('composer-editor').locator('.composer-emoji img')
  await expect(piece).toHaveCount(1)
  expect(await piece.evaluate((img) => Math.round(img.getBoundingClientRect().width))).toBe(18)
  await expect(panel).toHaveCount(0)
  await page.getByTestId('composer-emoji').click()
  await expect(panel.getByTestId('emoji-recent').locator('button').first()).toHaveAttribute('data-emoji-id', '015')
  await panel.locator(`[data-tab-key="pack:${CATS_PACK}"]`).click()
  await panel.locator(`[data-asset-id="${CAT_STICKER}"]`).click()
  await expect
    .poll(async () => {
      const last = (await worldMessages(control, DEMO2.id, `C2C${DEMO.id}`)).at(-1)
      // Ids travel as bare integers on the wire; the text keeps all their digits.
      return last?.payload?.extension === 'bv_sticker' ? /"assetId":"?(\d+)/.exec(last.payload.data ?? '')?.[1] : null
    })
    .toBe(CAT_STICKER)
  await expect(page.locator('.sticker-bubble img').last()).toBeVisible()
})

test('forward: "添加表情" keeps a received sticker under 我的收藏, the panel removes it, a store sticker opens its pack', async ({ signedInPage: page, control }) => {
  const sticker = (source: string, assetId: string, packId: string) => ({
    from: DEMO2.id,
    to: DEMO.id,
    type: 'TIMCustomElem',
    payload: { data: JSON.stringify({ type: 'bv_sticker', ver: 1, data: { source, packId, assetId, url: `${'http://127.0.0.1'}/none.png`, hash: '' } }), description: '[表情]', extension: 'bv_sticker' },
  })
  await control('chat/inject-message', sticker('favorite', '2790000000000002007', ''))
  await openConversation(page, `C2C${DEMO2.id}`)
  const bubble = page.locator('.sticker-bubble').last()
  await bubble.click({ button: 'right' })
  await page.getByRole('menuitem', { name: '添加表情' }).click()
  await toastShown(page, '已添加到表情')
  await page.getByTestId('composer-emoji').click()
  const panel = page.getByTestId('emoji-panel')
  await panel.locator('[data-tab-key="favorite"]').click()
  const added = panel.locator('[data-asset-id="2790000000000002007"]')
  await expect(added).toBeVisible()
  await added.click({ button: 'right' })
  await expect(panel.getByText('确定从「我的表情」中删除该表情吗？')).toBeVisible()
  await panel.getByRole('button', { name: '删除', exact: true }).click()
  await expect(added).toHaveCount(0)
  expect(await control('emoji-favorites', { userId: DEMO.id })).not.toContain('2790000000000002007')

  await control('chat/inject-message', sticker('store', '2790000000001004', PRICED_PACK))
  await page.getByTestId('composer-emoji').click()
  await expect(panel).toHaveCount(0)
  await page.locator('.sticker-bubble').last().click({ button: 'right' })
  await page.getByRole('menuitem', { name: '添加表情' }).click()
  await expect(page.getByTestId('emoji-center')).toBeVisible()
  await expect(page.locator(`.emoji-center__summary[data-pack-id="${PRICED_PACK}"]`)).toBeVisible()
})

test('forward: buying a priced pack asks with its price and puts it into the panel; a refusal changes nothing', async ({ signedInPage: page, control }) => {
  await page.locator('.side-nav [data-tab="emoji"]').click()
  const center = page.getByTestId('emoji-center')
  await expect(center.getByText('表情商店').first()).toBeVisible()
  const card = center.locator(`.emoji-center__card[data-pack-id="${PRICED_PACK}"]`)
  await control('emoji-fail-next-purchase', { msg: '余额不足，请先充值' })
  await card.getByRole('button', { name: '购买' }).click()
  await expect(page.getByText('确认以 9.90 金豆 购买「跳跳球」吗？购买后会自动加入聊天面板。')).toBeVisible()
  await page.getByRole('button', { name: '确认购买' }).click()
  await toastShown(page, '余额不足，请先充值')
  await expect(card.getByText('已拥有')).toHaveCount(0)
  await control('clear-requests')
  await card.getByRole('button', { name: '购买' }).click()
  await page.getByRole('button', { name: '确认购买' }).click()
  await toastShown(page, '已添加到聊天面板')
  await expect.poll(() => requestsTo(control, `/app/emoji/store/packs/${PRICED_PACK}/purchase`, 'POST')).toBe(1)
  await expect(card.getByText('已拥有')).toBeVisible()
  await expect(card.getByText('已在面板')).toBeVisible()
  await card.click()
  await expect(center.getByTestId('emoji-center-stickers').locator('figure')).toHaveCount(6)

  // The panel of this account, then of another account signed in on the same page.
  await openConversation(page, `C2C${DEMO2.id}`)
  await page.getByTestId('composer-emoji').click()
  const panel = page.getByTestId('emoji-panel')
  await expect(panel.locator(`[data-tab-key="pack:${PRICED_PACK}"]`)).toBeVisible()
  await panel.locator('[data-tab-key="favorite"]').click()
  await expect(panel.locator('[data-asset-id="2790000000000000001"]')).toBeVisible()
  await page.getByTestId('composer-emoji').click()
  await page.locator('.side-nav').getByTitle('更多', { exact: true }).click()
  await page.getByRole('menuitem', { name: '切换账号' }).click()
  await page.getByRole('dialog', { name: '切换账号' }).getByRole('button', { name: '添加账号' }).click()
  await page.getByRole('alertdialog', { name: '添加账号' }).getByRole('button', { name: '去登录' }).click()
  await page.locator('.login-tabs [data-mode="password"]').click()
  await page.locator('input[name="account"]').fill(DEMO2.phone)
  await page.locator('input[name="password"]').fill(DEMO2.password)
  await page.locator('.login-submit').click()
  await expect(page.getByTestId('home-user-name')).toHaveText(DEMO2.nickname)
  await openConversation(page, `C2C${DEMO.id}`)
  await page.getByTestId('composer-emoji').click()
  await panel.locator('[data-tab-key="favorite"]').click()
  await expect(panel.locator('[data-asset-id="2790000000000000005"]')).toBeVisible()
  await expect(panel.locator('[data-asset-id="2790000000000000001"]')).toHaveCount(0)
})

test('forward: "/" and a word open the slash pop-up; Enter sends the filled phrase; a missing variable lands in the composer', async ({ signedInPage: page, control }) => {
  await openConversation(page, `C2C${DEMO2.id}`)
  const editor = page.getByTestId('composer-editor')
  await editor.click()
  await page.keyboard.type('/你好')
  const popover = page.getByTestId('quick-phrase-popover')
  await expect(popover.getByText('↑↓ 选择 · Enter 发送 · Tab 填入 · Esc 关闭')).toBeVisible()
  await expect(popover.getByTestId('quick-phrase-entry').first()).toContainText(`${DEMO2.nickname}你好`)
  await page.keyboard.press('Enter')
  await expect.poll(async () => (await worldMessages(control, DEMO.id, `C2C${DEMO2.id}`)).at(-1)?.payload?.text).toBe(`${DEMO2.nickname}你好`)
  await expect(editor).toHaveText('')
  await page.keyboard.type('/这局')
  await expect(popover.getByTestId('quick-phrase-entry')).toHaveCount(1)
  await page.keyboard.press('Enter')
  await toastShown(page, '游戏无法自动填写，请修改后发送')
  await expect(editor).toContainText('这局打{游戏}吗？')
})

test('forward: the manager adds a phrase with a picture and reorders by dragging', async ({ signedInPage: page, control }) => {
  await openConversation(page, `C2C${DEMO2.id}`)
  await page.getByTestId('composer-quick-phrases').click()
  await page.getByTestId('quick-phrase-popover').getByRole('button', { name: '管理' }).click()
  const manager = page.getByTestId('quick-phrase-manager')
  for (const [index, text] of ['第一条快捷语', '第二条快捷语'].entries()) {
    await manager.getByRole('button', { name: '添加快捷语' }).click()
    await manager.getByTestId('quick-phrase-text').fill(text)
    if (index === 0) {
      const png = Buffer.from('iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==', 'base64')
      await manager.getByTestId('quick-phrase-image-input').setInputFiles({ name: 'dot.png', mimeType: 'image/png', buffer: png })
      await expect(manager.locator('.phrase-manager__image img')).toHaveCount(1)
      await expect(manager.locator('.phrase-manager__progress')).toHaveCount(0)
    }
    await manager.getByRole('button', { name: /^保存/ }).click()
    await toastShown(page, '已保存')
  }
  const items = manager.locator('.phrase-manager__item')
  await expect(items).toHaveCount(2)
  await expect(items.first().locator('img')).toHaveCount(1)
  await control('clear-requests')
  await items.nth(1).dragTo(items.nth(0))
  await expect.poll(() => requestsTo(control, '/app/quick-phrase/personal/sort', 'PUT')).toBe(1)
  await expect(items.first()).toContainText('第二条快捷语')
  const stored = (await control('quick-phrases', { userId: DEMO.id })) as Array<{ content: string }>
  expect(stored.map((p) => p.content)).toEqual(['第二条快捷语', '第一条快捷语'])
})

test('forward: "转发" to three targets with the mute-all group failing reports two sent and marks the failure there', async ({ signedInPage: page, control }) => {
  await openConversation(page, `C2C${DEMO2.id}`)
  const editor = page.getByTestId('composer-editor')
  await editor.click()
  await page.keyboard.type('转发测试消息')
  await page.keyboard.press('Enter')
  const row = page.locator('.message-row.outgoing', { hasText: '转发测试消息' }).last()
  await expect(row).toBeVisible()
  await row.locator('.message-bubble, .bubble-renderer').first().click({ button: 'right' })
  await page.getByRole('menuitem', { name: '转发' }).click()
  const dialog = page.getByTestId('forward-dialog')
  await expect(dialog.getByText(`转发消息 · ${DEMO2.nickname}`)).toBeVisible()
  await dialog.getByRole('tab', { name: '群聊' }).click()
  await dialog.locator(`[data-target-id="GROUP${GROUP_FREE}"]`).click()
  await dialog.locator(`[data-target-id="GROUP${GROUP_MUTED}"]`).click()
  await dialog.getByRole('tab', { name: '最近会话' }).click()
  await dialog.locator('[data-target-id^="C2C"]').nth(1).click()
  await expect(dialog.getByText('已选 3 项')).toBeVisible()
  await dialog.getByRole('button', { name: '转发消息' }).click()
  await toastShown(page, '已转发 2 条，其余失败，请单独重试失败内容')
  await expect(dialog).toHaveCount(0)
  await expect.poll(async () => (await worldMessages(control, DEMO.id, `GROUP${GROUP_FREE}`)).at(-1)?.payload?.text).toBe('转发测试消息')
  await openConversation(page, `GROUP${GROUP_MUTED}`)
  await expect(page.locator('.message-row.outgoing', { hasText: '转发测试消息' }).last().getByTitle('重试')).toBeVisible()
})

test('forward: "bv:share-community-moment" opens 分享动态; two targets with the second failing report 发送失败：1 个', async ({ signedInPage: page }) => {
  await page.locator('.side-nav [data-tab="chats"]').click()
  await expect(page.getByTestId('conversation-list-pane')).toBeVisible()
  await page.evaluate(() =>
    window.dispatchEvent(new CustomEvent('bv:share-community-moment', { detail: { id: '8001', userName: '阿星', content: '今晚一起冲分', mediaKind: '0', mediaCount: 0, media: [] } })),
  )
  const dialog = page.getByTestId('forward-dialog')
  await expect(dialog.getByRole('heading', { name: '分享动态' })).toBeVisible()
  await expect(dialog.getByText('选择发送对象')).toBeVisible()
  await dialog.getByRole('tab', { name: '群聊' }).click()
  await dialog.locator(`[data-target-id="GROUP${GROUP_FREE}"]`).click()
  await dialog.locator(`[data-target-id="GROUP${GROUP_MUTED}"]`).click()
  await dialog.getByRole('button', { name: '发送', exact: true }).click()
  await toastShown(page, '发送失败：1 个')
  await expect(dialog).toHaveCount(0)
})
