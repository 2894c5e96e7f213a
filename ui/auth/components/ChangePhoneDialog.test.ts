import { flushPromises, mount } from '@vue/test-utils'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { ApiError } from '@/core/envelope'
import { uninstallFakeBridge, useBrowserRuntimeForTests } from '@/core/shell/fake'
import { resetToastsForTests, toast } from '@/core/toast'
import { accountSecurityRepository as repo, type SecurityVerifyPolicy } from '../accountSecurityRepository'
import ChangePhoneDialog from './ChangePhoneDialog.vue'

const policy = (phoneUpdate: SecurityVerifyPolicy['phoneUpdate']): SecurityVerifyPolicy => ({
  phoneUpdate,
  passwordUpdate: 'sms',
  fundPassword: 'sms',
  forgotPassword: 'sms',
  forgotFundPassword: 'sms',
})

const mounted: { unmount(): void }[] = []

async function open(currentPhone: string) {
  const wrapper = mount(ChangePhoneDialog, { props: { currentPhone }, attachTo: document.body })
  mounted.push(wrapper)
  await flushPromises()
  return wrapper
}

beforeEach(() => {
  useBrowserRuntimeForTests()
  resetToastsForTests()
  vi.spyOn(repo, 'updatePhone').mockResolvedValue({ phonenumber: '13900000009' })
})

afterEach(() => {
  for (const wrapper of mounted.splice(0)) wrapper.unmount()
  uninstallFakeBridge()
})

describe('changing the phone', () => {
  it.each([
    ['sms_login_password', 'pw 1', 'pw 1'],
    ['sms', undefined, null],
  ] as const)('under the policy %s sends the login password %j', async (mode, typed, sent) => {
    vi.spyOn(repo, 'loadPolicy').mockResolvedValue(policy(mode))
    const wrapper = await open('13800000001')
    expect(wrapper.find('[data-testid="phone-login-password"]').exists()).toBe(mode === 'sms_login_password')
    await wrapper.find('[data-testid="phone-new"]').setValue('139-0000-0009')
    await wrapper.find('[data-testid="phone-new-code"]').setValue(' 111111 ')
    await wrapper.find('[data-testid="phone-current-code"]').setValue('222222')
    if (typed) await wrapper.find('[data-testid="phone-login-password"]').setValue(typed)
    await wrapper.find('[data-testid="phone-submit"]').trigger('click')
    await flushPromises()
    expect(repo.updatePhone).toHaveBeenCalledWith({ phoneNumber: '13900000009', currentPhoneCode: '222222', newPhoneCode: '111111', loginPassword: sent })
    expect(wrapper.emitted('phone-changed')).toEqual([[{ phonenumber: '13900000009' }]])
    expect(wrapper.find('[role="alertdialog"]').attributes('aria-label')).toBe('手机号已修改')
  })

  it('keeps asking for codes only when the policy cannot be loaded', async () => {
    vi.spyOn(repo, 'loadPolicy').mockRejectedValue(new ApiError('获取安全验证策略失败'))
    const wrapper = await open('13800000001')
    expect(wrapper.find('[data-testid="phone-login-password"]').exists()).toBe(false)
    expect(wrapper.find('.security-dialog__subtitle').text()).toBe('当前手机号：138****0001')
  })

  it('binds a first phone with the new code only and confirms "手机号已绑定"; then nothing closes it but "重新登录"', async () => {
    vi.spyOn(repo, 'loadPolicy').mockResolvedValue(policy('sms'))
    const wrapper = await open('  ')
    expect(wrapper.find('.security-dialog__title').text()).toBe('绑定手机号')
    expect(wrapper.find('[data-testid="phone-current-code"]').exists()).toBe(false)
    await wrapper.find('[data-testid="phone-new"]').setValue('13900000009')
    await wrapper.find('[data-testid="phone-new-code"]').setValue('111111')
    await wrapper.find('[data-testid="phone-submit"]').trigger('click')
    await flushPromises()
    expect(repo.updatePhone).toHaveBeenCalledWith({ phoneNumber: '13900000009', currentPhoneCode: null, newPhoneCode: '111111', loginPassword: null })
    expect(wrapper.find('[role="alertdialog"]').attributes('aria-label')).toBe('手机号已绑定')
    window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true }))
    await wrapper.find('.security-dialog').trigger('click')
    expect(wrapper.emitted('close')).toBeUndefined()
    await wrapper.find('.security-confirm__confirm').trigger('click')
    expect(wrapper.emitted('relogin')).toHaveLength(1)
  })

  it.each([
    ['12345', '', '', '请输入正确的新手机号'],
    ['13800000001', '1', '2', '新手机号不能与当前手机号相同'],
    ['13900000009', '1', '', '请输入当前手机号验证码'],
    ['13900000009', '', '2', '请输入新手机号验证码'],
  ])('new phone %s, new code %j, current code %j: warns "%s" and sends nothing', async (phone, newCode, currentCode, warning) => {
    vi.spyOn(repo, 'loadPolicy').mockResolvedValue(policy('sms'))
    const warnings = vi.spyOn(toast, 'warning')
    const wrapper = await open('13800000001')
    await wrapper.find('[data-testid="phone-new"]').setValue(phone)
    await wrapper.find('[data-testid="phone-new-code"]').setValue(newCode)
    await wrapper.find('[data-testid="phone-current-code"]').setValue(currentCode)
    await wrapper.find('[data-testid="phone-submit"]').trigger('click')
    expect(warnings).toHaveBeenCalledWith(warning)
    expect(repo.updatePhone).not.toHaveBeenCalled()
  })

  it('shows the refusal and keeps the fields', async () => {
    vi.spyOn(repo, 'loadPolicy').mockResolvedValue(policy('sms'))
    vi.mocked(repo.updatePhone).mockRejectedValueOnce(new ApiError('新手机号验证码错误', 500))
    const errors = vi.spyOn(toast, 'error')
    const wrapper = await open('')
    await wrapper.find('[data-testid="phone-new"]').setValue('13900000009')
    await wrapper.find('[data-testid="phone-new-code"]').setValue('111111')
    await wrapper.find('[data-testid="phone-submit"]').trigger('click')
    await flushPromises()
    expect(errors).toHaveBeenCalledWith('新手机号验证码错误')
    expect((wrapper.find('[data-testid="phone-new-code"]').element as HTMLInputElement).value).toBe('111111')
    expect(wrapper.find('[role="alertdialog"]').exists()).toBe(false)
  })
})
