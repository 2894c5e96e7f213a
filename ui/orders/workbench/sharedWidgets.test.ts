import { afterEach, beforeEach, describe, expect, it } from 'vitest'
import { mount } from '@vue/test-utils'
import { ApiError } from '@/core/envelope'
import { resetToastsForTests, toast } from '@/core/toast'
import { storage } from '@/core/storage'
import { CAPABILITY_CACHE_PREFIX, staffCapabilitiesStore } from '../staffCapabilitiesStore'
import { autoMessageChanged, autoMessageDraft, autoMessageSave, saveShortcutHint } from './autoMessage'
import HrWelcomeDialog from './HrWelcomeDialog.vue'
import { reportWorkbenchFailure } from './workbenchFailure'
import WorkStatusMenu from './WorkStatusMenu.vue'
import { ORDER_WORK_STATUS_CHOICES, workStatusColor, workStatusText } from './workStatus'

const record = (mode: string, message: string | null, platformMessage = '平台的话') => ({ mode, message, platformMessage })

describe('a failed workbench call', () => {
  beforeEach(() => resetToastsForTests())
  afterEach(() => staffCapabilitiesStore.reset())

  function grant(): void {
    storage.set(CAPABILITY_CACHE_PREFIX + 'staff-test', JSON.stringify({ staff: true, roles: ['ORDER_SERVICE', 'HR_SERVICE'], capabilities: [] }))
    staffCapabilitiesStore.reset()
    staffCapabilitiesStore.bindAccount('staff-test')
  }

  it.each([
    ['a 403 revokes the role and shows nothing', new ApiError('没有权限', 403), false, 'forbidden', [], ['HR_SERVICE']],
    ['a silent 403 still revokes the role', new ApiError('没有权限', 403), true, 'forbidden', [], ['HR_SERVICE']],
    ['another failure toasts its message', new ApiError('订单已被抢走', 500), false, 'shown', ['订单已被抢走'], ['ORDER_SERVICE', 'HR_SERVICE']],
    ['a failure without message toasts the fallback', new Error(''), false, 'shown', ['发布到接单大厅失败'], ['ORDER_SERVICE', 'HR_SERVICE']],
    ['a silent refresh stays silent', new ApiError('网络断了', 500), true, 'silent', [], ['ORDER_SERVICE', 'HR_SERVICE']],
  ])('%s', (_name, error, silent, outcome, toasts, roles) => {
    grant()
    expect(reportWorkbenchFailure(error, { role: 'ORDER_SERVICE', fallback: '发布到接单大厅失败', silent })).toBe(outcome)
    expect(toast.state.items.map((item) => item.message)).toEqual(toasts)
    expect(staffCapabilitiesStore.state.roles).toEqual(roles)
  })
})

describe('reception status words', () => {
  it.each([
    ['AVAILABLE', '可接待', '#22c55e'],
    ['busy', '处理中', '#f59e0b'],
    ['OFFLINE', '已离线', '#94a3b8'],
    ['ON_LEAVE', 'ON_LEAVE', '#94a3b8'],
    ['', '未知状态', '#94a3b8'],
  ])('%s reads %s', (status, text, colour) => {
    expect(workStatusText(status)).toBe(text)
    expect(workStatusColor(status)).toBe(colour)
  })
})

describe('the automatic message rules', () => {
  it.each([
    ['a personal message', record('PERSONAL', '你好，{服务}'), { mode: 'PERSONAL', text: '你好，{服务}' }],
    ['a blank personal message falls back to the platform text', record('personal', '   '), { mode: 'PERSONAL', text: '平台的话' }],
    ['no personal message', record('', null), { mode: 'PLATFORM', text: '平台的话' }],
    ['no record', null, { mode: 'PLATFORM', text: '' }],
  ])('starts from %s', (_name, me, draft) => {
    expect(autoMessageDraft(me)).toEqual(draft)
  })

  it.each([
    ['platform sends the stored personal message back', { mode: 'PLATFORM', text: '改过的' }, record('PERSONAL', '我写的'), { ok: true, value: { mode: 'PLATFORM', message: '我写的' } }],
    ['platform without a stored message sends empty text', { mode: 'PLATFORM', text: '' }, record('PLATFORM', null), { ok: true, value: { mode: 'PLATFORM', message: '' } }],
    ['personal keeps placeholders as typed, trimmed', { mode: 'PERSONAL', text: '  欢迎咨询{服务}  ' }, null, { ok: true, value: { mode: 'PERSONAL', message: '欢迎咨询{服务}' } }],
    ['personal may not be empty', { mode: 'PERSONAL', text: '   ' }, record('PLATFORM', null), { ok: false, warning: '个人离线回复不能为空' }],
  ] as const)('%s', (_name, draft, me, outcome) => {
    expect(autoMessageSave({ ...draft }, me, '离线回复')).toEqual(outcome)
  })

  it('counts only a changed mode or trimmed text as a change', () => {
    const me = record('PERSONAL', '你好')
    expect(autoMessageChanged({ mode: 'PERSONAL', text: ' 你好 ' }, me)).toBe(false)
    expect(autoMessageChanged({ mode: 'PLATFORM', text: '你好' }, me)).toBe(true)
    expect(autoMessageChanged({ mode: 'PERSONAL', text: '你好呀' }, me)).toBe(true)
  })

  it('names the shortcut after the keyboard', () => {
    expect(saveShortcutHint(false)).toBe('Ctrl Enter 保存')
    expect(saveShortcutHint(false, 'S')).toBe('Ctrl S 保存')
    expect(saveShortcutHint(true)).toBe('⌘ Enter 保存')
  })
})

