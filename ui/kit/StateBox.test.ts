import { mount } from '@vue/test-utils'
import { describe, expect, it, vi } from 'vitest'
import StateBox from './StateBox.vue'

describe('the state box', () => {
  it.each([
    // kind, retry given, turning icon, retry button, role
    ['loading', true, true, false, 'status'],
    ['empty', true, false, false, 'status'],
    ['error', false, false, false, 'alert'],
    ['error', true, false, true, 'alert'],
  ] as const)('%s (retry given: %s): icon %s, retry %s, role %s', (kind, withRetry, icon, button, role) => {
    const retry = vi.fn()
    const wrapper = mount(StateBox, { props: { kind, text: '说明', retry: withRetry ? retry : undefined } })
    expect(wrapper.text()).toContain('说明')
    expect(wrapper.find('.kit-spin').exists()).toBe(icon)
    expect(wrapper.attributes('role')).toBe(role)
    expect(wrapper.find('button').exists()).toBe(button)
    if (button) {
      wrapper.find('button').element.click()
      expect(retry).toHaveBeenCalledTimes(1)
    }
  })

  it('shows a title above the text', () => {
    const wrapper = mount(StateBox, { props: { kind: 'error', title: '加载失败', text: '网络异常' } })
    expect(wrapper.findAll('strong, span').map((node) => node.text())).toEqual(['加载失败', '网络异常'])
  })

  it('names the retry button as the caller tells it', () => {
    const wrapper = mount(StateBox, { props: { kind: 'error', text: '服务维护中', retry: vi.fn(), retryText: '重新加载' } })
    expect(wrapper.find('button').text()).toBe('重新加载')
  })
})
