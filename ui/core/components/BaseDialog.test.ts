import { mount, type VueWrapper } from '@vue/test-utils'
import { afterEach, describe, expect, it } from 'vitest'
import { h, nextTick, ref } from 'vue'
import BaseDialog from './BaseDialog.vue'

function press(key = 'Escape', init: KeyboardEventInit = {}): KeyboardEvent {
  const event = new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true, ...init })
  window.dispatchEvent(event)
  return event
}

const mounted: VueWrapper[] = []

function dialog(props: Record<string, unknown> = {}, slots: Record<string, string> = {}): VueWrapper {
  const wrapper = mount(BaseDialog, { props: { open: true, title: '标题', ...props }, slots, attachTo: document.body })
  mounted.push(wrapper)
  return wrapper
}

afterEach(() => {
  while (mounted.length) mounted.pop()?.unmount()
  document.body.innerHTML = ''
})

describe('BaseDialog close rules', () => {
  it.each([
    // props, close button, click on the dimmed layer, Escape
    [{}, 1, 1, 1],
    [{ closeOnOverlay: false }, 1, 0, 1],
    [{ busy: true }, 0, 0, 0],
    [{ busy: true, closeOnOverlay: false }, 0, 0, 0],
  ])('with %j: close button %i, dimmed layer %i, Escape %i', async (props, byButton, byMask, byEscape) => {
    const wrapper = dialog(props)
    await nextTick()
    const button = wrapper.find('button[aria-label="关闭"]')
    expect((button.element as HTMLButtonElement).disabled).toBe(Boolean((props as { busy?: boolean }).busy))
    ;(button.element as HTMLButtonElement).click()
    expect(wrapper.emitted('close')?.length ?? 0).toBe(byButton)
    await wrapper.find('.dialog-mask').trigger('click')
    expect(wrapper.emitted('close')?.length ?? 0).toBe(byButton + byMask)
    expect(press().defaultPrevented).toBe(byEscape === 1)
    expect(wrapper.emitted('close')?.length ?? 0).toBe(byButton + byMask + byEscape)
  })

  it('names what asked to close: the close button, the dimmed layer or Escape', async () => {
    const wrapper = dialog({})
    await nextTick()
    ;(wrapper.find('button[aria-label="关闭"]').element as HTMLButtonElement).click()
    await wrapper.find('.dialog-mask').trigger('click')
    press()
    expect(wrapper.emitted('close')).toEqual([['button'], ['overlay'], ['escape']])
  })

  it('ignores a click inside the card, and Escape during a text composition or once closed', async () => {
    const wrapper = dialog({}, { default: '<p class="inside">正文</p>' })
    await nextTick()
    await wrapper.find('.inside').trigger('click')
    await wrapper.find('.base-dialog').trigger('click')
    expect(press('Escape', { isComposing: true }).defaultPrevented).toBe(false)
    expect(wrapper.emitted('close')).toBeUndefined()
    await wrapper.setProps({ open: false })
    expect(press().defaultPrevented).toBe(false)
    expect(wrapper.find('.dialog-mask').exists()).toBe(false)
  })

  it.each([
    ['open', {}],
    ['busy', { busy: true }],
  ])('keeps the Escape it takes from the handlers behind it while %s', async (_name, props) => {
    dialog(props)
    await nextTick()
    let reached = false
    const behind = () => (reached = true)
    window.addEventListener('keydown', behind)
    press()
    window.removeEventListener('keydown', behind)
    expect(reached).toBe(false)
  })
})

