// Groups in the browser build against the stand-in and its chat world: creating a group from friends,
// finding and applying to a group by its invite link, the side panel of a 250-member group with its
// notice and QR card, and the management dialog with mutes, a work group and the owner transfer.
import { DEMO, DEMO2, expect, test, type LoggedRequest, type Page } from './fixtures'
import { GROUP_COMMUNITY, GROUP_WORK, PEERS } from '../standin/chat/seed'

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
