// The contacts tab against the stand-in and its chat world: new followers with the red dot and the badge,
// unfollowing, the profile card beside a row, answering group applications, the blacklist, and the
// remembered relations after a reload; plus the chip row with real layout.
import { resolve } from 'node:path'
import { DEMO, clickUntilShown, expect, signInBySession, agreeBefore, test, type LoggedRequest, type Page } from './fixtures'

const SCREENS = resolve(import.meta.dirname, '../build/e2e/screens')
const FRIEND = { id: '1790000000000001001', remark: '阿澈教练', publicNumber: '888888' }
const NEWCOMERS = ['1790000000000001011', '1790000000000001012']

test.beforeEach(async ({ control }) => {
  await control('reset')
})

test.afterEach(async ({ control }) => {
  await control('reset')
})

const badge = (page: Page) => page.locator('.side-nav [data-tab="contacts"] [data-testid="rail-badge"]')
const badgeCount = async (page: Page) => ((await badge(page).count()) ? Number(await badge(page).textContent()) : 0)
const stored = (page: Page, key: string) => page.evaluate((k) => localStorage.getItem(k), key)

async function openContacts(page: Page): Promise<void> {
  await page.locator('.side-nav [data-tab="contacts"]').click()
  await expect(page.locator('.contacts-pane')).toBeVisible()
}

test('contacts: two new followers show first with the red dot, and seeing them lowers the badge', async ({ signedInPage: page, control }) => {
  // The first full follower list only sets the baseline: nobody is new.
  await expect.poll(() => stored(page, `social_known_followers_v1::${DEMO.id}`)).not.toBeNull()
  // The badge also counts the pending join applications of the account's group.
  const before = await badgeCount(page)
  for (const from of NEWCOMERS) await control('social-follow', { from, to: DEMO.id })
  await expect.poll(() => badgeCount(page)).toBe(before + 2)
  await openContacts(page)
  await expect(page.getByTestId('new-follower-dot')).toBeVisible()
  await page.getByRole('tab', { name: '我的粉丝' }).click()
  const rows = page.getByTestId('follow-row')
  await expect(rows.nth(0)).toContainText('新关注')
  await expect(rows.nth(1)).toContainText('新关注')
  await expect(rows.nth(2)).not.toContainText('新关注')
  await expect(page.getByText('以往关注 · 8')).toBeVisible()
  await expect(page.getByTestId('new-follower-dot')).toHaveCount(0)
  await expect.poll(() => badgeCount(page)).toBe(before)
  expect(await stored(page, `social_unseen_followers_v1::${DEMO.id}`)).toBe('[]')
  await page.screenshot({ path: `${SCREENS}/contacts-new-followers.png` })
})

test('contacts: unfollowing a friend asks first and sends the exact 19-digit id', async ({ signedInPage: page, control }) => {
  await openContacts(page)
  await expect(page.getByText('共 7 人')).toBeVisible()
  const row = page.getByTestId('follow-row').filter({ hasText: FRIEND.remark })
  await row.getByRole('button', { name: '互相关注' }).click()
  const dialog = page.getByRole('alertdialog', { name: '取消关注' })
  await expect(dialog).toContainText('取消后将不再是互相关注，可随时重新关注。')
  await dialog.getByRole('button', { name: '取消关注' }).click()
  await expect(page.getByText('已取消关注')).toBeVisible()
  await expect(page.getByText('共 6 人')).toBeVisible()
  await expect(page.getByTestId('follow-row').filter({ hasText: FRIEND.remark })).toHaveCount(0)
  const sent = await control<LoggedRequest[]>('requests', { path: '/app/follow/cancel' })
  expect(sent.map((r) => r.body)).toEqual([{ targetUserId: FRIEND.id }])
  await page.screenshot({ path: `${SCREENS}/contacts-unfollowed.png` })
})

test('contacts: a row avatar opens the card beside it, and its report button reports that user', async ({ signedInPage: page }) => {
  await openContacts(page)
  const row = page.getByTestId('follow-row').filter({ hasText: FRIEND.remark })
  await row.locator('.contacts-pane__who').click()
  const card = page.getByTestId('friend-profile-pane')
  await expect(card).toBeVisible()
  await expect(card.getByTestId('profile-public-number')).toHaveText(FRIEND.publicNumber)
  await expect(card).toContainText('ID')
  await expect(card).toContainText('Lv.18')
  await expect(card).toContainText('VIP 3')
  await expect(card).toContainText('24岁')
  await expect(card).toContainText('上海 浦东新区')
  await expect(card.getByRole('button', { name: '互相关注' })).toBeVisible()
  const rowBox = (await row.boundingBox())!
  const cardBox = (await card.boundingBox())!
  expect(cardBox.x + cardBox.width).toBeLessThanOrEqual(rowBox.x + 20)
  await page.screenshot({ path: `${SCREENS}/contacts-profile-card.png` })
  const reported = page.evaluate(
    () =>
      new Promise<unknown>((done) => window.addEventListener('bv:open-report-dialog', (e) => done((e as CustomEvent).detail), { once: true })),
  )
  await card.getByRole('button', { name: '举报违规' }).click()
  expect(await reported).toEqual({ sceneType: 'USER_DETAIL', targetPublicUserId: FRIEND.publicNumber, targetDisplayName: FRIEND.remark })
  await expect(card).toHaveCount(0)
  // The request reaches the report sheet, which names the reported user.
  await expect(page.getByRole('dialog', { name: '举报违规' }).locator('.report-dialog__target')).toBeVisible()
})

