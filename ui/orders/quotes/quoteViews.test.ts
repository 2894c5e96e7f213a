import { afterEach, describe, expect, it, vi } from 'vitest'
import { flushPromises, mount } from '@vue/test-utils'
import { gameCatalogService } from '@/market'
import { normalizeOrderQuote, orderQuoteRepository, type OrderQuote } from '../orderQuoteRepository'
import ServiceOrderList from '../components/ServiceOrderList.vue'
import OrderWorkbenchQuotes from './OrderWorkbenchQuotes.vue'
import OrderQuoteDetailView from './OrderQuoteDetailView.vue'
import FundPasswordDialog from '@/core/components/FundPasswordDialog.vue'

const q = (fields: Record<string, unknown>) => normalizeOrderQuote({ id: 'q1', ...fields }) as OrderQuote

describe('the quote list', () => {
  afterEach(() => vi.restoreAllMocks())

  it('shows texts only, the consultation foot and a reception button for waiting consultations', async () => {
    vi.spyOn(gameCatalogService, 'catalogMap').mockResolvedValue(new Map())
    vi.spyOn(orderQuoteRepository, 'issued').mockResolvedValue([
      q({ id: 'a', orderSource: 'HOME_CUSTOM', status: 'REQUESTED', viewerRole: 'ISSUER', gameName: '星陨战场', buyerName: '<b>买家</b>' }),
      q({ id: 'b', orderSource: 'CUSTOM_ORDER', status: 'EXPIRED', viewerRole: 'ISSUER', title: '<img src=x>', amount: '5.00' }),
    ])
    const wrapper = mount(OrderWorkbenchQuotes, { props: { issuerSide: true, orderStaff: true } })
    await flushPromises()
    const cards = wrapper.findAll('.quote-list__card')
    expect(cards).toHaveLength(2)
    expect(cards[0].text()).toContain('找客服咨询 · 还没发单')
    expect(cards[0].text()).toContain('<b>买家</b>')
    expect(cards[0].find('button').text()).toBe('接待')
    expect(cards[1].classes()).toContain('is-ended')
    expect(cards[1].text()).toContain('<img src=x>')
    expect(wrapper.find('img[src="x"]').exists()).toBe(false)
    wrapper.unmount()
  })

  it('drops a stale answer and keeps rows on a failed quiet reload', async () => {
    vi.spyOn(gameCatalogService, 'catalogMap').mockResolvedValue(new Map())
    let slow: (list: OrderQuote[]) => void = () => {}
    const mine = vi.spyOn(orderQuoteRepository, 'mine')
      .mockImplementationOnce(() => new Promise((resolve) => (slow = resolve)))
      .mockResolvedValueOnce([q({ id: 'new', title: '新的', viewerRole: 'BUYER' })])
      .mockRejectedValueOnce(new Error('down'))
    const wrapper = mount(OrderWorkbenchQuotes, { props: { issuerSide: false } })
    await (wrapper.vm as unknown as { refresh(): Promise<void> }).refresh()
    slow([q({ id: 'old', title: '旧的', viewerRole: 'BUYER' })])
    await flushPromises()
    expect(wrapper.text()).toContain('新的')
    expect(wrapper.text()).not.toContain('旧的')
    await (wrapper.vm as unknown as { refresh(): Promise<void> }).refresh()
    expect(mine).toHaveBeenCalledTimes(3)
    expect(wrapper.text()).toContain('新的')
    wrapper.unmount()
  })
})

describe('the order list\'s quote panel', () => {
  afterEach(() => vi.restoreAllMocks())

  it.each([
    [false, '我的报价', '返回我买的服务', 'mine'],
    [true, '已发报价', '返回我的接单', 'issued'],
  ] as const)('provider side %s: "%s" shows the quote list until "%s"', async (providerSide, open, back, call) => {
    vi.spyOn(gameCatalogService, 'catalogMap').mockResolvedValue(new Map())
    const loaded = vi.spyOn(orderQuoteRepository, call).mockResolvedValue([q({ id: 'a', title: '周末开黑', viewerRole: providerSide ? 'ISSUER' : 'BUYER' })])
    const source = { page: async () => ({ rows: [], nextCursor: '' }), statusCounts: async () => ({}) }
    const wrapper = mount(ServiceOrderList, { props: { providerSide, source } })
    await flushPromises()
    const toggle = wrapper.get('[data-testid="order-list-quotes"]')
    expect(toggle.text()).toBe(open)
    await toggle.trigger('click')
    await flushPromises()
    await flushPromises()
    expect(loaded).toHaveBeenCalled()
    expect(wrapper.text()).toContain('周末开黑')
    expect(wrapper.find('[data-testid="order-list-empty"]').exists()).toBe(false)
    expect(toggle.text()).toBe(back)
    await toggle.trigger('click')
    expect(wrapper.find('[data-testid="order-list-empty"]').exists()).toBe(true)
    wrapper.unmount()
  })
})

describe('paying a quote', () => {
  afterEach(() => vi.restoreAllMocks())

  it('a retry after a lost answer keeps the request id even when the buyer edited the note', async () => {
    const sent = q({ id: 'q9', orderSource: 'CUSTOM_ORDER', status: 'SENT', viewerRole: 'BUYER', amount: '12.30', version: 3 })
    vi.spyOn(orderQuoteRepository, 'detail').mockResolvedValue(sent)
    const pay = vi.spyOn(orderQuoteRepository, 'pay')
      .mockRejectedValueOnce(new Error('timeout'))
      .mockResolvedValueOnce({ id: 'o1' } as Awaited<ReturnType<typeof orderQuoteRepository.pay>>)
    const wrapper = mount(OrderQuoteDetailView, { props: { quoteId: 'q9' } })
    await flushPromises()
    const password = wrapper.findComponent(FundPasswordDialog)
    await wrapper.find('textarea').setValue('晚上八点开')
    password.vm.$emit('submit', '123456')
    await flushPromises()
    await wrapper.find('textarea').setValue('改成九点开')
    password.vm.$emit('submit', '123456')
    await flushPromises()
    expect(pay).toHaveBeenCalledTimes(2)
    const [first, second] = pay.mock.calls.map(([, payment]) => payment)
    expect(second.buyerNote).toBe('改成九点开')
    expect(second.requestId).toBe(first.requestId)
    wrapper.unmount()
  })
})
