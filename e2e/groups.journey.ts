// Groups in the browser build against the stand-in and its chat world: creating a group from friends,
// finding and applying to a group by its invite link, the side panel of a 250-member group with its
// notice and QR card, and the management dialog with mutes, a work group and the owner transfer.
import { resolve } from 'node:path'
import { DEMO, DEMO2, agreeBefore, expect, signInBySession, test, toastShown, otherProfile, type LoggedRequest, type Page } from './fixtures'
import { GROUP_COMMUNITY, GROUP_WORK, PEERS } from '../standin/chat/seed'

const SCREENS = resolve(import.meta.dirname, '../build/e2e/screens')

type Control = <T = unknown>(name: string, body?: Record<string, unknown>) => Promise<T>

test.beforeEach(async ({ control }) => {
  await control('reset')
})

interface SdkCall {
  userId: string | null
  method: string
  args: Record<string, unknown>[]
}

async function sdkCalls(control: Control, method: string): Promise<SdkCall[]> {
  const list = await control<SdkCall[]>('chat/calls', { method })
  return list.filter((call) => call.userId === DEMO.id)
}

/** A fresh message brings the group to the top of the list; then it is opened. */
async function openGroup(page: Page, control: Control, groupID: string): Promise<void> {
  await control('chat/inject-message', { from: PEERS[0][0], groupID, payload: { text: '来了' } })
  await page.locator('.side-nav [data-tab="chats"]').click()
  const row = page.locator(`.conv-row[data-conversation-id="GROUP${groupID}"]`).first()
  await expect(row).toBeVisible()
  await row.click()
  await expect(page.getByTestId('composer-editor')).toBeVisible()
}

test('groups: the sidebar pages 250 members, clears the notice through the registry, and shares the QR card', async ({ signedInPage: page, control, context }) => {
  await context.grantPermissions(['clipboard-read', 'clipboard-write'])
  await openGroup(page, control, GROUP_COMMUNITY)
  await expect(page.getByTestId('group-notice-bar')).toContainText('社区群规')
  await page.getByTestId('header-members').click()
  const sidebar = page.getByTestId('group-sidebar')
  await expect(sidebar.getByTestId('group-member-row').first()).toBeVisible()
  await expect(sidebar.getByTestId('group-member-row').first()).toContainText('群主')
  const list = sidebar.getByTestId('group-sidebar-members')
  const scrollToEnd = () => list.evaluate((element) => element.scrollTo({ top: element.scrollHeight }))
  await expect(sidebar.getByTestId('group-sidebar-status')).toHaveText('继续向下滚动加载更多成员')
  await scrollToEnd()
  await expect.poll(async () => (await sdkCalls(control, 'getGroupMemberList')).filter((call) => call.args[0]?.groupID === GROUP_COMMUNITY).length).toBe(2)
  await scrollToEnd()
  await expect(sidebar.getByTestId('group-sidebar-status')).toHaveText('已加载全部成员')
  const offsets = (await sdkCalls(control, 'getGroupMemberList')).filter((call) => call.args[0]?.groupID === GROUP_COMMUNITY).map((call) => Number(call.args[0]?.offset ?? 0))
  expect(offsets).toEqual([0, 100, 200])

  // Clearing the notice: the registry first, then the chat service with the summary it answered.
  await control('clear-requests')
  await sidebar.getByTestId('group-sidebar-notice').click()
  const modal = page.getByTestId('group-profile-modal')
  await modal.getByRole('button', { name: '编辑' }).click()
  await modal.getByTestId('group-profile-editor').fill('')
  await modal.getByRole('button', { name: '保存' }).click()
  await expect(page.getByText('群公告已清除')).toBeVisible()
  const saved = await control<LoggedRequest[]>('requests', { path: '/app/group/notice', method: 'PUT' })
  expect(saved.map((request) => request.body)).toEqual([{ imGroupId: GROUP_COMMUNITY, text: '' }])
  await expect.poll(async () => (await sdkCalls(control, 'updateGroupProfile')).map((call) => call.args[0])).toContainEqual({ groupID: GROUP_COMMUNITY, notification: '' })
  await expect(page.getByTestId('group-notice-bar')).toHaveCount(0)

  await page.screenshot({ path: `${SCREENS}/groups-sidebar-members.png` })
  await sidebar.getByTestId('group-sidebar-qr').click()
  const dialog = page.getByTestId('group-qr-dialog')
  const image = dialog.getByTestId('group-qr-image')
  await expect(image).toBeVisible()
  expect(await image.evaluate((element: HTMLImageElement) => [element.naturalWidth, element.naturalHeight])).toEqual([960, 1296])
  await dialog.getByRole('button', { name: '复制链接' }).click()
  await expect(page.getByText('入群链接已复制')).toBeVisible()
  expect(new URL(await page.evaluate(() => navigator.clipboard.readText())).searchParams.get('groupNo')).toBe('12345')
})

