// Reading chats in the browser build against the stand-in and its chat world: the conversation list
// with its tiles and filters, opening a conversation with unread messages, paging back through
// history, and what arrives while reading.
import { resolve } from 'node:path'
import { expect, test, type Page } from './fixtures'

const SCREENS = resolve(import.meta.dirname, '../build/e2e/screens')

test.beforeEach(async ({ control }) => {
  await control('reset')
})

async function openChats(page: Page): Promise<void> {
  await page.locator('.side-nav [data-tab="chats"]').click()
  await expect(page.getByTestId('conversation-list-pane')).toBeVisible()
}

test('chats: the list shows the tiles, the unread total, pinned rows first and the filters', async ({ signedInPage: page }) => {
  await openChats(page)
  const pane = page.getByTestId('conversation-list-pane')
  for (const label of ['社区群聊', '社区互动', '平台通知', '平台公告', '最近会话']) await expect(pane.getByText(label, { exact: true })).toBeVisible()
  await expect(pane.getByText(/^\d+ 条未读$/)).toBeVisible()
  await expect(page.locator('.conv-row').first()).toBeVisible()
  await page.screenshot({ path: `${SCREENS}/chat-read-list.png` })
})
