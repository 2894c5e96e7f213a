// Writing in chats in the browser build against the stand-in and its chat world: mentions in a group,
// input-method compositions, replies and revoking, a failed send and its retry, drafts across a reload,
// the send lock of an official account and a mute-all group, read counts and anti-fraud tips.
import { openConversation, DEMO, DEMO2, agreeBefore, expect, signInBySession, test, toastShown, otherProfile } from './fixtures'

const GROUP_FREE = 'orvane_free'
const GROUP_NOTICE = 'orvane_notice'
const OFFICIAL_ID = '1790000000000001005'

test.beforeEach(async ({ control }) => {
  await control('reset')
})

interface WorldMessage {
  ID?: string
  payload?: { text?: string }
  atUserList?: string[]
  cloudCustomData?: string
}

async function worldMessages(control: (name: string, body?: Record<string, unknown>) => Promise<unknown>, userId: string, conversationID: string): Promise<WorldMessage[]> {
  return (await control('chat/messages', { userId, conversationID })) as WorldMessage[]
}

test('chat-write: @ and two letters open the member picker; the chip reaches the peer as a mention', async ({ signedInPage: page, control, browser, webUrl, standin }) => {
  // demo2 signed in on a page of its own, like a second user of the same group.
  const context2 = await otherProfile(browser, standin)
  const page2 = await context2.newPage()
  await agreeBefore(page2)
  await signInBySession(page2, webUrl, DEMO2)
  await page2.locator('.side-nav [data-tab="chats"]').click()
  const mentionedRow = page2.locator(`.conv-row[data-conversation-id="GROUP${GROUP_FREE}"]`).first()
  await expect(mentionedRow).toBeVisible()
  await expect(mentionedRow).not.toContainText('上号')

  await openConversation(page, `GROUP${GROUP_FREE}`)
  const editor = page.getByTestId('composer-editor')
  await editor.click()
  await page.keyboard.type('@演示')
  const picker = page.getByTestId('mention-picker')
  await expect(picker.getByText('选择提醒成员')).toBeVisible()
  await picker.getByRole('button', { name: new RegExp(DEMO2.nickname) }).first().click()
  await expect(editor.locator('[data-mention-user-id]')).toHaveCount(1)
  await page.keyboard.type('上号')
  await page.keyboard.press('Enter')
  await expect.poll(async () => (await worldMessages(control, DEMO2.id, `GROUP${GROUP_FREE}`)).at(-1)?.atUserList ?? []).toContain(DEMO2.id)
  await expect(editor).toHaveText('')
  // The mentioned user's row takes the new message live and names the mention before its text.
  await expect(mentionedRow).toContainText('上号')
  await expect(mentionedRow.locator('.conv-row__mention')).toContainText('[@我]')
  await page2.screenshot({ path: test.info().outputPath('mention-peer-row.png') })
  await context2.close()
})

test('chat-write: the key that ends a Chinese composition sends nothing; an Enter right after the commit sends', async ({ signedInPage: page, control }) => {
  const peer = DEMO2.id
  await openConversation(page, `C2C${peer}`)
  const before = (await worldMessages(control, DEMO.id, `C2C${peer}`)).length
  const editor = page.getByTestId('composer-editor')
  await editor.click()
  const cdp = await page.context().newCDPSession(page)
  await cdp.send('Input.imeSetComposition', { text: 'ni', selectionStart: 2, selectionEnd: 2 })
  await cdp.send('Input.imeSetComposition', { text: 'nihao', selectionStart: 5, selectionEnd: 5 })
  await cdp.send('Input.insertText', { text: '你好' })
  // WebKit delivers the Enter that closed the composition after compositionend, with keyCode 229.
  await cdp.send('Input.dispatchKeyEvent', { type: 'rawKeyDown', key: 'Enter', code: 'Enter', windowsVirtualKeyCode: 229 })
  await cdp.send('Input.dispatchKeyEvent', { type: 'keyUp', key: 'Enter', code: 'Enter', windowsVirtualKeyCode: 229 })
  await expect(editor).toHaveText('你好')
  expect((await worldMessages(control, DEMO.id, `C2C${peer}`)).length).toBe(before)
  // A second word committed, and Enter at once: it sends.
  await cdp.send('Input.imeSetComposition', { text: 'ya', selectionStart: 2, selectionEnd: 2 })
  await cdp.send('Input.insertText', { text: '呀' })
  await page.keyboard.press('Enter')
  await expect.poll(async () => (await worldMessages(control, DEMO.id, `C2C${peer}`)).at(-1)?.payload?.text).toBe('你好呀')
  expect((await worldMessages(control, DEMO.id, `C2C${peer}`)).length).toBe(before + 1)
})

