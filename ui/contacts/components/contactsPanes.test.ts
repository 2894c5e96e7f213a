import { flushPromises, mount } from '@vue/test-utils'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { OPEN_REPORT_DIALOG_EVENT } from '@/core/events'
import { serveAnswers, startSignedInHttp } from '@/core/testServer'
import { setContactsChatForTests, type GroupApplication } from '../contactsChat'
import { newFollowerStore } from '../newFollowerStore'
import ContactsDetailPane from './ContactsDetailPane.vue'
import FriendProfilePane from './FriendProfilePane.vue'

// The virtual list draws nothing without layout; the pane's rows are checked through a plain stand-in.
vi.mock('virtua/vue', async () => {
  const { defineComponent, h } = await import('vue')
  return {
    VList: defineComponent({
      props: { data: { type: Array, required: true } },
      setup(props, { slots }) {
        return () => h('div', (props.data as unknown[]).map((item, index) => slots.default?.({ item, index })))
      },
    }),
  }
})

const XSS = '<img src=x onerror=alert(1)>'
const row = (id: string, over: Record<string, unknown> = {}) => ({ userId: id, imUserId: `im${id}`, nickname: `n${id}`, following: true, followedBy: true, mutual: true, ...over })

beforeEach(() => {
  startSignedInHttp()
  // No request reaches the network; a test serves what it needs. The profile card asks for the membership
  // level names whenever it shows a VIP level, and the card tests leave that question unanswered.
  serveAnswers({})
  newFollowerStore.reset()
})
afterEach(() => setContactsChatForTests(null))

async function mountPane(panel = 'follows') {
  const wrapper = mount(ContactsDetailPane, { props: { panel }, attachTo: document.body })
  await flushPromises()
  return wrapper
}

describe('ContactsDetailPane', () => {
  it('removes an unfollowed row on "我的关注" and lowers the total', async () => {
    let cancelled = false
    const sent = serveAnswers({
      'GET /app/follow/following': () => ({ code: 200, rows: cancelled ? [row('2')] : [row('1'), row('2')], total: cancelled ? 1 : 2 }),
      'POST /app/follow/cancel': () => {
        cancelled = true
        return { code: 200 }
      },
    })
    const wrapper = await mountPane()
    expect(wrapper.text()).toContain('共 2 人')
    await wrapper.findAll('.contacts-pane__action')[0].trigger('click')
    const confirm = document.querySelector('.danger-dialog__confirm') as HTMLButtonElement
    expect(document.body.textContent).toContain('取消后将不再是互相关注，可随时重新关注。')
    confirm.click()
    await flushPromises()
    expect(sent.find((r) => r.path === '/app/follow/cancel')?.body).toEqual({ targetUserId: '1' })
    expect(wrapper.text()).toContain('共 1 人')
    expect(wrapper.findAll('[data-testid="follow-row"]')).toHaveLength(1)
    wrapper.unmount()
  })

  it('draws a follow row\'s avatar by the same rule as the chats: a picture of this origin, else the name\'s first character', async () => {
    serveAnswers({ 'GET /app/follow/following': { code: 200, rows: [row('1', { nickname: '演示用户一', avatar: '/standin-files/7/avatar.svg' }), row('2', { nickname: 'bob', avatar: 'avatar-2' })], total: 2 } })
    const wrapper = await mountPane()
    const [picture, letter] = wrapper.findAll('[data-testid="follow-row"] .contacts-pane__avatar')
    expect(picture.attributes('src')).toBe('/standin-files/7/avatar.svg')
    expect(letter.text()).toBe('B')
    wrapper.unmount()
  })

  it('keeps an unfollowed row on "我的粉丝" with "回关"', async () => {
    let cancelled = false
    serveAnswers({
      'GET /app/follow/following': { code: 200, rows: [], total: 0 },
      'GET /app/follow/followers': () => ({ code: 200, rows: [cancelled ? row('1', { following: false, mutual: false }) : row('1')], total: 1 }),
      'POST /app/follow/cancel': () => {
        cancelled = true
        return { code: 200 }
      },
    })
    const wrapper = await mountPane()
    await wrapper.findAll('[role="tab"]')[1].trigger('click')
    await flushPromises()
    await wrapper.find('.contacts-pane__action').trigger('click')
    ;(document.querySelector('.danger-dialog__confirm') as HTMLButtonElement).click()
    await flushPromises()
    expect(wrapper.findAll('[data-testid="follow-row"]')).toHaveLength(1)
    expect(wrapper.find('.contacts-pane__action').text()).toBe('回关')
    wrapper.unmount()
  })

  it('shows new followers first with a divider, then clears the unseen list', async () => {
    localStorage.clear()
    newFollowerStore.bindAccount('me')
    newFollowerStore.reconcile(['im1', 'im2', 'im3'])
    newFollowerStore.reconcile(['im1', 'im2', 'im3', 'im4', 'im5'])
    serveAnswers({
      'GET /app/follow/following': { code: 200, rows: [], total: 0 },
      'GET /app/follow/followers': { code: 200, rows: [row('5'), row('1'), row('4'), row('2'), row('3')], total: 9 },
    })
    const wrapper = await mountPane()
    await wrapper.setProps({ newFollowerCount: 2 })
    await wrapper.findAll('[role="tab"]')[1].trigger('click')
    await flushPromises()
    const texts = wrapper.findAll('.contacts-pane__list > div').map((el) => el.text())
    expect(texts[0]).toContain('新关注')
    expect(texts[1]).toContain('新关注')
    expect(texts[2]).toBe('以往关注 · 7')
    expect(newFollowerStore.count.value).toBe(0)
    wrapper.unmount()
  })

  it('shows markup in names and application messages as text', async () => {
    const application: GroupApplication = { groupID: 'g', groupName: XSS, applicant: 'u', applicantNick: XSS, applicantAvatar: 'javascript:alert(1)', requestMsg: XSS, applicationType: 0, addTime: 0, rawApplication: {} }
    const handle = vi.fn(async () => {})
    setContactsChatForTests({ getGroupApplications: async () => [application], handleGroupApplication: handle, onGroupApplicationChanged: () => () => {}, getUserProfiles: async () => [] })
    const wrapper = await mountPane('group-applications')
    expect(wrapper.find('img').exists()).toBe(false)
    expect(wrapper.text()).toContain(`“${XSS}”`)
    await wrapper.find('.contacts-pane__action--primary').trigger('click')
    await flushPromises()
    expect(handle).toHaveBeenCalledWith(application, 'agree')
    expect(wrapper.emitted('group-applications-loaded')).toEqual([[1], [0]])
    expect(document.body.innerHTML).not.toContain('<img src="x"')
    wrapper.unmount()
  })

  it('keeps the rejected application and reloads when the answer fails', async () => {
    const application: GroupApplication = { groupID: 'g', groupName: 'G', applicant: 'u', applicantNick: '', applicantAvatar: '', requestMsg: '', applicationType: 2, addTime: 0, rawApplication: {} }
    const load = vi.fn(async () => [application])
    setContactsChatForTests({ getGroupApplications: load, handleGroupApplication: async () => Promise.reject(new Error('')), onGroupApplicationChanged: () => () => {}, getUserProfiles: async () => [] })
    const wrapper = await mountPane('group-applications')
    expect(wrapper.text()).toContain('邀请成员加入「G」')
    await wrapper.findAll('.contacts-pane__action')[1].trigger('click')
    await wrapper.find('textarea').setValue('不认识')
    await wrapper.find('textarea').trigger('keydown', { key: 'Enter', ctrlKey: true })
    await flushPromises()
    expect(load).toHaveBeenCalledTimes(2)
    expect(wrapper.find('textarea').exists()).toBe(true)
    await wrapper.find('textarea').trigger('keydown', { key: 'Escape' })
    expect(wrapper.find('textarea').exists()).toBe(false)
    wrapper.unmount()
  })
})

