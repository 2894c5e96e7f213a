// @vitest-environment node
// The order and gift clients against the stand-in: versions refuse stale writes, money moves through the
// ledger exactly once per request id (a lost answer included), and the tabs the client asks for hold the
// seeded orders of both demo accounts.
import { beforeEach, describe, expect, it } from 'vitest'
import { useStandinForTests } from './testing'
import { storage, StorageKeys } from '../ui/core/storage'
import { isOutcomeUnknown } from '../ui/core/envelope'
import { serviceOrderRepository } from '../ui/orders/serviceOrderRepository'
import { packageTemplateRepository } from '../ui/orders/packageTemplateRepository'
import { orderListQuery, orderTabs } from '../ui/orders/serviceOrderRules'
import { giftRepository } from '../ui/wallet/gifts/giftRepository'

const lab = useStandinForTests()
const control = lab.control
const DEMO1 = '1790000000000000001'
const DEMO2 = '1790000000000000002'

async function signIn(userId: string): Promise<void> {
  await lab.storeSession(userId)
  storage.set(StorageKeys.activeUserId, userId)
}

async function balances(): Promise<{ balanced: boolean; balances: Record<string, number> }> {
  return control('money-audit')
}

beforeEach(async () => {
  await control('reset')
  giftRepository.invalidate()
})

describe('stand-in orders', () => {
  it.each([
    [DEMO1, false],
    [DEMO2, true],
  ])('seeds an order in every tab of %s', async (userId, providerSide) => {
    await signIn(userId)
    for (const tab of orderTabs(providerSide)) {
      const page = await serviceOrderRepository.page({ providerSide, ...orderListQuery(tab.key, providerSide) })
      expect(page.rows.length, tab.key).toBeGreaterThan(0)
    }
    const counts = await serviceOrderRepository.statusCounts(providerSide)
    expect(Object.values(counts).reduce((a, b) => a + b, 0)).toBeGreaterThan(6)
  })

  it('refuses a stale version and changes nothing', async () => {
    await signIn(DEMO2)
    const waiting = (await serviceOrderRepository.page({ providerSide: true, statuses: ['WAITING_ACCEPT'] })).rows[0]
    await expect(serviceOrderRepository.action({ ...waiting, version: waiting.version - 1 }, 'ACCEPT')).rejects.toThrow('订单已更新')
    expect((await serviceOrderRepository.serviceOrderDetail(waiting.id)).status).toBe('WAITING_ACCEPT')
    const accepted = await serviceOrderRepository.action(waiting, 'ACCEPT')
    expect([accepted.status, accepted.version]).toEqual(['ACCEPTED', waiting.version + 1])
    const other = (await serviceOrderRepository.page({ providerSide: true, statuses: ['WAITING_ACCEPT'] })).rows[0]
    await expect(serviceOrderRepository.action(other, 'ACCEPT')).rejects.toMatchObject({ code: 4291 })
  })

  it('charges a lost pay answer once and keeps the ledger balanced', async () => {
    await signIn(DEMO1)
    const pending = (await serviceOrderRepository.page({ providerSide: false, statuses: ['PENDING_PAYMENT'] })).rows[0]
    const before = (await balances()).balances[`consumption:${DEMO1}`]
    await control('lose-answer', { path: `/app/service-orders/${pending.id}/pay` })
    const lost = await packageTemplateRepository.pay(pending, '123456').catch((error: unknown) => error)
    expect(isOutcomeUnknown(lost)).toBe(true)
    const retried = await packageTemplateRepository.pay(pending, '123456')
    expect(retried.status).toBe('HALL_OPEN')
    const after = await balances()
    expect(before - after.balances[`consumption:${DEMO1}`]).toBe(pending.totalCents)
    expect(after.balanced).toBe(true)
  })

  it('keeps at most 9 proofs per phase and withdraws a dispute by its version', async () => {
    await signIn(DEMO2)
    const accepted = (await serviceOrderRepository.page({ providerSide: true, statuses: ['ACCEPTED'] })).rows[0]
    const uploads = lab.standin.state.services.get('uploads') as Map<string, unknown>
    const ids = Array.from({ length: 10 }, (_, i) => `p${i}`)
    for (const id of ids) uploads.set(id, { ossId: id, fileName: `${id}.png`, contentType: 'image/png', bytes: Buffer.from('x') })
    await expect(serviceOrderRepository.uploadProof(accepted, 'START', ids)).rejects.toThrow('最多 9 张')
    const proved = await serviceOrderRepository.uploadProof(accepted, 'START', ids.slice(0, 2))
    expect(proved.proofs.filter((proof) => proof.mine)).toHaveLength(2)

    await serviceOrderRepository.openDispute(proved.id, { reason: '老板不上线', description: '老板不上线', evidenceOssIds: [] })
    const disputed = await serviceOrderRepository.serviceOrderDetail(proved.id)
    expect(disputed.status).toBe('DISPUTE')
    expect(disputed.dispute?.canCancel).toBe(true)
    await expect(serviceOrderRepository.cancelDispute({ id: disputed.dispute!.id, version: 0 }, '误会')).rejects.toThrow()
    await serviceOrderRepository.cancelDispute(disputed.dispute!, '误会')
    expect((await serviceOrderRepository.serviceOrderDetail(proved.id)).status).toBe('ACCEPTED')
  })

  it('refunds a cancelled paid order into the buyer account', async () => {
    await signIn(DEMO1)
    const waiting = (await serviceOrderRepository.page({ providerSide: false, excludeStatuses: ['PENDING_PAYMENT'] })).rows.find((o) => o.status === 'WAITING_ACCEPT')!
    const before = (await balances()).balances[`consumption:${DEMO1}`]
    const cancelled = await serviceOrderRepository.action(waiting, 'CANCEL')
    expect(cancelled.status).toBe('CANCELLED')
    expect((await balances()).balances[`consumption:${DEMO1}`] - before).toBe(waiting.totalCents)
  })
})

