// The marketplace's public face for the areas above it.
export { default as ServiceTagChips } from './components/ServiceTagChips.vue'
export { serviceTagStore } from './serviceTagStore'
export { registerMarketSheets } from './marketSheets'
// The 首页 pane, loaded when the home first shows it.
export const loadMastersPane = () => import('./components/MastersPane.vue')
// The game catalogue: games, their zones and package groups.
export { gameCatalogService, groupByPackageGroup, zonesOfGame } from './gameCatalogService'
export type { GameCatalogEntry } from './gameCatalogService'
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
