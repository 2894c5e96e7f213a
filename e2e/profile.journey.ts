// The own profile in the browser build: the editor saves the trimmed nickname with the unknown sex, and
// an uploaded avatar is cropped, uploaded and shown by the side navigation.
import { resolve } from 'node:path'
import { expect, test, type Page } from './fixtures'
import { gradientPng } from './support/pictures'

const SCREENS = resolve(import.meta.dirname, '../build/e2e/screens')

interface Logged {
  method: string
  path: string
  headers: Record<string, string>
  body: Record<string, unknown> | string | undefined
}

test.beforeEach(async ({ control }) => {
  await control('reset')
})

test.afterEach(async ({ control }) => {
  await control('reset')
})

function toast(page: Page, text: string) {
  return page.locator('.toast-item__text', { hasText: text })
}

async function openFromProfileCard(page: Page, action: '编辑资料' | '修改头像'): Promise<void> {
  await page.locator('.side-nav__avatar').click()
  await page.getByRole('dialog', { name: '个人信息' }).getByRole('button', { name: action }).click()
}

test('profile: the editor sends the unknown sex as "2" with the trimmed nickname', async ({ signedInPage: page, control }) => {
  await openFromProfileCard(page, '编辑资料')
  const editor = page.locator('.profile-edit')
  await expect(editor).toBeVisible()
  await editor.locator('[data-field="sex"]').click()
  await editor.getByRole('option', { name: '未知' }).click()
  await expect(editor.locator('[data-field="sex"]')).toHaveText('未知')
  await expect(editor).toContainText('性别')
  await editor.locator('input[name="nickname"]').fill('  小明同学  ')
  await page.screenshot({ path: `${SCREENS}/profile-editor.png` })
  await editor.getByRole('button', { name: '保存修改' }).click()
  await expect(toast(page, '保存成功')).toBeVisible()
  await expect(editor).toBeHidden()
  const puts = await control<Logged[]>('requests', { path: '/app/user/profile', method: 'PUT' })
  expect(puts).toHaveLength(1)
  expect(puts[0].body).toMatchObject({ nickname: '小明同学', sex: '2' })
  expect(puts[0].body).not.toHaveProperty('birthday')
  await expect(page.locator('.side-nav')).toContainText('小明同学')
})

test('profile: an uploaded avatar is cropped, uploaded, saved and shown by the side navigation', async ({ signedInPage: page, control }) => {
  await openFromProfileCard(page, '修改头像')
  const picker = page.locator('.avatar-picker')
  await expect(picker.locator('.avatar-picker__choice')).toHaveCount(6)
  await picker.getByTestId('avatar-file').setInputFiles({ name: 'me.png', mimeType: 'image/png', buffer: gradientPng(900, 600) })
  const crop = page.getByRole('dialog', { name: '裁切头像' })
  await expect(crop).toBeVisible()
  await expect(crop.getByRole('button', { name: '裁切并上传' })).toBeEnabled()
  await page.screenshot({ path: `${SCREENS}/profile-avatar-crop.png` })
  await crop.getByRole('button', { name: '裁切并上传' }).click()
  await expect(toast(page, '头像已更新')).toBeVisible()
  await expect(picker).toBeHidden()

  const uploads = await control<Logged[]>('requests', { path: '/app/resource/oss/upload', method: 'POST' })
  expect(uploads).toHaveLength(1)
  expect(uploads[0].headers['content-type']).toMatch(/^multipart\/form-data/)
  const puts = await control<Logged[]>('requests', { path: '/app/user/profile', method: 'PUT' })
  expect(puts).toHaveLength(1)
  const ossId = (puts[0].body as { avatar?: string }).avatar ?? ''
  expect(ossId).toMatch(/^\d+$/)
  await expect(page.locator('.side-nav__avatar img')).toHaveAttribute('src', new RegExp(`/standin-files/${ossId}/`))
})
