// The sticker file cache client. Inside the desktop shell, sticker pictures (favourites, pack stickers,
// covers and tab icons, stickers in messages) are shown from the host's emoji file cache: a sticker is
// looked up there without network, on a miss the remote picture is shown while the host downloads and
// stores it (two downloads at a time per page), and a stored file becomes an object URL of its bytes.
// In a plain browser the remote picture is shown, no host command runs and nothing is stored.
//
// A sticker received from another user names a picture address its sender wrote. That address is only
// shown; what this computer stores under the asset id is always downloaded from the server's record of
// the asset, and an asset the server does not know is never stored.
import { AppConfig } from '@/core/runtimeConfig'
import { fs, invoke, isShellRuntime } from '@/core/shell'
import { userScope } from '@/core/storage'
import { emojiRepository } from './emojiRepository'

export interface StickerAssetRequest {
  assetId: string
  packId?: string
  remoteUrl?: string
  hash?: string
  assetType?: string
  preferPreview?: boolean
  prefetch?: boolean
  awaitDownload?: boolean
  skipRemoteMetaLookup?: boolean
  /** The remote address comes from another user's message: show it, but store only the server's picture. */
  remoteUrlFromOtherUser?: boolean
  debugLabel?: string
}

/** The older name of the request; the message view used it before the cache existed. */
export type ResolveStickerAssetInput = StickerAssetRequest

export interface EmojiCacheStats {
  rootDir: string
  totalBytes: number
  assetCount: number
  packCount: number
  supported: boolean
}

interface ResolvedAsset {
  filePath: string
  previewFilePath: string
}

const UNSUPPORTED_STATS: EmojiCacheStats = Object.freeze({ rootDir: '', totalBytes: 0, assetCount: 0, packCount: 0, supported: false })
const DOWNLOAD_SLOTS = 2
const DEFAULT_PACK = '__default__'

function available(): boolean {
  return isShellRuntime() && AppConfig.enableDesktopEmojiLocalCache
}

function readStats(raw: unknown): EmojiCacheStats {
  const o = raw && typeof raw === 'object' ? (raw as Record<string, unknown>) : {}
  const count = (value: unknown) => (typeof value === 'number' && Number.isFinite(value) && value > 0 ? Math.floor(value) : 0)
  return { rootDir: typeof o.rootDir === 'string' ? o.rootDir : '', totalBytes: count(o.totalBytes), assetCount: count(o.assetCount), packCount: count(o.packCount), supported: true }
}

function readResolved(raw: unknown): ResolvedAsset | null {
  if (!raw || typeof raw !== 'object') return null
  const o = raw as Record<string, unknown>
  const path = (value: unknown) => (typeof value === 'string' ? value.trim() : '')
  return { filePath: path(o.filePath), previewFilePath: path(o.previewFilePath) }
}

function chooseFile(asset: ResolvedAsset | null, preferPreview: boolean): string {
  if (!asset) return ''
  if (preferPreview && asset.previewFilePath) return asset.previewFilePath
  return asset.filePath
}

export function contentTypeOfPath(path: string): string {
  const lower = path.toLowerCase()
  if (lower.endsWith('.webp')) return 'image/webp'
  if (lower.endsWith('.png')) return 'image/png'
  if (lower.endsWith('.jpg') || lower.endsWith('.jpeg')) return 'image/jpeg'
  if (lower.endsWith('.gif')) return 'image/gif'
  if (lower.endsWith('.svg')) return 'image/svg+xml'
  return 'application/octet-stream'
}

// ---- module state (one per page) ---------------------------------------------------------------------

const memoryUrls = new Map<string, string>()
const pendingLookups = new Map<string, Promise<string>>()
const pendingDownloads = new Map<string, Promise<string>>()
let running = 0
let queue: Array<{ start: () => void; drop: () => void }> = []

function remember(key: string, url: string): void {
  const old = memoryUrls.get(key)
  if (old && old !== url) URL.revokeObjectURL(old)
  memoryUrls.set(key, url)
}

function forgetAllUrls(): void {
  for (const url of memoryUrls.values()) URL.revokeObjectURL(url)
  memoryUrls.clear()
}

