import { afterEach, describe, expect, it, vi } from 'vitest'
import { ApiError } from '@/core/envelope'
import { closeGiftPicker, giftPickerSlot } from './giftRequests'
import { giftRepository, type GiftItem, type GiftSendResult } from './giftRepository'
import { openOrderReviewGift, resetOrderReviewGiftIds } from './orderReviewGift'

const gift = (id: string): GiftItem => ({ id, giftCode: id, name: `礼物${id}`, pngUrl: '', svgaUrl: '', assetKind: 'PNG', priceCents: 100 })
const paid: GiftSendResult = { giftNo: 'GO1', giftName: '礼物', totalCents: 100, customElemData: '' }

afterEach(() => {
  closeGiftPicker()
  resetOrderReviewGiftIds()
  vi.restoreAllMocks()
})

/** One attempt: the order and gift paid for, and whether the server's answer arrives. */
type Attempt = [orderId: string, giftId: string, answer: 'lost' | 'refused' | 'paid']

/** Runs the attempts through the picker of each order, as the user would, and answers the request ids sent. */
async function requestIdsOf(attempts: Attempt[]): Promise<string[]> {
  const ids: string[] = []
  let clock = 1_700_000_000_000
  let answer: Attempt[2] = 'paid'
  vi.spyOn(giftRepository, 'sendForOrder').mockImplementation(async (input) => {
    ids.push(input.requestId)
    if (answer === 'lost') throw new ApiError('送出礼物失败', -1, { outcomeUnknown: true })
    if (answer === 'refused') throw new ApiError('这一单已经送过礼物了', 400)
    return paid
  })
  let openFor = ''
  for (const [orderId, giftId, outcome] of attempts) {
    if (giftPickerSlot.value === null || openFor !== orderId) void openOrderReviewGift({ orderId, providerName: '大神' }, () => (clock += 1))
    openFor = orderId
    answer = outcome
    await giftPickerSlot.value!.request.send(gift(giftId), '123456').catch(() => undefined)
    if (outcome === 'paid') closeGiftPicker()
  }
  return ids
}

describe('the thank-you gift of a reviewed order', () => {
  it.each<[string, Attempt[], [number, number, boolean][]]>([
    ['the same gift retried after a lost answer keeps its id', [['8001', '4', 'lost'], ['8001', '4', 'paid']], [[0, 1, true]]],
    ['another gift tried in between leaves the lost one its id', [['8001', '4', 'lost'], ['8001', '1', 'refused'], ['8001', '4', 'paid']], [[0, 2, true], [0, 1, false]]],
    ['each order keeps its own id for the same gift', [['8001', '4', 'lost'], ['8002', '4', 'lost'], ['8001', '4', 'paid']], [[0, 2, true], [0, 1, false]]],
    ['a paid gift gives the order a new id', [['8001', '4', 'paid'], ['8001', '4', 'paid']], [[0, 1, false]]],
  ])('%s', async (_name, attempts, pairs) => {
    const ids = await requestIdsOf(attempts)
    for (const [index, attempt] of attempts.entries()) expect(ids[index]).toMatch(new RegExp(`^order-${attempt[0]}-\\d+$`))
    for (const [a, b, same] of pairs) expect(ids[a] === ids[b]).toBe(same)
  })
})