describe('BaseDialog in the layer stack', () => {
  const Stacked = {
    setup() {
      const lower = ref(true)
      const upper = ref(true)
      const closes: string[] = []
      return () =>
        h('div', [
          h(BaseDialog, { open: lower.value, title: '下层', onClose: () => (closes.push('lower'), (lower.value = false)) }),
          h(BaseDialog, { open: upper.value, title: '上层', onClose: () => (closes.push('upper'), (upper.value = false)) }),
          h('output', closes.join(',')),
        ])
    },
  }

  it('closes only the dialog in front, then the one below it', async () => {
    const wrapper = mount(Stacked, { attachTo: document.body })
    mounted.push(wrapper)
    await nextTick()
    press()
    await nextTick()
    expect(wrapper.findAll('.dialog-mask')).toHaveLength(1)
    expect(wrapper.find('[aria-label="下层"]').exists()).toBe(true)
    press()
    await nextTick()
    expect(wrapper.findAll('.dialog-mask')).toHaveLength(0)
    expect(press().defaultPrevented).toBe(false)
  })

  it.each([
    ['a menu shown after it in the document at its level', 'after', false],
    ['a menu shown after it in the document at a lower level', 'after-lower', true],
    ['a popover inside it', 'inside', false],
    ['a layer that holds it', 'holder', true],
    ['an older dialog before it in the document', 'before', true],
    ['a layer before it in the document but at a higher level', 'before-higher', false],
  ])('with %s, Escape is taken by the dialog: %s', async (_name, where, taken) => {
    const other = document.createElement('div')
    other.className = 'head-menu'
    if (where.startsWith('before')) document.body.append(other)
    if (where === 'before-higher') other.style.zIndex = '5000'
    if (where === 'after') other.style.zIndex = '2000'
    const holder = document.createElement('div')
    if (where === 'holder') holder.className = 'group-manage-overlay'
    document.body.append(holder)
    const wrapper = mount(BaseDialog, { props: { open: true, title: 't' }, attachTo: holder })
    mounted.push(wrapper)
    await nextTick()
    if (where.startsWith('after')) document.body.append(other)
    if (where === 'inside') wrapper.find('.base-dialog').element.append(other)
    expect(press().defaultPrevented).toBe(taken)
    expect(wrapper.emitted('close')?.length ?? 0).toBe(taken ? 1 : 0)
  })
})

describe('BaseDialog focus', () => {
  const Opener = {
    props: { autofocus: Boolean },
    setup(props: { autofocus: boolean }) {
      const open = ref(false)
      return () =>
        h('div', [
          h('button', { class: 'opener', onClick: () => (open.value = true) }, '打开'),
          h(BaseDialog, { open: open.value, title: 't', onClose: () => (open.value = false) }, () =>
            props.autofocus ? h('input', { class: 'field', autofocus: true }) : h('p', '正文'),
          ),
        ])
    },
  }

  it.each([
    ['the element marked autofocus', true, '.field'],
    ['the card', false, '.base-dialog'],
  ])('moves focus into %s and gives it back on closing', async (_name, autofocus, focused) => {
    const wrapper = mount(Opener, { props: { autofocus }, attachTo: document.body })
    mounted.push(wrapper)
    const opener = wrapper.find('.opener').element as HTMLButtonElement
    opener.focus()
    opener.click()
    await nextTick()
    await nextTick()
    expect(document.activeElement).toBe(wrapper.find(focused).element)
    press()
    await nextTick()
    expect(wrapper.find('.dialog-mask').exists()).toBe(false)
    expect(document.activeElement).toBe(opener)
  })

  it('gives focus back when it goes away while open', async () => {
    const opener = document.createElement('button')
    document.body.append(opener)
    opener.focus()
    const wrapper = mount(BaseDialog, { props: { open: true, title: 't' }, attachTo: document.body })
    await nextTick()
    await nextTick()
    expect(document.activeElement).toBe(wrapper.find('.base-dialog').element)
    wrapper.unmount()
    expect(document.activeElement).toBe(opener)
  })
})

describe('BaseDialog parts', () => {
  it('draws the head from the title or its slot, the foot only when given, and no close button when told', async () => {
    const plain = dialog({ title: '举报' })
    expect(plain.find('.base-dialog__head h3').text()).toBe('举报')
    expect(plain.find('.dialog-actions').exists()).toBe(false)
    const custom = dialog({ closeButton: false, cardClass: 'my-card' }, { head: '<h3 class="own">自定</h3>', foot: '<button class="ok">好</button>' })
    expect(custom.find('.my-card .own').text()).toBe('自定')
    expect(custom.find('button[aria-label="关闭"]').exists()).toBe(false)
    expect(dialog({ cardClass: 'my-card' }).find('.my-card__close').exists()).toBe(true)
    expect(custom.find('.dialog-actions .ok').exists()).toBe(true)
  })

  it('draws the subtitle under the title only when given', () => {
    expect(dialog({ title: '资金密码', subtitle: '购买后立即生效' }).findAll('.base-dialog__head h3, .base-dialog__subtitle').map((node) => node.text())).toEqual(['资金密码', '购买后立即生效'])
    expect(dialog({ title: '资金密码' }).find('.base-dialog__subtitle').exists()).toBe(false)
  })

  it('without title or close button draws no head, and takes its accessible name from the label', () => {
    const wrapper = dialog({ title: '', label: '安全验证', closeButton: false }, { default: '<h3>安全验证</h3>' })
    expect(wrapper.find('.base-dialog__head').exists()).toBe(false)
    expect(wrapper.find('[role="dialog"]').attributes('aria-label')).toBe('安全验证')
  })
})
