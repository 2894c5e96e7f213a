// The provider desk with fake timers: the identity re-checks, the order counts, a request for a contract,
// a locked package, and the contract section's steps through the wallet, real-name and membership pages.
import { flushPromises, mount } from '@vue/test-utils'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { useBrowserRuntimeForTests } from '@/core/shell/fake'
import { resetStorageForTests } from '@/core/storage'
import { resetToastsForTests, toast } from '@/core/toast'
import { notifyServiceOrdersChanged, serviceOrderRepository } from '@/orders'
import { gameCatalogService, providerConsoleRaw as consoleRaw, providerContractRepository, providerIdentityStore, providerRepository, readContractArchive, readContractDeposit, readProviderConsole, resetGameCatalogForTests } from '@/market'
import { mapWalletStatus, walletRepository } from '@/wallet'
import { badgeRepository } from '@/community'
import ProviderDeskPane from './ProviderDeskPane.vue'

// The views of other areas the contract section shows are stood in by their events.
const reloadOnboarding = vi.fn(async () => {})
vi.mock('@/market/onboarding/components/ProviderOnboardingView.vue', async () => {
  const { defineComponent, h } = await import('vue')
  return {
    __esModule: true,
    default: defineComponent({
      emits: ['open-kyc', 'open-wallet'],
      setup: (_props, { emit, expose }) => {
        expose({ reload: reloadOnboarding })
        return () => h('div', { 'data-testid': 'onboarding' }, [h('button', { 'data-testid': 'verify', onClick: () => emit('open-kyc') }, 'verify')])
      },
    }),
  }
})
vi.mock('@/me/views/MeWalletView.vue', async () => {
  const { defineComponent, h } = await import('vue')
  return { __esModule: true, default: defineComponent({ emits: ['open-kyc', 'open-fund-password'], setup: (_props, { emit }) => () => h('div', { 'data-testid': 'me-wallet' }, [h('button', { 'data-testid': 'set-password', onClick: () => emit('open-fund-password', { isSet: false }) }, 'pw')]) }) }
})
vi.mock('@/me/views/MeKycView.vue', async () => {
  const { defineComponent, h } = await import('vue')
  return { __esModule: true, default: defineComponent({ setup: () => () => h('div', { 'data-testid': 'me-kyc' }) }) }
})
vi.mock('@/me/views/MeMemberView.vue', async () => {
  const { defineComponent, h } = await import('vue')
  return { __esModule: true, default: defineComponent({ emits: ['paid'], setup: (_props, { emit }) => () => h('button', { 'data-testid': 'member-paid', onClick: () => emit('paid') }, 'paid') }) }
})
vi.mock('@/wallet/components/FundPasswordSetupDialog.vue', async () => {
  const { defineComponent, h } = await import('vue')
  return { __esModule: true, default: defineComponent({ props: { isSet: Boolean, currentPhone: String }, emits: ['saved', 'close'], setup: (_props, { emit }) => () => h('button', { 'data-testid': 'fund-saved', onClick: () => emit('saved') }, 'saved') }) }
})

beforeEach(() => {
  vi.useFakeTimers()
  useBrowserRuntimeForTests()
  resetStorageForTests()
  resetToastsForTests()
  resetGameCatalogForTests()
  providerIdentityStore.reset()
  vi.spyOn(gameCatalogService, 'fetchEnabled').mockResolvedValue([])
  vi.spyOn(serviceOrderRepository, 'statusCounts').mockRejectedValue(new Error('no counts'))
  vi.spyOn(badgeRepository, 'wall').mockResolvedValue([])
  vi.spyOn(providerRepository, 'certifiedAvatarImages').mockResolvedValue([])
  vi.spyOn(providerContractRepository, 'contractDeposit').mockResolvedValue(readContractDeposit({ contractNo: 'C1' }))
})

afterEach(() => {
  vi.useRealTimers()
  vi.restoreAllMocks()
  document.body.innerHTML = ''
})

