// The sticker file cache client. In this build only its browser behaviour exists for stickers: they are
// shown from their remote address and nothing is stored. The statistics and the clearing of the host's
// cache, which the settings page's storage section shows, ask the host already.
import { AppConfig } from '@/core/runtimeConfig'
import { invoke, isShellRuntime } from '@/core/shell'
import { storage, StorageKeys } from '@/core/storage'

export interface ResolveStickerAssetInput {
  packId: string
  assetId: string
  remoteUrl: string
  prefetch?: boolean
  debugLabel?: string
}

export interface EmojiCacheStats {
  rootDir: string
  totalBytes: number
  assetCount: number
  packCount: number
  supported: boolean
}

const UNSUPPORTED_STATS: EmojiCacheStats = Object.freeze({ rootDir: '', totalBytes: 0, assetCount: 0, packCount: 0, supported: false })

/** The host's cache serves the desktop shell when the configuration enables it. */
function hostCacheAvailable(): boolean {
  return isShellRuntime() && AppConfig.enableDesktopEmojiLocalCache
}

function readStats(raw: unknown): EmojiCacheStats {
  const o = raw && typeof raw === 'object' ? (raw as Record<string, unknown>) : {}
  const count = (value: unknown) => (typeof value === 'number' && Number.isFinite(value) && value > 0 ? Math.floor(value) : 0)
  return { rootDir: typeof o.rootDir === 'string' ? o.rootDir : '', totalBytes: count(o.totalBytes), assetCount: count(o.assetCount), packCount: count(o.packCount), supported: true }
}

function userArg(): string {
  return (storage.get(StorageKeys.activeUserId) ?? '').trim() || 'guest'
}

export const emojiAssetCache = {
  /** Whether stickers are kept as local files; while false the remote address is shown. */
  isSupported(): boolean {
    return false
  },
  async resolveStickerAsset(input: ResolveStickerAssetInput): Promise<string> {
    return (input.remoteUrl ?? '').trim()
  },
  /** The host cache's size and counts; a failed command throws its error. */
  async getEmojiCacheStats(): Promise<EmojiCacheStats> {
    if (!hostCacheAvailable()) return { ...UNSUPPORTED_STATS }
    return readStats(await invoke('get_emoji_cache_stats', { userId: userArg() }))
  },
  /** Empties the host cache and this page's memory of it; a failed command throws its error. */
  async clearEmojiCache(): Promise<EmojiCacheStats> {
    if (!hostCacheAvailable()) return { ...UNSUPPORTED_STATS }
    const stats = readStats(await invoke('clear_emoji_cache', { userId: userArg() }))
    emojiAssetCache.clearMemoryCache()
    return stats
  },
  /** This page keeps no sticker files in memory yet; the local file maps empty here when they land. */
  clearMemoryCache(): void {},
}
