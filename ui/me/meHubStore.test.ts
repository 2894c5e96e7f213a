import { flushPromises } from '@vue/test-utils'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { appSettingRepository, type AppFeatures } from '@/core/repositories/appSettingRepository'
import { toast } from '@/core/toast'
import { onboardingRepository, providerIdentityStore } from '@/market'
import { serviceOrderRepository } from '@/orders'
import { walletRepository } from '@/wallet'
import * as auth from '@/auth'
import { meHubStore } from './meHubStore'
import { youthModeStore } from '@/core/youth/youthModeStore'
import { defaultYouthStatus } from '@/core/youth/youthModeStatus'
import { walletStatusOf as walletStatus } from './testWallet'

const features = (patch: Partial<AppFeatures> = {}): AppFeatures => ({
  walletEnabled: true,
  premiumIdPurchaseEnabled: true,
  starShowEnabled: false,
  messageSearchEnabled: false,
  disputeContactHours: 24,
  featureEntitlements: null,
  ...patch,
})

let getFeatures: ReturnType<typeof vi.spyOn>

beforeEach(() => {
  vi.spyOn(auth, 'refreshCachedUserInfo').mockResolvedValue({})
  vi.spyOn(serviceOrderRepository, 'statusCounts').mockResolvedValue({ PENDING_PAYMENT: 1 })
  vi.spyOn(providerIdentityStore, 'refresh').mockResolvedValue(false)
  vi.spyOn(appSettingRepository, 'getContact').mockResolvedValue({ feedbackDisabled: false } as never)
  getFeatures = vi.spyOn(appSettingRepository, 'getFeatures').mockResolvedValue(features())
  vi.spyOn(onboardingRepository, 'eligibility').mockResolvedValue({ staff: false, realNameVerified: true, walletActive: true, allowed: true, blockReason: '' })
  vi.spyOn(onboardingRepository, 'mine').mockResolvedValue(null)
  vi.spyOn(walletRepository, 'status').mockResolvedValue(walletStatus())
  vi.spyOn(walletRepository, 'loadIncomeSummary').mockResolvedValue({ visible: false } as never)
})

afterEach(() => {
  meHubStore.detach()
  youthModeStore.reset()
  vi.useRealTimers()
  vi.restoreAllMocks()
})

async function attach(): Promise<ReturnType<typeof vi.fn>> {
  const shown = vi.fn()
  meHubStore.attach(shown)
  await flushPromises()
  return shown
}

