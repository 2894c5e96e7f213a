// The sticker file cache client. In this build only its browser behaviour exists: stickers are shown
// from their remote address and nothing is stored or asked of the host.

export interface ResolveStickerAssetInput {
  packId: string
  assetId: string
  remoteUrl: string
  prefetch?: boolean
  debugLabel?: string
}

export const emojiAssetCache = {
  /** Whether stickers are kept as local files; while false the remote address is shown. */
  isSupported(): boolean {
    return false
  },
  async resolveStickerAsset(input: ResolveStickerAssetInput): Promise<string> {
    return (input.remoteUrl ?? '').trim()
  },
}