function inSlot<T>(work: () => Promise<T>, onDropped: () => T): Promise<T> {
  return new Promise<T>((resolve, reject) => {
    const start = () => {
      running += 1
      work()
        .then(resolve, reject)
        .finally(() => {
          running = Math.max(0, running - 1)
          const next = queue.shift()
          if (next) next.start()
        })
    }
    if (running < DOWNLOAD_SLOTS) start()
    else queue.push({ start, drop: () => resolve(onDropped()) })
  })
}

async function readFileUrl(path: string): Promise<string> {
  const bytes = await fs.readFile(path)
  const blob = new Blob([bytes as BlobPart], { type: contentTypeOfPath(path) })
  return URL.createObjectURL(blob)
}

// ---- requests ----------------------------------------------------------------------------------------

interface Normalised {
  assetId: string
  packId: string
  remoteUrl: string
  hash: string
  assetType: string
  preferPreview: boolean
  prefetch: boolean
  awaitDownload: boolean
  skipRemoteMetaLookup: boolean
  fromOtherUser: boolean
  label: string
}

function normalise(request: StickerAssetRequest): Normalised {
  const t = (value: unknown) => (typeof value === 'string' ? value.trim() : '')
  return {
    assetId: t(request.assetId),
    packId: t(request.packId),
    remoteUrl: t(request.remoteUrl),
    hash: t(request.hash),
    assetType: t(request.assetType),
    preferPreview: request.preferPreview === true,
    prefetch: request.prefetch !== false,
    awaitDownload: request.awaitDownload === true,
    skipRemoteMetaLookup: request.skipRemoteMetaLookup === true,
    fromOtherUser: request.remoteUrlFromOtherUser === true,
    label: t(request.debugLabel) || '表情资源',
  }
}

const cacheKey = (r: Normalised) => `${r.packId || DEFAULT_PACK}::${r.assetId}::${r.preferPreview ? 'preview' : 'original'}`

function describe(r: Normalised): string {
  return `${r.label} packId=${r.packId || DEFAULT_PACK} assetId=${r.assetId || '__empty__'}${r.remoteUrl ? ` url=${r.remoteUrl}` : ''}`
}

function line(event: string, detail: string): void {
  console.info(`[emoji-cache] ${event} ${detail}`)
}

function commandArgs(r: Normalised, withDownload: boolean): Record<string, unknown> {
  const args: Record<string, unknown> = { userId: userScope(), packId: r.packId || null, assetId: r.assetId }
  if (withDownload) Object.assign(args, { remoteUrl: r.remoteUrl, hash: r.hash || null, assetType: r.assetType || null })
  return args
}

function lookupCachedSticker(r: Normalised): Promise<string> {
  if (!available()) return Promise.resolve('')
  const key = cacheKey(r)
  const hit = memoryUrls.get(key)
  if (hit) {
    line('3本地缓存有效', `memory ${key}`)
    return Promise.resolve(hit)
  }
  const pendingKey = `resolve:${key}`
  const pending = pendingLookups.get(pendingKey)
  if (pending) return pending
  const lookup = (async () => {
    const asset = readResolved(await invoke('resolve_cached_emoji_asset', commandArgs(r, false)).catch(() => null))
    const file = chooseFile(asset, r.preferPreview)
    if (!file) {
      line('3本地缓存无效', `disk ${key}`)
      return ''
    }
    try {
      const url = await readFileUrl(file)
      line('3本地缓存有效', `disk ${key} path=${file}`)
      remember(key, url)
      return url
    } catch (error) {
      line('3本地缓存无效', `disk ${key} reason=${error instanceof Error && error.message ? error.message : 'unknown error'}`)
      return ''
    }
  })().finally(() => pendingLookups.delete(pendingKey))
  pendingLookups.set(pendingKey, lookup)
  return lookup
}

/**
 * The missing address, version tag and type from the server's asset record. For a sticker of another
 * user the record's address replaces the sender's for the download (a failed look-up leaves no address,
 * so nothing is stored).
 */
async function fillStickerRemoteMeta(r: Normalised): Promise<Normalised> {
  const copy = { ...r }
  if (!copy.assetId) return copy
  if (copy.fromOtherUser) {
    copy.remoteUrl = ''
    try {
      const asset = await emojiRepository.fetchAsset(copy.assetId)
      copy.remoteUrl = asset.url
      copy.hash = asset.fileHash || copy.hash
      copy.assetType = asset.assetType || copy.assetType
    } catch {
      // An asset the server does not know is shown from the sender's address and never stored.
    }
    return copy
  }
  if (copy.skipRemoteMetaLookup || (copy.remoteUrl && copy.hash && copy.assetType)) return copy
  try {
    const asset = await emojiRepository.fetchAsset(copy.assetId)
    if (!copy.remoteUrl) copy.remoteUrl = asset.url
    if (!copy.hash) copy.hash = asset.fileHash
    if (!copy.assetType) copy.assetType = asset.assetType
  } catch {
    // The request goes on with what the caller gave.
  }
  return copy
}

