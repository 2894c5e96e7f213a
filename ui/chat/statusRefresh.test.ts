import { afterEach, describe, expect, it, vi } from 'vitest'
import { connectHomeChat, resetHomeChatForTests } from '@/core/homeChat'
import { applyStatusPush, endStatusSubscriptions, onlineLabels, refreshStatuses, resetStatusState, statusesShown, statusIds } from './statusRefresh'

function connect(candidates: string[]) {
  const port = {
    isLoggedIn: () => true,
    statusCandidateIds: () => candidates,
    getUserStatus: vi.fn(async (ids: string[]) => ids.map((userId) => ({ userId, statusType: userId === 'b' ? 2 : 1, devices: ['iPhone'] }))),
    subscribeUserStatus: vi.fn(async () => {}),
    unsubscribeUserStatus: vi.fn(async () => {}),
  }
  connectHomeChat(port)
  return port
}

afterEach(() => {
  resetStatusState()
  resetHomeChatForTests()
})

describe('online statuses', () => {
  it('reads and subscribes the candidates, skipping ids that are not users', async () => {
    const port = connect(['a', 'b', 'group-1', 'a'])
    await refreshStatuses({ shown: () => true, deviceModel: () => true })
    expect(port.getUserStatus).toHaveBeenCalledWith(['a', 'b'])
    expect(Object.fromEntries(onlineLabels)).toEqual({ a: 'iPhone在线', b: '离线' })
    expect(port.subscribeUserStatus).toHaveBeenCalledWith(['a', 'b'])
    expect(statusesShown()).toBe(true)
  })

  it.each([
    ['applies a push while statuses are shown', true, 'iPhone在线'],
    ['ignores a push while they are hidden', false, undefined],
  ])('%s', async (_name, shown, label) => {
    connect([])
    await refreshStatuses({ shown: () => shown, deviceModel: () => true })
    applyStatusPush([{ userId: 'c', statusType: 1, devices: ['iPhone'] }])
    expect(onlineLabels.get('c')).toBe(label)
  })

  it('turning statuses off leaves every known peer offline with an empty label', async () => {
    connect(['a'])
    await refreshStatuses({ shown: () => true, deviceModel: () => false })
    expect(onlineLabels.get('a')).toBe('在线')
    await endStatusSubscriptions(true)
    expect(onlineLabels.get('a')).toBe('')
  })
})

describe('status ids', () => {
  it('status ids leave out local row ids, blanks and duplicates', () => {
    expect(statusIds(['u1', 'conv-1', 'friend-2', 'group-3', '', 'a b', 'u1', 'u2'])).toEqual(['u1', 'u2'])
  })
})
