import { flushPromises, mount } from '@vue/test-utils'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { ApiError } from '@/core/envelope'
import { resetStorageForTests } from '@/core/storage'
import { uninstallFakeBridge, useBrowserRuntimeForTests } from '@/core/shell/fake'
import { resetToastsForTests, toast } from '@/core/toast'
import { accountSecurityRepository as repo, type AccountCancelStatus } from '../accountSecurityRepository'
import CancelAccountDialog from './CancelAccountDialog.vue'

const user = vi.hoisted(() => ({ value: { phonenumber: '13800000001' } as Record<string, unknown> }))
vi.mock('../session', () => ({ refreshCachedUserInfo: vi.fn(async () => user.value) }))

const status = (state: AccountCancelStatus['state'], auditNote = ''): AccountCancelStatus => ({ state, reason: '', auditNote, appliedAt: null })

const mounted: { unmount(): void }[] = []

async function open() {
  const wrapper = mount(CancelAccountDialog, { attachTo: document.body })
  mounted.push(wrapper)
  await flushPromises()
  return wrapper
}

function escape() {
  window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true, cancelable: true }))
}

beforeEach(() => {
  useBrowserRuntimeForTests()
  resetStorageForTests()
  localStorage.clear()
  resetToastsForTests()
  user.value = { phonenumber: '13800000001' }
  vi.spyOn(repo, 'loadAccountCancelStatus').mockResolvedValue(status('none'))
})

afterEach(() => {
  for (const wrapper of mounted.splice(0)) wrapper.unmount()
  vi.useRealTimers()
  uninstallFakeBridge()
})

describe('cancellation states', () => {
  it('offers only the withdrawal while an application is pending, and the form again after withdrawing', async () => {
    vi.mocked(repo.loadAccountCancelStatus).mockResolvedValueOnce(status('applied')).mockResolvedValueOnce(status('withdrawn'))
    const withdraw = vi.spyOn(repo, 'withdrawAccountCancel').mockResolvedValue()
    const wrapper = await open()
    expect(wrapper.text()).toContain('注销申请审核中')
    expect(wrapper.find('[data-testid="cancel-apply"]').exists()).toBe(false)
    await wrapper.find('[data-testid="cancel-withdraw"]').trigger('click')
    expect(wrapper.text()).toContain('撤销注销申请')
    await wrapper.findAll('.security-confirm__confirm').at(0)?.trigger('click')
    await flushPromises()
    expect(withdraw).toHaveBeenCalledTimes(1)
    expect(wrapper.find('[data-testid="cancel-apply"]').exists()).toBe(true)
    expect(wrapper.find('[data-testid="cancel-decided"]').text()).toBe('申请已撤销')
  })

  it('shows a rejected application with its audit note below the form', async () => {
    vi.mocked(repo.loadAccountCancelStatus).mockResolvedValueOnce(status('rejected', '存在未完成订单'))
    const wrapper = await open()
    expect(wrapper.find('[data-testid="cancel-apply"]').exists()).toBe(true)
    expect(wrapper.find('[data-testid="cancel-decided"]').text()).toContain('申请未通过')
    expect(wrapper.find('[data-testid="cancel-decided"]').text()).toContain('存在未完成订单')
  })

  it('keeps the application when the status cannot be read, and says why', async () => {
    vi.mocked(repo.loadAccountCancelStatus).mockRejectedValueOnce(new ApiError('查询注销申请失败'))
    const errors = vi.spyOn(toast, 'error')
    const wrapper = await open()
    expect(errors).toHaveBeenCalledWith('查询注销申请失败')
    expect(wrapper.find('[data-testid="cancel-apply"]').exists()).toBe(true)
  })

  it.each([
    [299_999, true],
    [300_000, false],
    [420_000, false],
  ])('a code applied %i ms after it was requested is sent: %s', async (elapsed, sent) => {
    vi.useFakeTimers({ now: new Date('2026-01-01T00:00:00Z') })
    vi.spyOn(repo, 'requestCancelSmsCode').mockResolvedValue('')
    const apply = vi.spyOn(repo, 'applyAccountCancel').mockResolvedValue()
    const warnings = vi.spyOn(toast, 'warning')
    const successes = vi.spyOn(toast, 'success')
    const wrapper = await open()
    await wrapper.find('[data-testid="cancel-code"]').setValue('99')
    await wrapper.find('[data-testid="cancel-send"]').trigger('click')
    await flushPromises()
    expect(successes).toHaveBeenCalledWith('验证码已发送到绑定手机')
    expect((wrapper.find('[data-testid="cancel-code"]').element as HTMLInputElement).value).toBe('')
    expect(wrapper.find('[data-testid="cancel-send"]').text()).toBe('60s')
    await wrapper.find('[data-testid="cancel-code"]').setValue('246810')
    await wrapper.find('[data-testid="cancel-reason"]').setValue('   ')
    vi.advanceTimersByTime(elapsed)
    await wrapper.find('[data-testid="cancel-apply"]').trigger('click')
    if (sent) {
      await wrapper.find('.security-confirm__confirm').trigger('click')
      await flushPromises()
      expect(apply).toHaveBeenCalledWith({ smsCode: '246810' })
      expect(successes).toHaveBeenCalledWith('注销申请已提交，正在等待审核')
    } else {
      expect(warnings).toHaveBeenCalledWith('验证码已过期，请重新获取')
      expect((wrapper.find('[data-testid="cancel-code"]').element as HTMLInputElement).value).toBe('')
      expect(wrapper.find('.security-confirm').exists()).toBe(false)
      expect(apply).not.toHaveBeenCalled()
    }
  })

  it('closes the card on the first Escape and the dialog on the second, also with text typed', async () => {
    const wrapper = await open()
    await wrapper.find('[data-testid="cancel-code"]').setValue('246810')
    await wrapper.find('[data-testid="cancel-apply"]').trigger('click')
    expect(wrapper.find('.security-confirm').exists()).toBe(true)
    escape()
    await flushPromises()
    expect(wrapper.find('.security-confirm').exists()).toBe(false)
    expect(wrapper.emitted('close')).toBeUndefined()
    await wrapper.find('.security-dialog').trigger('click')
    expect(wrapper.emitted('close')).toBeUndefined()
    escape()
    expect(wrapper.emitted('close')).toHaveLength(1)
  })

  it('without a bound phone shows "未绑定" and refuses to request a code or apply', async () => {
    user.value = {}
    const send = vi.spyOn(repo, 'requestCancelSmsCode')
    const warnings = vi.spyOn(toast, 'warning')
    const wrapper = await open()
    expect(wrapper.find('[data-testid="cancel-phone"]').text()).toBe('未绑定 · 验证码 5 分钟内有效')
    await wrapper.find('[data-testid="cancel-send"]').trigger('click')
    await wrapper.find('[data-testid="cancel-apply"]').trigger('click')
    expect(warnings.mock.calls).toEqual([['当前账号未绑定手机号，请先到账号与安全绑定'], ['注销前需要绑定手机号']])
    expect(send).not.toHaveBeenCalled()
  })

  it('cannot be closed while a request runs', async () => {
    let finish: () => void = () => {}
    vi.spyOn(repo, 'requestCancelSmsCode').mockImplementation(() => new Promise((resolve) => (finish = () => resolve(''))))
    const wrapper = await open()
    await wrapper.find('[data-testid="cancel-send"]').trigger('click')
    escape()
    expect(wrapper.emitted('close')).toBeUndefined()
    finish()
    await flushPromises()
    escape()
    expect(wrapper.emitted('close')).toHaveLength(1)
  })
})
