import { afterEach, describe, expect, it, vi } from 'vitest'
import { resetFull } from '@/core/accountResets'
import { http } from '@/core/http'
import {
  buildMemberConfig,
  mapMemberLevel,
  mapMemberMe,
  mapMemberPlan,
  memberPlanDurationText,
  memberPlanPriceText,
  memberPlansForLevel,
  memberTierPalette,
  membershipService,
  parseBenefits,
  resetMembershipCache,
  formatMemberPrice,
  isFirstPurchasePrice,
  MemberApiPath,
} from './membership'

afterEach(() => {
  vi.restoreAllMocks()
  resetMembershipCache()
})

describe('membership parsing', () => {
  it.each([
    [undefined, []],
    ['专属客服', [{ code: '专属客服', title: '专属客服' }]],
    ['  ', []],
    ['{"a":1}', []],
    ['[{"label":"徽章"},{"code":"c"},"优先",3]', [{ code: '徽章', title: '徽章' }, { code: '优先', title: '优先' }, { code: '3', title: '3' }]],
    [[{ name: '加速', code: 'fast' }], [{ code: 'fast', title: '加速' }]],
  ] as [unknown, { code: string; title: string }[]][])('benefits %j', (value, benefits) => {
    expect(parseBenefits(value)).toEqual(benefits)
  })

  it('keeps only absolute level icons', () => {
    expect(mapMemberLevel({ vipLevel: 2, iconUrl: '/icons/2.png' }).iconUrl).toBeNull()
    expect(mapMemberLevel({ vip_level: 2, icon_url: 'HTTPS://cdn/2.png' }).iconUrl).toBe('HTTPS://cdn/2.png')
  })

  it('sorts plans by level then price, drops plans without id and channels it does not know', () => {
    const config = buildMemberConfig(
      {
        vipLevels: [{ vipLevel: 2, levelName: '白银' }, { vipLevel: 0 }, { vipLevel: 1 }],
        plans: [
          { id: 'a', vipLevel: 2, priceCents: 100 },
          { id: 'b', vipLevel: 1, priceCents: 50 },
          { id: 'c', vipLevel: 1, priceCents: 30 },
          { vipLevel: 1, priceCents: 1 },
        ],
      },
      mapMemberMe({}),
      [{ code: 'alipay' }, { channel: 'balance' }, { code: 'unionpay' }],
    )
    expect(config.levels.map((level) => level.level)).toEqual([1, 2])
    expect(config.plans.map((plan) => plan.id)).toEqual(['c', 'b', 'a'])
    expect(config.channels).toEqual([{ code: 'alipay' }, { code: 'balance' }])
    expect(memberPlansForLevel(config, 9).map((plan) => plan.id)).toEqual(['a'])
    expect(memberPlansForLevel({ ...config, levels: [] }, 0)).toHaveLength(3)
  })
})

describe('membership texts', () => {
  it.each([
    [0, 1],
    [9, 7],
    [2.7, 2],
    [-3, 1],
    [Number.NaN, 1],
  ])('palette of %s is level %i', (level, tier) => {
    expect(memberTierPalette(level)).toEqual(memberTierPalette(tier))
  })

  it.each([
    [{ priceCents: 3000 }, true, '¥30', '1 天'],
    [{ priceCents: 3000, firstPriceCents: 1990, durationUnit: 'month' }, true, '¥19.90', '1 个月'],
    [{ priceCents: 3000, firstPriceCents: 0, durationDays: 2, durationUnit: 'year' }, true, '¥30', '2 年'],
    [{ priceCents: 3000, firstPriceCents: 1990 }, false, '¥30', '1 天'],
  ] as [Record<string, unknown>, boolean, string, string][])('%j (eligible %s): %s for %s', (record, eligible, price, duration) => {
    const plan = mapMemberPlan({ id: 'p', ...record }, eligible)
    expect(memberPlanPriceText(plan)).toBe(price)
    expect(memberPlanDurationText(plan)).toBe(duration)
    expect(isFirstPurchasePrice(plan)).toBe(price === '¥19.90')
  })

  it('formats whole yuan without decimals', () => {
    expect([formatMemberPrice(3000), formatMemberPrice(1990), formatMemberPrice(5)]).toEqual(['¥30', '¥19.90', '¥0.05'])
  })
})

describe('level names', () => {
  it('falls back to "VIP n" and shares one request between callers', async () => {
    const get = vi.spyOn(http, 'get').mockResolvedValue({ data: { code: 200, data: { vipLevels: [{ vipLevel: 3, levelName: ' 黄金 ' }] } }, status: 200, headers: {}, config: { url: '' } })
    expect(membershipService.levelLabel(3)).toBe('VIP 3')
    await Promise.all([membershipService.ensureLevelNames(), membershipService.ensureLevelNames()])
    expect(get).toHaveBeenCalledTimes(1)
    expect(membershipService.levelLabel(3)).toBe('黄金')
    await membershipService.ensureLevelNames()
    expect(get).toHaveBeenCalledTimes(1)
  })

  it('are forgotten with the account, as is the cached membership', async () => {
    vi.spyOn(http, 'get').mockImplementation(async (url: string) => {
      const data = url === MemberApiPath.config ? { vipLevels: [{ vipLevel: 3, levelName: '黄金' }] } : url === MemberApiPath.me ? { vipLevel: 3, vipActive: true } : []
      return { data: { code: 200, data }, status: 200, headers: {}, config: { url } }
    })
    await membershipService.load()
    expect(membershipService.cached()?.me.vipLevel).toBe(3)
    expect(membershipService.levelLabel(3)).toBe('黄金')
    resetFull()
    expect(membershipService.cached()).toBeNull()
    expect(membershipService.levelLabel(3)).toBe('VIP 3')
  })

  it('swallows a failed load', async () => {
    vi.spyOn(http, 'get').mockRejectedValue(new Error('down'))
    await expect(membershipService.ensureLevelNames()).resolves.toBeUndefined()
    expect(membershipService.levelLabel(2)).toBe('VIP 2')
  })
})
