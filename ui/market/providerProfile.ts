// Pure rules of the provider page: tabs, the package choice by game, zone and group, the share card
// and the favourite toggle's one-at-a-time flip.
import { groupByPackageGroup, pickPackageGroup, type GameCatalogEntry, type PackageGroup } from './gameCatalogService'
import type { ProviderPackage, PublicProvider } from './types'
import { decimalText } from '@/core/decimalText'

export type ProfileTab = 'companion' | 'coaching' | 'reviews' | 'posts'

export const TAB_LABELS: Record<ProfileTab, string> = { companion: '陪', coaching: '练', reviews: '评价', posts: '社区' }

export function profileTabs(provider: PublicProvider): ProfileTab[] {
  const tabs: ProfileTab[] = []
  if (provider.packages.some((pkg) => pkg.serviceType !== 'COACHING')) tabs.push('companion')
  if (provider.packages.some((pkg) => pkg.serviceType === 'COACHING')) tabs.push('coaching')
  tabs.push('reviews', 'posts')
  return tabs
}

export function packagesOfTab(provider: PublicProvider, tab: ProfileTab): ProviderPackage[] {
  if (tab === 'companion') return provider.packages.filter((pkg) => pkg.serviceType !== 'COACHING')
  if (tab === 'coaching') return provider.packages.filter((pkg) => pkg.serviceType === 'COACHING')
  return []
}

export interface PackageChoice {
  gameIds: string[]
  gameId: string
  zones: { id: string; name: string; count: number }[]
  zoneId: string
  groups: PackageGroup[]
  group: PackageGroup | null
}

/** What the package tab shows for the chosen game, zone ("" for all) and group key. */
export function choosePackages(packages: ProviderPackage[], catalog: Map<string, GameCatalogEntry>, chosen: { gameId: string; zoneId: string; groupKey: string }): PackageChoice {
  const gameIds = [...new Set(packages.map((pkg) => pkg.gameId))]
  const gameId = gameIds.includes(chosen.gameId) ? chosen.gameId : (gameIds[0] ?? '')
  const ofGame = packages.filter((pkg) => pkg.gameId === gameId)
  const catalogZones = catalog.get(gameId)?.zones ?? []
  const zones = catalogZones
    .map((zone) => ({ id: zone.id, name: zone.zoneName, count: ofGame.filter((pkg) => pkg.zoneIds.includes(zone.id)).length }))
    .filter((zone) => zone.count > 0)
  const zoneId = zones.some((zone) => zone.id === chosen.zoneId) ? chosen.zoneId : ''
  const shown = zoneId ? ofGame.filter((pkg) => pkg.zoneIds.includes(zoneId)) : ofGame
  const groups = groupByPackageGroup(shown)
  return { gameIds, gameId, zones, zoneId, groups, group: pickPackageGroup(groups, chosen.groupKey) }
}

/** The zone names of a package in the catalog's order, when the game has zones. */
export function packageZoneNames(pkg: ProviderPackage, catalog: Map<string, GameCatalogEntry>): string[] {
  const zones = catalog.get(pkg.gameId)?.zones ?? []
  return zones.filter((zone) => pkg.zoneIds.includes(zone.id)).map((zone) => zone.zoneName)
}

export interface ProviderShareCard {
  userId: string
  nickname: string
  avatar: string
  bio: string
  provider: { imUserId: string; providerNo: string; skillText: string; rating: string; completedOrderCount: number }
}

export function providerShareCard(provider: PublicProvider): ProviderShareCard {
  return {
    userId: provider.publicUserId,
    nickname: provider.displayName,
    avatar: provider.avatarUrl,
    bio: provider.announcement.trim() || provider.skillText.trim() || provider.introduction,
    provider: {
      imUserId: provider.imUserId,
      providerNo: provider.providerNo,
      skillText: provider.skillText,
      rating: provider.averageRating === null ? '' : decimalText(provider.averageRating, 1),
      completedOrderCount: provider.completedOrderCount,
    },
  }
}

export const BADGE_PALETTE = ['#38BDF8', '#22C55E', '#F59E0B', '#EC4899'] as const

/** The badge ribbon's background from its colours (the verified-avatar purple first). */
export function ribbonBackground(colors: string[]): string {
  if (colors.length === 0) return 'linear-gradient(90deg, rgba(0,0,0,0.4), rgba(0,0,0,0.33))'
  if (colors.length === 1) return `linear-gradient(90deg, color-mix(in srgb, ${colors[0]} 48%, transparent), rgba(0,0,0,0.4))`
  return `linear-gradient(90deg, ${colors.map((color) => `color-mix(in srgb, ${color} 34%, transparent)`).join(', ')})`
}

/** A review's day as YYYY-MM-DD in local time; empty when the server gave none. */
export function reviewDate(date: Date | null): string {
  if (!date) return ''
  return `${date.getFullYear()}-${String(date.getMonth() + 1).padStart(2, '0')}-${String(date.getDate()).padStart(2, '0')}`
}

export interface MomentTile {
  id: string
  content: string
  /** "2" for a video post. */
  mediaKind: string
  media: { kind: string; url: string; coverUrl: string }[]
}

/** The picture a post's tile shows: a video's cover (never the video itself), else the first picture. */
export function momentThumbnail(moment: MomentTile): { url: string; video: boolean } | null {
  const first = moment.media[0]
  if (!first) return null
  const video = moment.mediaKind === '2' || first.kind === '2'
  const url = video ? first.coverUrl : first.coverUrl || first.url
  return url ? { url, video } : null
}
