// The server's sticker area: the tabs of the composer's emoji panel, the user's favourite stickers, the
// store with its packs, the packs the user owns and shows in the panel, the stickers of a pack and
// single sticker assets, buying a pack and adding or removing a pack from the panel.
//
// Every list is kept in memory for the life of the page and the user's own lists also in storage for
// some hours, so the panel opens without waiting for the server. Both caches are per user: the memory
// copies sit under the same user suffix as the stored ones, so a second account signed in on the same
// page never sees the first one's favourites, packs or panel.
import { shallowRef } from 'vue'
import { ApiPath } from '@/core/apiPath'
import { ApiError, asObject, decodeData, text, toApiError } from '@/core/envelope'
import { http } from '@/core/http'
import { storage, StorageKeys, userScope } from '@/core/storage'

export type EmojiTabType = 'default' | 'favorite' | 'pack'

export interface EmojiTab {
  type: EmojiTabType
  packId: string
  title: string
  tabIconUrl: string
}

export interface EmojiSticker {
  id: string
  name: string
  url: string
  fileHash: string
  assetType: string
}

export interface EmojiPack {
  id: string
  title: string
  tabIconUrl: string
  coverUrl: string
  priceCents: number
  currency: string
  purchased: boolean
  addedToPanel: boolean
}

export interface EmojiPackDetail extends EmojiPack {
  stickers: EmojiSticker[]
}

type Plain = Record<string, unknown>

export const EMOJI_TABS_FRESH_MS = 43_200_000
export const EMOJI_PACKS_FRESH_MS = 21_600_000

const TAB_TITLES: Record<EmojiTabType, string> = { default: '默认表情', favorite: '我的收藏', pack: '表情包' }

// ---- mapping ---------------------------------------------------------------------------------------

function flag(value: unknown): boolean {
  if (value === true) return true
  return typeof value === 'string' && value.trim().toLowerCase() === 'true'
}

/** Cents as the server sends them: a number truncated toward zero, or a text of a decimal integer. */
export function readPriceCents(value: unknown): number {
  if (typeof value === 'number') return Number.isFinite(value) ? Math.trunc(value) || 0 : 0
  if (typeof value === 'string') {
    const parsed = Number.parseInt(value.trim(), 10)
    return Number.isFinite(parsed) ? parsed : 0
  }
  return 0
}

export function mapEmojiTab(raw: Plain): EmojiTab {
  const kind = text(raw.type).toLowerCase()
  const type: EmojiTabType = kind === 'favorite' || kind === 'pack' ? kind : 'default'
  return {
    type,
    packId: type === 'pack' ? text(raw.packId) : '',
    title: text(raw.title) || TAB_TITLES[type],
    tabIconUrl: text(raw.tabOssId) || text(raw.tabIconUrl),
  }
}

export function mapEmojiSticker(raw: Plain): EmojiSticker {
  return { id: text(raw.id), name: text(raw.name), url: text(raw.ossId) || text(raw.url), fileHash: text(raw.fileHash), assetType: text(raw.assetType) }
}

export function mapEmojiPack(raw: Plain): EmojiPack {
  return {
    id: text(raw.id),
    title: text(raw.title),
    tabIconUrl: text(raw.tabOssId) || text(raw.tabIconUrl),
    coverUrl: text(raw.coverOssId) || text(raw.coverUrl),
    priceCents: readPriceCents(raw.priceCents),
    currency: text(raw.currency) || 'CNY',
    purchased: flag(raw.purchased),
    addedToPanel: flag(raw.addedToPanel),
  }
}

function mapEmojiPackDetail(raw: Plain): EmojiPackDetail {
  return { ...mapEmojiPack(raw), stickers: plainItems(raw.stickers).map(mapEmojiSticker) }
}

function plainItems(value: unknown): Plain[] {
  if (!Array.isArray(value)) return []
  const out: Plain[] = []
  for (const item of value) {
    const plain = asObject(item)
    if (plain) out.push(plain)
  }
  return out
}

// ---- envelope ----------------------------------------------------------------------------------------

async function call(run: () => Promise<{ data: unknown }>, fallback: string): Promise<unknown> {
  try {
    const response = await run()
    return decodeData(response.data, fallback)
  } catch (error) {
    throw toApiError(error, fallback)
  }
}

// ---- caches --------------------------------------------------------------------------------------------

/** A key made user-specific: the key, an underscore and the user (active user, chat user or "guest"). */
export function emojiCacheUserKey(key: string): string {
  return `${key}_${userScope()}`
}

interface UserMemory {
  tabs: EmojiTab[] | null
  favorites: EmojiSticker[] | null
  storePacks: EmojiPack[] | null
  myPacks: EmojiPack[] | null
  panelPacks: EmojiPack[] | null
  packStickers: Map<string, EmojiSticker[]>
  packDetails: Map<string, EmojiPackDetail>
  assets: Map<string, EmojiSticker>
}

const memories = new Map<string, UserMemory>()

