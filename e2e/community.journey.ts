// The community in the browser build against the stand-in: publishing with pictures (and the retry after a
// failed upload), the moment detail with comments, replies, likes and sharing into a conversation, the
// interaction notices with their batch mark-read and the community group directory, and youth mode.
import { DEMO, DEMO2, expect, signInBySession, test, toastShown, type LoggedRequest, type Page } from './fixtures'
import { gradientPng } from './support/pictures'

test.beforeEach(async ({ control }) => {
  await control('reset')
})

async function openCommunity(page: Page): Promise<void> {
  await page.locator('.side-nav [data-tab="community"]').click()
  await expect(page.getByTestId('community-feed').getByTestId('community-post').first()).toBeVisible()
}

async function requests(control: (name: string, body?: Record<string, unknown>) => Promise<unknown>, path: string, method = 'GET'): Promise<LoggedRequest[]> {
  return (await control('requests', { path, method })) as LoggedRequest[]
}

const png = (name: string, seed: number) => ({ name, mimeType: 'image/png', buffer: gradientPng(40 + seed, 30 + seed) })

test('community: 发帖 needs a game, publishes two pictures, and a failed second upload is the only one sent again', async ({ signedInPage: page, control }) => {
  await openCommunity(page)
  await page.getByTestId('community-publish').click()
  const dialog = page.getByTestId('publish-dialog')
  await expect(dialog).toBeVisible()
  await dialog.getByTestId('publish-text').fill('周末开黑截图分享')
  await expect(dialog.getByTestId('publish-hint')).toHaveText('请先选择游戏')
  await dialog.getByTestId('publish-submit').click()
  await toastShown(page, '请先选择游戏')

  await dialog.locator('.publish__game[data-game-id="102"]').click()
  await dialog.getByTestId('publish-picture-input').setInputFiles([png('a.png', 1), png('b.png', 2)])
  await expect(dialog.getByTestId('publish-tile')).toHaveCount(2)
  await expect(dialog.getByTestId('publish-hint')).toHaveText('')

  // The second upload fails once: the first keeps its id, and publishing again sends only the second.
  await control('clear-requests')
  await control('community-upload-fail', { n: 2 })
  await dialog.getByTestId('publish-submit').click()
  await toastShown(page, '第 2 个媒体上传失败：存储服务繁忙')
  expect(await requests(control, '/app/resource/oss/upload', 'POST')).toHaveLength(2)
  expect(await requests(control, '/app/community', 'POST')).toHaveLength(0)
  await dialog.getByTestId('publish-submit').click()
  await toastShown(page, '发布成功')
  // The new moment leads the feed, highlighted for two seconds: look before anything else.
  const first = page.getByTestId('community-feed').getByTestId('community-post').first()
  await expect(first).toHaveClass(/community-post--highlighted/)
  await expect(first).toContainText('周末开黑截图分享')
  expect(await requests(control, '/app/resource/oss/upload', 'POST')).toHaveLength(3)
  const [publish] = await requests(control, '/app/community', 'POST')
  expect(publish.body).toMatchObject({ momentsType: 'TEXT_IMAGE', mediaKind: '1', content: '周末开黑截图分享', gameId: '102' })
  const media = publish.body?.media as { ossId: string }[]
  expect(media).toHaveLength(2)
  expect(media.every((item) => typeof item.ossId === 'string' && item.ossId !== '')).toBe(true)

  await expect(dialog).toHaveCount(0)
  await expect(first.locator('.community-media__tile')).toHaveCount(2)
})

