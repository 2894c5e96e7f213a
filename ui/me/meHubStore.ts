// The one store behind the Me rail and the Me pane: which entries this account has, which section is
// shown, and how a choice is carried out (youth-mode checks, the wallet-or-KYC decision, the way of a
// would-be provider). Other parts of the window steer it: the home view opens the buyer's orders and the
// onboarding through it, the masters pane's wallet chip opens the wallet with an action.
import { computed, reactive, watch } from 'vue'
import { refreshCachedUserInfo } from '@/auth'
import { appSettingRepository } from '@/core/repositories/appSettingRepository'
import { readCachedUserInfo } from '@/core/userRecord'
import { USER_PROFILE_UPDATED_EVENT } from '@/core/events'
import { type EntryView, loadOnboardingRepository, loadProviderRepository, type OnboardingApplication, type OnboardingEligibility, type ProviderConsole, providerEntry, providerIdentityStore } from '@/market'
import { loadServiceOrderCounts, type OrderListTab } from '@/orders'
import { toast } from '@/core/toast'
import { walletEntryTarget, walletRepository, type WalletStatus } from '@/wallet'
import { youthModeGuard } from '@/core/youth/youthModeGuard'
import { buildMeGroups, fallbackSection, type MeGroup, type MeSection, type OrderCountsFolded } from './meSections'

export type { MeEntry, MeGroup, MeSection } from './meSections'

export type WalletInitialAction = 'recharge' | 'withdraw'

/** Reloading when the window comes back is skipped within this time of the last load. */
export const ME_RELOAD_MIN_MS = 3000

export const SERVICE_ORDERS_CHANGED_EVENT = 'bv:service-orders-changed'

function defaults() {
  return {
    section: 'orders' as MeSection,
    ordersKey: 0,
    walletKey: 0,
    walletInitialAction: null as WalletInitialAction | null,
    ordersTabRequest: null as { tab: OrderListTab; token: number } | null,
    walletEnabled: false,
    premiumIdPurchaseEnabled: false,
    feedbackEnabled: false,
    featuresLoaded: false,
    walletStatus: null as WalletStatus | null,
    walletOpened: false,
    incomeVisible: false,
    eligibility: null as OnboardingEligibility | null,
    application: null as OnboardingApplication | null,
    provider: null as ProviderConsole | null,
    identityFailed: false,
    ownsPremiumId: false,
    balance: 0,
    orderCounts: { todo: 0, ongoing: 0, review: 0 } as OrderCountsFolded,
    loadedAt: 0,
  }
}

// The repositories behind the hints load with their first use: the rail shows before any of them answers.
const orders = loadServiceOrderCounts

const state = reactive(defaults())
let showCallback: (() => void) | null = null
let attached = false
let epoch = 0

const onboardingRow = computed<EntryView>(() =>
  providerEntry({
    identity: state.identityFailed ? 'unknown' : providerIdentityStore.isProvider.value ? 'provider' : 'not-provider',
    eligibility: state.eligibility,
    application: state.application,
    youthMode: false,
    consoleLoaded: state.provider !== null,
  }),
)

// No entries until every answer that decides which entries exist is in: a rail that grew while it was
// shown would move the entry under a pointer that was already on its way to it.
const groups = computed<MeGroup[]>(() =>
  !state.featuresLoaded ? [] : buildMeGroups({
    eligibility: state.eligibility,
    walletEnabled: state.walletEnabled,
    premiumIdPurchaseEnabled: state.premiumIdPurchaseEnabled,
    feedbackEnabled: state.feedbackEnabled,
    featuresLoaded: state.featuresLoaded,
    walletStatus: state.walletStatus,
    isProvider: providerIdentityStore.isProvider.value,
    identityFailed: state.identityFailed,
    providerProfileStatus: state.provider?.profile ? state.provider.profile.status : null,
    ownsPremiumId: state.ownsPremiumId,
    orderCounts: state.orderCounts,
    onboardingRow: onboardingRow.value,
  }),
)

