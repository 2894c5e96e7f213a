import { flushPromises, mount } from '@vue/test-utils'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { uploadRepository } from '@/core/repositories/uploadRepository'
import { useBrowserRuntimeForTests } from '@/core/shell/fake'
import { toast } from '@/core/toast'
import { youthModeStore } from '@/core/youth/youthModeStore'
import { defaultYouthStatus } from '@/core/youth/youthModeStatus'
import { walletRepository, type WalletStatus } from '@/wallet'
import MeKycView from './MeKycView.vue'
import { walletStatusOf } from '../testWallet'

const pendingSetup = (patch: Partial<WalletStatus> = {}) => walletStatusOf({ state: 'pendingSetup', kycState: 'none', ...patch })

beforeEach(() => {
  useBrowserRuntimeForTests()
  vi.spyOn(URL, 'createObjectURL').mockReturnValue('blob:photo')
  vi.spyOn(URL, 'revokeObjectURL').mockImplementation(() => {})
})

afterEach(() => {
  vi.restoreAllMocks()
  document.body.innerHTML = ''
})

async function mountWith(status: WalletStatus) {
  vi.spyOn(walletRepository, 'status').mockResolvedValue(status)
  const wrapper = mount(MeKycView, { attachTo: document.body })
  await flushPromises()
  return wrapper
}

describe('the real-name form', () => {
  it('refuses a bad number without sending, then submits a valid one and confirms', async () => {
    const warn = vi.spyOn(toast, 'warning')
    const submit = vi.spyOn(walletRepository, 'submitKyc').mockResolvedValue({ state: 'approved', message: '' })
    vi.spyOn(youthModeStore, 'load').mockResolvedValue(defaultYouthStatus())
    const wrapper = await mountWith(pendingSetup())
    await wrapper.find('[data-testid=kyc-name]').setValue('张三')
    await wrapper.find('[data-testid=kyc-id]').setValue('110105194912310021')
    await wrapper.find('form').trigger('submit')
    expect(warn).toHaveBeenCalledWith('身份证号码格式不正确')
    expect(submit).not.toHaveBeenCalled()

    await wrapper.find('[data-testid=kyc-id]').setValue('11010519491231002x')
    await wrapper.find('form').trigger('submit')
    await flushPromises()
    expect(submit).toHaveBeenCalledWith({ realName: '张三', idCard: '11010519491231002X', frontStorageId: '', backStorageId: '' })
    expect(document.body.textContent).toContain('实名认证成功')
    ;(document.querySelector('[data-testid=kyc-done]') as HTMLButtonElement).click()
    await flushPromises()
    expect(wrapper.emitted('changed')).toHaveLength(1)
  })

  it('refuses a photo one byte over 5 MB before any upload and takes one of exactly 5 MB', async () => {
    const warn = vi.spyOn(toast, 'warning')
    const upload = vi.spyOn(uploadRepository, 'uploadFile').mockResolvedValue({ url: 'http://x/a.png', fileName: 'a.png', ossId: '77' })
    const wrapper = await mountWith(pendingSetup({ kycPhotoRequired: true }))
    const input = wrapper.findAll('input[type=file]')[0]
    const pick = async (size: number) => {
      const file = new File([new Uint8Array(size)], 'id.png', { type: 'image/png' })
      Object.defineProperty(input.element, 'files', { value: [file], configurable: true })
      await input.trigger('change')
      await flushPromises()
    }
    await pick(5_242_881)
    expect(warn).toHaveBeenCalledWith('身份证图片不能超过 5MB')
    expect(upload).not.toHaveBeenCalled()
    await pick(5_242_880)
    expect(upload).toHaveBeenCalledTimes(1)
    expect(wrapper.find('[data-testid=kyc-photo-front]').text()).toContain('已上传 · 点击更换')
  })

  it('shows the forced youth notice when the approved holder turns out a minor', async () => {
    vi.spyOn(walletRepository, 'submitKyc').mockResolvedValue({ state: 'approved', message: '' })
    vi.spyOn(youthModeStore, 'load').mockResolvedValue({ ...defaultYouthStatus(), enabled: true, forced: true })
    const wrapper = await mountWith(pendingSetup())
    const { youthModeGuard } = await import('@/core/youth/youthModeGuard')
    const notice = vi.spyOn(youthModeGuard, 'showForcedNotice').mockResolvedValue()
    await wrapper.find('[data-testid=kyc-name]').setValue('李四')
    await wrapper.find('[data-testid=kyc-id]').setValue('11010519491231002X')
    await wrapper.find('form').trigger('submit')
    await flushPromises()
    expect(notice).toHaveBeenCalled()
    expect(wrapper.emitted('changed')).toHaveLength(1)
    expect(document.body.textContent).not.toContain('实名认证成功')
  })

  it.each<[string, Partial<WalletStatus>, string, string]>([
    ['approved', { state: 'active', kycState: 'approved', realName: '张三' }, '实名认证已完成', '刷新认证状态'],
    ['pending', { kycState: 'pending' }, '资料正在审核', '刷新认证状态'],
    ['no fund password yet', { fundPasswordSet: false }, '完成钱包准备后认证', '返回钱包继续开通'],
    ['wallet switched off', { enabled: false, state: 'notOpened' }, '实名认证暂未开放', '返回钱包继续开通'],
  ])('the status card when %s', async (_name, patch, title, button) => {
    const wrapper = await mountWith(pendingSetup(patch))
    const cardText = wrapper.find('[data-testid=kyc-status-card]').text()
    expect(cardText).toContain(title)
    expect(cardText).toContain(button)
  })
})
