import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { useBrowserRuntimeForTests } from '@/core/shell/fake'
import { resetStorageForTests } from '@/core/storage'
import { setContactsChatForTests, type GroupApplication } from './contactsChat'
import { contactsBadgeCount, groupApplicationCount, resetContactsSession, scheduleApplicationRecount, setGroupApplicationCount } from './contactsSession'
import { newFollowerStore } from './newFollowerStore'

const application = (applicant: string): GroupApplication => ({ groupID: 'g', groupName: 'G', applicant, applicantNick: '', applicantAvatar: '', requestMsg: '', applicationType: 0, addTime: 1, rawApplication: {} })

beforeEach(() => {
  vi.useFakeTimers()
  useBrowserRuntimeForTests()
  resetStorageForTests()
  localStorage.clear()
  resetContactsSession()
})
afterEach(() => {
  setContactsChatForTests(null)
  vi.useRealTimers()
})

describe('the contacts badge', () => {
  it('adds unseen followers and pending applications, recounted 300 ms after the last change', async () => {
    const load = vi.fn(async () => [application('a'), application('b')])
    setContactsChatForTests({ getGroupApplications: load, handleGroupApplication: async () => {}, onGroupApplicationChanged: () => () => {}, getUserProfiles: async () => [] })
    newFollowerStore.bindAccount('me')
    newFollowerStore.reconcile([])
    newFollowerStore.applyChange(['x'], true)
    scheduleApplicationRecount()
    await vi.advanceTimersByTimeAsync(200)
    scheduleApplicationRecount()
    await vi.advanceTimersByTimeAsync(299)
    expect(load).not.toHaveBeenCalled()
    await vi.advanceTimersByTimeAsync(1)
    expect(load).toHaveBeenCalledTimes(1)
    expect(contactsBadgeCount.value).toBe(3)
  })

  it('lets the pane\'s newer count win over a recount still on its way', async () => {
    let answer: (list: GroupApplication[]) => void = () => {}
    setContactsChatForTests({ getGroupApplications: () => new Promise((r) => (answer = r)), handleGroupApplication: async () => {}, onGroupApplicationChanged: () => () => {}, getUserProfiles: async () => [] })
    scheduleApplicationRecount()
    await vi.advanceTimersByTimeAsync(300)
    setGroupApplicationCount(1)
    answer([application('a'), application('b')])
    await vi.advanceTimersByTimeAsync(0)
    expect(groupApplicationCount.value).toBe(1)
    resetContactsSession()
    expect(contactsBadgeCount.value).toBe(0)
  })
})