function memory(): UserMemory {
  const user = userScope()
  let held = memories.get(user)
  if (!held) {
    held = { tabs: null, favorites: null, storePacks: null, myPacks: null, panelPacks: null, packStickers: new Map(), packDetails: new Map(), assets: new Map() }
    memories.set(user, held)
  }
  return held
}

type ListName = 'tabs' | 'favorites' | 'myPacks' | 'panelPacks'

const STORED: Record<ListName, { value: string; at: string; freshMs: number }> = {
  tabs: { value: StorageKeys.emojiTabsCache, at: StorageKeys.emojiTabsCacheAt, freshMs: EMOJI_TABS_FRESH_MS },
  favorites: { value: StorageKeys.emojiFavoritesCache, at: StorageKeys.emojiFavoritesCacheAt, freshMs: EMOJI_TABS_FRESH_MS },
  myPacks: { value: StorageKeys.emojiMyPacksCache, at: StorageKeys.emojiMyPacksCacheAt, freshMs: EMOJI_PACKS_FRESH_MS },
  panelPacks: { value: StorageKeys.emojiMyPanelPacksCache, at: StorageKeys.emojiMyPanelPacksCacheAt, freshMs: EMOJI_PACKS_FRESH_MS },
}

const PACK_PREFIX = StorageKeys.emojiPackCachePrefix
const PACK_AT_PREFIX = `${StorageKeys.emojiPackCachePrefix}at_`

/** The stored raw list when its time stamp is a positive integer no older than `freshMs`; else none. */
function readStored(valueKey: string, atKey: string, freshMs: number): Plain[] | null {
  const at = (storage.get(atKey) ?? '').trim()
  if (!/^\d+$/.test(at)) return null
  const t = Number(at)
  if (!(t > 0) || Date.now() - t > freshMs) return null
  const raw = storage.get(valueKey)
  if (raw === null) return null
  try {
    const parsed: unknown = JSON.parse(raw)
    return Array.isArray(parsed) ? plainItems(parsed) : null
  } catch {
    return null
  }
}

function writeStored(valueKey: string, atKey: string, data: unknown): void {
  storage.set(valueKey, JSON.stringify(Array.isArray(data) ? data : []))
  storage.set(atKey, String(Date.now()))
}

function removeStored(name: ListName): void {
  storage.remove(emojiCacheUserKey(STORED[name].value))
  storage.remove(emojiCacheUserKey(STORED[name].at))
}

const tabsRevision = shallowRef(0)
const favoritesRevision = shallowRef(0)

async function cachedList<T>(name: ListName, path: string, fallback: string, map: (raw: Plain) => T): Promise<T[]> {
  const held = memory()
  const inMemory = held[name] as T[] | null
  if (inMemory) return inMemory
  const spec = STORED[name]
  const valueKey = emojiCacheUserKey(spec.value)
  const atKey = emojiCacheUserKey(spec.at)
  const stored = readStored(valueKey, atKey, spec.freshMs)
  if (stored) {
    const list = stored.map(map)
    ;(held[name] as T[] | null) = list
    return list
  }
  const data = await call(() => http.get(path), fallback)
  const list = plainItems(data).map(map)
  // The answer belongs to the user who asked, even when the account changed while it travelled.
  ;(held[name] as T[] | null) = list
  writeStored(valueKey, atKey, data)
  return list
}

function invalidateFavorites(): void {
  memory().favorites = null
  removeStored('favorites')
  favoritesRevision.value += 1
}

function invalidateTabs(): void {
  memory().tabs = null
  removeStored('tabs')
  tabsRevision.value += 1
}

function invalidatePacks(): void {
  const held = memory()
  held.storePacks = null
  held.myPacks = null
  held.panelPacks = null
  removeStored('myPacks')
  removeStored('panelPacks')
}

function invalidatePack(packId: string): void {
  const held = memory()
  held.packStickers.delete(packId)
  held.packDetails.delete(packId)
  storage.remove(emojiCacheUserKey(`${PACK_PREFIX}${packId}`))
  storage.remove(emojiCacheUserKey(`${PACK_AT_PREFIX}${packId}`))
}

function requirePackId(packId: string): string {
  const id = text(packId)
  if (!id) throw new ApiError('表情包不存在')
  return id
}

const enc = encodeURIComponent

