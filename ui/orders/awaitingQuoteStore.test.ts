import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { deferred } from '@/core/testSupport'
import { nextTick } from 'vue'
import { awaitingQuoteStore } from './awaitingQuoteStore'
import { normalizeOrderQuote, orderQuoteRepository, type OrderQuote } from './orderQuoteRepository'
import { staffCapabilitiesStore } from './staffCapabilitiesStore'

const waiting = (id: string, buyer: string, fields: Record<string, unknown> = {}) =>
  normalizeOrderQuote({ id, buyerImUserId: buyer, status: 'REQUESTED', orderSource: 'HOME_CUSTOM', ...fields }) as OrderQuote


describe('awaitingQuoteStore', () => {
  beforeEach(() => {
    awaitingQuoteStore.reset()
    staffCapabilitiesStore.reset()
  })
  afterEach(() => vi.restoreAllMocks())

  it('maps each unaccepted consultation with a buyer to its id', async () => {
    staffCapabilitiesStore.bindAccount('')
    vi.spyOn(staffCapabilitiesStore.isOrderService, 'value', 'get').mockReturnValue(true)
    vi.spyOn(orderQuoteRepository, 'awaitingAccept').mockResolvedValue([
      waiting('q1', 'b1'),
      waiting('q2', ''),
      waiting('q3', 'b3', { csAcceptedTime: '2026-12-01 10:00:00' }),
      waiting('q4', 'b4', { parentQuoteId: 'q0' }),
    ])
    await awaitingQuoteStore.refresh()
    expect([...awaitingQuoteStore.quoteByPeer]).toEqual([['b1', 'q1']])
    expect(awaitingQuoteStore.awaiting(' b1 ')).toBe(true)
    awaitingQuoteStore.remove('b1')
    expect(awaitingQuoteStore.awaiting('b1')).toBe(false)
  })

  it('runs one refresh at a time and exactly one queued re-run', async () => {
    vi.spyOn(staffCapabilitiesStore.isOrderService, 'value', 'get').mockReturnValue(true)
    const first = deferred<OrderQuote[]>()
    const load = vi.spyOn(orderQuoteRepository, 'awaitingAccept').mockReturnValueOnce(first.promise).mockResolvedValue([waiting('q2', 'b2')])
    const running = awaitingQuoteStore.refresh()
    void awaitingQuoteStore.refresh()
    void awaitingQuoteStore.refresh()
    first.resolve([waiting('q1', 'b1')])
    await running
    expect(load).toHaveBeenCalledTimes(2)
    expect([...awaitingQuoteStore.quoteByPeer.keys()]).toEqual(['b2'])
  })

  it('drops an answer that arrives after the role went away, and keeps the marks on failure', async () => {
    let role = true
    vi.spyOn(staffCapabilitiesStore.isOrderService, 'value', 'get').mockImplementation(() => role)
    const answer = deferred<OrderQuote[]>()
    vi.spyOn(orderQuoteRepository, 'awaitingAccept').mockReturnValueOnce(answer.promise).mockRejectedValueOnce(new Error('down'))
    const running = awaitingQuoteStore.refresh()
    role = false
    answer.resolve([waiting('q1', 'b1')])
    await running
    expect(awaitingQuoteStore.quoteByPeer.size).toBe(0)

    role = true
    vi.spyOn(orderQuoteRepository, 'awaitingAccept').mockResolvedValueOnce([waiting('q1', 'b1')]).mockRejectedValueOnce(new Error('down'))
    await awaitingQuoteStore.refresh()
    await awaitingQuoteStore.refresh()
    expect(awaitingQuoteStore.awaiting('b1')).toBe(true)
  })

  it('refreshes once, 800 ms after the last of several soon-calls', async () => {
    vi.useFakeTimers()
    try {
      vi.spyOn(staffCapabilitiesStore.isOrderService, 'value', 'get').mockReturnValue(true)
      const load = vi.spyOn(orderQuoteRepository, 'awaitingAccept').mockResolvedValue([])
      awaitingQuoteStore.refreshSoon()
      vi.advanceTimersByTime(500)
      awaitingQuoteStore.refreshSoon()
      vi.advanceTimersByTime(799)
      expect(load).not.toHaveBeenCalled()
      vi.advanceTimersByTime(1)
      await nextTick()
      expect(load).toHaveBeenCalledTimes(1)
    } finally {
      vi.useRealTimers()
    }
  })
})
