import { flushPromises, mount } from '@vue/test-utils'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { nextTick } from 'vue'
import BaseDialog from '@/core/components/BaseDialog.vue'
import { toast } from '@/core/toast'
import { imService, type GroupMember, type GroupProfile } from '@/im'
import { gameCatalogService } from '@/market'
import { followRepository } from '../../followRepository'
import { groupRepository } from '../../groupRepository'
import { userQueryRepository } from '@/core/repositories/userQueryRepository'
import { startSignedInHttp } from '@/core/testServer'
import AddFriendGroupDialog from './AddFriendGroupDialog.vue'
import GroupChatSidebar from './GroupChatSidebar.vue'
import GroupCreateDialog from './GroupCreateDialog.vue'
import GroupManageDialog from './GroupManageDialog.vue'
import GroupMemberActionDialog from './GroupMemberActionDialog.vue'
import GroupMuteDurationDialog from './GroupMuteDurationDialog.vue'
import JoinGroupDialog from './JoinGroupDialog.vue'

// The virtual list draws nothing without layout; rows are checked through a plain stand-in.
vi.mock('virtua/vue', async () => {
  const { defineComponent, h } = await import('vue')
  return {
    VList: defineComponent({
      name: 'VList',
      props: { data: { type: Array, required: true } },
      emits: ['scroll'],
      setup(props, { slots, expose }) {
        expose({ scrollSize: 0, viewportSize: 0 })
        return () => h('div', { class: 'vlist' }, (props.data as unknown[]).map((item, index) => slots.default?.({ item, index })))
      },
    }),
  }
})

const member = (userID: string, role = 'Member', muteTime = 0): GroupMember => ({ userID, nick: `成员${userID}`, nameCard: '', avatar: 'https://x.test/a.png', role, muteTime })
const profile = (over: Partial<GroupProfile> = {}): GroupProfile => ({
  groupID: 'g1',
  name: '测试群',
  avatar: '',
  groupType: 'Community',
  memberCount: 250,
  role: 'Owner',
  joinOption: 'NeedPermission',
  inviteOption: 'FreeAccess',
  notice: '公告',
  introduction: '简介',
  muteAllMembers: false,
  selfMuteTime: 0,
  selfNameCard: '',
  customInfo: {},
  groupAttributes: {},
  ...over,
})

let toasts: string[] = []
beforeEach(() => {
  startSignedInHttp()
  toasts = []
  for (const kind of ['success', 'error', 'warning', 'info'] as const) vi.spyOn(toast, kind).mockImplementation((message) => void toasts.push(String(message)))
  vi.spyOn(groupRepository, 'detail').mockResolvedValue(null)
})
afterEach(() => {
  document.body.innerHTML = ''
})

const text = () => document.body.textContent ?? ''
const button = (label: string) => [...document.querySelectorAll('button')].find((b) => b.textContent?.trim() === label) as HTMLButtonElement | undefined

