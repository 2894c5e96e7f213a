// Two pages, two users: a text goes from one to the other through the stand-in's chat world, and
// each page's IM service hands what it receives to its message callback.
import { DEMO, DEMO2, expect, test, type Page } from './fixtures'

interface Session {
  user_sig: string
  im_user_id: string
}

async function openSession(page: Page, webUrl: string, session: Session): Promise<void> {
  await page.goto(`${webUrl}/e2e/pages/im-demo.html#uid=${encodeURIComponent(session.im_user_id)}&sig=${encodeURIComponent(session.user_sig)}`)
  await expect(page.getByTestId('im-status')).toHaveText(`ready ${session.im_user_id}`)
}

test('im: two signed-in users exchange a text through the chat world', async ({ page, context, webUrl, control }) => {
  const alice = await control<Session>('issue-session', { userId: DEMO.id })
  const bob = await control<Session>('issue-session', { userId: DEMO2.id })
  const pageA = page
  const pageB = await context.newPage()
  await openSession(pageA, webUrl, alice)
  await openSession(pageB, webUrl, bob)

  const sent = await pageA.evaluate(([to, text]) => window.imDemo.send(to, text), [bob.im_user_id, '今晚开黑吗？'])
  expect(sent, 'send status').toBe('success')
  await expect(pageB.getByTestId('im-received').locator('li')).toHaveText([`${alice.im_user_id}|C2C${alice.im_user_id}|今晚开黑吗？`])

  await pageB.evaluate(([to, text]) => window.imDemo.send(to, text), [alice.im_user_id, '来，八点见'])
  await expect(pageA.getByTestId('im-received').locator('li')).toHaveText([`${bob.im_user_id}|C2C${bob.im_user_id}|来，八点见`])
})
