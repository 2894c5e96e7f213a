// Star show and favourites: the first clip plays, ArrowDown shows the next, the heart saves a clip with
// only what the server supplied and 收藏 → 星秀 lists it; a clip without an integer id cannot be saved.
// Under 收藏 → 消息 deleting a picture lowers its counts, and a failed transfer says so.
import { resolve } from 'node:path'
import { STAR_SHOW_CLIPS } from '../standin/routes/shortVideo'
import { DEMO, expect, test, toastShown, type Page } from './fixtures'

const current = (page: Page) => page.getByTestId('star-show-current')

// Bounded like every other wait of the journeys: a loaded machine has kept the page from answering
// Playwright for twelve seconds while the clip was ready and about to play.
async function currentPlays(page: Page): Promise<void> {
  await expect(current(page)).toHaveAttribute('data-ready', 'true')
  await expect.poll(() => current(page).locator('video').evaluate((video: HTMLVideoElement) => !video.paused && video.currentTime > 0)).toBe(true)
}

test('star show: play, move on with ArrowDown, save a clip and find it under 收藏 → 星秀', async ({ signedInPage: page, control }) => {
  await page.locator('[data-tab="community"]').click()
  // The second clip of the round has no integer id (its item id is made up): its heart is disabled. It
  // shows as the next slide only until its own load: a loaded machine can let that load miss its 2 s
  // readiness, which takes it out of the feed. So the page notes the heart when the slide appears.
  await page.evaluate(() => {
    const seen = window as unknown as { madeUpHeart?: string }
    const look = () => {
      const heart = document.querySelector<HTMLButtonElement>('[data-item-id*="-1-"] [data-testid="star-show-heart"]')
      if (heart && !seen.madeUpHeart) seen.madeUpHeart = heart.disabled ? 'disabled' : 'enabled'
    }
    new MutationObserver(look).observe(document.body, { childList: true, subtree: true, attributes: true, attributeFilter: ['disabled'] })
  })
  await page.getByTestId('community-tab-clips').click()
  await expect(current(page)).toHaveAttribute('data-item-id', 'sv-9101-0')
  await expect.poll(() => page.evaluate(() => (window as unknown as { madeUpHeart?: string }).madeUpHeart)).toBe('disabled')
  await currentPlays(page)
  await expect(current(page)).toContainText('@星河小鹿')

  await current(page).getByTestId('star-show-heart').click()
  await toastShown(page, '已收藏，可在 收藏 → 星秀 查看')

  await page.keyboard.press('ArrowDown')
  await expect(current(page)).not.toHaveAttribute('data-item-id', 'sv-9101-0')
  await currentPlays(page)

  // Later clips leave author, title or like count empty: the slide fills them in, the favourite does not.
  // On a loaded machine a clip may miss its 2 s readiness and leave the feed, so the journey saves
  // whichever numbered clip is current and compares with what the stand-in supplied for it.
  // The keys move the feed at most every 220 ms, timed when the page handles them: on a loaded machine the
  // first press can be handled late enough that this one is ignored, so the journey presses again, as a
  // user would, until a numbered clip is current.
  await expect(async () => {
    if (await current(page).getByTestId('star-show-heart').isDisabled()) await page.keyboard.press('ArrowDown')
    await expect(current(page)).toHaveAttribute('data-item-id', /^sv-91\d\d-\d+$/, { timeout: 1000 })
  }).toPass({ timeout: 20_000 })
  await expect(current(page)).toHaveAttribute('data-ready', 'true')
  const resourceId = (await current(page).getAttribute('data-item-id'))!.split('-')[1]
  await current(page).getByTestId('star-show-heart').click()
  await toastShown(page, '已收藏，可在 收藏 → 星秀 查看')
  // The feed itself, for a look at the slide, its caption and the side controls.
  await page.screenshot({ path: resolve(import.meta.dirname, '../build/e2e/screens/starshow-feed.png') })
  const clip = STAR_SHOW_CLIPS.find((entry) => entry.id === resourceId)!
  const supplied = Object.fromEntries(Object.entries({ title: clip.title, author: clip.author, likeCount: clip.likeCount }).filter(([, value]) => value !== undefined))
  const bodies = await control<Record<string, unknown>[]>('short-video-favorites', { userId: DEMO.id })
  expect(bodies.find((body) => body.resourceId === resourceId)).toEqual({ resourceId, coverUrl: expect.stringContaining(`${clip.file}.jpg`), ...supplied })
  expect(bodies.find((body) => body.resourceId === '9101')).toMatchObject({ title: '雾谷传说 夜景巡游，一起放松一下', author: '星河小鹿', likeCount: 12800 })

  await page.locator('[data-tab="favorites"]').click()
  await page.getByTestId('favorite-category-clip').click()
  const clips = page.getByTestId('favorite-clip')
  await expect(clips).toHaveCount(2)
  await expect(page.locator('[data-testid="favorite-clip"][data-resource-id="9101"]')).toContainText('@星河小鹿')
  await expect(page.locator(`[data-testid="favorite-clip"][data-resource-id="${resourceId}"]`)).toContainText(clip.author ? `@${clip.author}` : '星秀')
  await expect(page.getByTestId('favorites-collection')).toContainText('共 2 个')
})

test('favourites: deleting a picture lowers 图片 and 全部; a failed transfer cannot be opened', async ({ signedInPage: page }) => {
  await page.locator('[data-tab="favorites"]').click()
  const pane = page.getByTestId('favorites-pane')
  await expect(pane.getByTestId('favorites-filter-all')).toHaveText('全部 8')
  await expect(pane.getByTestId('favorites-filter-3')).toHaveText('图片 2')

  const failed = pane.getByTestId('favorite-row').filter({ hasText: '钢铁车道 回放' })
  await expect(failed).toContainText('转存失败')
  await failed.click()
  await pane.getByTestId('favorite-open').click()
  await toastShown(page, '内容转存失败，暂时无法打开')

  await pane.getByTestId('favorites-filter-3').click()
  await expect(pane.getByTestId('favorite-row')).toHaveCount(2)
  await pane.getByTestId('favorite-row').first().getByRole('button', { name: '删除收藏' }).click()
  await toastShown(page, '已取消收藏')
  await expect(pane.getByTestId('favorite-row')).toHaveCount(1)
  await expect(pane.getByTestId('favorites-filter-3')).toHaveText('图片 1')
  await expect(pane.getByTestId('favorites-filter-all')).toHaveText('全部 7')
})

test('favourites: 转发收藏 sends the saved text into a group chat', async ({ signedInPage: page, control }) => {
  await page.locator('[data-tab="favorites"]').click()
  const pane = page.getByTestId('favorites-pane')
  const row = pane.getByTestId('favorite-row').filter({ hasText: '周末一起开黑' })
  await row.getByRole('button', { name: '转发收藏' }).click()
  const dialog = page.getByTestId('forward-dialog')
  await expect(dialog.getByRole('heading', { name: '转发收藏 1 条' })).toBeVisible()
  await dialog.getByRole('tab', { name: '群聊' }).click()
  await dialog.locator('[data-target-id="GROUPorvane_free"]').click()
  await dialog.getByRole('button', { name: '转发收藏' }).click()
  await expect(dialog).toHaveCount(0)
  await expect
    .poll(async () => ((await control<{ payload?: { text?: string } }[]>('chat/messages', { userId: DEMO.id, conversationID: 'GROUPorvane_free' })).at(-1)?.payload?.text))
    .toBe('周末一起开黑，晚上八点星陨战场见')
})
