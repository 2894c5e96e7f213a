// The emoji cache the storage section shows and clears. The chat keeps it; the app registers it in every
// window that shows the settings. Without one, the section reads the cache as not offered here.

/** The cache's size and counts; `supported` is false where the desktop keeps no sticker files. */
export interface EmojiCacheStats {
  totalBytes: number
  assetCount: number
  packCount: number
  supported: boolean
}

export interface EmojiCache {
  /** The size and counts; a failed read throws. */
  stats(): Promise<EmojiCacheStats>
  /** Empties the cache with the stored sticker lists and answers what is left; a failed clear throws. */
  clear(): Promise<EmojiCacheStats>
}

const UNSUPPORTED: EmojiCacheStats = Object.freeze({ totalBytes: 0, assetCount: 0, packCount: 0, supported: false })
const NO_CACHE: EmojiCache = { stats: async () => ({ ...UNSUPPORTED }), clear: async () => ({ ...UNSUPPORTED }) }
let cache = NO_CACHE

/** Registers the cache; answers the release. */
export function registerEmojiCache(next: EmojiCache): () => void {
  cache = next
  return () => {
    if (cache === next) cache = NO_CACHE
  }
}

/** The registered cache. */
export function emojiCache(): EmojiCache {
  return cache
}