describe('provider desk pane', () => {
  it('re-checks the identity about 1.5, 4.5, 9.5, 17.5 and 29.5 s after mount, then stops', async () => {
    vi.spyOn(providerRepository, 'mine').mockResolvedValue(readProviderConsole(consoleRaw()))
    const times: number[] = []
    const start = Date.now()
    vi.spyOn(providerIdentityStore, 'refresh').mockImplementation(async () => {
      times.push(Date.now() - start)
      return false
    })
    const pane = mount(ProviderDeskPane, { props: { active: true }, attachTo: document.body })
    await flushPromises()
    await vi.advanceTimersByTimeAsync(60_000)
    expect(times).toEqual([1500, 4500, 9500, 17500, 29500])
    pane.unmount()
  })

  it('shows the counts of the latest request after an accept, although an earlier answer arrives last', async () => {
    vi.spyOn(providerIdentityStore, 'refresh').mockResolvedValue(true)
    vi.spyOn(providerRepository, 'mine').mockResolvedValue(readProviderConsole(consoleRaw()))
    let answerEarlier: (counts: Record<string, number>) => void = () => {}
    vi.spyOn(serviceOrderRepository, 'statusCounts')
      .mockResolvedValueOnce({ WAITING_ACCEPT: 2, ACCEPTED: 1 })
      .mockImplementationOnce(() => new Promise((resolve) => (answerEarlier = resolve)))
      .mockResolvedValueOnce({ WAITING_ACCEPT: 1, ACCEPTED: 2 })
    const pane = mount(ProviderDeskPane, { props: { active: true }, attachTo: document.body })
    await flushPromises()
    const tiles = () => pane.findAll('.provider-desk__count strong').map((tile) => tile.text())
    expect(tiles()).toEqual(['2', '1', '0'])
    // Counting started by the order notice, then the accept's own; the notice's answer comes last.
    notifyServiceOrdersChanged()
    notifyServiceOrdersChanged()
    await flushPromises()
    answerEarlier({ WAITING_ACCEPT: 2, ACCEPTED: 1 })
    await flushPromises()
    expect(tiles()).toEqual(['1', '2', '0'])
    pane.unmount()
  })

  it('opens the detail of C1 when a request asks for it', async () => {
    vi.spyOn(providerIdentityStore, 'refresh').mockResolvedValue(true)
    vi.spyOn(providerRepository, 'mine').mockResolvedValue(readProviderConsole(consoleRaw()))
    vi.spyOn(providerContractRepository, 'contractArchives').mockResolvedValue([readContractArchive({ contractNo: 'C1', status: 'ACTIVE' }), readContractArchive({ contractNo: 'C0', status: 'EXPIRED' })])
    const pane = mount(ProviderDeskPane, { props: { active: true, openRequest: { token: 1, section: 'contract', contractNo: 'C1' } }, attachTo: document.body })
    await flushPromises()
    expect(pane.find('[data-testid="contract-no"]').text()).toBe('C1')
    pane.unmount()
  })

  it('opens "权益等级不足" for a locked package and sends nothing', async () => {
    vi.spyOn(providerIdentityStore, 'refresh').mockResolvedValue(true)
    const listing = vi.spyOn(providerRepository, 'savePackageListing').mockResolvedValue()
    vi.spyOn(providerRepository, 'mine').mockResolvedValue(
      readProviderConsole(consoleRaw({ packages: [{ id: '9003', authorizationId: '5001', packageName: '至尊', vipLocked: true, minVipLevel: 3, price: '1' }] })),
    )
    const pane = mount(ProviderDeskPane, { props: { active: true }, attachTo: document.body })
    await flushPromises()
    await pane.find('[data-testid="package-9003"] [role="switch"]').trigger('click')
    await flushPromises()
    expect(document.body.textContent).toContain('这个套餐需要VIP 3及以上，升级或续费权益后会自动上架')
    expect(listing).not.toHaveBeenCalled()
    pane.unmount()
  })
})