test('contacts: agreeing and rejecting join applications reach the chat world', async ({ signedInPage: page, control }) => {
  await expect(badge(page)).toHaveText('2')
  await openContacts(page)
  await page.getByTestId('contact-panel-group-applications').click()
  const applications = page.getByTestId('group-application')
  await expect(applications).toHaveCount(2)
  await expect(applications.nth(1)).toContainText('邀请成员加入「周末开黑车队」')
  await page.screenshot({ path: `${SCREENS}/contacts-group-applications-pending.png` })
  await applications.nth(0).getByRole('button', { name: '同意' }).click()
  await expect(page.getByText('已同意 糖不甩 入群')).toBeVisible()
  await expect(badge(page)).toHaveText('1')
  await applications.nth(0).getByRole('button', { name: '拒绝' }).click()
  await page.getByPlaceholder('拒绝理由（选填，对方可见）').fill('车队已满')
  await page.getByRole('button', { name: '确认拒绝' }).click()
  await expect(page.getByText('已拒绝入群申请')).toBeVisible()
  await expect(page.getByText('暂无待处理的入群申请')).toBeVisible()
  await expect(badge(page)).toHaveCount(0)
  const calls = await control<{ args: { handleAction: string; handleMessage?: string }[] }[]>('chat/calls', { method: 'handleGroupApplication' })
  expect(calls.map((c) => [c.args[0].handleAction, c.args[0].handleMessage])).toEqual([
    ['Agree', undefined],
    ['Reject', '车队已满'],
  ])
  await page.screenshot({ path: `${SCREENS}/contacts-group-applications.png` })
})

test('contacts: the search box looks up users only, and the add menu opens "找人 / 找群"', async ({ signedInPage: page, control }) => {
  await openContacts(page)
  await control('clear-requests')
  await page.getByRole('button', { name: '搜索联系人' }).click()
  const modal = page.getByTestId('global-search')
  const input = modal.getByTestId('global-search-input')
  await expect(input).toHaveAttribute('placeholder', '输入对方的用户 ID')
  await input.fill(FRIEND.id)
  await expect(modal.getByRole('tab', { name: '用户' })).toHaveAttribute('aria-selected', 'true')
  await expect(modal.getByText('正在搜索')).toHaveCount(0)
  await page.screenshot({ path: `${SCREENS}/contacts-search-users.png` })
  const asked = async (path: string) => (await control<LoggedRequest[]>('requests', { path })).map((request) => request.query)
  expect(await asked('/app/search/users')).toContainEqual({ userId: FRIEND.id })
  // The masters list of 首页 may still be loading its first page; no provider lookup carries the text.
  expect((await asked('/app/providers/page')).filter((query) => 'keyword' in query)).toEqual([])
  await page.keyboard.press('Escape')
  await expect(modal).toHaveCount(0)

  await page.getByRole('button', { name: '添加' }).click()
  await page.getByRole('menuitem', { name: '找人 / 找群' }).click()
  await expect(page.getByTestId('add-friend-group-dialog')).toBeVisible()
  await page.screenshot({ path: `${SCREENS}/contacts-find-dialog.png` })
})

test('contacts: a user found in "找人" is refreshed like the profile card, and "私信" opens the chat', async ({ signedInPage: page, control }) => {
  await openContacts(page)
  await control('clear-requests')
  await page.getByRole('button', { name: '添加' }).click()
  await page.getByRole('menuitem', { name: '找人 / 找群' }).click()
  const dialog = page.getByTestId('add-friend-group-dialog')
  await dialog.getByTestId('find-input').fill(FRIEND.publicNumber)
  await dialog.getByTestId('find-input').press('Enter')
  const preview = dialog.getByTestId('friend-profile-pane')
  // The query by number answers the nickname; the relation's remark comes with the refresh.
  await expect(preview).toContainText(FRIEND.remark)
  await expect(preview.getByTestId('profile-public-number')).toHaveText(FRIEND.publicNumber)
  const asked = async (path: string) => (await control<LoggedRequest[]>('requests', { path })).map((request) => request.query)
  expect(await asked('/app/user/query')).toEqual(expect.arrayContaining([{ username: FRIEND.publicNumber }, { id: FRIEND.id }]))
  await page.screenshot({ path: `${SCREENS}/contacts-find-user-preview.png` })
  await preview.getByRole('button', { name: '私信' }).click()
  await expect(dialog).toHaveCount(0)
  await expect(page.locator('.side-nav [data-tab="chats"]')).toHaveAttribute('aria-current', 'page')
  await expect(page.getByTestId('chat-session-header')).toContainText(FRIEND.remark)
})

