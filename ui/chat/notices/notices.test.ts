import { flushPromises, mount } from '@vue/test-utils'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { endSignedInHttp, serveHandlers as serve, startSignedInHttp } from '@/core/testServer'
import { toast } from '@/core/toast'
import { actionLabel, numberLine, readBusinessNotice, shortenContent, shortenNumber, type BusinessNotice } from '@/core/notices/noticeModel'
import { platformNoticeRepository } from '@/core/notices/platformNoticeRepository'
import { platformNoticeStore } from '@/core/notices/platformNoticeStore'
import { routeBusinessNotice, type NoticeRouteDeps } from './routeBusinessNotice'
import PlatformNoticePane from './PlatformNoticePane.vue'

beforeEach(() => {
  startSignedInHttp()
})

afterEach(() => {
  endSignedInHttp()
  document.body.innerHTML = ''
})

function notice(fields: Partial<BusinessNotice> = {}): BusinessNotice {
  return { ...readBusinessNotice({ id: 'n1', read: true }), ...fields }
}

describe('notice records', () => {
  it('rows missing fields or with bad extra read as defaults', () => {
    expect(readBusinessNotice({ id: 5, domain: ' hr ', targetExtraJson: '{bad', read: 'yes', createTime: '2026-12-16 08:00:00' })).toMatchObject({
      id: '5',
      domain: 'HR',
      title: '',
      targetExtra: {},
      read: true,
      actionRequired: false,
      createdAt: new Date('2026-12-16T00:00:00Z'),
    })
    expect(readBusinessNotice({ targetExtraJson: '{"groupChatId":"g1"}' }).targetExtra).toEqual({ groupChatId: 'g1' })
    expect(readBusinessNotice({ targetExtra: { contractNo: 'C1' } }).targetExtra).toEqual({ contractNo: 'C1' })
  })

  it.each([
    ['SO12345678', 'SO12345678'],
    ['SO20261216000123', '…000123'],
  ])('shortens %s to %s', (raw, shown) => {
    expect(shortenNumber(raw)).toBe(shown)
  })

  it('shortens numbers inside content and the number line', () => {
    expect(shortenContent('订单 SO2026121600012 已接单，编号 AB123 不变')).toBe('订单 …600012 已接单，编号 AB123 不变')
    expect(numberLine(' SO20261216000123 · · A1 ')).toBe('单号 …000123 · A1')
    expect(numberLine('')).toBe('')
  })

  it.each([
    [{ targetType: 'HR_CONTRACT', domain: 'HR' }, '查看合同'],
    [{ bizType: 'DISPUTE_OPENED', targetType: 'ORDER_DETAIL' }, '查看纠纷'],
    [{ domain: 'HR', targetType: 'ONBOARDING_PROGRESS' }, '查看进度'],
    [{ domain: 'REPORT', targetType: 'REPORT_DETAIL' }, '查看详情'],
    [{ domain: 'ORDER', targetType: 'ORDER_LIST' }, '查看订单'],
    [{ domain: 'ORDER', targetType: 'QUOTE_DETAIL' }, '查看详情'],
  ])('%j is labelled %s', (fields, label) => {
    expect(actionLabel(notice(fields as Partial<BusinessNotice>))).toBe(label)
  })
})

describe('deleting in slices', () => {
  it('250 ids go as 100, 100 and 50, and a failing slice stops the rest', async () => {
    let calls = 0
    const requests = serve({ 'POST /app/notice/deleteBatch': () => (++calls === 2 ? { code: 500, msg: '删除太频繁' } : { code: 200 }) })
    const ids = Array.from({ length: 250 }, (_, i) => String(i))
    await expect(platformNoticeRepository.deleteBatch(ids)).rejects.toThrow('删除太频繁')
    expect(requests.map((r) => (r.body as { ids: string[] }).ids.length)).toEqual([100, 100])
    calls = 10
    requests.length = 0
    await platformNoticeRepository.deleteBatch(ids)
    expect(requests.map((r) => (r.body as { ids: string[] }).ids.length)).toEqual([100, 100, 50])
  })

  it('the page query sends the domain and the unread flag only when set', async () => {
    const requests = serve({ 'GET /app/notice/page': () => ({ code: 200, rows: [], total: 0 }) })
    await platformNoticeRepository.page({ pageNum: 1, pageSize: 20 })
    await platformNoticeRepository.page({ pageNum: 2, pageSize: 20, domain: 'HR', unreadOnly: true })
    expect(requests.map((r) => r.query)).toEqual(['?pageNum=1&pageSize=20', '?pageNum=2&pageSize=20&domain=HR&readFlag=0'])
  })
})