describe('contract section: adding a service and the membership', () => {
  const mountAddService = async () => {
    vi.spyOn(providerIdentityStore, 'refresh').mockResolvedValue(true)
    vi.spyOn(providerRepository, 'mine').mockResolvedValue(readProviderConsole(consoleRaw()))
    const pane = mount(ProviderDeskPane, { props: { active: true, openRequest: { token: 1, section: 'contract', contractView: 'add-service' } }, attachTo: document.body })
    await flushPromises()
    return pane
  }
  const shown = (pane: ReturnType<typeof mount>, id: string) => pane.find(`[data-testid="${id}"]`).exists() && (pane.find(`[data-testid="${id}"]`).element as HTMLElement).style.display !== 'none'

  it.each([
    { name: 'a wallet not opened', status: { walletEnabled: true, walletStatus: '0' }, view: 'me-wallet' },
    { name: 'no fund password yet', status: { walletEnabled: true, walletStatus: '1', fundPasswordSet: false }, view: 'me-wallet' },
    { name: 'a fund password set', status: { walletEnabled: true, walletStatus: '1', fundPasswordSet: true }, view: 'me-kyc' },
  ])('the verify step with $name shows $view over the hidden onboarding view, and going back reloads it', async ({ status, view }) => {
    vi.spyOn(walletRepository, 'status').mockResolvedValue(mapWalletStatus(status))
    reloadOnboarding.mockClear()
    const pane = await mountAddService()
    await pane.find('[data-testid="verify"]').trigger('click')
    await flushPromises()
    expect(pane.find(`[data-testid="${view}"]`).exists()).toBe(true)
    expect(shown(pane, 'onboarding')).toBe(false)
    await pane.findAll('button').find((b) => b.text() === '返回新增游戏与服务')!.trigger('click')
    await flushPromises()
    expect(shown(pane, 'onboarding')).toBe(true)
    expect(reloadOnboarding).toHaveBeenCalledTimes(1)
    pane.unmount()
  })

  it('keeps the onboarding view when the wallet status cannot be read', async () => {
    vi.spyOn(walletRepository, 'status').mockRejectedValue(new Error(''))
    const failed = vi.spyOn(toast, 'error')
    const pane = await mountAddService()
    await pane.find('[data-testid="verify"]').trigger('click')
    await flushPromises()
    expect(failed).toHaveBeenCalledWith('钱包状态暂时不可用')
    expect(shown(pane, 'onboarding')).toBe(true)
    pane.unmount()
  })

  it('sets the fund password from the wallet view and shows the wallet again after saving', async () => {
    vi.spyOn(walletRepository, 'status').mockResolvedValue(mapWalletStatus({ walletEnabled: true, walletStatus: '1', fundPasswordSet: false }))
    const pane = await mountAddService()
    await pane.find('[data-testid="verify"]').trigger('click')
    await flushPromises()
    const first = pane.find('[data-testid="me-wallet"]').element
    await pane.find('[data-testid="set-password"]').trigger('click')
    await flushPromises()
    await pane.find('[data-testid="fund-saved"]').trigger('click')
    await flushPromises()
    expect(pane.find('[data-testid="fund-saved"]').exists()).toBe(false)
    // The wallet view is drawn afresh, so it reads the wallet with its password.
    expect(pane.find('[data-testid="me-wallet"]').element).not.toBe(first)
    pane.unmount()
  })

  it('asks the identity again after a paid membership and reloads the console', async () => {
    const refresh = vi.spyOn(providerIdentityStore, 'refresh').mockResolvedValue(true)
    const mine = vi.spyOn(providerRepository, 'mine').mockResolvedValue(readProviderConsole(consoleRaw()))
    const pane = mount(ProviderDeskPane, { props: { active: true, openRequest: { token: 1, section: 'contract', contractView: 'member' } }, attachTo: document.body })
    await flushPromises()
    refresh.mockClear()
    const loads = mine.mock.calls.length
    await pane.find('[data-testid="member-paid"]').trigger('click')
    await flushPromises()
    expect(refresh).toHaveBeenCalledWith({ force: true })
    expect(mine.mock.calls.length).toBe(loads + 1)
    pane.unmount()
  })
})