function downloadAndCacheSticker(r: Normalised): Promise<string> {
  if (!available() || !r.assetId || !r.remoteUrl || !/^https?:\/\//i.test(r.remoteUrl)) return Promise.resolve(r.remoteUrl)
  const key = cacheKey(r)
  const hit = memoryUrls.get(key)
  if (hit) {
    line('3本地缓存有效', `memory ${key}`)
    return Promise.resolve(hit)
  }
  line('4开始加载远程资源', describe(r))
  const downloadKey = `prefetch:${key}::${r.hash}::${r.remoteUrl}`
  const pending = pendingDownloads.get(downloadKey)
  if (pending) return pending
  const download = inSlot(
    async () => {
      const asset = readResolved(await invoke('cache_emoji_asset', commandArgs(r, true)))
      const file = chooseFile(asset, r.preferPreview)
      if (!file) return r.remoteUrl
      const url = await readFileUrl(file)
      remember(key, url)
      return url
    },
    () => r.remoteUrl,
  ).finally(() => pendingDownloads.delete(downloadKey))
  pendingDownloads.set(downloadKey, download)
  return download
}

export const emojiAssetCache = {
  /** Whether stickers are kept as local files; while false the remote address is shown. */
  isSupported(): boolean {
    return available()
  },

  /** The address to show: a local object URL, the remote address, or "" when there is nothing. */
  async resolveStickerAsset(request: StickerAssetRequest): Promise<string> {
    const r = normalise(request)
    const supported = available()
    if (supported) line('1检测到表情包资源', describe(r))
    if (!r.assetId) return r.remoteUrl
    if (supported) {
      line('2尝试读取本地缓存', describe(r))
      const local = await lookupCachedSticker(r)
      if (local) {
        line('4开始加载本地资源', describe(r))
        return local
      }
    }
    const shown = r.fromOtherUser ? r.remoteUrl : ''
    const filled = await fillStickerRemoteMeta(r)
    const display = shown || filled.remoteUrl
    if (!display) return ''
    if (!filled.remoteUrl) return display
    if (filled.awaitDownload && supported) {
      try {
        const url = await downloadAndCacheSticker(filled)
        return url === filled.remoteUrl ? display : url
      } catch {
        return display
      }
    }
    if (filled.prefetch && supported) void downloadAndCacheSticker(filled).catch(() => {})
    return display
  },

  /** The local object URL after downloading, else the remote address; a failed download throws. */
  async prefetchStickerAsset(request: StickerAssetRequest): Promise<string> {
    const r = normalise(request)
    const filled = await fillStickerRemoteMeta(r)
    const url = await downloadAndCacheSticker(filled)
    return r.fromOtherUser && url === filled.remoteUrl ? r.remoteUrl : url
  },

  /** The host cache's size and counts; a failed command throws its error. */
  async getEmojiCacheStats(): Promise<EmojiCacheStats> {
    if (!available()) return { ...UNSUPPORTED_STATS }
    return readStats(await invoke('get_emoji_cache_stats', { userId: userScope() }))
  },

  /** Empties the host cache and this page's memory of it; a failed command throws and clears nothing. */
  async clearEmojiCache(): Promise<EmojiCacheStats> {
    if (!available()) return { ...UNSUPPORTED_STATS }
    const stats = readStats(await invoke('clear_emoji_cache', { userId: userScope() }))
    forgetAllUrls()
    pendingLookups.clear()
    pendingDownloads.clear()
    return stats
  },

  /** Revokes the local pictures of this page and drops the downloads still waiting for a slot. */
  clearMemoryCache(): void {
    forgetAllUrls()
    const dropped = queue
    queue = []
    for (const waiting of dropped) waiting.drop()
  },
}

/** Tests: a page that has resolved and downloaded nothing. */
export function resetEmojiAssetCacheForTests(): void {
  forgetAllUrls()
  pendingLookups.clear()
  pendingDownloads.clear()
  running = 0
  queue = []
}
