// The service chips of a provider among the chats: demo 2 offers companionship and coaching, so demo 1
// sees "陪" and "练" beside that name in the conversation list and in the chat header, and the header's
// chips open demo 2's provider page.
import { resolve } from 'node:path'
import { DEMO2, clickConversationRow, expect, test } from './fixtures'

const SCREENS = resolve(import.meta.dirname, '../build/e2e/screens')
const CONVERSATION = `C2C${DEMO2.id}`

test.beforeEach(async ({ control }) => {
  await control('reset')
})

test('chats: a provider peer shows its service chips in the row and the header, and the header chips open its page', async ({ signedInPage: page }) => {
  await page.locator('.side-nav [data-tab="chats"]').click()
  await expect(page.locator('.conv-row').first()).toBeVisible()
  const row = page.locator(`.conv-row[data-conversation-id="${CONVERSATION}"]`)
  await clickConversationRow(page, CONVERSATION)
  await expect(row.locator('.conv-row__head .service-tag-chips')).toHaveText('陪练')
  const chips = page.getByTestId('session-service-tags')
  await expect(chips).toHaveText('陪练')
  await expect(chips).toHaveAttribute('title', '查看 TA 的大神主页')
  await page.screenshot({ path: `${SCREENS}/service-chips-chat.png` })
  await chips.click()
  await expect(page.getByTestId('provider-profile')).toContainText(DEMO2.nickname)
})
