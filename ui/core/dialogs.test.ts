import { mount } from '@vue/test-utils'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { nextTick } from 'vue'
import DangerConfirmDialog from './components/DangerConfirmDialog.vue'
import FundPasswordDialog from './components/FundPasswordDialog.vue'
import WorkbenchDialog from './components/WorkbenchDialog.vue'
import { closeBanDetail, openBanDetail } from './banDetail'
import BanDetailDialog from './components/BanDetailDialog.vue'
import { workbenchDialogRequest } from './workbenchDialog'

function press(key: string, init: KeyboardEventInit = {}): KeyboardEvent {
  const event = new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true, ...init })
  window.dispatchEvent(event)
  return event
}

afterEach(() => {
  document.body.innerHTML = ''
})

describe('workbenchDialogRequest', () => {
  it('answers a pending confirm false when a new request opens, and the new one with its text', async () => {
    const holder = workbenchDialogRequest()
    const first = holder.confirm({ title: '删除？' })
    expect(holder.request.value).toMatchObject({ mode: 'confirm', title: '删除？', confirmText: '确定', cancelText: '取消', maxLength: 500 })
    const second = holder.input({ title: '原因', optional: true })
    expect(await first).toBe(false)
    holder.onConfirm('太贵')
    expect(await second).toBe('太贵')
    expect(holder.request.value).toBeNull()
  })

  it('answers null on close and true on a confirmed confirm', async () => {
    const holder = workbenchDialogRequest()
    const input = holder.input({ title: 'x' })
    holder.onClose()
    expect(await input).toBeNull()
    const confirm = holder.confirm({ title: 'y' })
    holder.onConfirm('')
    expect(await confirm).toBe(true)
  })
})

describe('DangerConfirmDialog', () => {
  it('closes with Escape (preventing it), the mask, the head button and cancel; confirms with the button', async () => {
    const wrapper = mount(DangerConfirmDialog, { props: { open: true, title: '删除', message: '确定？', confirmText: '删除' }, attachTo: document.body })
    const escape = press('Escape')
    expect(escape.defaultPrevented).toBe(true)
    await wrapper.find('.danger-dialog-mask').trigger('click')
    await wrapper.find('.danger-dialog__close').trigger('click')
    await wrapper.find('.danger-dialog__cancel').trigger('click')
    expect(wrapper.emitted('close')).toHaveLength(4)
    await wrapper.find('.danger-dialog__confirm').trigger('click')
    expect(wrapper.emitted('confirm')).toHaveLength(1)
    expect(wrapper.find('.danger-dialog__cancel').text()).toBe('取消')
    wrapper.unmount()
  })

  it('ignores Escape while loading or composing, and shows the busy label', async () => {
    const wrapper = mount(DangerConfirmDialog, { props: { open: true, loading: true, title: 't' }, attachTo: document.body })
    expect(press('Escape').defaultPrevented).toBe(false)
    await wrapper.setProps({ loading: false })
    expect(press('Escape', { isComposing: true }).defaultPrevented).toBe(false)
    await wrapper.setProps({ loading: true })
    expect(wrapper.find('.danger-dialog__confirm').text()).toBe('处理中...')
    expect(wrapper.find('.danger-dialog__confirm').attributes('disabled')).toBeDefined()
    expect(wrapper.emitted('close')).toBeUndefined()
    wrapper.unmount()
  })

  it('stops listening once closed', async () => {
    const wrapper = mount(DangerConfirmDialog, { props: { open: false, title: 't' }, attachTo: document.body })
    expect(press('Escape').defaultPrevented).toBe(false)
    expect(wrapper.find('.danger-dialog-mask').exists()).toBe(false)
    wrapper.unmount()
  })
})

