// @vitest-environment happy-dom
import { flushPromises } from '@vue/test-utils'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { computed, shallowRef } from 'vue'
import { ApiError } from '@/core/envelope'
import { resetToastsForTests, toast } from '@/core/toast'
import { packageTemplateRepository } from '../packageTemplateRepository'
import { normalizeServiceOrder, type ServiceOrder } from '../serviceOrder'
import { SERVICE_ORDERS_CHANGED_EVENT, serviceOrderRepository } from '../serviceOrderRepository'
import { useServiceOrderActions } from './useServiceOrderActions'

const order = (fields: Record<string, unknown> = {}): ServiceOrder => normalizeServiceOrder({ id: '41', status: 'PENDING_ACCEPT', viewerRole: 'PROVIDER', orderKind: 'COACHING', version: 3, totalAmount: '30.00', ...fields })

function start(current: ServiceOrder, answer = true) {
  const held = shallowRef<ServiceOrder | null>(current)
  const deps = {
    load: vi.fn(async () => {}),
    cardsChanged: vi.fn(),
    offerReviewGift: vi.fn(async () => null),
    onClose: vi.fn(),
    onBack: vi.fn(),
    onOpenGroup: vi.fn(),
  }
  const confirm = vi.fn(async () => answer)
  const actions = useServiceOrderActions({ order: held, providerSide: computed(() => held.value?.viewerRole === 'PROVIDER'), dialog: { confirm } as never, ...deps })
  return { held, actions, confirm, ...deps }
}

const toasts = () => toast.state.items.map((item) => [item.kind, item.message])
let changes = 0
const onChanged = () => (changes += 1)

beforeEach(() => {
  resetToastsForTests()
  changes = 0
  window.addEventListener(SERVICE_ORDERS_CHANGED_EVENT, onChanged)
})
afterEach(() => {
  window.removeEventListener(SERVICE_ORDERS_CHANGED_EVENT, onChanged)
  vi.restoreAllMocks()
})

describe('useServiceOrderActions', () => {
  it('shows the order the server answers after an action, tells the cards and the lists, and reloads', async () => {
    const { held, actions, cardsChanged, load } = start(order())
    const accepted = order({ status: 'ACCEPTED', version: 4 })
    const sent = vi.spyOn(serviceOrderRepository, 'action').mockResolvedValue(accepted)
    await actions.act('ACCEPT')
    expect(sent).toHaveBeenCalledWith(expect.objectContaining({ id: '41', version: 3 }), 'ACCEPT')
    expect(held.value).toBe(accepted)
    expect([cardsChanged.mock.calls.length, changes, load.mock.calls.length, actions.busy.value]).toEqual([1, 1, 1, false])
    expect(toasts()).toEqual([['success', '已接单，记得上传服务凭证']])
  })

  it('says why an action failed and reloads the order without telling the lists', async () => {
    const { actions, load, cardsChanged } = start(order({ status: 'ACCEPTED' }))
    vi.spyOn(serviceOrderRepository, 'action').mockRejectedValue(new ApiError('订单状态已变化'))
    await actions.act('START')
    expect(toasts()).toEqual([['error', '订单状态已变化']])
    expect([load.mock.calls.length, cardsChanged.mock.calls.length, changes]).toEqual([1, 0, 0])
  })

  it.each([
    ['confirmed', true, 1],
    ['declined', false, 0],
  ])('sends a rejection only once the warning is %s', async (_name, answer, sent) => {
    const { actions, confirm } = start(order(), answer)
    const action = vi.spyOn(serviceOrderRepository, 'action').mockResolvedValue(order({ status: 'REJECTED' }))
    await actions.act('REJECT')
    expect(confirm).toHaveBeenCalledWith(expect.objectContaining({ title: '拒绝接单', danger: true }))
    expect(action).toHaveBeenCalledTimes(sent)
  })

  it.each([
    ['a readable amount', order({ viewerRole: 'BUYER', status: 'PENDING_PAYMENT' }), true, 0],
    ['an amount nobody can read', order({ viewerRole: 'BUYER', status: 'PENDING_PAYMENT', totalAmount: 'abc' }), false, 1],
  ])('asks for the password to pay %s, else asks the server again', async (_name, current, opened, reloads) => {
    const { actions, load } = start(current)
    await actions.act('PAY')
    expect(actions.payOpen.value).toBe(opened)
    expect(load).toHaveBeenCalledTimes(reloads)
  })

  it('shows a payment whose answer never came as being confirmed, not as failed', async () => {
    const { actions, load, cardsChanged } = start(order({ viewerRole: 'BUYER', status: 'PENDING_PAYMENT' }))
    vi.spyOn(packageTemplateRepository, 'pay').mockRejectedValue(new ApiError('timeout', -1, { outcomeUnknown: true }))
    await actions.onPay('123456')
    expect(toasts()).toEqual([['info', '支付结果确认中，已刷新订单状态']])
    expect([load.mock.calls.length, cardsChanged.mock.calls.length, changes]).toEqual([1, 1, 1])
  })

  it.each([
    ['a good review of a provider', 5, 'p9', true],
    ['a middling review', 3, 'p9', false],
    ['a good review without a provider', 5, '', false],
  ])('after %s offers a thank-you gift: %s', async (_name, rating, providerUserId, offered) => {
    const { actions, confirm, offerReviewGift } = start(order({ viewerRole: 'BUYER', status: 'REVIEW', providerUserId, masterName: '阿九' }))
    vi.spyOn(serviceOrderRepository, 'action').mockResolvedValue(order({ viewerRole: 'BUYER', status: 'COMPLETED' }))
    await actions.onReview({ rating, reviewText: '好' })
    await flushPromises()
    expect(confirm).toHaveBeenCalledTimes(offered ? 1 : 0)
    expect(offerReviewGift.mock.calls).toEqual(offered ? [[{ orderId: '41', providerName: '阿九' }]] : [])
    expect(toasts()).toEqual(offered ? [] : [['success', '评价已提交']])
  })

  it('joins the order group first when the order has none yet, then opens it', async () => {
    const { actions, held, onOpenGroup } = start(order({ viewerRole: 'BUYER', orderSource: 'EXTERNAL_CHANNEL', providerUserId: 'p9' }))
    vi.spyOn(serviceOrderRepository, 'joinOrderGroup').mockResolvedValue(order({ groupChatId: 'g41' }))
    await actions.enterGroup()
    expect(held.value?.groupChatId).toBe('g41')
    expect(onOpenGroup).toHaveBeenCalledWith('g41')
  })
})
