import { flushPromises, mount } from '@vue/test-utils'
import { afterEach, describe, expect, it, vi } from 'vitest'
import { defineComponent, h, onMounted, onUnmounted } from 'vue'
import { dispatchOpenDetailSheet, OPEN_DETAIL_SHEET_EVENT, type DetailSheetTarget } from '@/core/events'
import DetailSheetHost from './DetailSheetHost.vue'
import { SheetStack } from './detailSheetStack'
import { registerDetailSheetView } from '@/core/detailSheetViews'

const order = (orderId: string): DetailSheetTarget => ({ kind: 'order', orderId })
const quote = (quoteId: string): DetailSheetTarget => ({ kind: 'quote', quoteId })

afterEach(() => {
  document.body.innerHTML = ''
})

describe('the sheet stack', () => {
  it('order A, quote B, order A leaves [A] with A’s first uid', () => {
    const stack = new SheetStack()
    stack.open(order('A'))
    const uid = stack.top!.uid
    stack.open(quote('B'))
    stack.open(order('A'))
    expect(stack.entries.map((entry) => entry.uid)).toEqual([uid])
  })

  it('a replacement removes a lower entry of the same target', () => {
    const stack = new SheetStack()
    stack.open(order('A'))
    stack.open(quote('B'))
    stack.open(order('C'))
    stack.replace(quote('B'))
    expect(stack.entries.map((entry) => entry.target)).toEqual([order('A'), quote('B')])
  })

  it('back on a single entry answers false (the host closes)', () => {
    const stack = new SheetStack()
    stack.open(order('A'))
    stack.open(quote('B'))
    expect(stack.back()).toBe(true)
    expect(stack.back()).toBe(false)
  })
})

describe('the sheet host', () => {
  async function mountHost() {
    const wrapper = mount(DetailSheetHost, { attachTo: document.body })
    await flushPromises()
    return wrapper
  }

  // A plain view per kind that shows which target it holds.
  function registerTargetViews(...kinds: DetailSheetTarget['kind'][]): () => void {
    const View = defineComponent({ props: { target: { type: Object, required: true } }, setup: (props) => () => h('div', { class: 'target-view', 'data-kind': (props.target as DetailSheetTarget).kind }) })
    const releases = kinds.map((kind) => registerDetailSheetView(kind, { component: View, props: (target) => ({ target }) }))
    return () => releases.forEach((release) => release())
  }

  it('shows the top entry, "返回" only above one entry, and Escape steps back then closes', async () => {
    const release = registerTargetViews('order', 'quote')
    const wrapper = await mountHost()
    dispatchOpenDetailSheet(order('A'))
    await flushPromises()
    expect(wrapper.find('[data-testid="detail-sheet"]').attributes('aria-label')).toBe('详情')
    expect(wrapper.find('[title="返回"]').exists()).toBe(false)
    dispatchOpenDetailSheet(quote('B'))
    await flushPromises()
    expect(wrapper.find('[title="返回"]').exists()).toBe(true)
    window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape' }))
    await flushPromises()
    expect(wrapper.find('.target-view').attributes('data-kind')).toBe('order')
    window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape' }))
    await flushPromises()
    expect(wrapper.find('[data-testid="detail-sheet"]').exists()).toBe(false)
    release()
    wrapper.unmount()
  })

  it.each([
    ['a kind without a registered view', { kind: 'blackroom', recordId: 'r1' }],
    ['an unknown kind', { kind: 'nothing' }],
  ])('refuses %s instead of showing an empty sheet', async (_name, target) => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {})
    const release = registerTargetViews('order')
    const wrapper = await mountHost()
    window.dispatchEvent(new CustomEvent(OPEN_DETAIL_SHEET_EVENT, { detail: target }))
    await flushPromises()
    expect(wrapper.find('[data-testid="detail-sheet"]').exists()).toBe(false)
    expect(warn).toHaveBeenCalled()
    dispatchOpenDetailSheet(order('A'))
    await flushPromises()
    expect(wrapper.find('.target-view').attributes('data-kind')).toBe('order')
    release()
    wrapper.unmount()
    warn.mockRestore()
  })

  it.each([
    ['another modal element', '<div role="dialog" aria-modal="true"></div>'],
    ['the media preview', '<div class="media-preview-overlay"></div>'],
  ])('Escape leaves the sheet alone while %s is open', async (_name, markup) => {
    const release = registerTargetViews('order')
    const wrapper = await mountHost()
    dispatchOpenDetailSheet(order('A'))
    await flushPromises()
    const other = document.createElement('div')
    other.innerHTML = markup
    document.body.appendChild(other)
    window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape' }))
    await flushPromises()
    expect(wrapper.find('[data-testid="detail-sheet"]').exists()).toBe(true)
    release()
    wrapper.unmount()
  })

  it('keeps six views alive: the seventh distinct target destroys the oldest, and going back rebuilds it', async () => {
    const mounted: string[] = []
    const destroyed: string[] = []
    const View = defineComponent({
      props: { momentId: { type: String, required: true } },
      setup(props) {
        onMounted(() => mounted.push(props.momentId))
        onUnmounted(() => destroyed.push(props.momentId))
        return () => h('div', { class: 'counting-view' }, props.momentId)
      },
    })
    const release = registerDetailSheetView('moment', { component: View, props: (target) => ({ momentId: String(target.momentId) }) })
    const wrapper = await mountHost()
    for (let i = 1; i <= 7; i += 1) {
      dispatchOpenDetailSheet({ kind: 'moment', momentId: `m${i}` })
      await flushPromises()
    }
    expect(destroyed).toEqual(['m1'])
    for (let i = 0; i < 6; i += 1) {
      window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape' }))
      await flushPromises()
    }
    expect(wrapper.find('.counting-view').text()).toBe('m1')
    expect(mounted).toEqual(['m1', 'm2', 'm3', 'm4', 'm5', 'm6', 'm7', 'm1'])
    release()
    wrapper.unmount()
  })

  it('a view asking for a chat closes the sheet and hands the id on', async () => {
    const View = defineComponent({ emits: ['open-chat', 'title'], setup(_p, { emit }) {
      onMounted(() => emit('title', '订单详情'))
      return () => h('button', { class: 'chat', onClick: () => emit('open-chat', 'u9') }, 'chat')
    } })
    const release = registerDetailSheetView('order', { component: View, props: () => ({}) })
    const wrapper = await mountHost()
    dispatchOpenDetailSheet(order('A'))
    await flushPromises()
    expect(wrapper.find('.detail-sheet__title').text()).toBe('订单详情')
    await wrapper.find('button.chat').trigger('click')
    expect(wrapper.emitted('open-chat')).toEqual([['u9']])
    expect(wrapper.find('[data-testid="detail-sheet"]').exists()).toBe(false)
    release()
    wrapper.unmount()
  })
})