test('community: the detail takes a comment and a reply to the reply, likes once for two quick clicks, and shares to a conversation', async ({ signedInPage: page, control }) => {
  await openCommunity(page)
  await page.getByTestId('community-feed').getByTestId('community-post').first().click()
  const detail = page.getByTestId('moment-detail')
  await expect(detail.getByText('全部评论')).toBeVisible()
  await expect(detail.getByText('原评论已删除，但这条回复还在')).toBeVisible()

  const input = detail.getByTestId('comment-input')
  await input.fill('第一条评论')
  await input.press('Enter')
  await expect(detail.locator('.moment-comment').filter({ hasText: '第一条评论' })).toBeVisible()
  // Shift+Enter makes a new line instead of sending.
  await input.fill('带换行')
  await input.press('Shift+Enter')
  await expect(input).toHaveValue('带换行\n')
  await input.fill('')

  const root = detail.locator('.moment-comment').filter({ hasText: '算我一个，辅助位' })
  const reply = root.locator('.moment-reply').first()
  await expect(reply).toContainText('好，八点房间见')
  await reply.getByTestId('comment-reply').click()
  await input.fill('收到，准时上线')
  await detail.getByTestId('comment-send').click()
  const mine = root.locator('.moment-reply').filter({ hasText: '收到，准时上线' })
  await expect(mine).toContainText(`回复 @${DEMO.nickname}`)

  await control('clear-requests')
  const like = detail.getByTestId('moment-like')
  // Two clicks in one go: the second lands while the first request is still out.
  await like.evaluate((button: HTMLButtonElement) => {
    button.click()
    button.click()
  })
  await expect(like).toHaveClass(/moment-detail__on/)
  await expect.poll(async () => (await control<LoggedRequest[]>('requests', { method: 'POST' })).filter((r) => /\/app\/community\/\d+\/(un)?like$/.test(r.path)).length).toBe(1)

  await detail.getByTestId('moment-share').click()
  const picker = page.getByTestId('forward-dialog')
  await expect(picker.getByRole('heading', { name: '分享动态' })).toBeVisible()
  await picker.locator(`[data-target-id="C2C${DEMO2.id}"]`).first().click()
  await picker.getByRole('button', { name: '发送', exact: true }).click()
  await expect
    .poll(async () => {
      const messages = (await control('chat/messages', { userId: DEMO2.id, conversationID: `C2C${DEMO.id}` })) as { payload?: { data?: string; description?: string } }[]
      const last = messages.at(-1)
      const data = last?.payload?.data ? JSON.parse(last.payload.data) : null
      return data?.type === 'bv_moment' && data.ver === 1 && String(last?.payload?.description ?? '').startsWith('[社区动态]')
    })
    .toBe(true)
})

test('community: a like from demo 2 shows in 社区互动, managing marks the digit ids read, and a community group is joined', async ({ signedInPage: page, control }) => {
  await control('community-interact', { action: 'like' })
  await page.locator('.side-nav [data-tab="chats"]').click()
  await page.locator('.conv-pane__tile', { hasText: '社区互动' }).click()
  const pane = page.getByTestId('community-notice-pane')
  await expect(pane.getByTestId('community-notice').first()).toContainText('赞了你的动态')
  await expect(pane.getByTestId('community-notice').first()).toContainText(DEMO2.nickname)

  await control('clear-requests')
  await pane.getByTestId('notice-manage').click()
  await pane.getByTestId('notice-select-all').click()
  const selectedIds = await pane.locator('.community-notice--selected').evaluateAll((cards) => cards.map((card) => card.getAttribute('data-notice-id') ?? ''))
  const digits = selectedIds.filter((id) => /^\d+$/.test(id))
  expect(digits.length).toBeLessThan(selectedIds.length)
  await pane.getByTestId('notice-mark-read').click()
  await toastShown(page, `已标记 ${digits.length} 条为已读`)
  const marks = await requests(control, '/app/community/notice/read', 'POST')
  expect(marks).toHaveLength(1)
  expect(marks[0].body).toEqual(digits)
  // The one id that was not sent stays unread.
  await expect(pane.getByTestId('notice-unread-dot')).toHaveCount(1)

  await page.locator('.conv-pane__tile', { hasText: '社区群聊' }).click()
  const groups = page.getByTestId('community-group-pane')
  await groups.locator('[data-testid="community-group"][data-group-id="orvane_cg_fog"]').click()
  const card = groups.getByTestId('community-group-detail')
  await expect(card).toContainText('雾谷传说探险队')
  await card.getByRole('button', { name: /加入|申请/ }).first().click()
  await expect(page.locator('.conv-row[data-conversation-id="GROUPorvane_cg_fog"]').first()).toBeVisible()
})

test('community: with youth mode on, 发帖 is refused, nothing is sent, and there is no 星秀 tab', async ({ agreed: page, control, webUrl }) => {
  await control('youth-set', { phone: DEMO.phone, enabled: true, password: '1234' })
  await signInBySession(page, webUrl)
  await openCommunity(page)
  await expect(page.getByTestId('community-tab-clips')).toHaveCount(0)
  await control('clear-requests')
  await page.getByTestId('community-publish').click()
  await toastShown(page, '青少年模式下暂不支持发布动态')
  await expect(page.getByTestId('publish-dialog')).toHaveCount(0)
  expect(await requests(control, '/app/community', 'POST')).toHaveLength(0)
})
