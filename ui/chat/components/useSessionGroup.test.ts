import { flushPromises, mount } from '@vue/test-utils'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { defineComponent, effectScope, ref } from 'vue'
import { fakePageState } from '@/core/testSupport'
import { resetToastsForTests, toast } from '@/core/toast'
import { groupRepository } from '@/contacts'
import { imService, type GroupProfile } from '@/im'
import { useSessionGroup } from './useSessionGroup'

const PROFILE = { groupID: 'g1', name: '车队', avatar: '', groupType: 'Public', role: 'Owner', selfNameCard: '队长' } as GroupProfile

let scope: ReturnType<typeof effectScope> | undefined

function start(fields: { onlineCount?: number | null; memberCount?: number; rowMembers?: unknown } = {}) {
  vi.spyOn(imService, 'getGroupProfile').mockResolvedValue({ ...PROFILE })
  vi.spyOn(imService, 'getGroupsInfo').mockResolvedValue([{ memberCount: fields.memberCount ?? 0 }] as never)
  vi.spyOn(imService, 'getGroupOnlineMemberCount').mockResolvedValue(fields.onlineCount ?? null)
  vi.spyOn(imService, 'getLoginUserId').mockReturnValue('me')
  vi.spyOn(groupRepository, 'resolveByImGroupId').mockResolvedValue({ groupNo: '10086' } as never)
  const onUpdated = vi.fn()
  scope = effectScope()
  const group = scope.run(() => useSessionGroup({ groupId: ref('g1'), rowMembers: () => fields.rowMembers, onUpdated }))!
  return { group, onUpdated }
}

const toasts = () => toast.state.items.map((item) => [item.kind, item.message])

beforeEach(() => resetToastsForTests())
afterEach(() => {
  scope?.stop()
  scope = undefined
  vi.restoreAllMocks()
})

