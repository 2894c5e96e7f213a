import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import type { ApiPage } from '@/core/envelope'
import type { PremiumStoreItem } from './premiumIdModel'
import { purchaseBlock, premiumTier, readStoreItem } from './premiumIdModel'
import type { StoreQuery } from './premiumIdRepository'
import { createPremiumStore } from './premiumStore'

const item = (value: string): PremiumStoreItem => ({ poolId: value, value, digitLength: value.length, level: 'A', priceCents: 100 })

function deferredLoader() {
  const calls: { query: StoreQuery; resolve: (page: ApiPage<PremiumStoreItem>) => void }[] = []
  const load = vi.fn((query: StoreQuery) => new Promise<ApiPage<PremiumStoreItem>>((resolve) => calls.push({ query, resolve })))
  return { calls, load }
}

beforeEach(() => vi.useFakeTimers())
afterEach(() => vi.useRealTimers())

describe('the premium store list', () => {
  it('sends one request 350 ms after the last key and none for an unchanged text', async () => {
    const { calls, load } = deferredLoader()
    const store = createPremiumStore({ load, onError: vi.fn() })
    store.type('8')
    vi.advanceTimersByTime(200)
    store.type('88')
    vi.advanceTimersByTime(349)
    expect(load).not.toHaveBeenCalled()
    vi.advanceTimersByTime(1)
    expect(calls.map((call) => call.query.keyword)).toEqual(['88'])
    store.type(' 88 ')
    vi.advanceTimersByTime(400)
    expect(load).toHaveBeenCalledTimes(1)
  })

  it('reloads at once on Enter and on a tier change', () => {
    const { calls, load } = deferredLoader()
    const store = createPremiumStore({ load, onError: vi.fn() })
    store.type('66')
    store.submit()
    store.setLevel('S')
    expect(calls.map((call) => [call.query.keyword, call.query.level])).toEqual([
      ['66', undefined],
      ['66', 'S'],
    ])
    vi.advanceTimersByTime(1000)
    expect(load).toHaveBeenCalledTimes(2)
  })

  it('drops the answer of an earlier filter that arrives last', async () => {
    const { calls, load } = deferredLoader()
    const store = createPremiumStore({ load, onError: vi.fn() })
    store.setLevel('S')
    store.setLevel('B')
    calls[1].resolve({ rows: [item('10001')], total: 1 })
    await vi.runAllTimersAsync()
    calls[0].resolve({ rows: [item('99999')], total: 1 })
    await vi.runAllTimersAsync()
    expect(store.state.items.map((row) => row.value)).toEqual(['10001'])
    expect(store.state.loading).toBe(false)
  })

  it('appends further pages until the total', async () => {
    const load = vi.fn(async (query: StoreQuery) => ({ rows: query.page === 1 ? Array.from({ length: 20 }, (_, i) => item(`1${i}`)) : [item('x')], total: 21 }))
    const store = createPremiumStore({ load, onError: vi.fn() })
    await store.reload()
    expect(store.hasMore()).toBe(true)
    await store.loadMore()
    expect(store.state.items).toHaveLength(21)
    expect(store.hasMore()).toBe(false)
  })
})

describe('the price check in whole cents', () => {
  it.each([
    ['equal', 88800, 88800, null],
    ['one cent short', 88799, 88800, 'low-balance'],
    ['no wallet', 99999, 100, 'no-wallet'],
    ['unreadable price', 100, null, 'low-balance'],
  ] as const)('%s', (_name, balanceCents, priceCents, expected) => {
    expect(purchaseBlock({ walletUsable: _name !== 'no wallet', balanceCents, priceCents })).toBe(expected)
  })

  it.each([
    ['888', 88800],
    ['12.5', 1250],
    ['12.345', null],
    ['abc', null],
  ])('price %s reads as %s cents', (price, cents) => {
    expect(readStoreItem({ id: 1, username: '1', premiumPrice: price }).priceCents).toBe(cents)
  })

  it.each([
    ['S', '至尊'],
    ['sss', '至尊'],
    ['B', '精选'],
    ['A', '臻藏'],
    ['X', '臻藏'],
    ['', '臻藏'],
  ])('tier of %s is %s', (level, name) => {
    expect(premiumTier(level).name).toBe(name)
  })
})
