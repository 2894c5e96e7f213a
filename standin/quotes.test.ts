import { describe, expect, it } from 'vitest'
import { useStandinForTests } from './testing'

const t = useStandinForTests()

const call = t.call
const session = t.tokenFor

describe('quotes of the stand-in', () => {
  it('seeds an open consultation of 13800000001 with quotes in every status', async () => {
    const buyer = await session('13800000001')
    const mine = (await call('GET', '/app/order-quotes/mine', buyer)).data as { status: string; orderSource: string; children: unknown[]; sentCount: number }[]
    expect(new Set(mine.map((q) => q.status))).toEqual(new Set(['REQUESTED', 'PAID', 'EXPIRED', 'SENT']))
    const consult = mine.find((q) => q.orderSource === 'HOME_CUSTOM')!
    expect(consult.children).toHaveLength(2)
    expect(consult.sentCount).toBe(2)
    expect((await call('GET', '/app/order-quotes/policy', buyer)).data).toEqual({ minAmount: '1.00', maxAmount: '50000.00', expireHours: 24 })
  })

  it('replays a repeated consultation request and refuses its id with another body', async () => {
    await t.control('home-roles', { phone: '13800000002', roles: ['ORDER_SERVICE'] })
    const buyer = await session('13800000001')
    const body = { gameId: '102', serviceType: 'COACHING', requirement: '', requestId: 'r-1', csPreference: 'RETURN' }
    const first = await call('POST', '/app/order-quotes/requirements', buyer, body)
    const again = await call('POST', '/app/order-quotes/requirements', buyer, body)
    expect(first.code).toBe(200)
    expect(again.data).toEqual(first.data)
    expect((await call('POST', '/app/order-quotes/requirements', buyer, { ...body, gameId: '103' })).code).toBe(409)
  })

  it('answers 4092 when another member is asked for and only the last one is online', async () => {
    await t.control('home-roles', { phone: '13800000002', roles: ['ORDER_SERVICE'] })
    const buyer = await session('13800000001')
    const answer = await call('POST', '/app/order-quotes/requirements', buyer, { gameId: '101', serviceType: 'COMPANION', requirement: '', requestId: 'r-2', csPreference: 'OTHER' })
    expect(answer.code).toBe(4092)
    expect(answer.msg).toContain('演示用户二')
  })

  it('lets staff send a custom order the buyer pays once, and books it through the ledger', async () => {
    await t.control('home-roles', { phone: '13800000002', roles: ['ORDER_SERVICE'] })
    const staff = await session('13800000002')
    const buyer = await session('13800000001')
    const bad = await call('POST', '/app/order-quotes/direct', staff, { buyerPublicUserId: 'OV10001', gameId: '101', serviceType: 'COMPANION', zoneId: '1011', requestId: 'd-0', title: '陪玩', description: '', amount: '0.50' })
    expect(bad.msg).toBe('金额范围为 1.00 ~ 50000.00')
    const sent = (await call('POST', '/app/order-quotes/direct', staff, { buyerPublicUserId: 'OV10001', gameId: '101', serviceType: 'COMPANION', zoneId: '1011', requestId: 'd-1', title: '陪玩', description: '', amount: '88.50' })).data as { id: string; version: number; amount: string; parentQuoteId: string }
    expect(sent).toMatchObject({ amount: '88.50' })
    expect(sent.parentQuoteId).toBeTruthy()
    const pay = { requestId: 'p-1', fundPassword: '123456', version: sent.version, buyerNote: '', scheduleText: '' }
    const paid = await call('POST', `/app/order-quotes/${sent.id}/pay`, buyer, pay)
    expect(paid.code).toBe(200)
    expect(await call('POST', `/app/order-quotes/${sent.id}/pay`, buyer, pay)).toEqual(paid)
    expect(await call('POST', `/app/order-quotes/${sent.id}/pay`, buyer, { ...pay, buyerNote: '改了备注' })).toEqual(paid)
    const states = (await call('GET', `/app/order-quotes/card-states?ids=${sent.id},nope`, buyer)).data
    expect(states).toEqual([{ quoteId: sent.id, status: 'PAID' }])
    const audit = await t.control<{ balanced: boolean }>('money-audit')
    expect(audit.balanced).toBe(true)
  })

  it('answers card states the control sets, holds answers back on request and forgets it all on reset', async () => {
    const buyer = await session('13800000001')
    const seeded = ((await call('GET', '/app/order-quotes/mine', buyer)).data as { id: string; status: string }[]).find((q) => q.status === 'SENT')!
    await t.control('card-states', { quotes: { [seeded.id]: 'paid', 'Q-unknown': 'CANCELLED' }, splits: { 'O-1/2': 'ACCEPTED' } })
    expect((await call('GET', `/app/order-quotes/card-states?ids=${seeded.id},Q-unknown,nope`, buyer)).data).toEqual([
      { quoteId: seeded.id, status: 'PAID' },
      { quoteId: 'Q-unknown', status: 'CANCELLED' },
    ])
    const cards = { cards: [{ orderId: 'O-1', slotNo: 2 }, { orderId: 'O-1', slotNo: 3 }] }
    expect((await call('POST', '/app/order-splits/card-states', buyer, cards)).data).toEqual([{ state: 'ACCEPTED' }, { state: 'ORDER_CLOSED' }])

    await t.control('card-states', { delayMs: 400, times: 1 })
    const started = Date.now()
    await call('POST', '/app/order-splits/card-states', buyer, cards)
    const held = Date.now() - started
    const next = Date.now()
    await call('POST', '/app/order-splits/card-states', buyer, cards)
    expect(held).toBeGreaterThanOrEqual(380)
    expect(Date.now() - next).toBeLessThan(held)

    await t.control('reset')
    expect((await call('GET', `/app/order-quotes/card-states?ids=${seeded.id},Q-unknown`, buyer)).data).toEqual([{ quoteId: seeded.id, status: 'SENT' }])
  })
})