describe('stand-in gifts', () => {
  it('lists six gifts with pictures and animations', async () => {
    await signIn(DEMO1)
    const gifts = await giftRepository.list()
    expect(gifts.length).toBeGreaterThanOrEqual(6)
    expect(gifts.filter((gift) => gift.svgaUrl).length).toBeGreaterThanOrEqual(2)
  })

  it('replays a repeated request id and reports a charged gift without payload', async () => {
    await signIn(DEMO1)
    const input = { giftId: '3', receiverImUserId: DEMO2, scene: 'c2c' as const, fundPassword: '123456', requestId: 'r-1', conversationId: `c2c_${DEMO2}` }
    const income = async () => (await balances()).balances[`income:${DEMO2}`]
    const before = await income()
    const first = await giftRepository.send(input)
    const again = await giftRepository.send(input)
    expect(again.giftNo).toBe(first.giftNo)
    expect((await income()) - before).toBe(1000)
    await control('gift-payload-empty', { times: 1 })
    await expect(giftRepository.send({ ...input, requestId: 'r-2' })).rejects.toThrow('礼物已扣款，但服务端未返回消息载荷，请联系客服')
    expect((await income()) - before).toBe(2000)
  })

  it('sends one review gift per order and hands the provider its effect', async () => {
    await signIn(DEMO1)
    const review = (await serviceOrderRepository.page({ providerSide: false, statuses: ['REVIEW'] })).rows[0]
    await serviceOrderRepository.action(review, 'REVIEW', { rating: 5, reviewText: '很好' })
    const sent = await giftRepository.sendForOrder({ orderId: review.id, giftId: '4', requestId: `order-${review.id}-1`, fundPassword: '123456' })
    expect(sent.giftName).toBe('比心')
    await expect(giftRepository.sendForOrder({ orderId: review.id, giftId: '4', requestId: `order-${review.id}-2`, fundPassword: '123456' })).rejects.toThrow('送过礼物')
    await signIn(DEMO2)
    const effects = await giftRepository.pendingOrderEffects()
    expect(effects).toEqual([expect.objectContaining({ giftNo: sent.giftNo, rating: 5, senderName: '演示用户一' })])
    await giftRepository.markOrderEffectsShown([sent.giftNo])
    expect(await giftRepository.pendingOrderEffects()).toEqual([])
  })
})