describe('the Me hub', () => {
  it('loads the entries on attach and folds the order counts into the hint', async () => {
    await attach()
    expect(meHubStore.state.featuresLoaded).toBe(true)
    // The order repository loads with its first use; the hint follows its answer.
    await vi.waitFor(() => expect(meHubStore.groups.value[0].entries[0]).toMatchObject({ key: 'orders', hint: '1 单待支付', badge: 1 }))
  })

  it('shows no entries until every answer that decides them is in, then all of them at once', async () => {
    let answerFeatures: (value: AppFeatures) => void = () => {}
    let answerContact: (value: never) => void = () => {}
    getFeatures.mockReturnValue(new Promise<AppFeatures>((resolve) => (answerFeatures = resolve)))
    vi.mocked(appSettingRepository.getContact).mockReturnValue(new Promise<never>((resolve) => (answerContact = resolve)))
    const keys = () => meHubStore.groups.value.flatMap((group) => group.entries.map((item) => item.key))
    await attach()
    expect(keys()).toEqual([])
    answerFeatures(features())
    await flushPromises()
    expect(keys()).toEqual([])
    answerContact({ feedbackDisabled: false } as never)
    await flushPromises()
    expect(keys()).toEqual(['orders', 'wallet', 'decor', 'growth', 'premium-id', 'bind-order', 'kyc', 'security', 'reports', 'feedback', 'onboarding'])
  })

  it('keeps the section when youth mode refuses premium ids and membership', async () => {
    vi.spyOn(youthModeStore.restricted, 'value', 'get').mockReturnValue(true)
    const warn = vi.spyOn(toast, 'warning')
    const shown = await attach()
    await meHubStore.selectSection('growth')
    await meHubStore.selectSection('premium-id')
    await meHubStore.selectSection('member')
    expect(meHubStore.state.section).toBe('growth')
    expect(warn.mock.calls.map((call) => call[0])).toEqual(['青少年模式下暂不支持购买靓号', '青少年模式下暂不支持开通权益'])
    expect(shown).toHaveBeenCalledTimes(1)
  })

  it('opens the wallet set-up for KYC when the wallet is switched off', async () => {
    getFeatures.mockResolvedValue(features({ walletEnabled: false }))
    vi.mocked(walletRepository.status).mockResolvedValue(walletStatus({ enabled: false, state: 'notOpened', kycState: 'none' }))
    await attach()
    expect(meHubStore.groups.value.flatMap((group) => group.entries).find((item) => item.key === 'kyc')?.trailing).toBe('未开放')
    meHubStore.openWallet('recharge')
    await meHubStore.selectSection('kyc')
    expect(meHubStore.state.section).toBe('wallet')
    expect(meHubStore.state.walletInitialAction).toBeNull()
    expect(meHubStore.state.walletStatus).toBeNull()
  })

  it('goes to the KYC page once the wallet is open', async () => {
    vi.mocked(walletRepository.status).mockResolvedValue(walletStatus({ kycState: 'none', state: 'pendingSetup' }))
    await attach()
    await meHubStore.selectSection('kyc')
    expect(meHubStore.state.section).toBe('kyc')
  })

  it('rebuilds the wallet view on every openWallet, so the same action runs again', async () => {
    await attach()
    meHubStore.openWallet('withdraw')
    const first = meHubStore.state.walletKey
    meHubStore.openWallet('withdraw')
    expect(meHubStore.state.walletKey).toBe(first + 1)
    expect(meHubStore.state.walletInitialAction).toBe('withdraw')
  })

  it('keeps "wallet" when its entry disappears', async () => {
    await attach()
    meHubStore.openWallet()
    getFeatures.mockResolvedValue(features({ walletEnabled: false }))
    await meHubStore.loadEntries()
    expect(meHubStore.state.section).toBe('wallet')
  })

  it('reloads on becoming visible only 3 s after the last load', async () => {
    vi.useFakeTimers({ toFake: ['Date'] })
    await attach()
    const calls = getFeatures.mock.calls.length
    vi.setSystemTime(Date.now() + 2000)
    document.dispatchEvent(new Event('visibilitychange'))
    await flushPromises()
    expect(getFeatures.mock.calls.length).toBe(calls)
    vi.setSystemTime(Date.now() + 1500)
    document.dispatchEvent(new Event('visibilitychange'))
    await flushPromises()
    expect(getFeatures.mock.calls.length).toBe(calls + 1)
  })

  it('forgets everything on detach', async () => {
    await attach()
    meHubStore.openOrders('review')
    meHubStore.detach()
    expect(meHubStore.state).toMatchObject({ section: 'orders', ordersTabRequest: null, featuresLoaded: false, walletEnabled: false })
  })

  it('refuses onboarding in youth mode and sends a verified buyer to the onboarding view', async () => {
    const shown = await attach()
    vi.spyOn(youthModeStore, 'status', 'get').mockReturnValue({ ...defaultYouthStatus(), enabled: true })
    vi.spyOn(youthModeStore.restricted, 'value', 'get').mockReturnValue(true)
    await meHubStore.selectSection('onboarding')
    expect(shown).not.toHaveBeenCalled()
    vi.mocked(Object.getOwnPropertyDescriptor(youthModeStore.restricted, 'value')!.get!).mockReturnValue(false)
    await meHubStore.selectSection('onboarding')
    expect(meHubStore.state.section).toBe('onboarding')
  })
})
