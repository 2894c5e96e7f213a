import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { groupRepository } from '@/contacts/groupRepository'
import { canCreateGroup, groupCreateRefusal, loadGroupCreatePermission, resetGroupCreatePermission } from './groupCreatePermission'

beforeEach(() => {
  vi.useFakeTimers()
  resetGroupCreatePermission()
})
afterEach(() => vi.useRealTimers())

describe('group creation permission', () => {
  it('keeps an answer for 60 s unless asked again on purpose', async () => {
    const ask = vi.spyOn(groupRepository, 'canCreate').mockResolvedValue()
    expect(await loadGroupCreatePermission()).toBe(true)
    await vi.advanceTimersByTimeAsync(59_000)
    await loadGroupCreatePermission()
    expect(ask).toHaveBeenCalledTimes(1)
    await loadGroupCreatePermission(true)
    expect(ask).toHaveBeenCalledTimes(2)
    await vi.advanceTimersByTimeAsync(61_000)
    await loadGroupCreatePermission()
    expect(ask).toHaveBeenCalledTimes(3)
  })

  it('keeps the refusal text and drops an answer that arrives after leaving the account', async () => {
    vi.spyOn(groupRepository, 'canCreate').mockRejectedValueOnce(new Error('建群功能维护中'))
    expect(await loadGroupCreatePermission(true)).toBe(false)
    expect(groupCreateRefusal.value).toBe('建群功能维护中')

    let answer!: () => void
    vi.spyOn(groupRepository, 'canCreate').mockImplementation(() => new Promise<void>((resolve) => (answer = resolve)))
    const pending = loadGroupCreatePermission(true)
    resetGroupCreatePermission()
    answer()
    expect(await pending).toBe(false)
    expect(canCreateGroup.value).toBe(false)
  })
})
