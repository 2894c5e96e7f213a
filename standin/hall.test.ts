import { describe, expect, it } from 'vitest'
import { useStandinForTests } from './testing'

const t = useStandinForTests()

const call = t.call
const session = t.tokenFor

describe('the order hall of the stand-in', () => {
  it('lists the open orders of the provider directions, with a chat-room channel, and the first grab wins', async () => {
    const provider = await session('13800000002')
    const rows = (await call('GET', '/app/service-orders/hall', provider)).data as { id: string; gameId: string; version: number }[]
    expect(rows.length).toBe(2)
    expect(rows.every((row) => row.gameId === '104')).toBe(true)
    const channel = (await call('GET', '/app/service-orders/hall/channel', provider)).data as { groupId: string; scopes: { gameId: string; serviceType: string }[] }
    expect(channel.groupId).toBeTruthy()
    expect(channel.scopes).toEqual(expect.arrayContaining([{ gameId: '104', serviceType: 'COMPANION' }]))
    await t.control('hall-grab-by-other', { orderId: rows[0].id })
    expect((await call('POST', `/app/service-orders/${rows[0].id}/grab`, provider, { version: rows[0].version })).msg).toContain('已被其他大神接单')
    expect((await call('POST', `/app/service-orders/${rows[1].id}/grab`, provider, { version: rows[1].version })).code).toBe(200)
    expect((await call('GET', '/app/service-orders/hall', provider)).data).toEqual([])
    await call('POST', '/app/service-orders/hall/leave', provider, {})
    expect((await t.control<string[]>('hall-leaves')).length).toBe(1)
    expect((await t.control<{ balanced: boolean }>('money-audit')).balanced).toBe(true)
  })

  it('creates a self order once per request id and lets it be paid', async () => {
    const buyer = await session('13800000001')
    const body = { gameId: '101', serviceType: 'COMPANION', zoneId: '1011', packageTemplateId: 'P101C1', quantity: 1, durationText: '', scheduleText: '今晚', buyerNote: '', requestId: 'c-1' }
    const first = (await call('POST', '/app/service-orders/dispatch', buyer, body)).data as { id: string; status: string; totalAmount: string }
    expect(first).toMatchObject({ status: 'PENDING_PAYMENT', totalAmount: '30.00' })
    expect(((await call('POST', '/app/service-orders/dispatch', buyer, body)).data as { id: string }).id).toBe(first.id)
    expect((await call('POST', '/app/service-orders/dispatch', buyer, { ...body, buyerNote: 'x' })).code).toBe(409)
    const paid = await call('POST', `/app/service-orders/${first.id}/pay`, buyer, { requestId: 'pay-1', fundPassword: '123456' })
    expect((paid.data as { status: string }).status).toBe('HALL_OPEN')
    expect((await t.control<{ balanced: boolean }>('money-audit')).balanced).toBe(true)
  })

  it('splits an accepted order, shares by chat user id with a card, and reports a card held back by a block', async () => {
    const owner = await session('13800000002')
    const accounts = await t.control<{ id: string; phone: string; imUserId: string }[]>('accounts')
    const member = accounts.find((a) => a.phone === '13800000001')!
    const rows = ((await call('GET', '/app/service-orders/page?side=provider&statuses=ACCEPTED', owner)).data as { rows: { id: string; version: number; split: { slots: unknown[]; maxParts: number } | null }[] }).rows
    const order = rows[0]
    expect(order.split).toMatchObject({ slots: [], maxParts: 3 })
    expect((await call('POST', `/app/order-splits/${order.id}`, owner, { version: order.version, percents: [50, 50] })).code).toBe(400)
    const plan = (await call('POST', `/app/order-splits/${order.id}`, owner, { version: order.version, percents: [33, 33] })).data as { ownerPercent: number; slots: { slotNo: number }[] }
    expect(plan.ownerPercent).toBe(34)
    const shared = (await call('POST', `/app/order-splits/${order.id}/slots/1/share`, owner, { inviteePublicUserId: member.imUserId })).data as { cardSent: boolean; invitee: { nickname: string } }
    expect(shared).toMatchObject({ cardSent: true, invitee: { nickname: '演示用户一' } })
    await t.control('block', { userId: '13800000001', peerId: '13800000002' })
    await call('POST', `/app/order-splits/${order.id}/slots/1/reclaim`, owner, {})
    const blocked = (await call('POST', `/app/order-splits/${order.id}/slots/1/share`, owner, { inviteePublicUserId: 'OV10001' })).data as { cardSent: boolean }
    expect(blocked.cardSent).toBe(false)
  })
})
