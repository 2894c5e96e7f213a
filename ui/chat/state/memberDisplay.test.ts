import { afterEach, describe, expect, it, vi } from 'vitest'
import type { ChatMessage, GroupMember } from '@/im'
import { createChatStateForTests } from './chatState'
import { createGroupMemberStates, MEMBER_STATE_DELAY_MS, patchSenders, profilePatchesOf } from './memberDisplay'

const message = (id: string, from: string, fields: Partial<ChatMessage> = {}): ChatMessage =>
  ({ messageID: id, conversationID: 'GROUPg', kind: 'group', from, isSelf: false, nick: `old-${from}`, avatar: 'https://x/old.png', ...fields }) as ChatMessage

afterEach(() => {
  vi.useRealTimers()
})

describe('profile patches', () => {
  it.each([
    ['a new nick keeps the picture', [{ userID: 'a', nick: 'Ann', avatar: '' }], ['Ann', 'https://x/old.png']],
    ['a new picture keeps the nick', [{ userID: 'a', nick: ' ', avatar: 'https://x/a.png' }], ['old-a', 'https://x/a.png']],
    ['another user changes nothing', [{ userID: 'b', nick: 'Bob', avatar: '' }], ['old-a', 'https://x/old.png']],
  ])('%s', (_name, changes, [nick, avatar]) => {
    const [patched] = patchSenders([message('1', 'a')], profilePatchesOf(changes))
    expect([patched.nick, patched.avatar]).toEqual([nick, avatar])
  })

  it('answers the same list when nothing changes, and own messages take the own patch', () => {
    const list = [message('1', 'a')]
    expect(patchSenders(list, profilePatchesOf([{ userID: 'a', nick: 'old-a', avatar: '' }]))).toBe(list)
    const own = message('2', 'me', { isSelf: true, nick: 'Me' })
    const [patched] = patchSenders([own], new Map(), { id: 'me', patch: { nick: 'New me' } })
    expect(patched.nick).toBe('New me')
  })

  it('reach the cached and shown messages and are kept by user id', async () => {
    const state = createChatStateForTests()
    state.writeEntry('GROUPg', { ...state.entryOf('GROUPg'), messages: [message('1', 'a'), message('2', 'b')], initialized: true })
    state.view.openId = 'GROUPg'
    state.applyProfileChanges([{ userID: 'a', nick: 'Ann', avatar: '' }], 'me')
    expect(state.entryOf('GROUPg').messages.map((m) => m.nick)).toEqual(['Ann', 'old-b'])
    expect(state.shown.messages.map((m) => m.nick)).toEqual(['Ann', 'old-b'])
    expect(state.memberProfilePatches.value.get('a')).toEqual({ nick: 'Ann' })
  })
})

describe('group member states', () => {
  const member = (userID: string, role: string, muteTime = 0): GroupMember => ({ userID, role, muteTime, nick: '', nameCard: '', avatar: '' })
  const query = (fields: Partial<Parameters<ReturnType<typeof createGroupMemberStates>['schedule']>[0]> = {}) => ({
    groupId: 'g',
    allowAdminActions: true,
    groupType: 'Public',
    senderIds: ['a', 'b', '@TIM#SYSTEM', 'me'],
    selfId: 'me',
    ...fields,
  })

  it('looks the senders up once, 200 ms after the last change, without the system and own ids', async () => {
    vi.useFakeTimers()
    const getGroupMemberProfiles = vi.fn(async (_group: string, ids: string[]) => ids.map((id) => member(id, id === 'a' ? 'Admin' : 'Member', 9)))
    const states = createGroupMemberStates({ getGroupMemberProfiles })
    states.schedule(query())
    states.schedule(query())
    await vi.advanceTimersByTimeAsync(MEMBER_STATE_DELAY_MS - 1)
    expect(getGroupMemberProfiles).not.toHaveBeenCalled()
    await vi.advanceTimersByTimeAsync(1)
    expect(getGroupMemberProfiles).toHaveBeenCalledTimes(1)
    expect(getGroupMemberProfiles).toHaveBeenCalledWith('g', ['a', 'b'])
    expect(states.states.value).toEqual({ a: { role: 'Admin', muteTime: 9 }, b: { role: 'Member', muteTime: 9 } })
    states.schedule(query({ senderIds: ['a', 'c'] }))
    await vi.advanceTimersByTimeAsync(MEMBER_STATE_DELAY_MS)
    expect(getGroupMemberProfiles).toHaveBeenLastCalledWith('g', ['c'])
  })

  it.each([
    ['without admin rights', { allowAdminActions: false }],
    ['in a private group', { groupType: 'Private' }],
    ['outside a group', { groupId: '' }],
  ])('asks nothing %s', async (_name, fields) => {
    vi.useFakeTimers()
    const getGroupMemberProfiles = vi.fn(async () => [])
    createGroupMemberStates({ getGroupMemberProfiles }).schedule(query(fields))
    await vi.advanceTimersByTimeAsync(MEMBER_STATE_DELAY_MS * 2)
    expect(getGroupMemberProfiles).not.toHaveBeenCalled()
  })

  it('a group change drops the map and a late answer of the old group; a mute updates only known members', async () => {
    vi.useFakeTimers()
    let answer: (members: GroupMember[]) => void = () => {}
    const getGroupMemberProfiles = vi.fn(() => new Promise<GroupMember[]>((resolve) => (answer = resolve)))
    const states = createGroupMemberStates({ getGroupMemberProfiles })
    states.schedule(query())
    await vi.advanceTimersByTimeAsync(MEMBER_STATE_DELAY_MS)
    states.schedule(query({ groupId: 'h', allowAdminActions: false }))
    answer([member('a', 'Member')])
    await vi.advanceTimersByTimeAsync(0)
    expect(states.states.value).toEqual({})
    states.schedule(query({ groupId: 'h' }))
    await vi.advanceTimersByTimeAsync(MEMBER_STATE_DELAY_MS)
    answer([member('a', 'Member')])
    await vi.advanceTimersByTimeAsync(0)
    states.setMuteTime('h', 'a', 600)
    states.setMuteTime('h', 'z', 600)
    expect(states.states.value).toEqual({ a: { role: 'Member', muteTime: 600 } })
  })
})
