// The IM service's operations between the two demo accounts on the test page: media prepared and
// sent, revokes and edits, read receipts, a join that waits for approval, cloud search failures and
// a cancelled file chooser. Each page is one account's chat session against the stand-in's world.
import { DEMO, DEMO2, expect, test, type Control, type Page } from './fixtures'

interface Session {
  user_sig: string
  im_user_id: string
}

async function openSession(page: Page, webUrl: string, control: Control, userId: string): Promise<Session> {
  const session = await control<Session>('issue-session', { userId })
  await page.goto(`${webUrl}/e2e/pages/im-demo.html#uid=${encodeURIComponent(session.im_user_id)}&sig=${encodeURIComponent(session.user_sig)}`)
  await expect(page.getByTestId('im-status')).toHaveText(`ready ${session.im_user_id}`)
  return session
}

async function twoPages(page: Page, context: { newPage(): Promise<Page> }, webUrl: string, control: Control) {
  const pageA = page
  const pageB = await context.newPage()
  await openSession(pageA, webUrl, control, DEMO.id)
  await openSession(pageB, webUrl, control, DEMO2.id)
  return { pageA, pageB }
}

/** Sends texts from the page's account to a conversation and answers their message ids. */
function sendTexts(page: Page, conversationID: string, kind: 'c2c' | 'group', userID: string, texts: string[], needReadReceipt = false): Promise<string[]> {
  return page.evaluate(
    async ({ conversationID, kind, userID, texts, needReadReceipt }) => {
      const ids: string[] = []
      for (const text of texts) ids.push((await window.imDemo.service.sendTextMessage({ conversationID, kind, userID, text, needReadReceipt })).messageID)
      return ids
    },
    { conversationID, kind, userID, texts, needReadReceipt },
  )
}