describe('routing a notice', () => {
  function deps() {
    const seen: unknown[] = []
    const d: Partial<NoticeRouteDeps> = {
      openGroup: (id) => void seen.push(['group', id]),
      dispatch: (event, detail) => void seen.push([event, detail ?? null]),
      openSheet: (target) => void seen.push(['sheet', target]),
      markRead: async () => {},
      bump: () => {},
      info: (text) => void seen.push(['info', text]),
      error: (text) => void seen.push(['error', text]),
      openBan: (detail) => void seen.push(['ban', detail.reason]),
      blackroomDetail: async () => Promise.reject(new Error('')),
    }
    return { seen, d }
  }

  it.each([
    ['order-service with a group chat id opens the group', { receiverRole: 'ORDER_SERVICE', targetType: 'ORDER_DETAIL', targetId: 'o1', targetExtra: { groupChatId: 'g9' } }, ['group', 'g9']],
    ['an order notice for staff opens the workbench', { receiverRole: 'ORDER_SERVICE', targetType: 'ORDER_DETAIL', targetId: 'o1' }, ['bv:open-workbench-order', { orderId: 'o1' }]],
    ['the same notice for a buyer opens the order sheet', { receiverRole: 'BUYER', targetType: 'ORDER_DETAIL', targetId: 'o1' }, ['sheet', { kind: 'order', orderId: 'o1' }]],
    ['an approved applicant opens the desk', { receiverRole: 'APPLICANT', bizType: 'APPLICATION_APPROVED', targetType: 'ONBOARDING_PROGRESS' }, ['bv:open-provider-desk', { section: 'center', identityPending: true }]],
    ['the order hall', { targetType: 'PROVIDER_ORDER_HALL' }, ['bv:open-provider-desk', { section: 'hall' }]],
    ['the member centre', { targetType: 'MEMBER_CENTER' }, ['bv:open-provider-desk', { section: 'contract', contractView: 'member' }]],
    ['a deposit for a provider names the contract', { targetType: 'CONTRACT_DEPOSIT', targetExtra: { contractNo: 'HT1' } }, ['bv:open-provider-desk', { section: 'contract', contractNo: 'HT1' }]],
    ['a deposit for an applicant opens onboarding', { receiverRole: 'APPLICANT', targetType: 'CONTRACT_DEPOSIT' }, ['bv:open-provider-onboarding', null]],
    ['a report', { targetType: 'REPORT_DETAIL', targetId: 'r1' }, ['sheet', { kind: 'report', reportId: 'r1' }]],
    ['a quote', { targetType: 'QUOTE_DETAIL', targetId: 'q1' }, ['sheet', { kind: 'quote', quoteId: 'q1' }]],
    ['my orders', { targetType: 'ORDER_LIST' }, ['bv:open-my-orders', null]],
    ['HR relations without an id', { targetType: 'HR_RELATION_DETAIL' }, ['bv:open-hr-workbench', { view: 'relations' }]],
    ['a ban from the extra', { targetType: 'BAN_DETAIL', targetExtra: { scope: 'COMMUNITY', reason: '刷屏' } }, ['ban', '刷屏']],
    ['a ban without anything', { targetType: 'BLACKROOM', content: '' }, ['info', '该处理无更多明细']],
    ['an unknown target', { targetType: 'SOMETHING_NEW' }, ['info', '请前往对应业务页面查看']],
  ])('%s', async (_name, fields, expected) => {
    const { seen, d } = deps()
    await routeBusinessNotice(notice(fields as Partial<BusinessNotice>), d)
    expect(seen).toEqual([expected])
  })

  it('an order target without an id does nothing; an unread notice is marked read and bumps the revision', async () => {
    const { seen, d } = deps()
    const bump = vi.fn()
    const markRead = vi.fn(async () => {})
    await routeBusinessNotice(notice({ id: 'n7', read: false, targetType: 'ORDER_DETAIL', targetId: '' }), { ...d, bump, markRead })
    await flushPromises()
    expect(seen).toEqual([])
    expect(markRead).toHaveBeenCalledWith('n7')
    expect(bump).toHaveBeenCalledTimes(1)
  })
})

