import { describe, expect, it, vi } from 'vitest'
import { normalizeOrderQuote, type OrderQuote } from '@/orders'
import { createConsultationReception, type ReceptionDeps } from './consultationReception'

const waiting = normalizeOrderQuote({ id: 'q1', status: 'REQUESTED', orderSource: 'HOME_CUSTOM' }) as OrderQuote

function setup(over: Partial<ReceptionDeps> = {}) {
  let open = 'buyer'
  const deps = {
    isOrderService: () => true,
    isOfficialPeer: () => false,
    openPeer: () => open,
    consultWith: vi.fn(async () => waiting),
    accept: vi.fn(async (quote: OrderQuote) => ({ ...quote, csAcceptedTime: 'now' })),
    removeAwaiting: vi.fn(),
    bumpNoticeRevision: vi.fn(),
    notify: { success: vi.fn(), error: vi.fn() },
    dispatch: vi.fn(),
  }
  Object.assign(deps, over)
  return { deps, reception: createConsultationReception(deps), setOpen: (peer: string) => (open = peer) }
}

describe('consultation reception', () => {
  it('accepts a waiting consultation once when the user opens the chat', async () => {
    const t = setup()
    await t.reception.opened('buyer')
    expect(t.deps.accept).toHaveBeenCalledTimes(1)
    expect(t.deps.removeAwaiting).toHaveBeenCalledWith('buyer')
    expect(t.deps.notify.success).toHaveBeenCalledWith('已接待，欢迎语已发给对方')
    expect(t.reception.consultation?.csAcceptedTime).toBe('now')
    expect((t.deps.dispatch.mock.calls[0] as unknown as [Event])[0].type).toBe('bv:order-quotes-changed')
  })

  it('accepts nothing when the user switched away before the lookup answered', async () => {
    let answer: (quote: OrderQuote) => void = () => {}
    const t = setup({ consultWith: vi.fn(() => new Promise<OrderQuote | null>((resolve) => (answer = resolve))) })
    const opening = t.reception.opened('buyer')
    t.setOpen('someone-else')
    answer(waiting)
    await opening
    expect(t.deps.accept).not.toHaveBeenCalled()
  })

  it.each([
    ['an accepted consultation', { consultWith: vi.fn(async () => ({ ...waiting, csAcceptedTime: 'before' })) }],
    ['no consultation', { consultWith: vi.fn(async () => null) }],
    ['a failed lookup', { consultWith: vi.fn(async () => Promise.reject(new Error('x'))) }],
  ])('%s only leaves the waiting list', async (_name, over) => {
    const t = setup(over)
    await t.reception.opened('buyer')
    expect(t.deps.accept).not.toHaveBeenCalled()
    expect(t.deps.removeAwaiting).toHaveBeenCalledWith('buyer')
  })

  it('does not look up for non-staff users or official peers', async () => {
    const t = setup({ isOrderService: () => false })
    await t.reception.opened('buyer')
    expect(t.deps.consultWith).not.toHaveBeenCalled()
  })

  it('shows the failure of the acceptance', async () => {
    const t = setup({ accept: vi.fn(async () => Promise.reject(new Error(''))) })
    await t.reception.opened('buyer')
    expect(t.deps.notify.error).toHaveBeenCalledWith('接待咨询失败')
  })
})
