// The marketplace's public face for the areas above it.
export { default as ServiceTagChips } from './components/ServiceTagChips.vue'
export { default as ServiceTypeIcon } from './components/ServiceTypeIcon.vue'
export { default as ZonePicker } from './components/ZonePicker.vue'
export { serviceTagStore } from './serviceTagStore'
export { registerMarketSheets } from './marketSheets'
// "找客服" and the staff check before ordering, with the source of their answers the app registers.
export { findCustomerService, isStaffAccount, registerCustomerServiceSource } from './customerServiceEntry'
export type { CustomerServiceSource } from './customerServiceEntry'
// The 首页 pane, loaded when the home first shows it.
export { loadMastersPane } from './lazyViews'
// The game catalogue: games, their zones and package groups.
export { gameCatalogService, groupByPackageGroup, zonesOfGame } from './gameCatalogService'
export type { GameCatalogEntry, PackageGroup } from './gameCatalogService'
// Providers as customers see them, and the provider's own console.
export type { ProviderAuthorization } from './desk/providerConsole'
export type { ProviderPackage, PublicProvider } from './types'
// Providers' public pages and favourites, the provider's own calls and the catalogue by id.
export { publicProviderRepository } from './publicProviderRepository'
export { acceptBadge, providerCardBadges } from './providerRecords'
export type { FavoriteProvider } from './types'
export { providerRepository } from './desk/providerRepository'
export { gamesById, resetGameCatalogForTests } from './gameCatalogService'
// Whether the account is a provider.
export { providerIdentityStore } from './providerIdentityStore'
// Becoming a provider: the entry the me hub shows, the application and its calls, the onboarding page.
export { providerEntry } from './onboarding/onboardingModel'
export type { EntryView, OnboardingApplication, OnboardingEligibility } from './onboarding/onboardingModel'
export { onboardingRepository } from './onboarding/onboardingRepository'
export { loadOnboardingRepository, loadProviderOnboardingView } from './lazyViews'
// The provider's console as the hub shows it, fetched with its first use.
export type { BadgeWallEntry, ProviderConsole } from './desk/providerConsole'
export { loadProviderRepository } from './lazyViews'
// The provider desk's sections, its rules and its console, which the desk pane above composes with the
// orders, badges and me pages.
export { default as DeskSubpage } from './desk/components/DeskSubpage.vue'
export { default as ProviderCenterOverview } from './desk/components/ProviderCenterOverview.vue'
export { default as ProviderContractDetailView } from './desk/components/ProviderContractDetailView.vue'
export { default as ProviderContractPanel } from './desk/components/ProviderContractPanel.vue'
export { default as ProviderDeskSide } from './desk/components/ProviderDeskSide.vue'
export { default as ProviderPageEditor } from './desk/components/ProviderPageEditor.vue'
export { default as ProviderRenewalView } from './desk/components/ProviderRenewalView.vue'
export { useAddServiceWalletSteps } from './desk/components/useAddServiceWalletSteps'
export { ACCEPT_LIMIT_CODES, canEdit as canEditProviderConsole, DESK_MENU, editorCardOf as deskEditorCardOf, IDENTITY_RECHECK_DELAYS_MS, levelText } from './desk/deskRules'
export type { DeskSection, StepKey as DeskStepKey } from './desk/deskRules'
export { EMPTY_CONSOLE, readProviderConsole } from './desk/providerConsole'
export { providerContractRepository } from './desk/providerContractRepository'
export { readContractArchive, readContractDeposit } from './desk/contractRecords'
export { providerConsoleRaw } from './desk/consoleFixture'
export { initialIntentsOf } from './onboarding/onboardingModel'
// What orders take from the marketplace: the default order policy, the chat with a provider, contract files.
export { DEFAULT_ORDER_POLICY, normalizeHexColor } from './providerRecords'
export { openC2cChat } from './openC2cChat'
export { fileNameOfUrl, isPictureUrl } from './desk/contractRecords'