describe('the notice pane', () => {
  const row = (id: string, domain: string, extra: Record<string, unknown> = {}) => ({ id, domain, title: `<b>通知${id}</b>`, content: '内容', targetType: 'ORDER_LIST', read: false, ...extra })

  function serveNotices(list: Record<string, unknown>[], options: { failDeleteAfter?: number } = {}) {
    let deletes = 0
    return serve({
      'GET /app/notice/domainTotals': () => {
        const totals: Record<string, number> = { HR: 0, ORDER: 0, REPORT: 0 }
        for (const n of list) totals[n.domain as string] += 1
        return { code: 200, data: totals }
      },
      'GET /app/notice/unreadCounts': () => ({ code: 200, data: { total: list.filter((n) => !n.read).length, actionRequired: 0 } }),
      'GET /app/notice/page': (_r, url) => {
        const domain = url.searchParams.get('domain')
        const rows = list.filter((n) => !domain || n.domain === domain)
        return { code: 200, data: { rows, total: rows.length } }
      },
      'POST /app/notice/readAll': () => {
        for (const n of list) n.read = true
        return { code: 200 }
      },
      'POST /app/notice/deleteBatch': (request) => {
        deletes += 1
        if (options.failDeleteAfter !== undefined && deletes > options.failDeleteAfter) return { code: 500, msg: '服务繁忙' }
        const ids = new Set((JSON.parse(request.body as string) as { ids: string[] }).ids)
        list.splice(0, list.length, ...list.filter((n) => !ids.has(n.id as string)))
        return { code: 200 }
      },
    })
  }

  it('hides the tabs with one domain and asks without a domain; titles stay text', async () => {
    const requests = serveNotices([row('1', 'ORDER'), row('2', 'ORDER')])
    const wrapper = mount(PlatformNoticePane, { attachTo: document.body })
    await flushPromises()
    expect(wrapper.find('.notice-pane__tabs').exists()).toBe(false)
    expect(requests.find((r) => r.path === '/app/notice/page')?.query).toBe('?pageNum=1&pageSize=20')
    expect(wrapper.text()).toContain('<b>通知1</b>')
    expect(wrapper.find('[data-testid="notice-subtitle"]').text()).toBe('业务进度、待办与处理结果 · 2 条未读')
    wrapper.unmount()
  })

  it('marks all read and reloads through the revision', async () => {
    const list = [row('1', 'ORDER'), row('2', 'HR')]
    const requests = serveNotices(list)
    const wrapper = mount(PlatformNoticePane, { attachTo: document.body })
    await flushPromises()
    expect(wrapper.find('.notice-pane__tabs').exists()).toBe(true)
    const before = platformNoticeStore.revision
    await wrapper.findAll('button').find((b) => b.text() === '全部已读')!.trigger('click')
    await flushPromises()
    expect(requests.some((r) => r.method === 'POST' && r.path === '/app/notice/readAll')).toBe(true)
    expect(platformNoticeStore.revision).toBe(before + 1)
    expect(wrapper.find('[data-testid="notice-subtitle"]').text()).toBe('业务进度、待办与处理结果 · 全部已读')
    wrapper.unmount()
  })

  it('a delete whose later slice fails still reloads, so the deleted notices leave the list; the failure is told', async () => {
    const list = Array.from({ length: 104 }, (_, i) => row(String(i + 1), 'ORDER'))
    serveNotices(list, { failDeleteAfter: 1 })
    const errors = vi.spyOn(toast, 'error')
    const wrapper = mount(PlatformNoticePane, { attachTo: document.body })
    await flushPromises()
    // The stand-in here answers all 104 rows on one page, so all of them are selected: two slices.
    await wrapper.findAll('button').find((b) => b.text() === '管理')!.trigger('click')
    await wrapper.findAll('button').find((b) => b.text() === '全选已加载')!.trigger('click')
    await wrapper.findAll('button').find((b) => b.text().startsWith('删除'))!.trigger('click')
    await flushPromises()
    const confirm = [...document.body.querySelectorAll('button')].find((b) => b.textContent?.trim() === '删除' && b.closest('[role="alertdialog"]'))
    confirm!.click()
    await flushPromises()
    expect(errors).toHaveBeenCalledWith('服务繁忙')
    expect(list).toHaveLength(4)
    expect(wrapper.findAll('[data-testid="notice-card"]')).toHaveLength(4)
    wrapper.unmount()
  })
})