describe('GroupChatSidebar', () => {
  it('loads 250 members as 100, 100 and 50 and then says all are loaded', async () => {
    const all = Array.from({ length: 250 }, (_, i) => member(String(i + 1), i === 0 ? 'Owner' : 'Member'))
    vi.spyOn(imService, 'getGroupProfile').mockResolvedValue(profile())
    const pages = vi.spyOn(imService, 'getGroupMemberList').mockImplementation(async (_id, count = 100, offset = 0) => {
      const start = Number(offset)
      const end = start + count
      return { list: all.slice(start, end), nextSeq: end < all.length ? String(end) : '0', finished: end >= all.length }
    })
    const wrapper = mount(GroupChatSidebar, { props: { conversation: { kind: 'group', id: 'GROUPg1', title: 't' }, open: true }, attachTo: document.body })
    await flushPromises()
    expect(wrapper.findAll('[data-testid="group-member-row"]')).toHaveLength(100)
    expect(wrapper.find('[data-testid="group-sidebar-status"]').text()).toBe('继续向下滚动加载更多成员')
    const list = wrapper.findComponent({ name: 'VList' }) as unknown as { vm: { $emit: (event: string, offset: number) => void } }
    list.vm.$emit('scroll', 0)
    await flushPromises()
    list.vm.$emit('scroll', 0)
    await flushPromises()
    expect(pages.mock.calls.map((call) => Number(call[2]))).toEqual([0, 100, 200])
    expect(wrapper.findAll('[data-testid="group-member-row"]')).toHaveLength(250)
    expect(wrapper.find('[data-testid="group-sidebar-status"]').text()).toBe('已加载全部成员')
    expect(wrapper.find('[data-testid="group-member-row"]').text()).toContain('群主')
    wrapper.unmount()
  })

  it('does not tell the chat service an introduction summary it already holds', async () => {
    vi.spyOn(imService, 'getGroupProfile').mockResolvedValue(profile({ introduction: '一样的简介' }))
    vi.spyOn(imService, 'getGroupMemberList').mockResolvedValue({ list: [], nextSeq: '0', finished: true })
    vi.spyOn(groupRepository, 'saveIntroduction').mockResolvedValue({ text: '一样的简介', imSummary: '一样的简介' })
    const update = vi.spyOn(imService, 'updateGroupProfile').mockResolvedValue()
    const notify = vi.spyOn(imService, 'notifyGroupProfileUpdated').mockImplementation(() => {})
    const wrapper = mount(GroupChatSidebar, { props: { conversation: { kind: 'group', id: 'GROUPg1' }, open: true }, attachTo: document.body })
    await flushPromises()
    await wrapper.find('[data-testid="group-sidebar-introduction"]').trigger('click')
    button('编辑')!.click()
    await nextTick()
    const editor = document.querySelector('[data-testid="group-profile-editor"]') as HTMLTextAreaElement
    editor.value = ' 一样的简介 。'
    editor.dispatchEvent(new Event('input'))
    await nextTick()
    button('保存')!.click()
    await flushPromises()
    expect(update).not.toHaveBeenCalled()
    expect(notify).toHaveBeenCalledWith('g1')
    expect(toasts).toContain('群简介已更新')
    wrapper.unmount()
  })

  it('shows names and notices with markup as text', async () => {
    const xss = '<img src=x onerror=alert(1)>'
    vi.spyOn(imService, 'getGroupProfile').mockResolvedValue(profile({ notice: xss, role: 'Member' }))
    vi.spyOn(imService, 'getGroupMemberList').mockResolvedValue({ list: [{ ...member('1'), nick: xss }], nextSeq: '0', finished: true })
    const wrapper = mount(GroupChatSidebar, { props: { conversation: { kind: 'group', id: 'GROUPg1' }, open: true }, attachTo: document.body })
    await flushPromises()
    expect(document.querySelector('img[src="x"]')).toBeNull()
    expect(wrapper.text()).toContain(xss)
    expect(wrapper.text()).not.toContain('编辑')
    wrapper.unmount()
  })
})

describe('GroupManageDialog', () => {
  it('shows a plain member only the title and loads no members', async () => {
    vi.spyOn(imService, 'getGroupProfile').mockResolvedValue(profile({ role: 'Member' }))
    const pages = vi.spyOn(imService, 'getGroupMemberList')
    const wrapper = mount(GroupManageDialog, { props: { open: true, groupId: 'g1' }, attachTo: document.body })
    await flushPromises()
    expect(text()).toContain('群管理')
    expect(text()).not.toContain('全员禁言')
    expect(text()).not.toContain('成员禁言')
    expect(pages).not.toHaveBeenCalled()
    wrapper.unmount()
  })

  it('mutes one member after another, stops at the failure and keeps the picker open; Escape closes the picker first', async () => {
    vi.spyOn(imService, 'getGroupProfile').mockResolvedValue(profile())
    vi.spyOn(imService, 'getGroupMemberList').mockResolvedValue({ list: [member('o', 'Owner'), member('a'), member('b'), member('c')], nextSeq: '0', finished: true })
    vi.spyOn(imService, 'notifyGroupProfileUpdated').mockImplementation(() => {})
    const mute = vi.spyOn(imService, 'muteGroupMember').mockImplementation(async (_g, userId) => {
      if (userId === 'b') throw new Error('第二位禁言失败')
    })
    const wrapper = mount(GroupManageDialog, { props: { open: true, groupId: 'g1' }, attachTo: document.body })
    await flushPromises()
    ;(document.querySelector('[data-testid="manage-mute-add"]') as HTMLButtonElement).click()
    await nextTick()
    for (const row of [...document.querySelectorAll<HTMLButtonElement>('[data-testid="picker-row"]')]) row.click()
    await nextTick()
    button('选择时长（3）')!.click()
    await nextTick()
    button('确定禁言')!.click()
    await flushPromises()
    expect(mute.mock.calls.map((call) => call[1])).toEqual(['a', 'b'])
    expect(toasts).toContain('第二位禁言失败')
    expect(document.querySelector('[data-testid="mute-picker"]')).not.toBeNull()
    expect(button('选择时长（2）')).toBeDefined()

    window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape' }))
    await nextTick()
    expect(document.querySelector('[data-testid="mute-picker"]')).toBeNull()
    expect(wrapper.emitted('close')).toBeUndefined()
    window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape' }))
    expect(wrapper.emitted('close')).toHaveLength(1)
    wrapper.unmount()
  })
})

