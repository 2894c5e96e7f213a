import { describe, expect, it, vi } from 'vitest'
import { type VipProfile, VIP_LOOKUPS_PER_PASS, createVipMarks, isVipLookupId, vipMarkOf } from './vipMarks'

describe('VIP marks', () => {
  it.each([
    [{ vipLevel: 3, vipIconUrl: ' https://x/v.png ' }, { level: 3, iconUrl: 'https://x/v.png' }],
    [{ vipLevel: 0, vipIconUrl: 'https://x/v.png' }, { level: null, iconUrl: 'https://x/v.png' }],
    [{ vipLevel: 2.5 }, { level: null, iconUrl: '' }],
    [{ vipLevel: 4, vipActive: false, vipIconUrl: 'https://x/v.png' }, { level: 4, iconUrl: '' }],
    [null, { level: null, iconUrl: '' }],
  ])('%o → %o', (profile, mark) => expect(vipMarkOf(profile as VipProfile | null)).toEqual(mark))

  it.each([
    ['1790000000000001001', true],
    ['', false],
    ['a b', false],
    ['friend-1', false],
    ['conv-1', false],
    ['group-1', false],
  ])('%j is looked up: %s', (id, yes) => expect(isVipLookupId(id)).toBe(yes))

  it('looks each user up once, one request at a time, at most 80 per pass; a failure stores none', async () => {
    const answers = new Map<string, (profile: VipProfile | null) => void>()
    const query = vi.fn((id: string) => (id === 'bad' ? Promise.reject(new Error('x')) : new Promise<VipProfile | null>((done) => answers.set(id, done))))
    const changed = vi.fn()
    const marks = createVipMarks({ query, changed })
    marks.lookup(['a', 'a', 'bad', 'friend-x'])
    marks.lookup(['a'])
    expect(query.mock.calls.map(([id]) => id)).toEqual(['a', 'bad'])
    answers.get('a')?.({ vipLevel: 5, vipIconUrl: 'https://x/5.png' })
    await Promise.resolve()
    await Promise.resolve()
    expect(marks.vipOf('a')).toEqual({ level: 5, iconUrl: 'https://x/5.png' })
    expect(marks.vipOf('bad')).toEqual({ level: null, iconUrl: '' })
    expect(changed).toHaveBeenCalledTimes(2)
    marks.lookup(['a', 'bad'])
    expect(query).toHaveBeenCalledTimes(2)
    marks.lookup(Array.from({ length: 100 }, (_, i) => `u${i}`))
    expect(query).toHaveBeenCalledTimes(2 + VIP_LOOKUPS_PER_PASS)
  })

  it('remembers a profile answered elsewhere, and an answer after a reset stores nothing', async () => {
    let answer: (profile: VipProfile) => void = () => {}
    const marks = createVipMarks({ query: () => new Promise((done) => (answer = done)), changed: () => {} })
    marks.remember('b', { vipLevel: 2 })
    expect(marks.vipOf('b').level).toBe(2)
    marks.lookup(['c'])
    marks.reset()
    answer({ vipLevel: 9 })
    await Promise.resolve()
    await Promise.resolve()
    expect([marks.vipOf('b').level, marks.vipOf('c').level]).toEqual([null, null])
  })
})
