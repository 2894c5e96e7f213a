import { mount } from '@vue/test-utils'
import { afterEach, describe, expect, it } from 'vitest'
import { defineComponent, h } from 'vue'
import { BACKDROP_COVERED_ATTR, useBackdropCover } from '../theme/backdrop'
import PageBackdrop from './PageBackdrop.vue'

const Cover = defineComponent({
  props: { covering: { type: Boolean, required: true } },
  setup(props) {
    useBackdropCover(() => props.covering)
    return () => h('div')
  },
})

const covered = () => document.documentElement.hasAttribute(BACKDROP_COVERED_ATTR)

function setHidden(hidden: boolean): void {
  Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (hidden ? 'hidden' : 'visible') })
  document.dispatchEvent(new Event('visibilitychange'))
}

afterEach(() => {
  setHidden(false)
  document.body.innerHTML = ''
})

describe('the page backdrop', () => {
  it('draws five layers, the theme first layer on top', () => {
    const wrapper = mount(PageBackdrop)
    const layers = wrapper.findAll('.page-backdrop__layer').map((layer) => layer.classes().find((name) => /--\d$/.test(name)))
    expect(layers).toEqual(['page-backdrop__layer--5', 'page-backdrop__layer--4', 'page-backdrop__layer--3', 'page-backdrop__layer--2', 'page-backdrop__layer--1'])
    wrapper.unmount()
  })

  it('rests while the page is hidden and moves again once it shows', async () => {
    const wrapper = mount(PageBackdrop)
    setHidden(true)
    await wrapper.vm.$nextTick()
    expect(wrapper.classes()).toContain('page-backdrop--resting')
    setHidden(false)
    await wrapper.vm.$nextTick()
    expect(wrapper.classes()).not.toContain('page-backdrop--resting')
    wrapper.unmount()
  })

  it('is marked covered while a covering view is mounted, and only then', () => {
    const first = mount(Cover, { props: { covering: true } })
    const second = mount(Cover, { props: { covering: true } })
    const column = mount(Cover, { props: { covering: false } })
    expect(covered()).toBe(true)
    first.unmount()
    expect(covered()).toBe(true)
    second.unmount()
    expect(covered()).toBe(false)
    column.unmount()
    expect(covered()).toBe(false)
  })
})