describe('GroupMuteDurationDialog', () => {
  async function openMute() {
    const wrapper = mount(GroupMuteDurationDialog, { props: { open: true, targetName: '小鹿' }, attachTo: document.body })
    await nextTick()
    return wrapper
  }
  const pressEnter = (target: HTMLElement) => target.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true }))

  it('confirms with Enter on a choice but not on "取消"', async () => {
    const wrapper = await openMute()
    const cancel = button('取消')!
    cancel.focus()
    pressEnter(cancel)
    expect(wrapper.emitted('confirm')).toBeUndefined()
    const choice = button('1 小时')!
    choice.click()
    await nextTick()
    pressEnter(choice)
    expect(wrapper.emitted('confirm')).toEqual([[3600]])
    wrapper.unmount()
  })

  it('leaves Enter to a dialog opened over it', async () => {
    const wrapper = await openMute()
    const above = mount(BaseDialog, { props: { open: true, title: '上层' }, attachTo: document.body })
    await nextTick()
    const choice = button('1 小时')!
    choice.click()
    pressEnter(choice)
    expect(wrapper.emitted('confirm')).toBeUndefined()
    above.unmount()
    pressEnter(choice)
    expect(wrapper.emitted('confirm')).toEqual([[3600]])
    wrapper.unmount()
  })
})

describe('GroupMemberActionDialog', () => {
  it('ignores a membership check that answers after a newer one', async () => {
    const friends = (n: number) => Array.from({ length: n }, (_, i) => ({ userId: `f${i}`, name: `友${i}` }))
    const answers: ((list: GroupMember[]) => void)[] = []
    vi.spyOn(imService, 'getGroupMemberProfiles').mockImplementation(() => new Promise((resolve) => answers.push(resolve)))
    const wrapper = mount(GroupMemberActionDialog, { props: { open: true, mode: 'invite', groupId: 'g1', friends: friends(120) }, attachTo: document.body })
    await flushPromises()
    expect(document.querySelectorAll('[data-testid="member-action-row"]:disabled')).toHaveLength(120)
    await wrapper.setProps({ friends: friends(121) })
    answers[1]([member('f1')])
    await flushPromises()
    answers[0]([member('f2'), member('f3')])
    await flushPromises()
    const marked = [...document.querySelectorAll('[data-testid="member-action-row"]')].filter((row) => row.textContent?.includes('已在群'))
    expect(marked.map((row) => row.textContent)).toEqual([expect.stringContaining('友1')])
    wrapper.unmount()
  })
})