export const emojiRepository = {
  /** Raised when the tabs (and the panel's packs) change; the emoji panel reloads on it. */
  tabsRevision,
  /** Raised when the favourites change; the favourite tab reloads on it. */
  favoritesRevision,

  fetchTabs(): Promise<EmojiTab[]> {
    return cachedList('tabs', ApiPath.appEmojiTabs, '加载表情面板失败', mapEmojiTab)
  },
  fetchFavorites(): Promise<EmojiSticker[]> {
    return cachedList('favorites', ApiPath.appEmojiFavoriteList, '加载表情收藏失败', mapEmojiSticker)
  },
  fetchMyPacks(): Promise<EmojiPack[]> {
    return cachedList('myPacks', ApiPath.appEmojiMyPacks, '加载我的表情包失败', mapEmojiPack)
  },
  fetchMyPanelPacks(): Promise<EmojiPack[]> {
    return cachedList('panelPacks', ApiPath.appEmojiMyPanelPacks, '加载面板表情包失败', mapEmojiPack)
  },
  async fetchStorePacks(): Promise<EmojiPack[]> {
    const held = memory()
    if (held.storePacks) return held.storePacks
    const data = await call(() => http.get(ApiPath.appEmojiStorePacks), '加载表情商店失败')
    const list = plainItems(data).map(mapEmojiPack)
    held.storePacks = list
    return list
  },
  async fetchPackDetail(packId: string): Promise<EmojiPackDetail> {
    const id = text(packId)
    if (!id) throw new ApiError('表情包不存在')
    const held = memory()
    const cached = held.packDetails.get(id)
    if (cached) return cached
    const data = await call(() => http.get(`${ApiPath.appEmojiStorePacks}/${enc(id)}`), '加载表情包详情失败')
    const plain = asObject(data)
    if (!plain) throw new ApiError('表情包详情格式异常')
    const detail = mapEmojiPackDetail(plain)
    held.packDetails.set(id, detail)
    return detail
  },
  async fetchPackStickers(packId: string): Promise<EmojiSticker[]> {
    const id = text(packId)
    if (!id) return []
    const held = memory()
    const cached = held.packStickers.get(id)
    if (cached) return cached
    const valueKey = emojiCacheUserKey(`${PACK_PREFIX}${id}`)
    const atKey = emojiCacheUserKey(`${PACK_AT_PREFIX}${id}`)
    const stored = readStored(valueKey, atKey, EMOJI_TABS_FRESH_MS)
    if (stored) {
      const list = stored.map(mapEmojiSticker)
      held.packStickers.set(id, list)
      return list
    }
    const detail = await emojiRepository.fetchPackDetail(id)
    held.packStickers.set(id, detail.stickers)
    writeStored(
      valueKey,
      atKey,
      detail.stickers.map((sticker) => ({ id: sticker.id, name: sticker.name, ossId: sticker.url, fileHash: sticker.fileHash, assetType: sticker.assetType })),
    )
    return detail.stickers
  },
  async fetchAsset(assetId: string): Promise<EmojiSticker> {
    const id = text(assetId)
    if (!id) throw new ApiError('表情资源不存在')
    const held = memory()
    const cached = held.assets.get(id)
    if (cached) return cached
    const data = await call(() => http.get(`${ApiPath.appEmojiAsset}/${enc(id)}`), '加载表情资源失败')
    const plain = asObject(data)
    if (!plain) throw new ApiError('表情资源格式异常')
    const asset = mapEmojiSticker(plain)
    held.assets.set(id, asset)
    return asset
  },
  async addFavorite(assetId: string, source = 'chat'): Promise<void> {
    const id = text(assetId)
    if (!id) return
    await call(() => http.post(`${ApiPath.appEmojiFavorite}/${enc(id)}`, undefined, { params: { source } }), '收藏表情失败')
    invalidateFavorites()
  },
  async removeFavorite(assetId: string): Promise<void> {
    const id = text(assetId)
    if (!id) return
    await call(() => http.delete(`${ApiPath.appEmojiFavorite}/${enc(id)}`), '取消收藏失败')
    invalidateFavorites()
  },
  async purchasePack(packId: string): Promise<void> {
    const id = requirePackId(packId)
    await call(() => http.post(`${ApiPath.appEmojiPurchasePack}/${enc(id)}/purchase`), '购买表情包失败')
    invalidateTabs()
    invalidatePacks()
    invalidatePack(id)
  },
  async addPanelPack(packId: string): Promise<void> {
    const id = requirePackId(packId)
    await call(() => http.post(`${ApiPath.appEmojiMyPanelPacks}/${enc(id)}`), '添加到面板失败')
    invalidateTabs()
    invalidatePacks()
  },
  async removePanelPack(packId: string): Promise<void> {
    const id = requirePackId(packId)
    await call(() => http.delete(`${ApiPath.appEmojiMyPanelPacks}/${enc(id)}`), '移出面板失败')
    invalidateTabs()
    invalidatePacks()
  },
  /** Drops the current user's stored lists and every memory copy; the emoji views reload. */
  clearPersistentCache(): void {
    for (const name of Object.keys(STORED) as ListName[]) removeStored(name)
    const suffix = `_${userScope()}`
    for (const key of storage.keys()) if (key.startsWith(PACK_PREFIX) && key.endsWith(suffix)) storage.remove(key)
    memories.clear()
    tabsRevision.value += 1
    favoritesRevision.value += 1
  },
  /** Drops every memory copy (the stored lists stay) and raises both revisions. */
  invalidateAll(): void {
    memories.clear()
    tabsRevision.value += 1
    favoritesRevision.value += 1
  },
}

/** Tests: a page with no memory of any list. */
export function resetEmojiRepositoryForTests(): void {
  memories.clear()
  tabsRevision.value = 0
  favoritesRevision.value = 0
}