describe('FriendProfilePane', () => {
  const base = { open: true, embedded: true, userId: 'u1', name: '墨影' }

  it('shows only "取消拉黑" for a blocked user', () => {
    const wrapper = mount(FriendProfilePane, { props: { ...base, isBlocked: true, following: true } })
    const buttons = wrapper.findAll('.profile-pane__actions button')
    expect(buttons.map((b) => b.text())).toEqual(['取消拉黑'])
  })

  it.each([
    [{ following: true, followedBy: true }, '互相关注'],
    [{ following: true }, '已关注'],
    [{ followedBy: true }, '回关'],
    [{}, '关注'],
  ])('labels the follow button for %j as %s', (flags, label) => {
    const wrapper = mount(FriendProfilePane, { props: { ...base, ...flags } })
    expect(wrapper.findAll('.profile-pane__actions button').map((b) => b.text())).toEqual(['私信', label])
  })

  it('shows the initial for an avatar that is a bare file name, no ID row without a public number, and reports by user id', () => {
    const reports: unknown[] = []
    const listener = (e: Event) => reports.push((e as CustomEvent).detail)
    window.addEventListener(OPEN_REPORT_DIALOG_EVENT, listener)
    const wrapper = mount(FriendProfilePane, { props: { ...base, avatar: 'a.png', signature: '' } })
    expect(wrapper.find('img').exists()).toBe(false)
    expect(wrapper.find('.profile-pane__initial').text()).toBe('墨')
    expect(wrapper.find('.profile-pane__id').exists()).toBe(false)
    expect(wrapper.text()).toContain('这家伙很懒，什么都没留下')
    wrapper.find('.profile-pane__report').trigger('click')
    expect(reports).toEqual([{ sceneType: 'USER_DETAIL', targetPublicUserId: 'u1', targetDisplayName: '墨影' }])
    window.removeEventListener(OPEN_REPORT_DIALOG_EVENT, listener)
  })

  it('shows tags in order and markup as text', () => {
    const wrapper = mount(FriendProfilePane, { props: { ...base, name: XSS, signature: `<script>x</script>${'长'.repeat(10_000)}`, brenvoId: '888888', isPremiumId: true, premiumLevel: 'a', userLevel: 18, vipLevel: 3, age: 24, region: '上海 浦东新区' } })
    expect(wrapper.findAll('.profile-pane__tag').map((t) => t.text())).toEqual(['Lv.18', 'VIP 3', '24岁', '上海 浦东新区'])
    expect(wrapper.find('.profile-pane__premium--A').text()).toBe('靓')
    expect(wrapper.find('.profile-pane__name').text()).toBe(XSS)
    expect(wrapper.find('script').exists()).toBe(false)
  })
})