test('chat operations: a 30 MB photo is re-encoded, shown unsent at once and received from the stand-in', async ({ page, context, webUrl, control }) => {
  const { pageA, pageB } = await twoPages(page, context, webUrl, control)

  const prepared = await pageA.evaluate(async () => {
    const canvas = document.createElement('canvas')
    canvas.width = 6000
    canvas.height = 4000
    const ctx = canvas.getContext('2d')!
    const gradient = ctx.createLinearGradient(0, 0, 6000, 4000)
    gradient.addColorStop(0, '#1e88e5')
    gradient.addColorStop(1, '#f4511e')
    ctx.fillStyle = gradient
    ctx.fillRect(0, 0, 6000, 4000)
    const png = await new Promise<Blob>((resolve) => canvas.toBlob((b) => resolve(b!), 'image/png'))
    // Bytes after the image's end are ignored by decoders: the file is 30 MB and still this picture.
    const file = new File([png, new Uint8Array(30 * 1024 * 1024 - png.size)], '周末战绩.png', { type: 'image/png' })
    const asset = await window.imDemo.media.prepareImageMessageAsset({ file })
    ;(window as unknown as { asset: unknown }).asset = asset
    return { name: asset.fileName, type: asset.mimeType, width: asset.imageWidth, height: asset.imageHeight, url: asset.localImageUrl, size: asset.fileSize }
  })
  expect(prepared).toMatchObject({ name: '周末战绩.jpg', type: 'image/jpeg', width: 2560, height: 1707 })
  expect(prepared.url).toMatch(/^blob:/)
  expect(prepared.size).toBeLessThan(20 * 1024 * 1024)

  await control('chat/upload-delay', { ms: 2500 })
  const sending = await pageA.evaluate(async (peer) => {
    const asset = (window as unknown as { asset: Parameters<typeof window.imDemo.service.sendImageMessage>[0]['asset'] }).asset
    let finished = false
    const created = await new Promise<{ status: string; imageUrl: string }>((resolve, reject) => {
      window.imDemo.service
        .sendImageMessage({ conversationID: `C2C${peer}`, kind: 'c2c', userID: peer, asset, onCreated: (m) => resolve({ status: m.status, imageUrl: m.imageUrl }) })
        .then((m) => {
          finished = true
          ;(window as unknown as { sent: unknown }).sent = { status: m.status, imageUrl: m.imageUrl }
        }, reject)
    })
    return { created, finishedAtCreation: finished }
  }, DEMO2.id)
  expect(sending.finishedAtCreation).toBe(false)
  expect(sending.created).toEqual({ status: 'unSend', imageUrl: prepared.url })
  await expect.poll(() => pageA.evaluate(() => (window as unknown as { sent?: { status: string; imageUrl: string } }).sent)).toEqual({ status: 'success', imageUrl: prepared.url })

  await expect(pageB.getByTestId('im-previews').locator('li').last()).toHaveText(`C2C${DEMO.id}|[图片]`)
  const remote = await pageB.evaluate(async () => {
    const image = window.imDemo.messages.filter((m) => m.type === 'TIMImageElem').at(-1)!
    return { url: image.imageUrl, size: await window.imDemo.showImage(image.imageUrl) }
  })
  expect(remote.url).toMatch(/^http:\/\/127\.0\.0\.1:\d+\/standin-files\//)
  expect(remote.size).toEqual({ width: 2560, height: 1707 })

  const gif = await pageA.evaluate(async () => {
    // A 1 × 1 GIF followed by padding: 21 MB, and a GIF, so it keeps its bytes (and its animation).
    const header = Uint8Array.from(atob('R0lGODlhAQABAIAAAP///wAAACH5BAEAAAAALAAAAAABAAEAAAICRAEAOw=='), (c) => c.charCodeAt(0))
    const file = new File([header, new Uint8Array(21 * 1024 * 1024)], 'dance.gif', { type: 'image/gif' })
    const asset = await window.imDemo.media.prepareImageMessageAsset({ file })
    return { same: asset.file === file, name: asset.fileName, size: asset.fileSize }
  })
  expect(gif).toEqual({ same: true, name: 'dance.gif', size: 21 * 1024 * 1024 + 43 })
  await pageB.screenshot({ path: test.info().outputPath('receiver.png') })
})

test('chat operations: revokes and edits reach the peer, a refused edit keeps the old text', async ({ page, context, webUrl, control }) => {
  const { pageA, pageB } = await twoPages(page, context, webUrl, control)
  const previewsB = pageB.getByTestId('im-previews').locator('li')

  const [first] = await sendTexts(pageA, `C2C${DEMO2.id}`, 'c2c', DEMO2.id, ['这条发错了'])
  await expect(previewsB.last()).toHaveText(`C2C${DEMO.id}|这条发错了`)
  await pageA.evaluate(async (id) => {
    const m = await window.imDemo.service.findMessageInConversation('', id)
    await window.imDemo.service.revokeChatMessage(m!)
  }, first!)
  await expect(previewsB.last()).toHaveText(`C2C${DEMO.id}|对方撤回了一条消息`)

  // The administrator (A owns the group) revokes what B said there.
  const [fromB] = await sendTexts(pageB, 'GROUPorvane_free', 'group', '', ['广告内容'])
  await expect(pageA.getByTestId('im-previews').locator('li').last()).toHaveText('GROUPorvane_free|广告内容')
  await pageA.evaluate(async (id) => {
    const m = window.imDemo.messages.find((x) => x.messageID === id)!
    await window.imDemo.service.revokeChatMessage(m, { adminRevoked: true })
  }, fromB!)
  await expect(previewsB.last()).toHaveText('GROUPorvane_free|管理员撤回了一条消息')

  const [second] = await sendTexts(pageA, `C2C${DEMO2.id}`, 'c2c', DEMO2.id, ['八点开'])
  await expect(previewsB.last()).toHaveText(`C2C${DEMO.id}|八点开`)
  await pageA.evaluate(async (id) => {
    const m = window.imDemo.service.findMessage(id)!
    await window.imDemo.service.modifyTextMessage(m, '九点开')
  }, second!)
  await expect(previewsB.last()).toHaveText(`C2C${DEMO.id}|九点开`)
  expect(await pageB.evaluate(() => window.imDemo.messages.at(-1)!.isEdited)).toBe(true)

  await control('chat/fail-next', { method: 'modifyMessage', code: 20022, message: 'message not found' })
  const refused = await pageA.evaluate(async (id) => {
    const m = window.imDemo.service.findMessage(id)!
    const error = await window.imDemo.service.modifyTextMessage(m, '十点开').then(() => '', (e: Error) => e.message)
    const again = window.imDemo.service.findMessage(id)!
    return { error, text: again.text }
  }, second!)
  expect(refused).toEqual({ error: '操作失败：消息不存在', text: '九点开' })
  await pageB.screenshot({ path: test.info().outputPath('peer.png') })
})

test('chat operations: three receipts go in one call; a join waits for the owner and is approved', async ({ page, context, webUrl, control }) => {
  const { pageA, pageB } = await twoPages(page, context, webUrl, control)
  await sendTexts(pageA, `C2C${DEMO2.id}`, 'c2c', DEMO2.id, ['一', '二', '三'], true)
  await expect(pageB.getByTestId('im-previews').locator('li')).toHaveCount(3)
  await pageB.evaluate((peer) => {
    const held = window.imDemo.messages.filter((m) => m.conversationID === `C2C${peer}`).map((m) => m.sdkMessage)
    window.imDemo.service.scheduleSendReadReceipts({
      isReadStatusEnabled: () => true,
      isLoggedIn: () => true,
      loginUserId: () => window.imDemo.service.getLoginUserId(),
      currentConversationId: () => `C2C${peer}`,
      getMessages: () => held,
    })
  }, DEMO.id)
  await expect.poll(async () => (await control<unknown[]>('chat/calls', { method: 'sendMessageReadReceipt' })).length).toBe(1)
  const [call] = await control<{ args: unknown[][] }[]>('chat/calls', { method: 'sendMessageReadReceipt' })
  expect(call!.args[0]).toHaveLength(3)

  const joined = await pageA.evaluate(() => window.imDemo.service.joinGroup('orvane_apply', '钻石段位，想进营'))
  expect(joined).toBe('pending')
  await expect(pageB.getByTestId('im-group-applications')).not.toHaveText('0')
  const handled = await pageB.evaluate(async () => {
    const list = await window.imDemo.service.getGroupApplications()
    const mine = list.find((a) => a.groupID === 'orvane_apply')!
    await window.imDemo.service.handleGroupApplication(mine, 'agree')
    return { applicant: mine.applicant, note: mine.requestMsg, nick: mine.applicantNick }
  })
  expect(handled).toEqual({ applicant: DEMO.id, note: '钻石段位，想进营', nick: DEMO.nickname })
  await expect(pageB.getByTestId('im-previews').locator('li').last()).toHaveText('GROUPorvane_apply|用户演示用户一加入了群聊')
  await pageB.screenshot({ path: test.info().outputPath('owner.png') })
})

test('chat operations: cloud search failures read clearly and a cancelled chooser answers nothing', async ({ page, webUrl, control }) => {
  await openSession(page, webUrl, control, DEMO.id)
  await control('chat/fail-next', { method: 'searchCloudMessages', code: 60020, message: 'not enabled' })
  const closed = await page.evaluate(() => window.imDemo.service.searchCloudMessages('开黑'))
  expect(closed).toMatchObject({ cloudEnabled: false, unavailableReason: '云端搜索未开通或消息搜索开关未开启', list: [] })
  await control('chat/fail-next', { method: 'searchCloudMessages', code: 60018, message: 'too frequent' })
  const busy = await page.evaluate(() => window.imDemo.service.searchCloudMessages('开黑'))
  expect(busy).toMatchObject({ cloudEnabled: true, unavailableReason: '搜索请求过于频繁，请稍后重试' })
  const found = await page.evaluate(() => window.imDemo.service.searchCloudMessages('开黑'))
  expect(found.cloudEnabled).toBe(true)
  expect(found.list.length).toBeGreaterThan(0)

  const picked = await page.evaluate(() => window.imDemo.media.pickFileMessageSource())
  expect(picked).toBeNull()
  expect(await page.locator('input[type=file]').count()).toBe(0)
})