describe('GroupCreateDialog', () => {
  const relation = (id: string, name: string) => ({ userId: id, imUserId: id, username: `u${id}`, nickname: name, avatar: '', following: true, followedBy: true, mutual: true, blocked: false, remark: '', care: false, official: false })

  it('sends nothing for a public group without a game and keeps the games when reopened', async () => {
    vi.spyOn(followRepository, 'listAll').mockResolvedValue([relation('1', 'A'), relation('2', 'B'), { ...relation('3', 'C'), blocked: true }])
    const games = vi.spyOn(gameCatalogService, 'fetchEnabled').mockResolvedValue([{ id: 'g', label: '峡谷', iconUrl: '', themeColor: '', zones: [] }])
    const create = vi.spyOn(groupRepository, 'create')
    const wrapper = mount(GroupCreateDialog, { props: { open: true }, attachTo: document.body })
    await flushPromises()
    expect(document.querySelectorAll('[data-testid="create-friend-row"]')).toHaveLength(2)
    ;(document.querySelector('[data-testid="create-friend-row"]') as HTMLButtonElement).click()
    ;(document.querySelector('[role="switch"]') as HTMLButtonElement).click()
    await flushPromises()
    ;(document.querySelector('[data-testid="group-create-submit"]') as HTMLButtonElement).click()
    await flushPromises()
    expect(toasts).toContain('公开群请选择所属游戏')
    expect(create).not.toHaveBeenCalled()
    await wrapper.setProps({ open: false })
    await wrapper.setProps({ open: true })
    await flushPromises()
    ;(document.querySelector('[role="switch"]') as HTMLButtonElement).click()
    await flushPromises()
    expect(games).toHaveBeenCalledTimes(1)
    expect(text()).toContain('峡谷')
    expect(document.querySelectorAll('.group-create__chip')).toHaveLength(0)
    wrapper.unmount()
  })
})

describe('JoinGroupDialog', () => {
  const group = { groupNo: 'ab12cd', imGroupId: 'g1', groupType: 'Public', groupName: '高手群', introduction: '', faceUrl: 'javascript:alert(1)' }

  it.each([
    ['pending', '申请已发送，等待群主或管理员审批', false],
    ['joined', '已加入群聊', true],
    ['already', '', true],
  ] as const)('answer %s', async (answer, message, opens) => {
    vi.spyOn(imService, 'getGroupList').mockResolvedValue([])
    const join = vi.spyOn(imService, 'joinGroup').mockResolvedValue(answer)
    const wrapper = mount(JoinGroupDialog, { props: { group }, attachTo: document.body })
    await flushPromises()
    expect(wrapper.find('img').exists()).toBe(false)
    button('申请加入')!.click()
    await flushPromises()
    expect(toasts).toEqual(message ? [message] : [])
    expect(wrapper.emitted('open-conversation')?.length ?? 0).toBe(opens ? 1 : 0)
    if (answer === 'pending') {
      button('已申请')!.click()
      await flushPromises()
      expect(join).toHaveBeenCalledTimes(1)
    }
    wrapper.unmount()
  })

  it('offers no form for a work group', async () => {
    vi.spyOn(imService, 'getGroupList').mockResolvedValue([])
    const wrapper = mount(JoinGroupDialog, { props: { group: { ...group, groupType: 'Private' } } })
    await flushPromises()
    expect(wrapper.text()).toContain('该群不支持申请加入')
  })
})

describe('AddFriendGroupDialog', () => {
  it.each([
    ['user', new Error('用户不存在'), '未找到匹配的用户'],
    ['group', new Error('群不存在'), '未找到该群'],
    ['group', new Error(' 服务繁忙 '), '服务繁忙'],
    ['user', new Error(''), '搜索失败，请稍后再试'],
  ] as const)('a failed %s search shows its text', async (mode, failure, shown) => {
    vi.spyOn(userQueryRepository, 'query').mockRejectedValue(failure)
    vi.spyOn(groupRepository, 'resolve').mockRejectedValue(failure)
    const wrapper = mount(AddFriendGroupDialog, { props: { open: true }, attachTo: document.body })
    if (mode === 'group') button('找群')!.click()
    await nextTick()
    const input = document.querySelector('[data-testid="find-input"]') as HTMLInputElement
    input.value = '12345'
    input.dispatchEvent(new Event('input'))
    input.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter' }))
    await flushPromises()
    expect(text()).toContain(shown)
    wrapper.unmount()
  })
})
