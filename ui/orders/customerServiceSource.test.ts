// "找客服" with the orders' answers: the staff check, the open consultations of the home's custom order
// and the road each leads to, one run at a time.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { useBrowserRuntimeForTests } from '@/core/shell/fake'
import { resetStorageForTests } from '@/core/storage'
import { resetToastsForTests, toast } from '@/core/toast'
import { findCustomerService, registerCustomerServiceSource } from '@/market'
import { customerServiceSource } from './customerServiceSource'
import { normalizeOrderQuote, orderQuoteRepository, type OrderQuote } from './orderQuoteRepository'
import { staffCapabilitiesStore } from './staffCapabilitiesStore'

let release = () => {}
beforeEach(() => {
  useBrowserRuntimeForTests()
  resetStorageForTests()
  resetToastsForTests()
  release = registerCustomerServiceSource(customerServiceSource)
})

afterEach(() => {
  release()
  vi.restoreAllMocks()
})

describe('找客服', () => {
  const quote = (over: Partial<OrderQuote>): OrderQuote => ({ ...(normalizeOrderQuote({ id: 'q', status: 'REQUESTED', orderSource: 'HOME_CUSTOM' }) as OrderQuote), ...over })

  it.each([
    ['staff', true, [], 'warning', null, null],
    ['no consultation', false, [], null, null, 'customerService'],
    ['both members offline', false, [quote({ id: 'a', csOffline: true }), quote({ id: 'b', csOffline: true })], 'warning', null, 'customerService'],
    ['an online member with a chat id', false, [quote({ issuerImUserId: 'cs1' })], 'success', 'cs1', null],
    ['an online member without a chat id', false, [quote({ id: 'q9', status: 'SENT' })], null, null, 'quote'],
    ['a closed consultation only', false, [quote({ status: 'PAID' })], null, null, 'customerService'],
  ])('%s', async (_name, staff, quotes, toastKind, chatId, sheet) => {
    vi.spyOn(staffCapabilitiesStore, 'refresh').mockResolvedValue({ staff, roles: [], capabilities: [] })
    vi.spyOn(orderQuoteRepository, 'mine').mockResolvedValue(quotes)
    const shown: string[] = []
    for (const kind of ['success', 'warning', 'info', 'error'] as const) vi.spyOn(toast, kind).mockImplementation((() => shown.push(kind)) as never)
    const events: { type: string; detail: unknown }[] = []
    const listen = (event: Event) => events.push({ type: event.type, detail: (event as CustomEvent).detail })
    window.addEventListener('bv:open-c2c', listen)
    window.addEventListener('bv:open-detail-sheet', listen)
    await findCustomerService()
    window.removeEventListener('bv:open-c2c', listen)
    window.removeEventListener('bv:open-detail-sheet', listen)
    expect(shown).toEqual(toastKind ? [toastKind] : [])
    expect(events.find((event) => event.type === 'bv:open-c2c')?.detail ?? null).toBe(chatId)
    expect((events.find((event) => event.type === 'bv:open-detail-sheet')?.detail as { kind?: string } | undefined)?.kind ?? null).toBe(sheet)
  })

  it('runs once at a time for the page', async () => {
    vi.spyOn(staffCapabilitiesStore, 'refresh').mockResolvedValue({ staff: false, roles: [], capabilities: [] })
    const mine = vi.spyOn(orderQuoteRepository, 'mine').mockResolvedValue([])
    await Promise.all([findCustomerService(), findCustomerService()])
    expect(mine).toHaveBeenCalledTimes(1)
  })
})
