// @vitest-environment node
// The Me pages' client against the stand-in: the check-in counts once a day, a premium number is bought
// once with the right fund password and becomes the account number, the referral list pages, and the
// external binding answers its three outcomes.
import { beforeEach, describe, expect, it } from 'vitest'
import { authRepository } from '../ui/auth/authRepository'
import { storage, StorageKeys } from '../ui/core/storage'
import { growthLevelService } from '../ui/me/growthLevelService'
import { memberGrowthService } from '../ui/me/memberGrowthService'
import { decorCoverRepository } from '../ui/me/decor/decorCoverRepository'
import { premiumIdRepository } from '../ui/me/premium/premiumIdRepository'
import { externalOrderRepository, referralRepository } from '../ui/me/referral/referralRepository'
import { hasMoreInvitees } from '../ui/me/referral/referralModel'
import { profileUpdateRepository } from '../ui/me/profile/profileUpdateRepository'
import { useStandinForTests } from './testing'

const lab = useStandinForTests()
const DEMO1 = '1790000000000000001'

beforeEach(async () => {
  await lab.control('reset')
  await lab.storeSession(DEMO1)
  storage.set(StorageKeys.activeUserId, DEMO1)
  growthLevelService.reset()
  decorCoverRepository.clear()
})

describe('stand-in Me pages', () => {
  it('gains the award on the first check-in of the day and nothing on the second', async () => {
    const before = await growthLevelService.loadGrowth()
    expect(before.me).toMatchObject({ userLevel: 3, normalExp: 240 })
    expect(before.rules.map((rule) => rule.ruleCode)).not.toContain('vip_daily')
    expect((await memberGrowthService.load()).checkedIn).toBe(false)
    expect(await memberGrowthService.checkIn()).toBe(5)
    expect(await memberGrowthService.checkIn()).toBe(0)
    const after = await memberGrowthService.load()
    expect(after).toMatchObject({ award: 5, checkedIn: true, streakDays: 3 })
    expect((await growthLevelService.levelRanges()).map((range) => range.title)).toContain('进阶玩家')
  })

  it('buys a premium number once, with the fund password, and the record follows', async () => {
    const store = await premiumIdRepository.loadStore({ level: 'A' })
    expect(store.rows.every((row) => row.level === 'A')).toBe(true)
    const searched = await premiumIdRepository.loadStore({ keyword: '520' })
    expect(searched.rows.map((row) => row.value)).toEqual(['520520'])
    await expect(premiumIdRepository.purchase({ poolId: '503', fundPassword: '000000' })).rejects.toThrow('资金密码错误')
    const result = await premiumIdRepository.purchase({ poolId: '503', fundPassword: '123456' })
    expect(result).toEqual({ value: '520520', oldValue: 'orvane_demo1', level: 'A' })
    const user = await authRepository.getUserInfoWithAutoRefresh()
    expect(user).toMatchObject({ username: '520520', isPremiumId: true, premiumLevel: 'A' })
    expect((await premiumIdRepository.loadPurchaseHistory()).rows[0]).toMatchObject({ value: '520520', oldValue: 'orvane_demo1', priceCents: 88800 })
    await expect(premiumIdRepository.purchase({ poolId: '503', fundPassword: '123456' })).rejects.toThrow()
    await expect(premiumIdRepository.purchase({ poolId: '501', fundPassword: '123456' })).rejects.toThrow('金豆余额不足')
    expect((await lab.control<{ balanced: boolean }>('money-audit')).balanced).toBe(true)
  })

  it('pages 25 invitees in two pages', async () => {
    const first = await referralRepository.loadInvitees(1)
    const second = await referralRepository.loadInvitees(2)
    expect([first.rows.length, second.rows.length, first.total]).toEqual([20, 5, 25])
    expect(hasMoreInvitees(first.rows.length + second.rows.length, second.total, second.rows.length)).toBe(false)
    expect((await referralRepository.loadOverview()).maxShareRate).toBe(0.15)
  })

  it.each([
    ['AB12-34', { orderId: '1004' }],
    ['CLAIMED-01', '已被其他账号认领'],
    ['CANCEL-01', '第三方订单已取消'],
    ['NOPE-99', '未找到该第三方订单'],
  ])('binds %s', async (number, expected) => {
    const call = externalOrderRepository.bindExternalOrder(number)
    if (typeof expected === 'string') await expect(call).rejects.toThrow(expected)
    else expect(await call).toEqual(expected)
  })

  it('applies a ready-made cover by its oss id', async () => {
    const covers = await decorCoverRepository.loadMoments()
    expect(covers.map((cover) => cover.ossId)).toEqual(['92001', '92002', 'cover-night'])
    await profileUpdateRepository.updateProfile({ momentsCoverOssId: '92002' })
    const user = await authRepository.getUserInfoWithAutoRefresh()
    expect(String(user.momentsCover)).toContain('/standin-decor/mo2.svg')
  })
})
