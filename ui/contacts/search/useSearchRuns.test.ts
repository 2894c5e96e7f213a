import { ref } from 'vue'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { resetStorageForTests } from '@/core/storage'
import { resetToastsForTests } from '@/core/toast'
import { imService, type ChatMessage, type CloudMessageGroup, type SearchPage } from '@/im'
import { groupRepository } from '../groupRepository'
import { federatedSearchRepository } from './federatedSearchRepository'
import { SEARCH_DEBOUNCE_MS, type JoinedGroup, type SearchScope } from './searchRules'
import { useSearchRuns } from './useSearchRuns'

const message = (messageID: string, text: string) => ({ messageID, text, timestampMs: 1, previewText: '', fileName: '', translatedText: '' }) as unknown as ChatMessage
const cloudPage = (list: CloudMessageGroup[], extra: Partial<SearchPage<CloudMessageGroup>> = {}): SearchPage<CloudMessageGroup> => ({
  list,
  nextCursor: '',
  finished: true,
  totalCount: list.length,
  cloudEnabled: true,
  unavailableReason: '',
  ...extra,
})
const noGroups = { list: [], nextCursor: '', finished: true, totalCount: 0, cloudEnabled: true, unavailableReason: '' }

function setUp(tab: SearchScope, groups: JoinedGroup[] = []) {
  const keyword = ref('')
  const cleared = vi.fn()
  const runs = useSearchRuns({
    open: () => true,
    keyword: () => keyword.value,
    conversationMode: () => false,
    conversationId: () => '',
    tab: ref(tab),
    messageSearchEnabled: () => true,
    groups: () => groups,
    searchMasters: async () => ({ rows: [] }),
    revealHit: () => {},
    onCleared: cleared,
  })
  const search = async (word: string) => {
    keyword.value = word
    runs.schedule()
    await vi.advanceTimersByTimeAsync(SEARCH_DEBOUNCE_MS)
  }
  return { runs, keyword, search, cleared }
}

beforeEach(() => {
  vi.useFakeTimers()
  resetStorageForTests()
  resetToastsForTests()
  vi.spyOn(groupRepository, 'resolve').mockResolvedValue(null)
  vi.spyOn(imService, 'searchCloudGroups').mockResolvedValue(noGroups)
  vi.spyOn(imService, 'searchJoinedGroupMembers').mockResolvedValue(new Map())
})

afterEach(() => {
  vi.useRealTimers()
  vi.restoreAllMocks()
})

describe('the search runs', () => {
  it('wait for the pause after the last keystroke and then ask once', async () => {
    const community = vi.spyOn(federatedSearchRepository, 'searchCommunity').mockResolvedValue({ rows: [], total: 0 })
    const { runs, keyword } = setUp('community')
    for (const word of ['a', 'ab', 'abc']) {
      keyword.value = word
      runs.schedule()
      await vi.advanceTimersByTimeAsync(SEARCH_DEBOUNCE_MS / 2)
    }
    expect(runs.anyLoading.value).toBe(true)
    await vi.advanceTimersByTimeAsync(SEARCH_DEBOUNCE_MS)
    expect(community.mock.calls).toEqual([['abc', 1]])
  })

  it('a cleared keyword drops the results and the answer still on its way', async () => {
    let answer: (value: { rows: never[]; total: number }) => void = () => {}
    vi.spyOn(federatedSearchRepository, 'searchCommunity').mockImplementation(() => new Promise((resolve) => (answer = resolve)))
    const { runs, search, keyword, cleared } = setUp('community')
    await search('abc')
    keyword.value = ' '
    runs.schedule()
    answer({ rows: [], total: 7 })
    await vi.advanceTimersByTimeAsync(0)
    expect(runs.counts.value.community).toBe(0)
    expect(cleared).toHaveBeenCalledTimes(1)
  })

  it('finds joined groups by name or member, those matched by name first, never a group not joined', async () => {
    vi.spyOn(imService, 'searchCloudGroups').mockResolvedValue({ ...noGroups, list: [{ groupID: 'g-b' }, { groupID: 'g-stranger' }] } as never)
    vi.spyOn(imService, 'searchJoinedGroupMembers').mockResolvedValue(new Map([['g-a', ['阿狸', '阿狸二', '阿狸三', '阿狸四', '阿狸五']]]))
    const { runs, search } = setUp('groups', [
      { groupId: 'g-a', name: '甲群', members: 12 },
      { groupId: 'g-b', name: '乙群' },
    ])
    await search('阿狸')
    expect(runs.groupsState.rows.map((row) => [row.groupId, row.matchedMembers.length, row.members])).toEqual([
      ['g-b', 0, 0],
      ['g-a', 4, 12],
    ])
  })

  it('falls back to the local group names when the cloud has no group search', async () => {
    vi.spyOn(imService, 'searchCloudGroups').mockResolvedValue({ ...noGroups, cloudEnabled: false })
    const { runs, search } = setUp('groups', [
      { groupId: 'g-a', name: 'Night Owls' },
      { groupId: 'g-b', name: 'Early Birds' },
    ])
    await search('owl')
    expect(runs.groupsState.rows.map((row) => row.groupId)).toEqual(['g-a'])
  })

  it('a server without cloud message search keeps saying why and is not asked again', async () => {
    const cloud = vi.spyOn(imService, 'searchCloudMessages').mockResolvedValue(cloudPage([], { cloudEnabled: false, unavailableReason: '未开通云端搜索' }))
    const { runs, search } = setUp('messages')
    await search('abc')
    runs.resetResults()
    await search('abcd')
    expect(cloud).toHaveBeenCalledTimes(1)
    expect(runs.messages.reason).toBe('未开通云端搜索')
    expect(runs.nothing.value).toBe(true)
  })

  it('more community posts skip the ones already shown', async () => {
    const row = (id: string) => ({ id, author: 'a', content: 'c' }) as never
    vi.spyOn(federatedSearchRepository, 'searchCommunity').mockImplementation(async (_word, page) => (page === 1 ? { rows: [row('1'), row('2')], total: 4 } : { rows: [row('2'), row('3')], total: 4 }))
    const { runs, search } = setUp('community')
    await search('abc')
    await runs.moreCommunity()
    expect(runs.community.rows.map((entry) => entry.id)).toEqual(['1', '2', '3'])
    expect(runs.community.page).toBe(2)
  })

  it('in 全部 shows only the sections with results or errors, each cut to a few rows', async () => {
    vi.spyOn(federatedSearchRepository, 'searchUserById').mockRejectedValue(new Error('用户服务忙'))
    vi.spyOn(federatedSearchRepository, 'searchCommunity').mockResolvedValue({ rows: [], total: 0 })
    vi.spyOn(imService, 'searchCloudMessages').mockResolvedValue(cloudPage([{ conversationID: 'C2Ca', messageCount: 1, messageList: [message('m1', 'abc')] }]))
    const { runs, search } = setUp('all')
    await search('abc')
    expect(runs.sections.value).toEqual(['users', 'messages'])
    expect(runs.errors.value.users).toBe('用户服务忙')
    expect(runs.limit.value).toBe(5)
  })
})
