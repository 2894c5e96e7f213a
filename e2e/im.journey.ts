// Two pages, two users: a text goes from one to the other through the stand-in's chat world, and
// each page's IM service hands what it receives to its message callback.
import { checkEqual, journey, waitUntil } from './harness'
import type { Page } from 'playwright-core'

interface Session {
  user_sig: string
  im_user_id: string
}

async function openSession(page: Page, webUrl: string, session: Session): Promise<void> {
  await page.goto(`${webUrl}/e2e/pages/im-demo.html#uid=${encodeURIComponent(session.im_user_id)}&sig=${encodeURIComponent(session.user_sig)}`)
  const status = page.getByTestId('im-status')
  await waitUntil(async () => (await status.textContent())?.startsWith('ready'), 'the chat login')
  checkEqual(await status.textContent(), `ready ${session.im_user_id}`, 'signed-in chat user')
}

function receivedTexts(page: Page): Promise<string[]> {
  return page.getByTestId('im-received').locator('li').allTextContents()
}

export default [
  journey('im: two signed-in users exchange a text through the chat world', async (t) => {
    const alice = await t.control<Session>('issue-session', { userId: '1790000000000000001' })
    const bob = await t.control<Session>('issue-session', { userId: '1790000000000000002' })
    const pageA = t.page
    const pageB = await t.newPage()
    await openSession(pageA, t.webUrl, alice)
    await openSession(pageB, t.webUrl, bob)

    const sent = await pageA.evaluate(([to, text]) => window.imDemo.send(to, text), [bob.im_user_id, '今晚开黑吗？'])
    checkEqual(sent, 'success', 'send status')
    await waitUntil(async () => (await receivedTexts(pageB)).length > 0, 'the text on the second page')
    checkEqual(await receivedTexts(pageB), [`${alice.im_user_id}|C2C${alice.im_user_id}|今晚开黑吗？`], 'received by the second page')

    await pageB.evaluate(([to, text]) => window.imDemo.send(to, text), [alice.im_user_id, '来，八点见'])
    await waitUntil(async () => (await receivedTexts(pageA)).length > 0, 'the reply on the first page')
    checkEqual(await receivedTexts(pageA), [`${bob.im_user_id}|C2C${bob.im_user_id}|来，八点见`], 'received by the first page')
  }),
]
