// The pictures of the stickers in a message list: each asset id resolved once through the sticker file
// cache (its local copy on the desktop, else its remote picture). A sticker another user sent is shown
// from its sender's address but stored only from the server's record of the asset.
import { shallowRef, watch, type Ref } from 'vue'
import type { ChatMessage } from '@/im'
import { emojiAssetCache } from './emojiAssetCache'

type StickerMessage = Pick<ChatMessage, 'stickerPackId' | 'stickerAssetId' | 'stickerUrl' | 'isSelf'>

export function useResolvedStickerUrls(messages: Ref<readonly StickerMessage[]>, cache: Pick<typeof emojiAssetCache, 'resolveStickerAsset'> = emojiAssetCache) {
  const resolvedStickerUrls = shallowRef<Record<string, string>>({})
  const inFlight = new Set<string>()
  const settled = new Set<string>()

  const signature = () =>
    messages.value
      .filter((message) => (message.stickerAssetId ?? '').trim())
      .map((message) => `${message.stickerPackId ?? ''}|${message.stickerAssetId}|${message.stickerUrl ?? ''}`)
      .join('\n')

  watch(
    signature,
    () => {
      for (const message of messages.value) {
        const assetId = (message.stickerAssetId ?? '').trim()
        if (!assetId || inFlight.has(assetId) || settled.has(assetId)) continue
        inFlight.add(assetId)
        void cache
          .resolveStickerAsset({
            packId: message.stickerPackId,
            assetId,
            remoteUrl: message.stickerUrl,
            prefetch: true,
            remoteUrlFromOtherUser: !message.isSelf,
            debugLabel: '聊天贴纸资源',
          })
          .then((url) => {
            settled.add(assetId)
            if (url && resolvedStickerUrls.value[assetId] !== url) resolvedStickerUrls.value = { ...resolvedStickerUrls.value, [assetId]: url }
          })
          .catch(() => {})
          .finally(() => inFlight.delete(assetId))
      }
    },
    { immediate: true },
  )

  return { resolvedStickerUrls }
}
