// Reading chats in the browser build against the stand-in and its chat world: the conversation list
// with its tiles and filters, opening a conversation with unread messages, paging back through
// history, and what arrives while reading.
import { resolve } from 'node:path'
import { PEERS } from '../standin/chat/seed'
import { DEMO, DEMO2, clickConversationRow, shownConversationRow, agreeBefore, expect, signInBySession, test, otherProfile, type Control, type Page } from './fixtures'

const SCREENS = resolve(import.meta.dirname, '../build/e2e/screens')
// The seed's peer with 40 messages, the newest 30 unread; and the one with 200 read messages.
const [COACH, COACH_NAME] = PEERS[1]
const [NIGHT_OWL, NIGHT_OWL_NAME] = PEERS[2]
const BIG_GROUP = 'GROUPorvane_big'

interface SdkCall {
  userId: string | null
  method: string
  args: Record<string, unknown>[]
}

test.beforeEach(async ({ control }) => {
  await control('reset')
})

async function openChats(page: Page): Promise<void> {
  await page.locator('.side-nav [data-tab="chats"]').click()
  await expect(page.getByTestId('conversation-list-pane')).toBeVisible()
  await expect(page.locator('.conv-row').first()).toBeVisible()
}

function row(page: Page, id: string) {
  return page.locator(`.conv-row[data-conversation-id="${id}"]`)
}

/** Clicks a conversation row, scrolling the virtual list until the row is rendered. */
function calls(control: Control, method: string, userId = DEMO.id): Promise<SdkCall[]> {
  return control<SdkCall[]>('chat/calls', { method }).then((list) => list.filter((call) => call.userId === userId))
}

test('chats: the list shows the tiles, the unread total, pinned rows first, the muted row and the group chip', async ({ signedInPage: page }) => {
  await openChats(page)
  const pane = page.getByTestId('conversation-list-pane')
  for (const label of ['社区群聊', '社区互动', '平台通知', '平台公告', '最近会话']) await expect(pane.getByText(label, { exact: true })).toBeVisible()
  await expect(pane.getByText(/^\d+ 条未读$/)).toBeVisible()
  const pinned = await page.locator('.conv-row').evaluateAll((rows) => rows.map((el) => el.classList.contains('conv-row--pinned')))
  expect(pinned.indexOf(false)).toBeGreaterThan(0)
  expect(pinned.slice(pinned.indexOf(false))).not.toContain(true)
  const muted = row(page, BIG_GROUP)
  await expect(muted.locator('.conv-row__unread')).toHaveText('99+')
  await expect(muted.locator('.conv-row__count')).toHaveText('[99+条]')
  await page.screenshot({ path: `${SCREENS}/chat-read-list.png` })
  await pane.getByRole('tab', { name: '群聊' }).click()
  const ids = await page.locator('.conv-row').evaluateAll((rows) => rows.map((el) => el.getAttribute('data-conversation-id') ?? ''))
  expect(ids.length).toBeGreaterThan(0)
  expect(ids.every((id) => id.startsWith('GROUP'))).toBe(true)
})

test('chats: with 400 conversations the end of the list asks the next page with the cursor and 60', async ({ page, webUrl, control }) => {
  await control('chat/bulk-conversations', { userId: DEMO.id, count: 400 })
  await agreeBefore(page)
  await signInBySession(page, webUrl)
  await openChats(page)
  await expect(page.locator('.conv-row').first()).toBeVisible()
  const before = (await calls(control, 'getConversationList')).length
  const list = page.getByTestId('conversation-list')
  await list.evaluate((el) => el.scrollTo({ top: el.scrollHeight }))
  await expect.poll(async () => (await calls(control, 'getConversationList')).slice(before).filter((call) => call.args[0]?.count === 60).length).toBe(1)
  const next = (await calls(control, 'getConversationList')).slice(before).find((call) => call.args[0]?.count === 60)
  expect(String(next?.args[0]?.nextReqMessageID ?? '')).not.toBe('')
})