describe('FundPasswordDialog', () => {
  it('keeps six digits only and submits them', async () => {
    const wrapper = mount(FundPasswordDialog, { props: { open: true, details: [{ label: '金额', value: '10.00 金豆' }] }, attachTo: document.body })
    const input = wrapper.find('input')
    await input.setValue('12a3-45678')
    expect((input.element as HTMLInputElement).value).toBe('123456')
    expect(wrapper.find('.fund-password__submit').attributes('disabled')).toBeUndefined()
    await input.trigger('keydown', { key: 'Enter' })
    expect(wrapper.emitted('submit')).toEqual([['123456']])
    wrapper.unmount()
  })

  it('cancels on Escape in the capture phase and clears the input when opened again', async () => {
    const wrapper = mount(FundPasswordDialog, { props: { open: true }, attachTo: document.body })
    const bubbling = vi.fn()
    window.addEventListener('keydown', bubbling)
    await wrapper.find('input').setValue('12')
    press('Escape')
    window.removeEventListener('keydown', bubbling)
    expect(bubbling).not.toHaveBeenCalled()
    expect(wrapper.emitted('cancel')).toHaveLength(1)
    await wrapper.setProps({ open: false })
    await wrapper.setProps({ open: true })
    expect((wrapper.find('input').element as HTMLInputElement).value).toBe('')
    expect(wrapper.find('.fund-password__submit').attributes('disabled')).toBeDefined()
    wrapper.unmount()
  })
})

describe('WorkbenchDialog', () => {
  it('confirms an optional blank input with an empty text', async () => {
    const holder = workbenchDialogRequest()
    const wrapper = mount(WorkbenchDialog, { props: { request: null }, attachTo: document.body })
    const answer = holder.input({ title: '备注', optional: true })
    await wrapper.setProps({ request: holder.request.value })
    await wrapper.find('.workbench-dialog__confirm').trigger('click')
    const [[text]] = wrapper.emitted('confirm') as [[string]]
    holder.onConfirm(text)
    expect(await answer).toBe('')
    wrapper.unmount()
  })

  it('needs text for a required input; Ctrl+Enter confirms it trimmed; the mask closes only when blank', async () => {
    const wrapper = mount(WorkbenchDialog, { props: { request: { mode: 'input', title: '原因', maxLength: 10 } }, attachTo: document.body })
    await nextTick()
    expect(wrapper.find('.workbench-dialog__confirm').attributes('disabled')).toBeDefined()
    await wrapper.find('textarea').setValue('  太贵了 ')
    expect(wrapper.find('.workbench-dialog__count').text()).toBe('6/10')
    await wrapper.find('.workbench-dialog-mask').trigger('click')
    expect(wrapper.emitted('close')).toBeUndefined()
    press('Enter')
    expect(wrapper.emitted('confirm')).toBeUndefined()
    press('Enter', { ctrlKey: true })
    expect(wrapper.emitted('confirm')).toEqual([['太贵了']])
    press('Escape')
    expect(wrapper.emitted('close')).toHaveLength(1)
    wrapper.unmount()
  })

  it('confirms a confirm request with Enter and shows the busy label while loading', async () => {
    const wrapper = mount(WorkbenchDialog, { props: { request: { mode: 'confirm', title: '确认？', danger: true } }, attachTo: document.body })
    press('Enter')
    expect(wrapper.emitted('confirm')).toEqual([['']])
    await wrapper.setProps({ loading: true })
    expect(wrapper.find('.workbench-dialog__confirm').text()).toBe('处理中…')
    press('Escape')
    expect(wrapper.emitted('close')).toBeUndefined()
    wrapper.unmount()
  })
})

describe('BanDetailDialog', () => {
  beforeEach(() => closeBanDetail())

  it('shows an account ban with its fixed restricted features and closes on Escape', async () => {
    const wrapper = mount(BanDetailDialog, { attachTo: document.body })
    openBanDetail({ scope: 'ACCOUNT', reason: '诈骗', restricted: [], duration: 'forever', startTime: null, expireTime: null, unbanned: false })
    await nextTick()
    const text = wrapper.text()
    expect(text).toContain('账号封禁')
    expect(text).toContain('永久限制（不会自动解除）')
    expect(text).toContain('登录、大神主页展示、接单')
    expect(text).toContain('永久（不会自动解除）')
    press('Escape')
    await nextTick()
    expect(wrapper.find('.ban-detail-mask').exists()).toBe(false)
    wrapper.unmount()
  })

  it('leaves out the restricted row of a community restriction without labels', async () => {
    const wrapper = mount(BanDetailDialog, { attachTo: document.body })
    openBanDetail({ scope: 'COMMUNITY', reason: '刷屏', restricted: [], duration: '7d', startTime: null, expireTime: null, unbanned: true })
    await nextTick()
    expect(wrapper.text()).not.toContain('受限功能')
    expect(wrapper.text()).toContain('社区功能限制')
    expect(wrapper.text()).toContain('已解除')
    wrapper.unmount()
  })
})
