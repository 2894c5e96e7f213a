import { describe, expect, it } from 'vitest'
import { mintGiftRequestId } from './giftDeliveries'

describe('gift request ids', () => {
  it.each([
    ['the same ending twice in one millisecond', [1_800_000_000_000, 1_800_000_000_000], [0.5, 0.5], ['1800000000000500', '1800000000000501']],
    ['the last ending, then it again', [1_800_000_000_001, 1_800_000_000_001], [0.9999, 0.9999], ['1800000000001999', '18000000000010']],
    ['the same ending in the next millisecond', [1_800_000_000_002, 1_800_000_000_003], [0.007, 0.007], ['18000000000027', '18000000000037']],
    ['a clock set back', [1_800_000_000_005, 1_800_000_000_004], [0.042, 0.042], ['180000000000542', '180000000000543']],
  ])('%s: every id is new', (_, clock, draws, expected) => {
    const ids = clock.map((at, index) => mintGiftRequestId(() => at, () => draws[index]))
    expect(ids).toEqual(expected)
  })

  it('moves on to the next millisecond once all thousand endings of one are used', () => {
    const at = 1_800_000_000_100
    const ids = new Set(Array.from({ length: 1001 }, () => mintGiftRequestId(() => at, () => 0)))
    expect(ids.size).toBe(1001)
    expect([...ids].filter((id) => id.startsWith(String(at + 1)))).toEqual([`${at + 1}0`])
  })
})