test('chat-write: with Ctrl + Enter to send, Enter right after a committed composition breaks the line', async ({ signedInPage: page, control }) => {
  const peer = DEMO2.id
  await page.evaluate(() => localStorage.setItem('message_send_shortcut', 'Ctrl+Enter'))
  await openConversation(page, `C2C${peer}`)
  const editor = page.getByTestId('composer-editor')
  await editor.click()
  const cdp = await page.context().newCDPSession(page)
  for (const [index, line] of ['第一行', '第二行'].entries()) {
    if (index > 0) await page.keyboard.press('Enter')
    await cdp.send('Input.imeSetComposition', { text: 'di', selectionStart: 2, selectionEnd: 2 })
    await cdp.send('Input.insertText', { text: line })
  }
  await expect.poll(() => editor.evaluate((element) => (element as HTMLElement).innerText.trim())).toBe('第一行\n第二行')
  await page.keyboard.press('Control+Enter')
  await expect.poll(async () => (await worldMessages(control, DEMO.id, `C2C${peer}`)).at(-1)?.payload?.text).toBe('第一行\n第二行')
})

test('chat-write: a reply carries its quote; revoking an own text offers re-editing', async ({ signedInPage: page, control }) => {
  const peer = DEMO2.id
  await openConversation(page, `C2C${peer}`)
  const editor = page.getByTestId('composer-editor')
  await editor.click()
  await page.keyboard.type('第一条')
  await page.keyboard.press('Enter')
  const row = page.locator('.message-row.outgoing', { hasText: '第一条' }).last()
  await expect(row).toBeVisible()
  await row.locator('.message-bubble, .bubble-renderer').first().click({ button: 'right' })
  await page.getByRole('menuitem', { name: '引用' }).click()
  await expect(page.getByTestId('reply-bar')).toContainText('第一条')
  await editor.click()
  await page.keyboard.type('这是回复')
  await page.keyboard.press('Enter')
  await expect.poll(async () => {
    const last = (await worldMessages(control, DEMO.id, `C2C${peer}`)).at(-1)
    return last?.cloudCustomData ? JSON.parse(last.cloudCustomData).messageReply?.version : null
  }).toBe(1)
  await expect(page.getByTestId('reply-bar')).toHaveCount(0)

  const reply = page.locator('.message-row.outgoing', { hasText: '这是回复' }).last()
  await reply.locator('.message-bubble, .bubble-renderer').first().click({ button: 'right' })
  await page.getByRole('menuitem', { name: '撤回' }).click()
  await expect(page.getByText('您撤回了一条消息').last()).toBeVisible()
  await page.getByRole('button', { name: '重新编辑' }).last().click()
  await expect(editor).toHaveText('这是回复')
})

test('chat-write: the quote on a reply names the quoted message and brings it back into view', async ({ signedInPage: page, control }) => {
  await openConversation(page, `C2C${DEMO2.id}`)
  const editor = page.getByTestId('composer-editor')
  const viewport = page.getByTestId('message-viewport')
  await editor.click()
  await page.keyboard.type('被引用的那条')
  await page.keyboard.press('Enter')
  const quoted = page.locator('.message-row-wrap', { hasText: '被引用的那条', hasNot: page.getByTestId('reply-preview') })
  await quoted.locator('.message-bubble').first().click({ button: 'right' })
  await page.getByRole('menuitem', { name: '引用' }).click()
  // The other side talks on while the reply is written, so the quoted message scrolls far up.
  for (let i = 1; i <= 14; i += 1) await control('chat/inject-message', { from: DEMO2.id, to: DEMO.id, payload: { text: `填充 ${i}` } })
  // Matched on the bubble's exact text: a row's text also holds its time, so "填充 1" sent at 4:24
  // would read "填充 14:24".
  await expect(page.locator('.message-row.incoming').filter({ has: page.getByText('填充 14', { exact: true }) })).toHaveCount(1)
  await editor.click()
  await page.keyboard.type('回复那条')
  await page.keyboard.press('Enter')

  const reply = page.locator('.message-row.outgoing', { hasText: '回复那条' }).last()
  const preview = reply.getByTestId('reply-preview')
  await expect(preview).toContainText('被引用的那条')
  await viewport.evaluate((el) => { el.scrollTop = el.scrollHeight })
  await expect(reply).toBeInViewport()
  await expect(quoted).not.toBeInViewport()
  await page.screenshot({ path: test.info().outputPath('reply-before-jump.png') })

  await preview.click()
  await expect(quoted).toBeInViewport()
  await expect(quoted.locator('.message-row')).toHaveClass(/focused/)
  const centred = await quoted.evaluate((row) => {
    const box = row.getBoundingClientRect()
    const view = row.closest('[data-testid="message-viewport"]')!.getBoundingClientRect()
    return Math.abs(box.top + box.height / 2 - (view.top + view.height / 2)) < view.height / 4
  })
  expect(centred).toBe(true)
  await page.screenshot({ path: test.info().outputPath('reply-after-jump.png') })
})