test('chats: the row with 30 unread opens with the jump, which shows the divider above the 30th newest incoming message', async ({ signedInPage: page }) => {
  await openChats(page)
  await clickConversationRow(page, `C2C${COACH}`)
  await expect(page.getByTestId('conversation-title')).toHaveText(COACH_NAME)
  const jump = page.getByTestId('jump-first-unread')
  await expect(jump).toHaveText('30条新消息')
  await jump.click()
  const divider = page.getByTestId('unread-divider')
  await expect(divider).toBeVisible()
  await expect(divider).toHaveText('以下是未读消息')
  await expect(page.locator('.message-row-wrap', { has: divider }).locator('.text-bubble__text')).toHaveText(`${COACH_NAME}的第 1 条训练笔记`)
  const linkBubble = page.locator('.text-bubble', { hasText: '攻略见' })
  await linkBubble.scrollIntoViewIfNeeded()
  await expect(linkBubble.locator('a.text-bubble__link')).toHaveText(['https://example.com/guide', 'https://example.org/map'])
  await expect(page.getByTestId('link-card')).toHaveCount(0)
  await page.screenshot({ path: `${SCREENS}/chat-read-first-unread.png` })
})

/**
 * Takes the open conversation's view out of the list's hands the way a reader does, with a turn of the
 * wheel over it: in its first frames after opening, the list brings the view back to the newest
 * message unless the reader has moved it, so a scroll set by a script alone could be undone.
 */
async function readerTakesTheView(page: Page): Promise<void> {
  await viewport(page).hover()
  await page.mouse.wheel(0, -1)
}

function viewport(page: Page) {
  return page.getByTestId('message-viewport')
}

async function messageCount(page: Page): Promise<number> {
  return page.evaluate(() => document.querySelectorAll('[data-message-id]').length)
}

test('chats: the top of a long conversation asks one older page with the cursor, keeps the top row in place, and stops at the start', async ({ signedInPage: page, control }) => {
  await openChats(page)
  await clickConversationRow(page, `C2C${NIGHT_OWL}`)
  await expect(page.getByTestId('conversation-title')).toHaveText(NIGHT_OWL_NAME)
  await expect(page.locator('[data-message-id]').first()).toBeVisible()
  const pageCalls = async () => (await calls(control, 'getMessageList')).filter((call) => call.args[0]?.conversationID === `C2C${NIGHT_OWL}`)
  await expect.poll(async () => (await pageCalls()).length).toBeGreaterThan(0)
  const before = (await pageCalls()).length
  await readerTakesTheView(page)
  const top = await viewport(page).evaluate((el) => {
    el.scrollTop = 0
    const rows = [...el.querySelectorAll<HTMLElement>('[data-message-id]')]
    const box = el.getBoundingClientRect()
    const first = rows.find((r) => r.getBoundingClientRect().bottom > box.top) ?? rows[0]
    return { id: first.dataset.messageId ?? '', offset: first.getBoundingClientRect().top - box.top }
  })
  await expect.poll(async () => (await pageCalls()).length).toBe(before + 1)
  const older = (await pageCalls())[before]
  expect(String(older.args[0]?.nextReqMessageID ?? '')).not.toBe('')
  await expect(page.getByText('正在加载更多消息...')).toHaveCount(0)
  await expect
    .poll(() =>
      viewport(page).evaluate((el, id) => {
        const target = el.querySelector<HTMLElement>(`[data-message-id="${id}"]`)
        return target ? Math.round(target.getBoundingClientRect().top - el.getBoundingClientRect().top) : null
      }, top.id),
    )
    .not.toBeNull()
  const after = await viewport(page).evaluate((el, id) => el.querySelector<HTMLElement>(`[data-message-id="${id}"]`)!.getBoundingClientRect().top - el.getBoundingClientRect().top, top.id)
  expect(Math.abs(after - top.offset)).toBeLessThanOrEqual(4)
  await page.screenshot({ path: `${SCREENS}/chat-read-older-page.png` })

  // Page back to the start of the history; then the top asks nothing more.
  for (let round = 0; round < 20; round += 1) {
    const asked = (await pageCalls()).length
    await viewport(page).evaluate((el) => el.scrollTo({ top: 0 }))
    const more = await expect
      .poll(async () => (await pageCalls()).length, { timeout: 3000 })
      .toBeGreaterThan(asked)
      .then(
        () => true,
        () => false,
      )
    if (!more) break
    await expect(page.getByText('正在加载更多消息...')).toHaveCount(0)
  }
  const settled = (await pageCalls()).length
  await viewport(page).evaluate((el) => el.scrollTo({ top: 40 }))
  await viewport(page).evaluate((el) => el.scrollTo({ top: 0 }))
  expect((await pageCalls()).length).toBe(settled)
  expect(await messageCount(page)).toBeGreaterThan(0)
})

