import { describe, expect, it } from 'vitest'
import { providerEntry } from '@/market'
import { buildMeGroups, fallbackSection, type MeGroupsInput } from './meSections'
import { walletStatusOf as wallet } from './testWallet'

const eligibility = { staff: false, realNameVerified: true, walletActive: true, allowed: true, blockReason: '' }
function input(patch: Partial<MeGroupsInput> = {}): MeGroupsInput {
  const base: MeGroupsInput = {
    eligibility,
    walletEnabled: true,
    premiumIdPurchaseEnabled: true,
    feedbackEnabled: true,
    featuresLoaded: true,
    walletStatus: wallet(),
    isProvider: false,
    identityFailed: false,
    providerProfileStatus: null,
    ownsPremiumId: false,
    orderCounts: { todo: 0, ongoing: 0, review: 0 },
    onboardingRow: providerEntry({ identity: 'not-provider', eligibility, application: null, youthMode: false, consoleLoaded: false }),
    ...patch,
  }
  return base
}

const keys = (patch: Partial<MeGroupsInput>) => buildMeGroups(input(patch)).map((group) => `${group.title}: ${group.entries.map((item) => item.key).join(' ')}`)

describe('the Me groups', () => {
  it.each<[string, Partial<MeGroupsInput>, string[]]>([
    [
      'a buyer with everything switched on',
      {},
      ['订单与资产: orders wallet', '装扮与成长: decor growth premium-id bind-order', '账号: kyc security reports feedback onboarding'],
    ],
    [
      'staff: no orders, no bind-order, no onboarding',
      { eligibility: { ...eligibility, staff: true } },
      ['订单与资产: wallet', '装扮与成长: decor growth premium-id', '账号: kyc security reports feedback'],
    ],
    [
      'a provider with an active profile: member and referral',
      { isProvider: true, providerProfileStatus: 'ACTIVE' },
      ['订单与资产: orders wallet member', '装扮与成长: decor growth premium-id referral', '账号: kyc security reports feedback'],
    ],
    [
      'a provider whose profile is suspended keeps bind-order',
      { isProvider: true, providerProfileStatus: 'SUSPENDED' },
      ['订单与资产: orders wallet member', '装扮与成长: decor growth premium-id bind-order', '账号: kyc security reports feedback'],
    ],
    [
      'identity unreadable: no member, onboarding to retry',
      { isProvider: true, identityFailed: true },
      ['订单与资产: orders wallet', '装扮与成长: decor growth premium-id bind-order', '账号: kyc security reports feedback onboarding'],
    ],
    [
      'wallet off, no premium sale, feedback off; staff empties the first group',
      { walletEnabled: false, premiumIdPurchaseEnabled: false, feedbackEnabled: false, eligibility: { ...eligibility, staff: true } },
      ['装扮与成长: decor growth', '账号: kyc security reports'],
    ],
  ])('%s', (_name, patch, expected) => {
    expect(keys(patch)).toEqual(expected)
  })

  it.each<[string, Partial<MeGroupsInput>, string | undefined, string | undefined]>([
    ['features not loaded', { featuresLoaded: false }, undefined, undefined],
    ['approved', {}, '已认证', '#22C55E'],
    ['rejected', { walletStatus: wallet({ kycState: 'rejected', state: 'pendingSetup' }) }, '未通过', '#EF4444'],
    ['wallet on, status unread', { walletStatus: null }, '待确认', undefined],
    ['wallet off', { walletEnabled: false, walletStatus: null }, '未开放', undefined],
  ])('the KYC trailing text when %s', (_name, patch, trailing, color) => {
    const kyc = buildMeGroups(input(patch)).flatMap((group) => group.entries).find((item) => item.key === 'kyc')
    expect(kyc?.trailing).toBe(trailing)
    expect(kyc?.trailingColor).toBe(color)
  })

  it.each<[{ todo: number; ongoing: number; review: number }, string, number | undefined]>([
    [{ todo: 2, ongoing: 1, review: 3 }, '2 单待支付', 5],
    [{ todo: 0, ongoing: 4, review: 0 }, '4 单进行中', undefined],
    [{ todo: 0, ongoing: 0, review: 1 }, '1 单待评价', 1],
    [{ todo: 0, ongoing: 0, review: 0 }, '下单、服务进度与售后', undefined],
  ])('the orders hint for %o', (orderCounts, hint, badge) => {
    const orders = buildMeGroups(input({ orderCounts }))[0].entries[0]
    expect([orders.hint, orders.badge]).toEqual([hint, badge])
  })

  it('marks an owned premium id', () => {
    const premium = buildMeGroups(input({ ownsPremiumId: true })).flatMap((group) => group.entries).find((item) => item.key === 'premium-id')
    expect(premium?.trailing).toBe('已拥有')
  })
})

describe('the section fallback', () => {
  const staffGroups = buildMeGroups(input({ walletEnabled: false, eligibility: { ...eligibility, staff: true } }))
  it.each([
    ['orders', 'decor'],
    ['wallet', 'wallet'],
    ['onboarding', 'onboarding'],
    ['growth', 'growth'],
    ['member', 'decor'],
  ] as const)('%s → %s', (section, expected) => {
    expect(fallbackSection(section, staffGroups)).toBe(expected)
  })
})
