import { flushPromises, mount } from '@vue/test-utils'
import { beforeEach, describe, expect, it, vi } from 'vitest'
import { resetToastsForTests, toast } from '@/core/toast'
import SecurityCaptchaOverlay from './SecurityCaptchaOverlay.vue'

const FIRST = { enabled: true, imageBase64: 'AAAA', id: 'c1' }

beforeEach(() => resetToastsForTests())

describe('the captcha card', () => {
  it('keeps only digits, at most 8', async () => {
    const wrapper = mount(SecurityCaptchaOverlay, { props: { initial: FIRST, submit: vi.fn(), load: vi.fn() } })
    await flushPromises()
    const input = wrapper.find('input')
    await input.setValue('12ab34')
    expect((input.element as HTMLInputElement).value).toBe('1234')
    await input.setValue('123456789')
    expect((input.element as HTMLInputElement).value).toBe('12345678')
  })

  it('warns on a blank answer and sends nothing', async () => {
    const submit = vi.fn()
    const warnings = vi.spyOn(toast, 'warning')
    const wrapper = mount(SecurityCaptchaOverlay, { props: { initial: FIRST, submit, load: vi.fn() } })
    await flushPromises()
    await wrapper.find('.captcha-card__submit').trigger('click')
    expect(warnings).toHaveBeenCalledWith('请输入图形验证码')
    expect(submit).not.toHaveBeenCalled()
  })

  it('after a refused request the next try uses a fresh captcha', async () => {
    const submit = vi.fn().mockRejectedValueOnce(new Error('图形验证码错误')).mockResolvedValueOnce(undefined)
    const load = vi.fn(async () => ({ enabled: true, imageBase64: 'BBBB', id: 'c2' }))
    const errors = vi.spyOn(toast, 'error')
    const wrapper = mount(SecurityCaptchaOverlay, { props: { initial: FIRST, submit, load } })
    await flushPromises()
    await wrapper.find('input').setValue('11')
    await wrapper.find('.captcha-card__submit').trigger('click')
    await flushPromises()
    expect(errors).toHaveBeenCalledWith('图形验证码错误')
    expect((wrapper.find('input').element as HTMLInputElement).value).toBe('')
    await wrapper.find('input').setValue('22')
    await wrapper.find('.captcha-card__submit').trigger('click')
    await flushPromises()
    expect(submit.mock.calls).toEqual([
      ['c1', '11'],
      ['c2', '22'],
    ])
    expect(wrapper.emitted('done')).toHaveLength(1)
  })

  it('an empty captcha picture reads as a failed load', async () => {
    const errors = vi.spyOn(toast, 'error')
    const wrapper = mount(SecurityCaptchaOverlay, { props: { initial: { enabled: true, imageBase64: '', id: 'x' }, submit: vi.fn(), load: vi.fn() } })
    await flushPromises()
    expect(wrapper.text()).toContain('加载失败，点击重试')
    expect(errors).toHaveBeenCalledWith('图形验证码加载失败，请点击重试')
    expect(wrapper.find('.captcha-card__submit').attributes('disabled')).toBeDefined()
  })
})
