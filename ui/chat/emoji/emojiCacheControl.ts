// The emoji cache as the storage settings show and clear it: the host's sticker files, and with them the
// stored sticker lists, so that the panels load them afresh from the server.
import type { EmojiCache } from '@/settings'
import { emojiAssetCache } from './emojiAssetCache'
import { emojiRepository } from './emojiRepository'

export const emojiCacheControl: EmojiCache = {
  stats: () => emojiAssetCache.getEmojiCacheStats(),
  async clear() {
    const stats = await emojiAssetCache.clearEmojiCache()
    emojiRepository.clearPersistentCache()
    return stats
  },
}
