import { flushPromises, mount } from '@vue/test-utils'
import { describe, expect, it } from 'vitest'
import ListToolbar from './ListToolbar.vue'

describe('the list toolbar', () => {
  it('emits the chosen item and closes the menu on a click outside', async () => {
    const wrapper = mount(ListToolbar, { props: { placeholder: '搜索会话', menuItems: [{ id: 'create-group', label: '发起群聊' }, { id: 'add-friend-group', label: '找人 / 找群' }] }, attachTo: document.body })
    await wrapper.find('.list-toolbar__plus').trigger('click')
    await wrapper.findAll('.list-toolbar__item')[1].trigger('click')
    expect(wrapper.emitted('menu-action')).toEqual([['add-friend-group']])
    await wrapper.find('.list-toolbar__plus').trigger('click')
    document.body.click()
    await flushPromises()
    expect(wrapper.find('.list-toolbar__menu').exists()).toBe(false)
    wrapper.unmount()
  })
})
