import { flushPromises, mount } from '@vue/test-utils'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { deferred } from '@/core/testSupport'
import { appFeatureEntitlementService } from '@/core/services/appFeatureEntitlementService'
import { toast } from '@/core/toast'
import { imService, type ChatMessage, type SearchPage, type CloudMessageGroup } from '@/im'
import { publicProviderRepository } from '@/market'
import { groupRepository } from '../../groupRepository'
import { startSignedInHttp } from '@/core/testServer'
import { federatedSearchRepository } from '../federatedSearchRepository'
import GlobalSearchModal from './GlobalSearchModal.vue'

const message = (messageID: string, text: string, timestampMs: number) => ({ messageID, text, timestampMs, previewText: '', fileName: '', translatedText: '', kind: 'c2c', nick: '', nameCard: '' }) as unknown as ChatMessage
const page = (list: CloudMessageGroup[]): SearchPage<CloudMessageGroup> => ({ list, nextCursor: '', finished: true, totalCount: list.length, cloudEnabled: true, unavailableReason: '' })

beforeEach(() => {
  startSignedInHttp()
  vi.useFakeTimers()
  vi.spyOn(appFeatureEntitlementService, 'messageSearchEnabled', 'get').mockReturnValue(true)
  vi.spyOn(toast, 'error').mockImplementation(() => {})
  vi.spyOn(publicProviderRepository, 'page').mockResolvedValue({ rows: [], total: 0 })
  vi.spyOn(federatedSearchRepository, 'searchUserById').mockResolvedValue(null)
  vi.spyOn(federatedSearchRepository, 'searchCommunity').mockResolvedValue({ rows: [], total: 0 })
  vi.spyOn(groupRepository, 'resolve').mockResolvedValue(null)
  vi.spyOn(imService, 'searchCloudGroups').mockResolvedValue({ list: [], nextCursor: '', finished: true, totalCount: 0, cloudEnabled: true, unavailableReason: '' })
  vi.spyOn(imService, 'searchJoinedGroupMembers').mockResolvedValue(new Map())
})
afterEach(() => {
  vi.useRealTimers()
  document.body.innerHTML = ''
})

async function typed(wrapper: ReturnType<typeof mount>, keyword: string): Promise<void> {
  await wrapper.setProps({ keyword })
  await vi.advanceTimersByTimeAsync(320)
  await flushPromises()
}

const mountModal = () => mount(GlobalSearchModal, { props: { open: true, keyword: '', conversations: [{ id: 'C2Ca', title: '小鹿' }] }, attachTo: document.body })

describe('GlobalSearchModal', () => {
  it('drops the answers of an older keyword', async () => {
    const first = deferred<SearchPage<CloudMessageGroup>>()
    vi.spyOn(imService, 'searchCloudMessages').mockImplementation((keyword) =>
      keyword === 'old' ? first.promise : Promise.resolve(page([{ conversationID: 'C2Ca', messageCount: 1, messageList: [message('m2', 'new words', 2)] }])),
    )
    const wrapper = mountModal()
    await typed(wrapper, 'old')
    await typed(wrapper, 'new')
    first.resolve(page([{ conversationID: 'C2Ca', messageCount: 1, messageList: [message('m1', 'old words', 1)] }]))
    await flushPromises()
    expect(document.body.textContent).toContain('1 条相关消息 · new words')
    expect(document.body.textContent).not.toContain('old words')
    wrapper.unmount()
  })

  it('keeps the other sections when one scope fails', async () => {
    vi.spyOn(publicProviderRepository, 'page').mockRejectedValue(new Error('down'))
    vi.spyOn(imService, 'searchCloudMessages').mockResolvedValue(page([{ conversationID: 'C2Ca', messageCount: 1, messageList: [message('m1', 'abc', 1)] }]))
    const wrapper = mountModal()
    await typed(wrapper, 'abc')
    const sections = [...document.querySelectorAll('[data-testid="search-section"]')].map((section) => section.getAttribute('data-section'))
    expect(sections).toEqual(['masters', 'messages'])
    expect(document.body.textContent).toContain('大神搜索失败，点击重试')
    wrapper.unmount()
  })

  it('fills counted conversations one after another with pauses and stops on a new keyword', async () => {
    const asked: string[] = []
    vi.spyOn(imService, 'searchCloudMessages').mockImplementation(async (keyword, options = {}) => {
      asked.push(`${keyword}:${options.conversationID ?? ''}`)
      if (options.conversationID) return page([{ conversationID: options.conversationID, messageCount: 1, messageList: [message(`m-${options.conversationID}`, keyword, 5)] }])
      return page(['C2Ca', 'C2Cb', 'C2Cc'].map((conversationID) => ({ conversationID, messageCount: 2, messageList: [] })))
    })
    const wrapper = mountModal()
    await typed(wrapper, 'abc')
    expect(asked).toEqual(['abc:', 'abc:C2Ca'])
    await vi.advanceTimersByTimeAsync(520)
    expect(asked).toEqual(['abc:', 'abc:C2Ca', 'abc:C2Cb'])
    await typed(wrapper, 'xyz')
    await vi.advanceTimersByTimeAsync(2000)
    expect(asked.filter((entry) => entry.startsWith('abc'))).toEqual(['abc:', 'abc:C2Ca', 'abc:C2Cb'])
    wrapper.unmount()
  })

  it('asks the group number only for 4 to 16 digits', async () => {
    vi.spyOn(imService, 'searchCloudMessages').mockResolvedValue(page([]))
    const resolve = vi.spyOn(groupRepository, 'resolve')
    const wrapper = mountModal()
    for (const keyword of ['123', 'ABC123', '12345', 'https://x.test/j?type=group&groupNo=1234567']) await typed(wrapper, keyword)
    expect(resolve.mock.calls.map((call) => call[0])).toEqual(['12345', '1234567'])
    wrapper.unmount()
  })
})