describe('useSessionGroup', () => {
  it.each([
    ['the service count', { memberCount: 12, onlineCount: 3, rowMembers: 9 }, '共 12 人，3 人在线'],
    ['the row count while the service has none', { memberCount: 0, onlineCount: 9, rowMembers: '9' }, '共 9 人，全部在线'],
    ['no count at all', { memberCount: 0, onlineCount: null, rowMembers: undefined }, ''],
  ])('shows the member line from %s', async (_name, fields, line) => {
    const { group } = start(fields)
    await flushPromises()
    expect(group.members).toBe(line)
  })

  it('loads the profile, the group number and the edits to start from', async () => {
    const { group } = start()
    await flushPromises()
    expect([group.profile?.name, group.groupNo, group.name.value, group.nick.value, group.rights.manage]).toEqual(['车队', '10086', '车队', '队长', true])
  })

  it.each([
    ['an empty name', '   ', [['warning', '群名称不能为空']], true, 0],
    ['the same name', ' 车队 ', [], false, 0],
    ['a new name', '新车队', [['success', '群名称已更新']], false, 1],
  ])('saving %s', async (_name, input, shown, stillEditing, updates) => {
    const { group, onUpdated } = start()
    const update = vi.spyOn(imService, 'updateGroupProfile').mockResolvedValue(undefined as never)
    vi.spyOn(groupRepository, 'syncProfile').mockResolvedValue()
    vi.spyOn(imService, 'notifyGroupProfileUpdated').mockImplementation(() => {})
    await flushPromises()
    group.editOrSave('name')
    group.setDraft('name', input)
    group.editOrSave('name')
    await flushPromises()
    expect(toasts()).toEqual(shown)
    expect(group.name.editing).toBe(stillEditing)
    expect(onUpdated).toHaveBeenCalledTimes(updates)
    expect(update).toHaveBeenCalledTimes(updates)
    if (updates) expect(group.profile?.name).toBe('新车队')
  })

  it('clears the own nickname through the registry and sets a new one through the chat service', async () => {
    const { group } = start()
    const setCard = vi.spyOn(imService, 'setGroupMemberNameCard').mockResolvedValue()
    const clear = vi.spyOn(groupRepository, 'clearSelfNameCard').mockResolvedValue()
    vi.spyOn(imService, 'notifyGroupProfileUpdated').mockImplementation(() => {})
    await flushPromises()
    group.setDraft('nick', '  ')
    await group.saveNick()
    group.setDraft('nick', '副队')
    await group.saveNick()
    expect(clear).toHaveBeenCalledWith('g1')
    expect(setCard).toHaveBeenCalledWith('g1', 'me', '副队')
    expect(toasts()).toEqual([
      ['success', '已清空群昵称'],
      ['success', '群昵称已更新'],
    ])
  })

  it('keeps the edit open and says why when the chat service refuses the name', async () => {
    const { group } = start()
    vi.spyOn(imService, 'updateGroupProfile').mockRejectedValue(new Error('没有权限'))
    await flushPromises()
    group.editOrSave('name')
    group.setDraft('name', '新车队')
    await group.saveName()
    expect([group.name.editing, group.name.saving, group.profile?.name]).toEqual([true, false, '车队'])
    expect(toasts()).toEqual([['error', '没有权限']])
  })

  describe('the online count', () => {
    const page = fakePageState()
    beforeEach(() => page.install())
    afterEach(() => vi.useRealTimers())

    /** The header's use: inside a mounted component, whose life the refresh follows. */
    function mountHeader() {
      const online = vi.spyOn(imService, 'getGroupOnlineMemberCount').mockResolvedValue(3)
      vi.spyOn(imService, 'getGroupProfile').mockResolvedValue({ ...PROFILE })
      vi.spyOn(imService, 'getGroupsInfo').mockResolvedValue([{ memberCount: 12 }] as never)
      vi.spyOn(groupRepository, 'resolveByImGroupId').mockResolvedValue({ groupNo: '10086' } as never)
      const groupId = ref('g1')
      const Header = defineComponent({ setup: () => (useSessionGroup({ groupId, rowMembers: () => 0, onUpdated: () => {} }), () => null) })
      return { online, groupId, wrapper: mount(Header) }
    }

    it.each([
      ['shown and in front', 'visible', true, 1 + 3],
      ['with the window hidden', 'hidden', true, 1],
      ['behind another window', 'visible', false, 1],
    ] as const)('is asked on opening and then every minute only while %s', async (_label, state, inFront, asked) => {
      page.state.visibility = state
      page.state.focused = inFront
      const { online, wrapper } = mountHeader()
      await vi.advanceTimersByTimeAsync(3 * 60_000)
      expect(online).toHaveBeenCalledTimes(asked)
      wrapper.unmount()
      await vi.advanceTimersByTimeAsync(3 * 60_000)
      expect(online).toHaveBeenCalledTimes(asked)
    })

    it('stops when the window hides, starts a full minute again when it shows, and counts a new group from its opening', async () => {
      const { online, groupId, wrapper } = mountHeader()
      await vi.advanceTimersByTimeAsync(60_000)
      expect(online).toHaveBeenCalledTimes(2)
      page.show('hidden')
      await vi.advanceTimersByTimeAsync(5 * 60_000)
      expect(online).toHaveBeenCalledTimes(2)
      page.show('visible')
      await vi.advanceTimersByTimeAsync(59_000)
      expect(online).toHaveBeenCalledTimes(2)
      await vi.advanceTimersByTimeAsync(1_000)
      expect(online).toHaveBeenCalledTimes(3)
      await vi.advanceTimersByTimeAsync(30_000)
      groupId.value = 'g2'
      await vi.advanceTimersByTimeAsync(59_000)
      expect(online.mock.calls.map(([id]) => id)).toEqual(['g1', 'g1', 'g1', 'g2'])
      await vi.advanceTimersByTimeAsync(1_000)
      expect(online.mock.calls.map(([id]) => id)).toEqual(['g1', 'g1', 'g1', 'g2', 'g2'])
      wrapper.unmount()
    })
  })
})