test('contacts: removing the only blocked user empties the blacklist', async ({ signedInPage: page, control }) => {
  await openContacts(page)
  await page.getByTestId('contact-panel-blacklist').click()
  const row = page.getByTestId('blacklist-row')
  await expect(row).toContainText('代练刷单小王')
  await row.getByRole('button', { name: '移出黑名单' }).click()
  await expect(page.getByText('操作成功')).toBeVisible()
  await expect(page.getByText('黑名单是空的')).toBeVisible()
  const sent = await control<LoggedRequest[]>('requests', { path: '/app/follow/unblock' })
  expect(sent.map((r) => [r.method, r.body])).toEqual([['POST', { targetUserId: '1790000000000001010' }]])
  await page.screenshot({ path: `${SCREENS}/contacts-blacklist.png` })
})

test('contacts: after a reload with lookups held back, the remembered remarks show at once', async ({ page, webUrl, control }) => {
  await agreeBefore(page)
  await signInBySession(page, webUrl)
  await expect.poll(() => page.evaluate((k) => (localStorage.getItem(k) ?? '').includes('阿澈教练'), `social_follow_overlay_v2::${DEMO.id}`)).toBe(true)
  await control('social-overlay-hold', { hold: true })
  await page.reload()
  // The chat with that friend is named by the remark in the list and in the chat header.
  await page.locator('.side-nav [data-tab="chats"]').click()
  const row = page.locator(`.conv-row[data-conversation-id="C2C${FRIEND.id}"]`)
  // The list draws only the rows in view; that chat is a few days old, further down.
  await page.locator('.conv-row').first().hover()
  await expect
    .poll(async () => {
      if (await row.count()) return true
      await page.mouse.wheel(0, 300)
      return false
    })
    .toBe(true)
  await expect(row.locator('.conv-row__title')).toHaveText(FRIEND.remark)
  await row.scrollIntoViewIfNeeded()
  await clickUntilShown(row, page.locator('.session-header', { hasText: FRIEND.remark }))
  await expect(page.locator('.session-header')).toContainText(FRIEND.remark)
  await page.screenshot({ path: `${SCREENS}/contacts-remark-in-chats.png` })
  await openContacts(page)
  // The friend list comes from the mutual list; the remembered relations come from the overlay cache
  // before any lookup answers.
  await expect(page.getByTestId('friend-row').filter({ hasText: '阿澈教练' })).toBeVisible()
  await page.getByTestId('friend-row').filter({ hasText: '阿澈教练' }).click()
  await expect(page.getByTestId('friend-profile-pane')).toContainText('阿澈教练')
  await page.screenshot({ path: `${SCREENS}/contacts-after-reload.png` })
  await control('social-overlay-hold', { hold: false })
})

test('contacts: the chip row scrolls, keeps the choice in view and emits only changes', async ({ page, webUrl }) => {
  await page.goto(`${webUrl}/e2e/pages/chips-demo.html`)
  const wide = page.getByTestId('wide-row')
  const narrow = page.getByTestId('narrow-row')
  await expect(wide.getByRole('tab', { name: '全部' })).toContainText('0')
  await expect(narrow.getByRole('tab', { name: '附近' })).toHaveText('附近')
  await expect(narrow.getByRole('button', { name: '向右滚动' })).toHaveCount(0)
  await expect(narrow.getByRole('button', { name: '向左滚动' })).toHaveCount(0)
  await expect(wide.getByRole('button', { name: '向右滚动' })).toBeVisible()
  await wide.getByRole('tab', { name: '全部' }).click()
  expect(await page.evaluate(() => window.chipsEmitted)).toEqual([])
  await wide.getByRole('tab', { name: '全部' }).press('ArrowRight')
  await expect(wide.getByRole('tab', { name: '星陨战场' })).toBeFocused()
  await page.getByTestId('pick-last').click()
  const last = wide.getByRole('tab', { name: '霜城守望' })
  await expect(last).toHaveAttribute('aria-selected', 'true')
  await expect(last).toBeInViewport({ ratio: 0.99 })
  await expect(wide.getByRole('button', { name: '向左滚动' })).toBeVisible()
  await last.focus()
  await last.press('ArrowRight')
  expect(await page.evaluate(() => window.chipsEmitted)).toEqual([{ row: 'wide', value: 1 }])
  await page.screenshot({ path: `${SCREENS}/contacts-chips.png` })
})
