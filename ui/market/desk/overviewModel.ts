// What the desk overview derives from the console and the game catalog: the zone filter chips, the
// packages a chip shows, their runs by authorization and group, and the zone texts of a package.
import type { GameCatalogEntry } from '../gameCatalogService'
import type { ProviderAuthorization, ProviderConsole, ProviderPackage } from './providerConsole'

export interface ZoneChip {
  value: string
  label: string
  count: number
}

export interface PackageRun {
  key: string
  title: string
  serviceType: string
  listed: number
  items: ProviderPackage[]
}

export const isListed = (pkg: ProviderPackage) => pkg.listed && !pkg.vipLocked

export function listedCount(packages: readonly ProviderPackage[]): number {
  return packages.filter(isListed).length
}

function authorizationsById(data: ProviderConsole): Map<string, ProviderAuthorization> {
  return new Map(data.authorizations.map((a) => [a.id, a]))
}

export function gameOfPackage(data: ProviderConsole, pkg: ProviderPackage): string {
  return authorizationsById(data).get(pkg.authorizationId)?.gameId ?? ''
}

/** "全部区服" first, then one chip per catalog zone covered by a package, per game in package order. */
export function zoneChips(data: ProviderConsole, catalog: readonly GameCatalogEntry[]): ZoneChip[] {
  const games: string[] = []
  for (const pkg of data.packages) {
    const gameId = gameOfPackage(data, pkg)
    if (gameId && !games.includes(gameId)) games.push(gameId)
  }
  const chips: ZoneChip[] = []
  const contributing: string[] = []
  for (const gameId of games) {
    const entry = catalog.find((game) => game.id === gameId)
    if (!entry || entry.zones.length === 0) continue
    const ofGame = data.packages.filter((pkg) => gameOfPackage(data, pkg) === gameId)
    for (const zone of entry.zones) {
      const count = ofGame.filter((pkg) => pkg.zoneIds.includes(zone.id)).length
      if (count === 0) continue
      if (!contributing.includes(gameId)) contributing.push(gameId)
      chips.push({ value: `${gameId}:${zone.id}`, label: `${entry.label} · ${zone.zoneName}`, count })
    }
  }
  if (chips.length === 0) return []
  const single = contributing.length === 1
  return [{ value: '', label: '全部区服', count: data.packages.length }, ...chips.map((chip) => (single ? { ...chip, label: chip.label.split(' · ').slice(1).join(' · ') } : chip))]
}

export function packagesOfChip(data: ProviderConsole, chip: string): ProviderPackage[] {
  if (!chip) return data.packages
  const [gameId, zoneId] = chip.split(':')
  return data.packages.filter((pkg) => gameOfPackage(data, pkg) === gameId && pkg.zoneIds.includes(zoneId))
}

export function packageRuns(data: ProviderConsole, packages: readonly ProviderPackage[]): PackageRun[] {
  const byId = authorizationsById(data)
  const runs: PackageRun[] = []
  for (const pkg of packages) {
    const key = `${pkg.authorizationId}:${pkg.groupId}`
    let run = runs[runs.length - 1]
    if (!run || run.key !== key) {
      const authorization = byId.get(pkg.authorizationId)
      run = { key, title: `${authorization?.gameName || '游戏'} · ${pkg.groupName || '其他'}`, serviceType: authorization?.serviceType || 'COACHING', listed: 0, items: [] }
      runs.push(run)
    }
    run.items.push(pkg)
    if (isListed(pkg)) run.listed += 1
  }
  return runs
}

/** The zone names of a package: only "全部区服" when it covers every zone of a game with several. */
export function packageZoneText(pkg: ProviderPackage, zones: readonly { id: string; zoneName: string }[]): { names: string[]; warning: boolean } {
  if (zones.length === 0) return { names: [], warning: false }
  const covered = zones.filter((zone) => pkg.zoneIds.includes(zone.id))
  if (covered.length === 0) return { names: [], warning: true }
  if (zones.length > 1 && covered.length === zones.length) return { names: ['全部区服'], warning: false }
  return { names: covered.map((zone) => zone.zoneName), warning: false }
}

/** The zone ids a dialog starts with: the catalog zones the authorization has, in catalog order. */
export function startingZones(authorization: Pick<ProviderAuthorization, 'zoneIds'>, zones: readonly { id: string }[]): string[] {
  return zones.filter((zone) => authorization.zoneIds.includes(zone.id)).map((zone) => zone.id)
}

export function sameIds(a: readonly string[], b: readonly string[]): boolean {
  return a.length === b.length && a.every((id, index) => id === b[index])
}