test('groups: muting three members where the second fails keeps the first muted and the picker open', async ({ signedInPage: page, control }) => {
  await openGroup(page, control, GROUP_COMMUNITY)
  await page.getByTestId('header-group-manage').click()
  const dialog = page.getByTestId('group-manage-dialog')
  await expect(dialog.getByText('全员禁言')).toBeVisible()
  await expect(dialog.getByTestId('manage-admin-section')).toBeVisible()
  await dialog.getByTestId('manage-mute-add').click()
  const picker = dialog.getByTestId('mute-picker')
  const rows = picker.getByTestId('picker-row')
  for (const at of [0, 1, 2]) await rows.nth(at).click()
  await control('chat/fail-next', { method: 'setGroupMemberMuteTime', code: 10007, skip: 1 })
  await picker.getByRole('button', { name: '选择时长（3）' }).click()
  await page.getByTestId('group-mute-duration').getByRole('button', { name: '确定禁言' }).click()
  await expect(page.getByText('你没有执行该操作的权限')).toBeVisible()
  await expect(picker).toBeVisible()
  await expect(picker.getByRole('button', { name: '选择时长（2）' })).toBeVisible()
  const muteCalls = (await sdkCalls(control, 'setGroupMemberMuteTime')).filter((call) => call.args[0]?.groupID === GROUP_COMMUNITY)
  expect(muteCalls).toHaveLength(2)

  // Escape closes the picker first; the mute list then holds the three seeded mutes and the first new one.
  await page.keyboard.press('Escape')
  await expect(picker).toHaveCount(0)
  await expect(dialog).toBeVisible()
  await dialog.getByRole('button', { name: '查看禁言列表' }).click()
  await expect(dialog.getByTestId('muted-row')).toHaveCount(4)
  await page.keyboard.press('Escape')
  await page.keyboard.press('Escape')
  await expect(dialog).toHaveCount(0)
})

test('groups: a work group has no mute-all and no administrators; the transfer names the member', async ({ signedInPage: page, control }) => {
  await openGroup(page, control, GROUP_WORK)
  await page.getByTestId('header-group-manage').click()
  const dialog = page.getByTestId('group-manage-dialog')
  await expect(dialog.getByText('邀请选项')).toBeVisible()
  await expect(dialog.getByText('全员禁言')).toHaveCount(0)
  await expect(dialog.getByText('加群方式')).toHaveCount(0)
  await expect(dialog.getByTestId('manage-mute-add')).toHaveText('不支持')
  await expect(dialog.getByText('工作群不支持成员禁言')).toBeVisible()
  await expect(dialog.getByTestId('manage-admin-section')).toHaveCount(0)
  await page.keyboard.press('Escape')
  await expect(dialog).toHaveCount(0)

  await page.getByTestId('header-more').click()
  await page.getByRole('menuitem', { name: '转让群主' }).click()
  const transfer = page.getByTestId('group-transfer-owner')
  const target = transfer.getByTestId('transfer-row').filter({ hasText: DEMO2.nickname })
  await target.click()
  await transfer.getByRole('button', { name: '确认转让' }).click()
  await expect(page.getByRole('alertdialog')).toContainText(`确认将群主转让给「${DEMO2.nickname}」吗？`)
})

test('groups: five friends without a name make the group "A、B、C等"; public without a game only warns', async ({ signedInPage: page, control }) => {
  await page.locator('.side-nav [data-tab="chats"]').click()
  await expect.poll(async () => (await control<LoggedRequest[]>('requests', { path: '/app/group/canCreate' })).length).toBeGreaterThan(0)
  await page.getByRole('button', { name: '添加' }).click()
  await page.getByRole('menuitem', { name: '发起群聊' }).click()
  const dialog = page.getByTestId('group-create-dialog')
  const rows = dialog.getByTestId('create-friend-row')
  await expect(rows).toHaveCount(5)
  await expect(dialog.getByTestId('group-create-submit')).toBeDisabled()
  for (const at of [0, 1, 2, 3, 4]) await rows.nth(at).click()
  const names = await dialog.locator('.group-create__chip').evaluateAll((chips) => chips.map((chip) => (chip.getAttribute('title') ?? '').replace(/^移除 /, '')))
  const expectedName = `${names.slice(0, 3).join('、')}等`
  await expect(dialog.getByTestId('group-create-name')).toHaveAttribute('placeholder', expectedName)

  await dialog.getByRole('switch', { name: '公开到社区群聊' }).click()
  await dialog.getByTestId('group-create-submit').click()
  await expect(page.getByText('公开群请选择所属游戏')).toBeVisible()
  expect(await control<LoggedRequest[]>('requests', { path: '/app/group', method: 'POST' })).toHaveLength(0)
  await dialog.getByRole('switch', { name: '公开到社区群聊' }).click()

  await dialog.getByTestId('group-create-submit').click()
  await toastShown(page, '群聊已创建')
  const [sent] = await control<LoggedRequest[]>('requests', { path: '/app/group', method: 'POST' })
  expect(sent.body).toMatchObject({ groupType: 'Community', groupName: expectedName })
  expect(sent.body).not.toHaveProperty('isPublic')
  const ids = sent.body?.memberUserIds as string[]
  expect(ids).toHaveLength(5)
  for (const id of ids) expect(id).toMatch(/^179\d{16}$/)
  await expect(dialog).toHaveCount(0)
  await expect(page.getByTestId('conversation-title')).toHaveText(expectedName)
})