test('chat-write: a failed send gets the retry mark, which resends; a draft survives a reload', async ({ signedInPage: page, control, webUrl }) => {
  const peer = DEMO2.id
  await openConversation(page, `C2C${peer}`)
  const editor = page.getByTestId('composer-editor')
  await editor.click()
  await page.keyboard.type('会失败的一条')
  // Sending first stops the typing signal (itself a message), then sends the text: both fail.
  await control('chat/fail-next', { method: 'sendMessage', code: 80001, message: '消息发送失败' })
  await control('chat/fail-next', { method: 'sendMessage', code: 80001, message: '消息发送失败' })
  await page.keyboard.press('Enter')
  const row = page.locator('.message-row.outgoing', { hasText: '会失败的一条' }).last()
  const retry = row.locator('.message-row__retry')
  await expect(retry).toBeVisible()
  await retry.click()
  await expect(retry).toHaveCount(0)
  await expect.poll(async () => (await control<unknown[]>('chat/calls', { method: 'resendMessage' })).length).toBeGreaterThan(0)

  await editor.click()
  await page.keyboard.type('还没写完的话')
  await page.locator(`.conv-row[data-conversation-id="GROUP${GROUP_FREE}"]`).first().click()
  await page.goto(webUrl)
  await page.locator('.side-nav [data-tab="chats"]').click()
  await expect(page.locator(`.conv-row[data-conversation-id="C2C${peer}"]`).first()).toContainText('[草稿]')
  await expect(page.locator(`.conv-row[data-conversation-id="C2C${peer}"]`).first()).toContainText('还没写完的话')
})

test('chat-write: an official account and a mute-all group lock the composer with their reasons', async ({ signedInPage: page }) => {
  await openConversation(page, `GROUP${GROUP_NOTICE}`)
  await expect(page.getByTestId('composer-lock')).toHaveText('当前群已开启全员禁言')
  await expect(page.getByTestId('composer-send')).toBeDisabled()
  // The official account is pinned; opening the group scrolled the list, so the pinned filter finds it.
  await page.getByTestId('conversation-list-pane').getByRole('tab', { name: '置顶', exact: true }).click()
  await page.locator(`.conv-row[data-conversation-id="C2C${OFFICIAL_ID}"]`).first().click()
  await expect(page.getByTestId('composer-lock')).toHaveText('官方账号仅用于发送通知，无法回复')
  await expect(page.getByTestId('composer-send')).toBeDisabled()
})

test('chat-write: two members read an own group message; a received off-platform contact shows the tips', async ({ signedInPage: page, control }) => {
  await openConversation(page, `GROUP${GROUP_FREE}`)
  const editor = page.getByTestId('composer-editor')
  await editor.click()
  await page.keyboard.type('今晚八点集合')
  await page.keyboard.press('Enter')
  await expect(page.locator('.message-row.outgoing', { hasText: '今晚八点集合' })).toBeVisible()
  await expect.poll(async () => (await worldMessages(control, DEMO.id, `GROUP${GROUP_FREE}`)).find((m) => m.payload?.text === '今晚八点集合')?.ID ?? '').not.toBe('')
  const id = (await worldMessages(control, DEMO.id, `GROUP${GROUP_FREE}`)).find((m) => m.payload?.text === '今晚八点集合')?.ID ?? ''
  await control('chat/read-by', { messageID: id, userIds: ['1790000000000001002', '1790000000000001003'] })
  const strip = page.locator('.message-row.outgoing', { hasText: '今晚八点集合' }).getByTestId('receipt-strip')
  await expect(strip).toContainText('2人已读', { timeout: 30_000 })
  await strip.click()
  await expect(page.getByRole('dialog', { name: '消息接收人列表' }).getByRole('button', { name: /^未读/ })).toHaveClass(/active/)
  await page.keyboard.press('Escape')

  await control('chat/inject-message', { from: '1790000000000001002', groupID: GROUP_FREE, payload: { text: '加我ＶＸ：abc123' } })
  const received = page.locator('.message-row.incoming', { hasText: '加我ＶＸ' })
  await expect(received.getByTestId('forbidden-word-tip')).toContainText('举报')
  await editor.click()
  await page.keyboard.type('我的vx是 abc')
  await page.keyboard.press('Enter')
  await expect(page.locator('.message-row.outgoing', { hasText: '我的vx是' }).getByTestId('forbidden-word-tip')).toHaveText(/警告：请勿引导站外联系或交易，违规将被处罚/)
})

test('chat-write: "翻译" on a received text shows the translation under it', async ({ signedInPage: page, control }) => {
  await page.evaluate(() => localStorage.setItem('message_translation_language', 'en'))
  await openConversation(page, `C2C${DEMO2.id}`)
  await control('chat/inject-message', { from: DEMO2.id, to: DEMO.id, payload: { text: '晚上一起上分' } })
  const received = page.locator('.message-row.incoming', { hasText: '晚上一起上分' }).last()
  await received.locator('.message-bubble, .bubble-renderer').first().click({ button: 'right' })
  await page.getByRole('menuitem', { name: '翻译' }).click()
  await toastShown(page, '翻译完成')
  await expect(received).toContainText('[en] 晚上一起上分')
  await page.screenshot({ path: test.info().outputPath('translated.png') })
})
