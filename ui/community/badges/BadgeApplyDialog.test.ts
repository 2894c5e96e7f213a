import { flushPromises, mount } from '@vue/test-utils'
import { beforeEach, describe, expect, it, vi } from 'vitest'
import { mergeBadges, type Badge } from './badgeModel'

const uploadFile = vi.fn<(file: File, options: { onProgress?: (f: number) => void }) => Promise<{ ossId: string; url: string; fileName: string }>>()
const apply = vi.fn<(input: unknown) => Promise<void>>()
const toasts: string[] = []

vi.mock('@/core/repositories/uploadRepository', () => ({ uploadRepository: { uploadFile: (file: File, options: { onProgress?: (f: number) => void }) => uploadFile(file, options) } }))
vi.mock('./badgeRepository', () => ({ badgeRepository: { apply: (input: unknown) => apply(input) } }))
vi.mock('@/kit/imageFiles', () => ({ compactImageFile: async (file: File) => file }))
vi.mock('@/market/gameCatalogService', () => ({ gameCatalogService: { catalogMap: async () => new Map() } }))
vi.mock('@/core/toast', () => {
  const push = (t: string) => toasts.push(t)
  return { toast: { success: push, error: push, warning: push, info: push } }
})

const { default: BadgeApplyDialog } = await import('./BadgeApplyDialog.vue')

const CONSOLE = { profile: { status: 'ACTIVE' }, authorizations: [] }

function badge(fields: Record<string, unknown>): Badge {
  return mergeBadges({ catalogue: [{ id: '5', badgeName: '段位认证', acquisitionMode: 'APPLY', applicationEnabled: true, ...fields }], mine: [], applications: [], console: CONSOLE })[0]
}

const schema = JSON.stringify({ fields: [{ key: 'nickname', label: '游戏昵称', required: true }, { key: 'gameId', label: '游戏', type: 'select', options: [{ value: 'g-1', label: '测试服' }] }] })

function picture(name: string, bytes: number): File {
  return new File([new Uint8Array(bytes)], name, { type: 'image/png' })
}

async function pick(wrapper: ReturnType<typeof mount>, files: File[]): Promise<void> {
  const input = wrapper.get('[data-testid="badge-evidence-input"]').element as HTMLInputElement
  Object.defineProperty(input, 'files', { configurable: true, value: files })
  await wrapper.get('[data-testid="badge-evidence-input"]').trigger('change')
  await flushPromises()
}

beforeEach(() => {
  toasts.splice(0)
  uploadFile.mockReset()
  apply.mockReset().mockResolvedValue()
  globalThis.URL.createObjectURL = () => 'blob:test'
  globalThis.URL.revokeObjectURL = () => {}
})

describe('BadgeApplyDialog', () => {
  it('checks the required field, the evidence count, then running uploads, in that order', async () => {
    let finish: (value: { ossId: string; url: string; fileName: string }) => void = () => {}
    uploadFile.mockImplementation(() => new Promise((resolve) => (finish = resolve)))
    const wrapper = mount(BadgeApplyDialog, { props: { item: badge({ applicationSchema: schema, evidenceMinCount: 1, evidenceMaxCount: 2 }) } })
    const submit = () => wrapper.get('[data-testid="badge-apply-submit"]').trigger('click')
    await submit()
    await wrapper.get('[data-field="nickname"] input').setValue('夜行者')
    await submit()
    await pick(wrapper, [picture('a.png', 10)])
    await submit()
    expect(toasts).toEqual(['请填写游戏昵称', '请至少上传 1 张凭证图片', '凭证上传中，请稍候'])
    finish({ ossId: '77', url: 'u', fileName: 'a.png' })
    await flushPromises()
    await wrapper.get('[data-field="gameId"] button').trigger('click')
    await submit()
    await flushPromises()
    expect(apply).toHaveBeenCalledWith({ badgeId: '5', formData: { nickname: '夜行者' }, evidenceOssIds: ['77'] })
    expect(toasts.at(-1)).toBe('申请已提交，请耐心等待审核')
    expect(wrapper.emitted('submitted')).toHaveLength(1)
  })

  it('refuses a picture above 5 MB and keeps finished uploads for the retry after a failure', async () => {
    uploadFile.mockResolvedValueOnce({ ossId: '1', url: 'u', fileName: 'a' }).mockRejectedValueOnce(new Error('存储服务繁忙')).mockResolvedValue({ ossId: '2', url: 'u', fileName: 'b' })
    const wrapper = mount(BadgeApplyDialog, { props: { item: badge({ evidenceMaxCount: 3 }) } })
    await pick(wrapper, [picture('huge.png', 5 * 1024 * 1024 + 1)])
    expect(toasts).toEqual(['huge.png 超过 5MB'])
    await pick(wrapper, [picture('a.png', 10), picture('b.png', 10)])
    expect(wrapper.findAll('[data-testid="badge-evidence"]').map((tile) => tile.attributes('data-state'))).toEqual(['done', 'failed'])
    await wrapper.get('[data-testid="badge-apply-submit"]').trigger('click')
    await flushPromises()
    expect(uploadFile).toHaveBeenCalledTimes(3)
    expect(apply).toHaveBeenCalledWith({ badgeId: '5', formData: {}, evidenceOssIds: ['1', '2'] })
  })

  it('tells why a badge with a pending application cannot be applied for', async () => {
    const pending = mergeBadges({ catalogue: [{ id: '5', acquisitionMode: 'APPLY', applicationEnabled: true }], mine: [], applications: [{ id: '9', badgeId: '5', status: 'PENDING' }], console: CONSOLE })[0]
    const wrapper = mount(BadgeApplyDialog, { props: { item: pending } })
    expect(wrapper.text()).toContain('勋章状态已变化，请返回勋章中心刷新')
    await wrapper.get('[data-testid="badge-apply-submit"]').trigger('click')
    expect(toasts).toEqual(['当前状态暂不可提交申请'])
    expect(apply).not.toHaveBeenCalled()
  })
})
