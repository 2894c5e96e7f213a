import { describe, expect, it, vi } from 'vitest'
import { normalizeOrderQuote, type OrderQuote } from '@/orders'
import { createConsultationFlows, type ConsultationFlowDeps } from './consultationFlows'

const consult = (fields: Record<string, unknown> = {}) => normalizeOrderQuote({ id: 'q1', orderSource: 'HOME_CUSTOM', status: 'REQUESTED', ...fields }) as OrderQuote

function setup(loaded: OrderQuote | null, over: Partial<ConsultationFlowDeps> = {}) {
  let current = loaded
  const deps = {
    consultation: () => current,
    lookup: vi.fn(async () => current),
    forget: vi.fn(() => (current = null)),
    cancel: vi.fn(async () => ({})),
    isOrderService: () => false,
    isProvider: () => false,
    confirm: vi.fn(async () => true),
    notify: { success: vi.fn(), warning: vi.fn(), error: vi.fn() },
    quotesChanged: vi.fn(),
  }
  Object.assign(deps, over)
  return { deps, flows: createConsultationFlows(deps) }
}

describe('consultation flows of the private chat', () => {
  it('shows the summary of a consultation that sent orders', () => {
    expect(setup(consult({ sentCount: 3, paidCount: 1, pendingCount: 2 })).flows.summary()).toBe('本次咨询已发 3 单 · 已付 1 · 待付款 2')
    expect(setup(consult()).flows.summary()).toBe('')
  })

  it.each([
    [consult({ pendingCount: 2 }), '还没付款的 2 单会一并作废，已付款的订单不受影响；买家之后再点「找客服」会重新分配客服。'],
    [consult({ status: 'SENT', pendingCount: 0 }), '还没付款的 1 单会一并作废，已付款的订单不受影响；买家之后再点「找客服」会重新分配客服。'],
    [consult(), '买家之后再点「找客服」会重新分配客服。'],
  ])('asks before ending a consultation: %#', async (quote, message) => {
    const { deps, flows } = setup(quote)
    await flows.endConsultation()
    expect(deps.confirm).toHaveBeenCalledWith(expect.objectContaining({ title: '结束这次咨询？', message, confirmText: '结束咨询', cancelText: '再想想', danger: true }))
    expect(deps.cancel).toHaveBeenCalledTimes(1)
    expect(deps.forget).toHaveBeenCalled()
    expect(deps.notify.success).toHaveBeenCalledWith('已结束咨询')
  })

  it('looks the consultation up again when ending fails', async () => {
    const { deps, flows } = setup(consult(), { cancel: vi.fn(async () => Promise.reject(new Error(''))) })
    await flows.endConsultation()
    expect(deps.notify.error).toHaveBeenCalledWith('结束咨询失败')
    expect(deps.lookup).toHaveBeenCalled()
  })

  it.each([
    ['a plain user without consultation', null, false, false, '这次咨询已经结束', false],
    ['a consultation that already sent', consult({ status: 'SENT' }), false, false, '这次咨询已发出过订单，请等买家付款或先结束咨询后再发', false],
    ['a provider', null, false, true, null, true],
    ['staff without consultation', null, true, false, null, true],
    ['staff in a consultation', consult(), true, false, null, true],
  ])('opens the order dialog for %s', async (_name, quote, staff, provider, warning, opens) => {
    const { deps, flows } = setup(quote, { isOrderService: () => staff, isProvider: () => provider })
    await flows.openOrderDialog(true)
    if (warning) expect(deps.notify.warning).toHaveBeenCalledWith(warning)
    expect(flows.dialog.open).toBe(opens)
    if (opens) expect(flows.dialog).toMatchObject({ packageMode: true, orderService: staff && !quote })
  })
})