test('groups: the invite link finds a group by number; the application reaches its owner', async ({ signedInPage: page, control, browser, webUrl, standin }) => {
  await control('clear-requests')
  await page.locator('.side-nav [data-tab="chats"]').click()
  await page.getByRole('button', { name: '添加' }).click()
  await page.getByRole('menuitem', { name: '找人 / 找群' }).click()
  const dialog = page.getByTestId('add-friend-group-dialog')
  await dialog.getByRole('tab', { name: '找群' }).click()
  await dialog.getByTestId('find-input').fill('https://orvane.test/join?type=group&groupNo=ab12cd')
  await dialog.getByTestId('find-input').press('Enter')
  const card = dialog.getByTestId('join-group-card')
  await expect(card).toContainText('高手进阶营')
  const resolved = await control<LoggedRequest[]>('requests', { path: '/app/group/resolve' })
  expect(resolved.map((request) => request.query.groupNo)).toEqual(['ab12cd'])
  await card.getByTestId('join-reason').fill('钻石段位，想一起复盘')
  await card.getByRole('button', { name: '申请加入' }).click()
  await expect(page.getByText('申请已发送，等待群主或管理员审批').first()).toBeVisible()
  await expect(card.getByRole('button', { name: '已申请' })).toBeDisabled()

  // The owner, in a second browser, finds the application among the group applications.
  const context2 = await otherProfile(browser, standin)
  try {
    const page2 = await context2.newPage()
    await agreeBefore(page2)
    await signInBySession(page2, webUrl, DEMO2)
    await page2.locator('.side-nav [data-tab="contacts"]').click()
    await page2.getByTestId('contact-panel-group-applications').click()
    await expect(page2.getByTestId('group-application').filter({ hasText: '钻石段位，想一起复盘' })).toBeVisible()
  } finally {
    await context2.close()
  }
})

test('search: "12345" in 综合 asks every source and opens a chat record at its message', async ({ signedInPage: page, control }) => {
  await control('clear-requests')
  await page.locator('.side-nav [data-tab="chats"]').click()
  await page.getByRole('button', { name: '搜索会话' }).click()
  const modal = page.getByTestId('global-search')
  await modal.getByTestId('global-search-input').fill('12345')
  const sections = modal.getByTestId('search-section')
  await expect(sections.filter({ hasText: '聊天记录' })).toBeVisible()
  await expect(modal.getByText('正在搜索')).toHaveCount(0)
  const asked = async (path: string) => (await control<LoggedRequest[]>('requests', { path })).map((request) => request.query)
  expect(await asked('/app/providers/page')).toContainEqual(expect.objectContaining({ keyword: '12345' }))
  expect(await asked('/app/search/users')).toContainEqual({ userId: '12345' })
  expect(await asked('/app/community/search')).toContainEqual(expect.objectContaining({ userId: '12345' }))
  expect(await asked('/app/group/resolve')).toContainEqual({ groupNo: '12345' })
  for (const method of ['searchCloudGroups', 'searchCloudGroupMembers', 'searchCloudMessages']) {
    expect((await sdkCalls(control, method)).length, method).toBeGreaterThan(0)
  }
  const order = ['大神', '用户', '群聊', '聊天记录', '社区内容']
  const shown = await sections.evaluateAll((list) => list.map((section) => section.querySelector('strong')?.textContent?.trim() ?? ''))
  expect(shown).toEqual(order.filter((label) => shown.includes(label)))
  expect(shown).toEqual(expect.arrayContaining(['群聊', '聊天记录', '社区内容']))

  await modal.getByTestId('message-thread').first().click()
  await page.screenshot({ path: `${SCREENS}/groups-search-sections.png` })
  const hit = modal.getByTestId('message-hit').first()
  const key = (await hit.getAttribute('data-hit-key')) ?? ''
  const [conversationId, messageId] = key.split('::')
  await hit.click()
  await expect(modal).toHaveCount(0)
  expect(conversationId).toBe(`GROUP${GROUP_COMMUNITY}`)
  await expect(page.getByTestId('conversation-title')).toHaveText('峡谷开黑社区')
  await expect(page.locator(`[data-message-id="${messageId}"]`)).toBeVisible()
})
