import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { createFollowOverlayCache, overlayKey } from './followOverlayCache'
import type { FollowRelation } from './types'

const rel = (id: string): FollowRelation => ({ userId: id, imUserId: id, username: '', nickname: id, avatar: '', following: true, followedBy: false, mutual: false, blocked: false, remark: '', care: false, official: false })

function memoryStorage() {
  const data = new Map<string, string>()
  const writes: string[] = []
  return {
    data,
    writes,
    getItem: (key: string) => data.get(key) ?? null,
    setItem: (key: string, value: string) => {
      writes.push(key)
      data.set(key, value)
    },
  }
}

let clock = 1_000_000_000_000
beforeEach(() => {
  vi.useFakeTimers()
  clock = 1_000_000_000_000
})
afterEach(() => vi.useRealTimers())

function make() {
  const store = memoryStorage()
  const cache = createFollowOverlayCache({ storage: () => store, now: () => clock })
  return { store, cache }
}

describe('followOverlayCache', () => {
  it.each([
    ['11 h 59 min', 11 * 3600_000 + 59 * 60_000, []],
    ['12 h', 12 * 3600_000, ['u1']],
  ])('an entry written %s ago is %s', (_name, age, stale) => {
    const { cache } = make()
    cache.bindAccount('me')
    cache.put([rel('u1')])
    clock += age
    expect(cache.staleIds(['u1'])).toEqual(stale)
  })

  it('keeps the 2,000 newest of 2,500 puts in storage and in memory', () => {
    const { store, cache } = make()
    cache.bindAccount('me')
    for (let i = 0; i < 2500; i += 1) {
      clock += 1
      cache.put([rel(`u${i}`)])
    }
    vi.advanceTimersByTime(300)
    const saved = JSON.parse(store.data.get(overlayKey('me'))!) as [string, unknown][]
    expect(saved).toHaveLength(2000)
    expect(saved[0][0]).toBe('u2499')
    expect(saved.at(-1)![0]).toBe('u500')
    expect(cache.size()).toBe(2000)
    expect(cache.staleIds(['u499', 'u500'])).toEqual(['u499'])
  })

  it('writes at most once per 300 ms', () => {
    const { store, cache } = make()
    cache.bindAccount('me')
    cache.put([rel('a')])
    vi.advanceTimersByTime(100)
    cache.put([rel('b')])
    cache.invalidate('a')
    vi.advanceTimersByTime(200)
    expect(store.writes).toHaveLength(1)
    expect(JSON.parse(store.data.get(overlayKey('me'))!).map((p: [string]) => p[0])).toEqual(['b'])
  })

  it('writes nothing when reset before the timer fires', () => {
    const { store, cache } = make()
    cache.bindAccount('me')
    cache.put([rel('a')])
    cache.reset()
    vi.advanceTimersByTime(1000)
    expect(store.writes).toHaveLength(0)
    cache.put([rel('b')])
    vi.advanceTimersByTime(1000)
    expect(store.writes).toHaveLength(0)
  })

  it.each(['not json', '{"a":1}', '[["", {"at":1,"value":{}}], ["x", {"at":"bad"}], 5]'])('loads %j as empty', (raw) => {
    const { store, cache } = make()
    store.data.set(overlayKey('me'), raw)
    expect(cache.bindAccount('me')).toEqual([])
  })

  it('loads the fresh entries of the bound account only', () => {
    const { store, cache } = make()
    store.data.set(overlayKey('me'), JSON.stringify([['a', { at: clock - 1000, value: rel('a') }], ['b', { at: clock - 13 * 3600_000, value: rel('b') }]]))
    expect(cache.bindAccount(' me ').map((r) => r.imUserId)).toEqual(['a'])
    expect(cache.bindAccount('')).toEqual([])
    expect(cache.staleIds(['a', ' a ', ''])).toEqual(['a'])
  })
})
