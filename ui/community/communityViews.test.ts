import { flushPromises, mount } from '@vue/test-utils'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { endSignedInHttp, serveHandlers as serve, startSignedInHttp } from '@/core/testServer'
import { resetToastsForTests, toast } from '@/core/toast'
import { resetGameCatalogForTests } from '@/market'
import CommunityNoticePane from './notices/CommunityNoticePane.vue'
import CommunityPublishDialog from './publish/CommunityPublishDialog.vue'

beforeEach(() => {
  startSignedInHttp()
  resetToastsForTests()
  resetGameCatalogForTests()
})

afterEach(() => {
  endSignedInHttp()
  document.body.innerHTML = ''
})

const notices = [
  { id: '11', fromName: '阿杰', momentsId: 'm1', noticeType: 'LIKE', readFlag: '1' },
  { id: '12', fromName: '', momentsId: 'm2', noticeType: 'COMMENT', commentContent: '<b>好</b>', readFlag: '0' },
  { id: 'legacy-1', fromName: '小鹿', momentsId: 'm3', noticeType: 'LIKE', readFlag: '0' },
  { id: '13', fromName: '夜猫子', momentsId: '', noticeType: 'LIKE', readFlag: '0' },
]

describe('interaction notices', () => {
  it('a read notice opens its moment without a request; an unread one is marked first', async () => {
    const requests = serve({
      'GET /app/community/notice/page': () => ({ code: 200, rows: notices, total: notices.length }),
      'POST /app/community/notice/12/read': () => ({ code: 200 }),
    })
    const opened: unknown[] = []
    window.addEventListener('bv:open-detail-sheet', (event) => opened.push((event as CustomEvent).detail))
    const wrapper = mount(CommunityNoticePane, { attachTo: document.body })
    await flushPromises()
    expect(wrapper.text()).toContain('3 条未读')
    expect(wrapper.find('[data-notice-id="12"]').text()).toContain('评论了你的动态：<b>好</b>')
    expect(wrapper.find('[data-notice-id="12"] b').exists()).toBe(false)
    requests.splice(0)
    await wrapper.find('[data-notice-id="11"]').trigger('click')
    await flushPromises()
    expect(requests).toEqual([])
    expect(opened).toEqual([{ kind: 'moment', momentId: 'm1' }])
    await wrapper.find('[data-notice-id="12"]').trigger('click')
    await flushPromises()
    expect(requests.map((r) => `${r.method} ${r.path}`)).toEqual(['POST /app/community/notice/12/read'])
    expect(wrapper.emitted('changed')).toHaveLength(1)
    expect(opened.at(-1)).toEqual({ kind: 'moment', momentId: 'm2' })
  })

  it('marks only the digit ids read, says so, and leaves the others unread', async () => {
    const requests = serve({
      'GET /app/community/notice/page': () => ({ code: 200, rows: notices, total: notices.length }),
      'POST /app/community/notice/read': () => ({ code: 200, data: 2 }),
    })
    const success = vi.spyOn(toast, 'success')
    const wrapper = mount(CommunityNoticePane, { attachTo: document.body })
    await flushPromises()
    await wrapper.find('[data-testid="notice-manage"]').trigger('click')
    await wrapper.find('[data-testid="notice-select-all"]').trigger('click')
    expect(wrapper.find('[data-testid="notice-mark-read"]').text()).toContain('（3）')
    await wrapper.find('[data-testid="notice-mark-read"]').trigger('click')
    await flushPromises()
    const mark = requests.filter((r) => r.path === '/app/community/notice/read')
    expect(mark.map((r) => r.body)).toEqual([['12', '13']])
    expect(success).toHaveBeenCalledWith('已标记 2 条为已读')
    expect(wrapper.findAll('[data-testid="notice-unread-dot"]')).toHaveLength(1)
    expect(wrapper.find('[data-notice-id="legacy-1"] [data-testid="notice-unread-dot"]').exists()).toBe(true)
  })
})

describe('the publishing dialog', () => {
  it('shows the hints in order: restriction, then a missing game, then nothing', async () => {
    let restricted = true
    serve({
      'GET /app/games': () => ({ code: 200, data: [{ id: '101', gameName: '星陨战场', themeColor: '#7c3aed' }] }),
      'GET /app/community/myPrivilege': () => ({ code: 200, data: { restricted, items: restricted ? [{ code: 'POST', label: '发布动态', reason: '刷屏' }] : [] } }),
    })
    const first = mount(CommunityPublishDialog, { attachTo: document.body })
    await flushPromises()
    expect(first.find('[data-testid="publish-hint"]').text()).toBe('当前被限制发布动态')
    expect(first.find('[data-testid="publish-restricted"]').text()).toContain('限制理由：刷屏')
    expect(first.text()).toContain('Ctrl Enter 发布')
    first.unmount()

    restricted = false
    const wrapper = mount(CommunityPublishDialog, { attachTo: document.body })
    await flushPromises()
    expect(wrapper.find('[data-testid="publish-hint"]').text()).toBe('请先选择游戏')
    await wrapper.find('[data-game-id="101"]').trigger('click')
    expect(wrapper.find('[data-testid="publish-hint"]').text()).toBe('')
  })
})
