import { flushPromises, mount } from '@vue/test-utils'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { installFakeBridge, uninstallFakeBridge, type FakeBridge } from '@/core/shell/fake'
import DesktopWindowControls from '@/core/components/DesktopWindowControls.vue'
import { POPUP_STATE_KEY, type AttentionItem } from './attentionItems'
import NotifyPopupView from './NotifyPopupView.vue'

function item(fields: Partial<AttentionItem>): AttentionItem {
  return { conversationId: 'C2C2', title: '演示用户二', body: '今晚开黑吗？', avatar: '', unread: 1, timestamp: 0, kind: 'message', targetType: 'conversation', targetValue: 'C2C2', ...fields }
}

let bridge: FakeBridge

beforeEach(() => {
  localStorage.clear()
  vi.spyOn(navigator, 'userAgent', 'get').mockReturnValue('Mozilla/5.0 (Windows NT 10.0; Win64; x64)')
  bridge = installFakeBridge({ label: 'message-attention-popup' })
})

afterEach(() => {
  uninstallFakeBridge()
  localStorage.clear()
})

const emitted = (event: string) => bridge.callsOf('plugin:event|emit_to').filter((call) => call.args?.event === event)

describe('the new-message popup', () => {
  it('shows the stored state before any event, then reports ready after listening', async () => {
    localStorage.setItem(POPUP_STATE_KEY, JSON.stringify({ items: [item({ unread: 150 }), item({ conversationId: 'C2C3', title: '', body: '' })], totalCount: 151, updatedAt: 1 }))
    const wrapper = mount(NotifyPopupView)
    await flushPromises()
    expect(wrapper.text()).toContain('151 条新消息')
    const rows = wrapper.findAll('[data-testid="notify-popup-row"]')
    expect(rows[0].text()).toContain('99+')
    expect(rows[1].text()).toContain('新消息')
    expect(rows[1].find('.notify-popup__avatar--letter').text()).toBe('B')
    expect(rows[1].text()).toContain('你收到一条新消息')
    expect(emitted('bv:notify-popup-ready')[0].args).toMatchObject({ target: 'main' })
    expect(bridge.callsOf('apply_windows_rounded_corners')).toHaveLength(1)
    bridge.emitEvent('bv:notify-popup-state', { items: [], totalCount: 0, updatedAt: 2 })
    await flushPromises()
    expect(wrapper.text()).toContain('暂无新消息')
    expect(wrapper.text()).toContain('当前没有待处理的新提醒')
    wrapper.unmount()
  })

  it('a broken stored state reads as empty; markup in a title stays text', async () => {
    localStorage.setItem(POPUP_STATE_KEY, '{oops')
    const wrapper = mount(NotifyPopupView)
    await flushPromises()
    expect(wrapper.text()).toContain('暂无新消息')
    bridge.emitEvent('bv:notify-popup-state', { items: [item({ title: '<img src=x onerror=alert(1)>' })], totalCount: 1 })
    await flushPromises()
    expect(wrapper.find('img[src="x"]').exists()).toBe(false)
    expect(wrapper.text()).toContain('<img src=x onerror=alert(1)>')
    wrapper.unmount()
  })

  it('a click runs every step though the one before failed, with the default target', async () => {
    localStorage.setItem(POPUP_STATE_KEY, JSON.stringify({ items: [{ conversationId: 'C2C2', title: 'A' }], totalCount: 1 }))
    bridge.fail('plugin:event|emit_to', 'no main window')
    bridge.fail('bring_window_to_front', 'refused')
    const wrapper = mount(NotifyPopupView)
    await flushPromises()
    await wrapper.find('[data-testid="notify-popup-row"]').trigger('click')
    await flushPromises()
    expect(emitted('bv:open-notify-conversation')[0].args?.payload).toEqual({ conversationId: 'C2C2', targetType: 'conversation', targetValue: 'C2C2' })
    expect(bridge.callsOf('bring_window_to_front')[0].args).toEqual({ label: 'main' })
    expect(bridge.callsOf('plugin:window|hide')).toHaveLength(1)
    wrapper.unmount()
  })

  it('"忽略全部" dismisses and hides; hovering is reported', async () => {
    const wrapper = mount(NotifyPopupView)
    await flushPromises()
    await wrapper.trigger('mouseenter')
    await wrapper.trigger('mouseleave')
    await wrapper.findAll('button').find((b) => b.text() === '忽略全部')!.trigger('click')
    await flushPromises()
    expect(emitted('bv:notify-popup-hover').map((call) => call.args?.payload)).toEqual([{ hovered: true }, { hovered: false }])
    expect(emitted('bv:dismiss-notify-popup')).toHaveLength(1)
    expect(bridge.callsOf('plugin:window|hide')).toHaveLength(1)
    wrapper.unmount()
  })
})

describe('window controls', () => {
  it.each([
    ['full', ['minimize', 'toggle maximize', 'close']],
    ['close-only', ['close']],
  ])('%s shows %j', async (variant, labels) => {
    const wrapper = mount(DesktopWindowControls, { props: { variant } })
    expect(wrapper.findAll('button').map((b) => b.attributes('aria-label'))).toEqual(labels)
    for (const button of wrapper.findAll('button')) await button.trigger('click')
    expect(Object.keys(wrapper.emitted()).filter((name) => name !== 'click')).toEqual(labels.map((label) => (label === 'toggle maximize' ? 'toggle-maximize' : label)))
  })
})
