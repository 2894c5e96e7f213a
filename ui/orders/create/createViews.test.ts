import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { flushPromises, mount } from '@vue/test-utils'
import { ApiError } from '@/core/envelope'
import { gameCatalogService, type PublicProvider, publicProviderRepository } from '@/market'
import { normalizeOrderQuote, orderQuoteRepository, type OrderQuote } from '../orderQuoteRepository'
import { packageTemplateRepository } from '../packageTemplateRepository'
import { normalizeServiceOrder } from '../serviceOrder'
import { staffCapabilitiesStore } from '../staffCapabilitiesStore'
import DispatchOrderCreateView from './DispatchOrderCreateView.vue'
import ProviderOrderCreateView from './ProviderOrderCreateView.vue'

const games = [{ id: '101', label: '星陨战场', iconUrl: '', themeColor: '#7c3aed', zones: [] }]

function staff(isStaff: boolean): void {
  vi.spyOn(staffCapabilitiesStore, 'refresh').mockResolvedValue({ staff: isStaff, roles: isStaff ? ['ORDER_SERVICE'] : [], capabilities: [] })
}

async function confirmDialog(wrapper: ReturnType<typeof mount>, text: string): Promise<void> {
  const button = wrapper.findAll('button').find((b) => b.text() === text)
  expect(button, `dialog button ${text}`).toBeTruthy()
  await button!.trigger('click')
  await flushPromises()
}

describe('order creation views', () => {
  beforeEach(() => {
    vi.spyOn(gameCatalogService, 'fetchEnabled').mockResolvedValue(games)
    vi.spyOn(publicProviderRepository, 'orderPolicy').mockResolvedValue({ acceptTimeoutHours: 24, autoConfirmHours: 72, reviewTimeoutDays: 7, payTimeoutHours: 24, homeSelfService: true, hallTimeoutMinutes: 60 })
  })
  afterEach(() => vi.restoreAllMocks())

  it.each([
    [DispatchOrderCreateView, {}],
    [DispatchOrderCreateView, { consult: true }],
    [ProviderOrderCreateView, { publicUserId: 'MP001' }],
  ])('a staff account sees only that it cannot order (%#)', async (view, props) => {
    staff(true)
    const provider = vi.spyOn(publicProviderRepository, 'publicProvider')
    const wrapper = mount(view as never, { props: props as never, attachTo: document.body })
    await flushPromises()
    expect(wrapper.text()).toBe('平台客服账号不能下单请使用个人账号下单')
    expect(provider).not.toHaveBeenCalled()
    wrapper.unmount()
  })

  it('asks on 4092 instead of showing an error, and retries with RETURN under a new request id', async () => {
    staff(false)
    vi.spyOn(orderQuoteRepository, 'returnCs').mockResolvedValue({ nickname: '小林', avatar: '', available: false, unavailableReason: '忙碌中' })
    const answer = normalizeOrderQuote({ id: 'q9', orderSource: 'HOME_CUSTOM', status: 'REQUESTED', issuerImUserId: 'im-staff' }) as OrderQuote
    const create = vi.spyOn(orderQuoteRepository, 'createRequirement').mockRejectedValueOnce(new ApiError('只有上次的客服在线', 4092)).mockResolvedValueOnce(answer)
    const wrapper = mount(DispatchOrderCreateView, { props: { consult: true }, attachTo: document.body })
    await flushPromises()
    expect(wrapper.text()).toContain('忙碌中')
    await wrapper.findAll('button').find((b) => b.text().includes('联系客服'))!.trigger('click')
    await flushPromises()
    expect(wrapper.text()).toContain('换不了别的客服')
    expect(wrapper.text()).toContain('目前只有上次为你服务的客服「小林」在线，要不要找她？')
    await confirmDialog(wrapper, '找她')
    expect(create).toHaveBeenCalledTimes(2)
    const [first, second] = create.mock.calls.map(([request]) => request)
    expect(first.csPreference).toBe('OTHER')
    expect(second.csPreference).toBe('RETURN')
    expect(second.requestId).not.toBe(first.requestId)
    expect(wrapper.emitted('open-chat')).toEqual([['im-staff']])
    wrapper.unmount()
  })

  it('orders from a provider whose hands are full only after "仍然下单"', async () => {
    staff(false)
    const pkg = { packageTemplateId: 'T1', authorizationId: 'A1', packageName: '上分教学', description: '', priceCents: 4500, durationMinutes: 60, serviceSpec: '', gameId: '101', serviceType: 'COACHING', groupId: '', groupName: '', zoneIds: [] }
    vi.spyOn(publicProviderRepository, 'publicProvider').mockResolvedValue({ displayName: '夜航星', orderFull: true, packages: [pkg] } as unknown as PublicProvider)
    const create = vi.spyOn(packageTemplateRepository, 'createDirect').mockResolvedValue(normalizeServiceOrder({ id: 'o1', totalAmount: '45.00' }))
    const wrapper = mount(ProviderOrderCreateView, { props: { publicUserId: 'MP001' }, attachTo: document.body })
    await flushPromises()
    expect(wrapper.text()).toContain('TA 手上的订单已达同时接单上限')
    const submit = () => wrapper.findAll('button').find((b) => b.text() === '创建并支付')!.trigger('click')
    await submit()
    await flushPromises()
    expect(wrapper.text()).toContain('大神接单已满')
    await confirmDialog(wrapper, '再看看')
    expect(create).not.toHaveBeenCalled()
    await submit()
    await flushPromises()
    await confirmDialog(wrapper, '仍然下单')
    expect(create).toHaveBeenCalledTimes(1)
    expect(create.mock.calls[0][0]).toMatchObject({ authorizationId: 'A1', packageTemplateId: 'T1', scheduleText: '' })
    wrapper.unmount()
  })
})
