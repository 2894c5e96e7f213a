import { mount } from '@vue/test-utils'
import { describe, expect, it } from 'vitest'
import FriendRemarkDialog from './FriendRemarkDialog.vue'

describe('FriendRemarkDialog', () => {
  it.each([
    ['a remark of blanks clears it', '   ', ''],
    ['a remark is trimmed', '  阿澈  ', '阿澈'],
  ])('%s', async (_name, typed, confirmed) => {
    const wrapper = mount(FriendRemarkDialog, { props: { open: true, name: ' 墨影 ', value: 'old' }, attachTo: document.body })
    expect(wrapper.find('h3').text()).toBe('设置备注 · 墨影')
    expect((wrapper.find('input').element as HTMLInputElement).value).toBe('old')
    await wrapper.find('input').setValue(typed)
    await wrapper.find('input').trigger('keydown', { key: 'Enter' })
    expect(wrapper.emitted('confirm')).toEqual([[confirmed]])
    wrapper.unmount()
  })

  it('closes on Escape unless saving', async () => {
    const wrapper = mount(FriendRemarkDialog, { props: { open: true, value: null, loading: true }, attachTo: document.body })
    expect(wrapper.find('h3').text()).toBe('设置备注')
    expect(wrapper.find('.dialog-button--primary').text()).toBe('保存中...')
    window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape' }))
    expect(wrapper.emitted('close')).toBeUndefined()
    await wrapper.setProps({ loading: false })
    window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape' }))
    expect(wrapper.emitted('close')).toHaveLength(1)
    wrapper.unmount()
  })
})
