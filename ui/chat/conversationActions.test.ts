import { describe, expect, it, vi } from 'vitest'
import { createConversationActions, type ConversationActionDeps } from './conversationActions'
import { createDangerDialog } from './dangerDialog'

function setup(over: { ops?: Record<string, unknown>; requireRelation?: () => Promise<{ userId: string; remark?: string }> } = {}) {
  let openId = 'C2Cbob'
  const calls: string[] = []
  const ops = {
    pinConversation: vi.fn(async () => {}),
    deleteConversation: vi.fn(async () => {}),
    clearHistoryMessage: vi.fn(async () => {}),
    quitGroup: vi.fn(async () => {}),
    setConversationMuted: vi.fn(async () => {}),
    ...over.ops,
  }
  const follow = {
    follow: vi.fn(async () => void calls.push('follow')),
    unfollow: vi.fn(async () => void calls.push('unfollow')),
    setCare: vi.fn(async (_u: string, care: boolean) => void calls.push(`care:${care}`)),
    updateRemark: vi.fn(async () => {}),
    block: vi.fn(async () => void calls.push('block')),
    unblock: vi.fn(async () => {}),
  }
  const notify = { success: vi.fn(), error: vi.fn(), info: vi.fn(), warning: vi.fn() }
  const state = {
    rows: () => [
      { id: 'C2Cbob', kind: 'c2c' as const, userId: 'bob', title: 'Bob' },
      { id: 'GROUPg1', kind: 'group' as const, title: 'G' },
    ],
    openId: () => openId,
    clearEntry: vi.fn(),
    dropEntry: vi.fn(),
    closeOpen: vi.fn(() => (openId = '')),
    refreshList: vi.fn(),
    reloadGroups: vi.fn(),
  }
  const deps: ConversationActionDeps = {
    ops: () => ops as never,
    mute: vi.fn(async () => {}),
    groups: { dissolve: vi.fn(async () => {}) },
    follow,
    relations: {
      requireRelation: over.requireRelation ?? vi.fn(async () => ({ userId: '1001', remark: 'old' })),
      refreshAfterRelationChange: vi.fn(async () => void calls.push('refresh')),
      isFollowing: () => true,
      friendRemark: () => '',
    },
    state,
    openRemarkDialog: vi.fn(),
    dialog: createDangerDialog(),
    notify,
  }
  const actions = createConversationActions(deps)
  const toasts = () => Object.entries(notify).flatMap(([kind, fn]) => fn.mock.calls.map((call) => `${kind}:${call[0]}`))
  return { deps, ops, follow, state, notify, actions, calls, toasts, setOpen: (id: string) => (openId = id) }
}

describe('conversation actions', () => {
  it.each([
    ['pin', 'C2Cbob', 'pinConversation', []],
    ['unpin', 'C2Cbob', 'pinConversation', []],
    ['follow', 'C2Cbob', null, ['success:已关注']],
    ['set-care', 'C2Cbob', null, ['success:已添加密友']],
    ['unset-care', 'C2Cbob', null, ['success:已取消密友']],
    ['uncare', 'C2Cbob', null, ['success:已取消密友']],
    ['quit-group', 'GROUPg1', 'quitGroup', ['success:操作成功']],
    ['block', 'C2Cbob', 'deleteConversation', ['success:操作成功']],
    ['unblock', 'C2Cbob', null, ['success:操作成功']],
    ['pin', '  ', null, []],
  ])('%s on %j', async (action, id, opName, toasts) => {
    const t = setup()
    await t.actions.perform(action, id)
    if (opName) expect(t.ops[opName as keyof typeof t.ops]).toHaveBeenCalled()
    expect(t.toasts()).toEqual(toasts)
  })

  it('mutes through the home frame and only for a row', async () => {
    const t = setup()
    await t.actions.perform('mute', 'C2Cbob')
    await t.actions.perform('unmute', 'C2Cnobody')
    expect(t.deps.mute).toHaveBeenCalledTimes(1)
    expect(t.deps.mute).toHaveBeenCalledWith({ conversationId: 'C2Cbob', kind: 'c2c', userId: 'bob' }, true)
  })

  it.each([
    ['pin', { pinConversation: vi.fn(async () => Promise.reject(new Error(''))) }, 'error:操作失败'],
    ['quit-group', { quitGroup: vi.fn(async () => Promise.reject(new Error('你是群主'))) }, 'error:你是群主'],
  ])('a failed %s shows the toast and changes nothing', async (action, ops, toast) => {
    const t = setup({ ops })
    await t.actions.perform(action, action === 'pin' ? 'C2Cbob' : 'GROUPg1')
    expect(t.toasts()).toEqual([toast])
    expect(t.state.dropEntry).not.toHaveBeenCalled()
  })

  it('deleting the open conversation closes it after confirmation', async () => {
    const t = setup()
    await t.actions.perform('delete', 'C2Cbob')
    expect(t.deps.dialog.state).toMatchObject({ open: true, title: '删除会话', confirmText: '删除' })
    await t.deps.dialog.confirm()
    expect(t.ops.deleteConversation).toHaveBeenCalledWith('C2Cbob')
    expect(t.state.dropEntry).toHaveBeenCalledWith('C2Cbob')
    expect(t.state.closeOpen).toHaveBeenCalled()
  })

  it('clearing leaves an empty loaded entry; a failure keeps the dialog open', async () => {
    const t = setup()
    await t.actions.perform('clear', 'C2Cbob')
    await t.deps.dialog.confirm()
    expect(t.state.clearEntry).toHaveBeenCalledWith('C2Cbob')
    expect(t.toasts()).toEqual(['success:聊天记录已清空'])
    t.ops.clearHistoryMessage.mockImplementation(async () => Promise.reject(new Error('')))
    await t.actions.perform('clear', 'C2Cbob')
    await t.deps.dialog.confirm()
    expect(t.deps.dialog.state.open).toBe(true)
  })

  it('blocking first lifts the SDK mute, even when that fails', async () => {
    const t = setup({ ops: { setConversationMuted: vi.fn(async () => Promise.reject(new Error('x'))) } })
    await t.actions.perform('block', 'C2Cbob')
    expect(t.ops.setConversationMuted).toHaveBeenCalledWith({ conversationId: 'C2Cbob', kind: 'c2c', userId: 'bob' }, false)
    expect(t.calls).toEqual(['block', 'refresh'])
    expect(t.state.dropEntry).toHaveBeenCalledWith('C2Cbob')
  })

  it('uncare on a peer the server does not know says the data is not synced yet', async () => {
    const t = setup({ requireRelation: vi.fn(async () => Promise.reject(new Error('用户信息缺失，请稍后重试'))) })
    await t.actions.perform('uncare', 'C2Cbob')
    expect(t.toasts()).toEqual(['error:密友资料尚未同步，请稍后重试'])
  })

  it('unfollows after confirmation; dismissing a group goes to the registry', async () => {
    const t = setup()
    await t.actions.perform('unfollow', 'C2Cbob')
    await t.deps.dialog.confirm()
    expect(t.calls).toEqual(['unfollow', 'refresh'])
    await t.actions.perform('dismiss-group', 'GROUPg1')
    expect(t.deps.groups.dissolve).toHaveBeenCalledWith('g1')
    expect(t.state.reloadGroups).toHaveBeenCalledWith(80)
  })

  it('acts on the open chat only when it is a one-to-one chat', async () => {
    const t = setup()
    t.setOpen('GROUPg1')
    await t.actions.perform('follow', 'GROUPg1')
    expect(t.follow.follow).not.toHaveBeenCalled()
  })
})