function applyFallback(): void {
  if (!state.featuresLoaded) return
  state.section = fallbackSection(state.section, groups.value)
}

// Once the features are known, every change of the entries re-checks the shown section.
watch(groups, applyFallback)

function flagOf(value: unknown): boolean {
  return value === true || value === '1' || value === 1 || value === 'true'
}

function syncProfileFlags(): void {
  const user = readCachedUserInfo() ?? {}
  state.ownsPremiumId = flagOf(user.isPremiumId ?? user.is_premium_id)
  const balance = Number(user.balance)
  state.balance = Number.isFinite(balance) ? balance : 0
}

async function refreshProfile(): Promise<void> {
  try {
    await refreshCachedUserInfo()
  } catch {
    return
  }
  syncProfileFlags()
}

async function loadOrderCounts(): Promise<void> {
  const mine = epoch
  try {
    const [{ serviceOrderRepository }, { groupStatusCounts }] = await orders()
    const counts = groupStatusCounts(await serviceOrderRepository.statusCounts(false), false)
    if (mine === epoch) state.orderCounts = { todo: counts.todo ?? 0, ongoing: counts.ongoing ?? 0, review: counts.review ?? 0 }
  } catch {
    // The hint stays as it was; the list itself shows the failure.
  }
}

async function loadIdentity(): Promise<void> {
  const mine = epoch
  try {
    const provider = await providerIdentityStore.refresh({ force: true })
    if (mine !== epoch) return
    state.identityFailed = false
    state.provider = provider ? await loadProviderRepository().then((providerRepository) => providerRepository.mine()).catch(() => null) : null
  } catch {
    if (mine === epoch) state.identityFailed = true
  }
}

async function loadFeedbackSwitch(): Promise<void> {
  const mine = epoch
  try {
    const contact = await appSettingRepository.getContact()
    if (mine === epoch) state.feedbackEnabled = !contact.feedbackDisabled
  } catch {
    if (mine === epoch) state.feedbackEnabled = false
  }
}

async function loadWalletStatus(): Promise<WalletStatus | null> {
  const mine = epoch
  if (!state.walletEnabled) {
    state.walletStatus = null
    state.incomeVisible = false
    return null
  }
  try {
    const status = await walletRepository.status()
    if (mine !== epoch) return status
    state.walletStatus = status
    state.walletOpened = status.state === 'active' || status.state === 'frozen'
  } catch {
    return state.walletStatus
  }
  if (state.walletOpened) {
    try {
      const summary = await walletRepository.loadIncomeSummary()
      if (mine === epoch) state.incomeVisible = summary.visible
    } catch {
      // The income entry keeps what it showed.
    }
  }
  return state.walletStatus
}

async function loadEligibility(): Promise<void> {
  const mine = epoch
  try {
    const eligibility = await (await loadOnboardingRepository()).eligibility()
    if (mine === epoch) state.eligibility = eligibility
  } catch {
    // Keeps the last known answer.
  }
}

async function loadApplication(): Promise<void> {
  const mine = epoch
  if (providerIdentityStore.isProvider.value) {
    state.application = null
    return
  }
  try {
    const application = await (await loadOnboardingRepository()).mine()
    if (mine === epoch) state.application = application
  } catch {
    // Keeps the last known answer.
  }
}

async function loadEntries(): Promise<void> {
  const mine = epoch
  state.loadedAt = Date.now()
  syncProfileFlags()
  void refreshProfile()
  void loadOrderCounts()
  void loadIdentity()
  const [features] = await Promise.all([appSettingRepository.getFeatures().catch(() => null), loadEligibility(), loadFeedbackSwitch()])
  if (mine !== epoch) return
  state.walletEnabled = features?.walletEnabled ?? false
  state.premiumIdPurchaseEnabled = features?.premiumIdPurchaseEnabled ?? false
  await Promise.all([loadWalletStatus(), loadIdentity(), loadApplication()])
  if (mine !== epoch) return
  state.featuresLoaded = true
  applyFallback()
}

