import { flushPromises, mount } from '@vue/test-utils'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { useBrowserRuntimeForTests } from '@/core/shell/fake'
import { youthModeRepository } from '@/core/youth/youthModeRepository'
import { youthModeStore } from '@/core/youth/youthModeStore'
import { defaultYouthStatus, type YouthModeStatus } from '@/core/youth/youthModeStatus'
import MinorLockOverlay from './MinorLockOverlay.vue'
import MinorPasswordSetupDialog from './MinorPasswordSetupDialog.vue'
import MinorPinInput from './MinorPinInput.vue'

const locked = (extra: Partial<YouthModeStatus>): YouthModeStatus => ({ ...defaultYouthStatus(), enabled: true, passwordSet: true, lockReason: 'dailyLimit', ...extra })

async function loadStatus(status: YouthModeStatus): Promise<void> {
  vi.spyOn(youthModeRepository, 'status').mockResolvedValue(status)
  await youthModeStore.load()
}

beforeEach(() => useBrowserRuntimeForTests())

afterEach(() => {
  youthModeStore.reset()
  vi.restoreAllMocks()
  document.body.innerHTML = ''
})

describe('the digit input', () => {
  it('keeps digits only, submits when full, then clears', async () => {
    let release: () => void = () => {}
    const submit = vi.fn(() => new Promise<void>((resolve) => (release = resolve)))
    const wrapper = mount(MinorPinInput, { props: { length: 4, submit }, attachTo: document.body })
    const field = wrapper.find('input')
    await field.setValue('1a2')
    expect((field.element as HTMLInputElement).value).toBe('12')
    expect(wrapper.findAll('.minor-pin__box.is-filled')).toHaveLength(2)
    expect(wrapper.text()).toContain('••')
    await field.setValue('12345')
    expect(submit).toHaveBeenCalledWith('1234')
    // Typing while the digits are being checked is ignored.
    await field.setValue('9')
    expect((field.element as HTMLInputElement).value).toBe('1234')
    release()
    await flushPromises()
    expect((field.element as HTMLInputElement).value).toBe('')
    expect(submit).toHaveBeenCalledTimes(1)
    expect(document.activeElement).toBe(field.element)
    wrapper.unmount()
  })

  it('shows the digits when not obscured and the message as an error', async () => {
    const wrapper = mount(MinorPinInput, { props: { length: 6, submit: vi.fn(), obscure: false, message: '验证码错误', messageIsError: true } })
    await wrapper.find('input').setValue('42')
    expect(wrapper.findAll('.minor-pin__box').map((box) => box.text())).toEqual(['4', '2', '', '', '', ''])
    expect(wrapper.find('.minor-pin__message').classes()).toContain('is-error')
    wrapper.unmount()
  })
})

describe('the password setup', () => {
  it('starts over on a different second entry and enables with two equal ones', async () => {
    const enable = vi.spyOn(youthModeRepository, 'enable').mockResolvedValue(locked({ lockReason: 'none' }))
    const wrapper = mount(MinorPasswordSetupDialog, { attachTo: document.body })
    const field = () => wrapper.find('input')
    await field().setValue('1234')
    await flushPromises()
    expect(wrapper.text()).toContain('请再次输入监护密码')
    await field().setValue('4321')
    await flushPromises()
    expect(wrapper.text()).toContain('两次输入不一致，请重新设置')
    expect(wrapper.text()).toContain('设置 4 位监护密码')
    await field().setValue('5555')
    await flushPromises()
    await field().setValue('5555')
    await flushPromises()
    expect(enable).toHaveBeenCalledWith('5555', '5555')
    expect(wrapper.emitted('done')).toHaveLength(1)
    wrapper.unmount()
  })

  it('shows the server text of a failed enable and starts over', async () => {
    vi.spyOn(youthModeRepository, 'enable').mockRejectedValue(new Error('监护密码过于简单'))
    const wrapper = mount(MinorPasswordSetupDialog, { attachTo: document.body })
    await wrapper.find('input').setValue('1111')
    await flushPromises()
    await wrapper.find('input').setValue('1111')
    await flushPromises()
    expect(wrapper.text()).toContain('监护密码过于简单')
    expect(wrapper.text()).toContain('设置 4 位监护密码')
    expect(wrapper.emitted('done')).toBeUndefined()
    wrapper.unmount()
  })
})

describe('the lock overlay', () => {
  it.each([
    ['the daily budget', locked({ dailyMinutes: 30 }), '今日使用时长已达上限', '青少年模式每天可使用 30 分钟，明天再来吧'],
    ['the curfew', locked({ lockReason: 'curfew', curfewStart: '21:30', curfewEnd: '07:00' }), '现在是休息时间', '青少年模式下 21:30–07:00 无法使用Orvane，早点休息吧'],
  ])('explains %s', async (_name, status, title, text) => {
    await loadStatus(status)
    const wrapper = mount(MinorLockOverlay)
    expect(wrapper.text()).toContain(title)
    expect(wrapper.text()).toContain(text)
    expect(wrapper.text()).toContain('如需继续使用，请家长输入 4 位监护密码')
    wrapper.unmount()
  })

  it('cannot be unlocked without a password', async () => {
    await loadStatus(locked({ passwordSet: false }))
    const wrapper = mount(MinorLockOverlay)
    expect(wrapper.text()).toContain('尚未设置监护密码，暂时无法解锁')
    expect(wrapper.find('input').exists()).toBe(false)
    wrapper.unmount()
  })

  it('switches to reset mode, sends the code and requests the reset', async () => {
    await loadStatus(locked({}))
    const send = vi.spyOn(youthModeRepository, 'sendResetSmsCode').mockResolvedValue()
    const reset = vi.spyOn(youthModeRepository, 'requestReset').mockResolvedValue(locked({ resetEffectiveTime: new Date(2026, 2, 7, 9, 5) }))
    const wrapper = mount(MinorLockOverlay, { attachTo: document.body })
    await wrapper.find('.youth-link').trigger('click')
    expect(wrapper.text()).toContain('验证账号绑定手机号后进入冷静期，期满自动清除监护密码')
    await wrapper.findAll('button').find((button) => button.text() === '发送验证码')!.trigger('click')
    await flushPromises()
    expect(send).toHaveBeenCalled()
    expect(wrapper.text()).toContain('验证码已发送至账号绑定手机号')
    expect(wrapper.text()).toContain('60s 后可重新发送')
    await wrapper.find('input').setValue('246810')
    await flushPromises()
    expect(reset).toHaveBeenCalledWith('246810')
    expect(wrapper.text()).toContain('已申请重置，3月7日 09:05 后生效')
    expect(wrapper.text()).toContain('监护密码重置申请中，3月7日 09:05 生效')
    // With a reset pending the way to the reset is gone.
    expect(wrapper.find('.youth-link').exists()).toBe(false)
    wrapper.unmount()
  })

  it('shows the server text of a wrong password', async () => {
    await loadStatus(locked({}))
    vi.spyOn(youthModeRepository, 'unlock').mockRejectedValue(new Error('监护密码错误'))
    const wrapper = mount(MinorLockOverlay, { attachTo: document.body })
    await wrapper.find('input').setValue('0000')
    await flushPromises()
    expect(wrapper.find('.minor-pin__message').text()).toBe('监护密码错误')
    wrapper.unmount()
  })
})