test('chats: while reading above the bottom new messages raise the prompt; revokes, edits and typing signals arrive in place', async ({ signedInPage: page, control }) => {
  await openChats(page)
  await clickConversationRow(page, `C2C${COACH}`)
  await expect(page.locator('[data-message-id]').first()).toBeVisible()
  await readerTakesTheView(page)
  await viewport(page).evaluate((el) => (el.scrollTop = el.scrollHeight - el.clientHeight - 200))
  await expect(page.getByTestId('return-latest')).toBeVisible()
  const send = (text: string) => control<{ ID: string }>('chat/inject-message', { from: COACH, to: DEMO.id, payload: { text } })
  const first = await send('新消息一')
  const prompt = page.getByTestId('new-message-prompt')
  await expect(prompt).toHaveText('有新消息')
  for (const text of ['新消息二', '新消息三', '新消息四']) await send(text)
  await expect(prompt).toHaveText('有新消息4')
  await page.screenshot({ path: `${SCREENS}/chat-read-new-prompt.png` })
  await viewport(page).evaluate((el) => el.scrollTo({ top: el.scrollHeight }))
  await expect(prompt).toHaveCount(0)

  const titleBefore = await (await shownConversationRow(page, `C2C${COACH}`)).locator('.conv-row__preview').textContent()
  await control('chat/typing', { from: COACH, to: DEMO.id, typing: true })
  await control('chat/peer-revoke', { messageID: first.ID })
  await expect(page.locator(`[data-message-id="${first.ID}"]`)).toContainText('对方撤回了一条消息')
  expect(await row(page, `C2C${COACH}`).locator('.conv-row__preview').textContent()).toBe(titleBefore)
  const last = await send('待编辑的消息')
  await expect(page.locator(`[data-message-id="${last.ID}"]`)).toContainText('待编辑的消息')
  await control('chat/peer-edit', { messageID: last.ID, text: '编辑后的消息' })
  await expect(page.locator(`[data-message-id="${last.ID}"]`)).toContainText('编辑后的消息')
  await expect(page.locator(`[data-message-id="${last.ID}"]`)).toContainText('已编辑')
  await page.screenshot({ path: `${SCREENS}/chat-read-revoke-edit.png` })
})

test('chats: a message from demo2 moves the row to the top with its badge; opening it gives demo2 the double tick', async ({ signedInPage: page, control, browser, webUrl, standin }) => {
  // demo2's own browser profile, pointed at this worker's stand-in like the journey's own page.
  const context2 = await otherProfile(browser, standin)
  try {
    const page2 = await context2.newPage()
    await agreeBefore(page2)
    await signInBySession(page2, webUrl, DEMO2)
    await openChats(page2)
    await clickConversationRow(page2, `C2C${DEMO.id}`)
    await expect(page2.locator('[data-message-id]').first()).toBeVisible()

    await openChats(page)
    const sent = await control<{ ID: string }>('chat/inject-message', { from: DEMO2.id, to: DEMO.id, payload: { text: '在吗？晚上开黑' }, extra: { needReadReceipt: true } })
    const firstUnpinned = page.locator('.conv-row:not(.conv-row--pinned)').first()
    await expect(firstUnpinned).toHaveAttribute('data-conversation-id', `C2C${DEMO2.id}`)
    await expect(firstUnpinned.locator('.conv-row__unread')).toHaveText('1')
    await expect(page2.locator(`[data-message-id="${sent.ID}"] [data-delivery="delivered"]`)).toBeVisible()
    await firstUnpinned.click()
    await expect(page.locator(`[data-message-id="${sent.ID}"]`)).toBeVisible()
    await expect(page2.locator(`[data-message-id="${sent.ID}"] [data-delivery="read"]`)).toBeVisible()
    await page2.screenshot({ path: `${SCREENS}/chat-read-double-tick.png` })
  } finally {
    await context2.close()
  }
})

test('chats: a click on a sender\'s avatar in the message view opens that sender\'s profile card', async ({ signedInPage: page }) => {
  await openChats(page)
  await clickConversationRow(page, `C2C${COACH}`)
  await expect(page.getByTestId('conversation-title')).toHaveText(COACH_NAME)
  await page.locator('.message-row__avatar').last().click()
  await expect(page.getByTestId('friend-profile-pane')).toContainText(COACH_NAME)
  await page.screenshot({ path: `${SCREENS}/chat-read-avatar-profile.png` })
})

test('chats: "有人@我" in a group brings the mention into view and leaves the mention of all', async ({ signedInPage: page }) => {
  await openChats(page)
  await clickConversationRow(page, 'GROUPorvane_free')
  const jump = page.getByTestId('jump-at')
  await expect(jump).toHaveText('有人@我')
  await jump.click()
  await expect(jump).toHaveText('@所有人')
  await page.screenshot({ path: `${SCREENS}/chat-read-jump-at.png` })
})