function show(section: MeSection): void {
  state.section = section
  applyFallback()
  showCallback?.()
}

async function openKyc(): Promise<void> {
  let status: WalletStatus
  try {
    status = await walletRepository.status()
  } catch {
    return
  }
  if (state.walletEnabled) state.walletStatus = status
  const target = walletEntryTarget(status)
  if (target === 'wallet') state.walletInitialAction = null
  show(target)
}

async function selectOnboarding(): Promise<void> {
  if (state.identityFailed) {
    void loadEntries()
    return
  }
  const provider = providerIdentityStore.isProvider.value
  if (!provider && youthModeGuard.blocks('申请成为大神')) return
  await Promise.all([loadEligibility(), loadApplication()])
  const action = onboardingRow.value.action
  switch (action.kind) {
    case 'toast':
      toast.warning(action.text)
      return
    case 'kyc':
    case 'wallet':
      await openKyc()
      return
    case 'desk': {
      const [{ OPEN_PROVIDER_DESK_EVENT }] = await orders()
      window.dispatchEvent(new CustomEvent(OPEN_PROVIDER_DESK_EVENT, { detail: { section: 'center' } }))
      return
    }
    case 'onboarding':
      show('onboarding')
      return
    default:
      return
  }
}

async function selectSection(key: MeSection): Promise<void> {
  if (key === 'kyc') return openKyc()
  if (key === 'onboarding') return selectOnboarding()
  if (key === 'premium-id' && youthModeGuard.blocks('购买靓号')) return
  if (key === 'member' && youthModeGuard.blocks('开通权益')) return
  if (key === 'wallet') {
    state.walletInitialAction = null
    state.walletKey += 1
  }
  if (key === 'orders') {
    state.ordersTabRequest = null
    state.ordersKey += 1
  }
  show(key)
}

function openWallet(action: WalletInitialAction | null = null): void {
  state.walletInitialAction = action
  state.walletKey += 1
  show('wallet')
}

function openOrders(tab: OrderListTab | null = null): void {
  state.ordersTabRequest = tab ? { tab, token: Date.now() } : null
  state.ordersKey += 1
  show('orders')
}

function onVisibility(): void {
  if (document.visibilityState !== 'visible') return
  if (Date.now() - state.loadedAt < ME_RELOAD_MIN_MS) return
  void loadEntries()
}

function onOrdersChanged(): void {
  void loadOrderCounts()
}

function attach(callback: () => void): void {
  showCallback = callback
  if (attached) return
  attached = true
  window.addEventListener(USER_PROFILE_UPDATED_EVENT, syncProfileFlags)
  window.addEventListener(SERVICE_ORDERS_CHANGED_EVENT, onOrdersChanged)
  document.addEventListener('visibilitychange', onVisibility)
  void loadEntries()
}

function detach(): void {
  showCallback = null
  if (attached) {
    attached = false
    window.removeEventListener(USER_PROFILE_UPDATED_EVENT, syncProfileFlags)
    window.removeEventListener(SERVICE_ORDERS_CHANGED_EVENT, onOrdersChanged)
    document.removeEventListener('visibilitychange', onVisibility)
  }
  epoch += 1
  Object.assign(state, defaults())
}

export const meHubStore = {
  /** Read-only to users, apart from `application` and `ownsPremiumId`, which the pane sets. */
  state: state as Readonly<ReturnType<typeof defaults>>,
  groups,
  onboardingRow,
  setApplication(application: OnboardingApplication | null): void {
    state.application = application
  },
  setOwnsPremiumId(owns: boolean): void {
    state.ownsPremiumId = owns
  },
  selectSection,
  show,
  openWallet,
  openOrders,
  openKyc,
  loadEntries,
  loadWalletStatus,
  loadEligibility,
  loadApplication,
  refreshProfile,
  syncProfileFlags,
  attach,
  detach,
}
