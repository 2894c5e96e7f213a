// @vitest-environment happy-dom
// (the poster loads its avatar through an image element)
import { afterEach, describe, expect, it, vi } from 'vitest'
import { hasMoreInvitees, initialOf, normaliseExternalOrderNo, readInvitee, readOverview, referralRules, shareRateText } from './referralModel'
import { loadPosterImage, paintPoster } from './referralPoster'

describe('the share rate', () => {
  it.each([
    [0.15, '15%'],
    [0.125, '12.5%'],
    [0.3, '30%'],
    [0, null],
    [-0.1, null],
    [null, null],
    [Number.NaN, null],
  ])('%s → %s', (rate, text) => {
    expect(shareRateText(rate)).toBe(text)
  })

  it('names the rate in the second rule only when there is one', () => {
    expect(referralRules('15%')[1]).toContain('（永久抽成销售额 15%）')
    expect(referralRules(null)[1]).toContain('一定比例分成')
    expect(referralRules(null)).toHaveLength(6)
  })
})

describe('the external order number', () => {
  it.each([
    [' AB 12-34 ', 'AB12-34'],
    ['ab_\t12\n34', 'ab_1234'],
    ['ABC', null],
    ['A'.repeat(64), 'A'.repeat(64)],
    ['A'.repeat(65), null],
    ['AB12/34', null],
    ['订单1234', null],
    ['', null],
  ])('%j → %j', (input, expected) => {
    expect(normaliseExternalOrderNo(input)).toBe(expected)
  })
})

describe('invitee paging', () => {
  it.each([
    ['a total of 25 after page 1', 20, 25, 20, true],
    ['a total of 25 after page 2', 25, 25, 5, false],
    ['an empty second page stops', 20, 40, 0, false],
    ['nothing at all', 0, 0, 0, false],
  ])('%s', (_name, shown, total, last, more) => {
    expect(hasMoreInvitees(shown, total, last)).toBe(more)
  })
})

describe('records', () => {
  it('reads an overview and an invitee with defaults and clamps', () => {
    expect(readOverview({ inviteCode: 'AB12', totalEarnings: 'abc', maxShareRate: '0.15' })).toMatchObject({ inviteLink: null, totalEarningsCents: 0, maxShareRate: 0.15, invitedCount: 0 })
    expect(readInvitee({ username: '10001', userLevel: 5000, contributedAmount: '12.5' })).toMatchObject({ nickname: '新用户', userLevel: 999, contributedCents: 1250, avatar: null })
    expect(readInvitee({ userLevel: -3 }).userLevel).toBe(1)
  })

  it.each([
    ['小明', '小'],
    ['  ', '友'],
    ['😀abc', '😀'],
  ])('initial of %j is %s', (name, initial) => {
    expect(initialOf(name)).toBe(initial)
  })
})

describe('the poster avatar', () => {
  afterEach(() => vi.useRealTimers())

  it('gives the avatar up after 4 s and draws the initial instead', async () => {
    vi.useFakeTimers()
    const loading = loadPosterImage('http://127.0.0.1:9/slow.png', 4000)
    await vi.advanceTimersByTimeAsync(3999)
    let settled = false
    void loading.then(() => (settled = true))
    await vi.advanceTimersByTimeAsync(0)
    expect(settled).toBe(false)
    await vi.advanceTimersByTimeAsync(1)
    expect(await loading).toBeNull()

    const texts: string[] = []
    const images: unknown[] = []
    const gradient = { addColorStop: () => {} }
    const ctx = new Proxy(
      {},
      {
        get(_target, key) {
          if (key === 'fillText') return (text: string) => texts.push(text)
          if (key === 'drawImage') return (image: unknown) => images.push(image)
          if (key === 'measureText') return (text: string) => ({ width: text.length * 10 })
          if (key === 'createLinearGradient') return () => gradient
          return () => {}
        },
        set: () => true,
      },
    ) as CanvasRenderingContext2D
    paintPoster(ctx, { link: 'http://x/i', inviteCode: 'AB12', nickname: '星河旅人', avatar: 'http://127.0.0.1:9/slow.png' }, null, null)
    expect(texts[0]).toBe('星')
    expect(texts).toContain('扫码注册 · 邀请码 AB12')
    expect(images).toHaveLength(0)
  })
})
