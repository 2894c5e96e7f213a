import { mount } from '@vue/test-utils'
import { afterEach, describe, expect, it } from 'vitest'
import SecurityConfirmOverlay from './SecurityConfirmOverlay.vue'
import SecurityDialog from './SecurityDialog.vue'

const mounted: { unmount(): void }[] = []
afterEach(() => {
  for (const wrapper of mounted.splice(0)) wrapper.unmount()
})

function dialog(props: Record<string, unknown>) {
  const wrapper = mount(SecurityDialog, { props: { title: '修改手机号', ...props }, slots: { default: '<input class="field" />' }, attachTo: document.body })
  mounted.push(wrapper)
  return wrapper
}

function escape(target: EventTarget = window, isComposing = false) {
  const event = new KeyboardEvent('keydown', { key: 'Escape', bubbles: true, cancelable: true, isComposing })
  target.dispatchEvent(event)
  return event
}

describe('security dialog close rules', () => {
  it.each([
    // state, close button, mask click, Escape
    [{}, 1, 1, 1],
    [{ dirty: true }, 1, 0, 1],
    [{ busy: true }, 0, 0, 0],
    [{ locked: true }, 0, 0, 0],
    [{ dirty: true, locked: true }, 0, 0, 0],
  ])('with %j: close button %i, mask %i, Escape %i', async (state, byButton, byMask, byEscape) => {
    const wrapper = dialog(state)
    const button = wrapper.find('button[aria-label="关闭"]')
    expect((button.element as HTMLButtonElement).disabled).toBe(Boolean((state as { busy?: boolean }).busy || (state as { locked?: boolean }).locked))
    ;(button.element as HTMLButtonElement).click()
    expect(wrapper.emitted('close')?.length ?? 0).toBe(byButton)
    await wrapper.find('.security-dialog').trigger('click')
    expect(wrapper.emitted('close')?.length ?? 0).toBe(byButton + byMask)
    escape()
    expect(wrapper.emitted('close')?.length ?? 0).toBe(byButton + byMask + byEscape)
  })

  it('ignores a click inside the card and Escape during a text composition, and stops the Escape it takes', async () => {
    const wrapper = dialog({})
    await wrapper.find('.security-dialog__card').trigger('click')
    escape(window, true)
    expect(wrapper.emitted('close')).toBeUndefined()
    let reachedBubble = false
    const onBubble = () => (reachedBubble = true)
    window.addEventListener('keydown', onBubble)
    escape(wrapper.find('.field').element)
    window.removeEventListener('keydown', onBubble)
    expect(wrapper.emitted('close')).toHaveLength(1)
    expect(reachedBubble).toBe(false)
  })

  it('shows the subtitle only when given, with the card labelled by the title', () => {
    const wrapper = dialog({ subtitle: '当前手机号：138****0001' })
    expect(wrapper.find('[role="dialog"]').attributes('aria-label')).toBe('修改手机号')
    expect(wrapper.find('.security-dialog__subtitle').text()).toBe('当前手机号：138****0001')
    expect(dialog({}).find('.security-dialog__subtitle').exists()).toBe(false)
  })
})

describe('security confirm card', () => {
  function card(props: Record<string, unknown>) {
    const wrapper = mount(SecurityConfirmOverlay, { props: { title: 't', message: 'm', confirmText: '确认', ...props }, attachTo: document.body })
    mounted.push(wrapper)
    return wrapper
  }

  it('offers "取消" by default, and a backdrop click cancels', async () => {
    const wrapper = card({})
    expect(wrapper.find('.security-confirm__cancel').text()).toBe('取消')
    expect(document.activeElement).toBe(wrapper.find('.security-confirm__confirm').element)
    await wrapper.find('.security-confirm').trigger('click')
    await wrapper.find('.security-confirm__confirm').trigger('click')
    expect(wrapper.emitted('cancel')).toHaveLength(1)
    expect(wrapper.emitted('confirm')).toHaveLength(1)
  })

  it('without a cancel button only confirms, and the backdrop does nothing', async () => {
    const wrapper = card({ showCancel: false })
    expect(wrapper.find('.security-confirm__cancel').exists()).toBe(false)
    await wrapper.find('.security-confirm').trigger('click')
    expect(wrapper.emitted('cancel')).toBeUndefined()
  })

  it('while loading neither confirms nor cancels', async () => {
    const wrapper = card({ loading: true })
    await wrapper.find('.security-confirm').trigger('click')
    ;(wrapper.find('.security-confirm__confirm').element as HTMLButtonElement).click()
    expect(wrapper.emitted('cancel')).toBeUndefined()
    expect(wrapper.emitted('confirm')).toBeUndefined()
    expect(wrapper.find('.security-confirm__spinner').exists()).toBe(true)
  })
})