describe('WorkStatusMenu', () => {
  it('emits a change only for another value and closes on Escape and outside presses', async () => {
    const wrapper = mount(WorkStatusMenu, { props: { status: 'AVAILABLE', choices: ORDER_WORK_STATUS_CHOICES }, attachTo: document.body })
    expect(wrapper.get('[data-testid="work-status-button"]').text()).toBe('可接待')
    await wrapper.get('[data-testid="work-status-button"]').trigger('click')
    expect(wrapper.find('[role="menu"]').text()).toContain('设置接待状态')
    await wrapper.findAll('[role="menuitemradio"]')[0].trigger('click')
    expect(wrapper.emitted('change')).toBeUndefined()
    await wrapper.get('[data-testid="work-status-button"]').trigger('click')
    await wrapper.findAll('[role="menuitemradio"]')[2].trigger('click')
    expect(wrapper.emitted('change')).toEqual([['OFFLINE']])

    await wrapper.get('[data-testid="work-status-button"]').trigger('click')
    window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', cancelable: true }))
    await wrapper.vm.$nextTick()
    expect(wrapper.find('[role="menu"]').exists()).toBe(false)

    await wrapper.get('[data-testid="work-status-button"]').trigger('click')
    document.body.dispatchEvent(new Event('pointerdown', { bubbles: true }))
    await wrapper.vm.$nextTick()
    expect(wrapper.find('[role="menu"]').exists()).toBe(false)
    wrapper.unmount()
  })

  it('leaves Escape to a higher layer and is disabled while busy', async () => {
    const wrapper = mount(WorkStatusMenu, { props: { status: 'BUSY', choices: ORDER_WORK_STATUS_CHOICES }, attachTo: document.body })
    await wrapper.get('[data-testid="work-status-button"]').trigger('click')
    const above = document.createElement('div')
    above.setAttribute('aria-modal', 'true')
    document.body.append(above)
    window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', cancelable: true }))
    await wrapper.vm.$nextTick()
    expect(wrapper.find('[role="menu"]').exists()).toBe(true)
    above.remove()
    await wrapper.setProps({ busy: true })
    expect(wrapper.find('[role="menu"]').exists()).toBe(false)
    expect(wrapper.get('[data-testid="work-status-button"]').text()).toBe('更新中')
    expect(wrapper.get('[data-testid="work-status-button"]').attributes('disabled')).toBeDefined()
    wrapper.unmount()
  })
})

describe('HrWelcomeDialog', () => {
  beforeEach(() => resetToastsForTests())

  function open(me = record('PLATFORM', '我写的{服务}'), props: Record<string, unknown> = {}) {
    return mount(HrWelcomeDialog, { props: { me, open: true, title: '接待欢迎语', ...props }, attachTo: document.body })
  }

  it('saves the platform mode with the stored personal message', async () => {
    const wrapper = open()
    expect(wrapper.text()).toContain('平台的话')
    await wrapper.get('.auto-message__save').trigger('click')
    expect(wrapper.get('.auto-message__save').text()).toBe('使用平台欢迎语')
    expect(wrapper.emitted('save')).toEqual([[{ mode: 'PLATFORM', message: '我写的{服务}' }]])
    wrapper.unmount()
  })

  it('saves a personal text with Ctrl + Enter and warns about an empty one', async () => {
    const wrapper = open(record('PERSONAL', '你好'))
    expect(wrapper.text()).toContain('Ctrl Enter 保存')
    const area = wrapper.get('textarea')
    await area.setValue('  欢迎咨询{服务}  ')
    await area.trigger('keydown', { key: 'Enter', ctrlKey: true })
    expect(wrapper.emitted('save')).toEqual([[{ mode: 'PERSONAL', message: '欢迎咨询{服务}' }]])
    await area.setValue('  ')
    await area.trigger('keydown', { key: 'Enter', metaKey: true })
    expect(wrapper.emitted('save')).toHaveLength(1)
    expect(toast.state.items.map((item) => item.message)).toEqual(['个人欢迎语不能为空'])
    wrapper.unmount()
  })

  it('closes on the backdrop only when nothing changed, and on Escape unless saving or covered', async () => {
    const wrapper = open(record('PERSONAL', '你好'))
    await wrapper.get('textarea').setValue('你好呀')
    await wrapper.get('.auto-message-mask').trigger('click')
    expect(wrapper.emitted('close')).toBeUndefined()
    await wrapper.get('textarea').setValue('你好')
    await wrapper.get('.auto-message-mask').trigger('click')
    expect(wrapper.emitted('close')).toHaveLength(1)

    await wrapper.setProps({ saving: true })
    window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', cancelable: true }))
    expect(wrapper.emitted('close')).toHaveLength(1)
    await wrapper.setProps({ saving: false })
    const above = document.createElement('div')
    above.className = 'media-preview-overlay'
    // The media preview stands above the dialogs, as the real overlay's stacking level does.
    above.style.zIndex = '3000'
    document.body.append(above)
    window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', cancelable: true }))
    expect(wrapper.emitted('close')).toHaveLength(1)
    above.remove()
    window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', cancelable: true }))
    expect(wrapper.emitted('close')).toHaveLength(2)
    wrapper.unmount()
  })

  it('keeps what was typed when the record is reloaded while open', async () => {
    const wrapper = open(record('PERSONAL', '你好'))
    await wrapper.get('textarea').setValue('改了一半')
    await wrapper.setProps({ me: record('PERSONAL', '服务器上的') })
    expect((wrapper.get('textarea').element as HTMLTextAreaElement).value).toBe('改了一半')
    wrapper.unmount()
  })
})
