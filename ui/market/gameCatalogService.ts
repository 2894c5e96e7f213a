// The games the platform offers, with their zones, shared by every view that shows a game's name, icon,
// colour or zone. One load at a time; answered from memory whenever a list is held, refreshed in the
// background once it is ten minutes old. Beside it, pure look-ups over a catalog list.
import { getCurrentInstance, onBeforeUnmount, shallowRef, watch } from 'vue'
import { ApiPath } from '@/core/apiPath'
import { decodeData, int, objects, text, toApiError } from '@/core/envelope'
import { http } from '@/core/http'
import type { ProviderPackage } from './types'

export interface GameZone {
  id: string
  zoneCode: string
  zoneName: string
  sort: number
}

export interface GameCatalogEntry {
  id: string
  label: string
  iconUrl: string
  themeColor: string
  zones: GameZone[]
}

export const CATALOG_FRESH_MS = 600_000
const FALLBACK = '获取游戏品类失败'

function httpIcon(value: unknown): string {
  const url = text(value)
  return /^https?:\/\//i.test(url) ? url : ''
}

/** The catalog entries of an answer's `data`: entries without an id (or game code) or a name dropped. */
export function readGameCatalog(data: unknown): GameCatalogEntry[] {
  return objects(data, (item) => ({
    id: text(item.id) || text(item.gameCode),
    label: text(item.gameName),
    iconUrl: httpIcon(item.iconUrl),
    themeColor: text(item.themeColor),
    zones: objects(item.zones, (zone) => ({ id: text(zone.id), zoneCode: text(zone.zoneCode), zoneName: text(zone.zoneName), sort: int(zone.sort) })).filter(
      (zone) => zone.id && zone.zoneName,
    ),
  })).filter((entry) => entry.id && entry.label)
}

const cached = shallowRef<GameCatalogEntry[] | null>(null)
const revision = shallowRef(0)
let loadedAt = 0
let inFlight: Promise<GameCatalogEntry[]> | null = null

function load(): Promise<GameCatalogEntry[]> {
  if (inFlight) return inFlight
  const running = (async () => {
    try {
      const response = await http.get(ApiPath.appGames)
      const list = readGameCatalog(decodeData(response.data, FALLBACK))
      cached.value = list
      loadedAt = Date.now()
      revision.value += 1
      return list
    } catch (error) {
      throw toApiError(error, FALLBACK)
    }
  })()
  inFlight = running
  void running.then(
    () => {
      if (inFlight === running) inFlight = null
    },
    () => {
      if (inFlight === running) inFlight = null
    },
  )
  return running
}

export const gameCatalogService = {
  get cached(): GameCatalogEntry[] | null {
    return cached.value
  },
  get revision(): number {
    return revision.value
  },

  async fetchEnabled(options: { force?: boolean } = {}): Promise<GameCatalogEntry[]> {
    if (options.force) {
      try {
        return await load()
      } catch (error) {
        if (cached.value) return cached.value
        throw error
      }
    }
    if (cached.value) {
      if (Date.now() - loadedAt >= CATALOG_FRESH_MS) void load().catch(() => {})
      return cached.value
    }
    return load()
  },

  async catalogMap(): Promise<Map<string, GameCatalogEntry>> {
    try {
      return gamesById(await this.fetchEnabled())
    } catch {
      return gamesById(cached.value ?? [])
    }
  },
}

/** Tests: forget the catalog. */
export function resetGameCatalogForTests(): void {
  cached.value = null
  revision.value = 0
  loadedAt = 0
  inFlight = null
}

// ---- Look-ups ----

export function gamesById(list: readonly GameCatalogEntry[]): Map<string, GameCatalogEntry> {
  return new Map(list.map((entry) => [entry.id, entry]))
}

export function zonesOfGame(list: readonly GameCatalogEntry[] | null | undefined, gameId: string | null | undefined): GameZone[] {
  if (!list || !gameId) return []
  return list.find((entry) => entry.id === gameId)?.zones ?? []
}

export function filterGamesByIds<T extends { id: unknown }>(items: readonly T[], ids: Iterable<unknown>): T[] {
  const wanted = new Set([...ids].map((value) => String(value)))
  return items.filter((item) => wanted.has(String(item.id)))
}

export function zoneNamesByIds(zones: readonly GameZone[], ids: Iterable<unknown>): string[] {
  return filterGamesByIds(zones, ids).map((zone) => zone.zoneName)
}

export function zoneAllowed(allowed: readonly string[] | null | undefined, zoneId: string | null | undefined): boolean {
  if (!zoneId) return true
  if (!allowed || allowed.length === 0) return true
  return allowed.map(String).includes(String(zoneId))
}

/** For the calling component's life: the callback gets each new non-empty catalog after a reload. */
export function onGameCatalogChanged(callback: (list: GameCatalogEntry[]) => void): void {
  const stop = watch(revision, () => {
    const list = cached.value
    if (list && list.length > 0) callback(list)
  })
  if (getCurrentInstance()) onBeforeUnmount(stop)
}

export interface PackageGroup {
  key: string
  name: string
  items: ProviderPackage[]
}

export const OTHER_GROUP_KEY = '__other__'

export function groupByPackageGroup(packages: readonly ProviderPackage[], otherLabel = '其他'): PackageGroup[] {
  const groups = new Map<string, PackageGroup>()
  for (const pkg of packages) {
    const key = pkg.groupId || OTHER_GROUP_KEY
    let group = groups.get(key)
    if (!group) {
      const name = key === OTHER_GROUP_KEY ? otherLabel : pkg.groupName.trim() || otherLabel
      group = { key, name, items: [] }
      groups.set(key, group)
    }
    group.items.push(pkg)
  }
  const named = [...groups.values()].filter((group) => group.key !== OTHER_GROUP_KEY)
  const other = groups.get(OTHER_GROUP_KEY)
  return other ? [...named, other] : named
}

export function pickPackageGroup(groups: readonly PackageGroup[], key: string | null | undefined, predicate?: (pkg: ProviderPackage) => boolean): PackageGroup | null {
  const exact = groups.find((group) => group.key === key)
  if (exact) return exact
  if (predicate) {
    const matching = groups.find((group) => group.items.some(predicate))
    if (matching) return matching
  }
  return groups[0] ?? null
}
