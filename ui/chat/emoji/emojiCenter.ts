// The state of the emoji tab: the store's packs in three views (all, owned, in the panel), the selected
// pack's detail revealed a few stickers at a time, local covers and stills on the desktop, the pack
// actions (buy, add, remove) one at a time, and requests to show a given pack. Generation counters make
// the result of an older load void, so a quick second choice never shows the first one's detail.
import { computed, reactive, shallowRef } from 'vue'
import { formatBeanCents } from '@/core/money'
import type { EmojiPack, EmojiPackDetail, EmojiSticker } from './emojiRepository'
import { inBatches } from './panelTabs'
import type { StickerAssetRequest } from './emojiAssetCache'

export type EmojiCenterMode = 'store' | 'my-packs' | 'panel'

export const CENTER_MODES: Record<EmojiCenterMode, { title: string; subtitle: string; count: (n: number) => string }> = {
  store: { title: '表情商店', subtitle: '浏览和购买新的表情包', count: (n) => `${n} 个可浏览` },
  'my-packs': { title: '我的表情包', subtitle: '查看已经拥有的表情包', count: (n) => `${n} 个已拥有` },
  panel: { title: '我的面板', subtitle: '管理聊天输入面板展示顺序', count: (n) => `${n} 个已加入` },
}

export const REVEAL_STEP = 18
export const REVEAL_GAP_MS = 48
export const CENTER_STILL_BATCH = 6

export const isFreePack = (pack: EmojiPack) => pack.priceCents <= 0
export const priceText = (pack: EmojiPack) => (isFreePack(pack) ? '免费' : formatBeanCents(pack.priceCents))

export function listActionLabel(pack: EmojiPack, mode: EmojiCenterMode): string {
  if (mode === 'panel') return '移除'
  if (pack.addedToPanel) return '已添加'
  if (pack.purchased) return '添加'
  return isFreePack(pack) ? '免费' : '购买'
}

export function detailActionLabel(pack: EmojiPack): string {
  if (pack.addedToPanel) return '从聊天表情移除'
  if (!pack.purchased && !isFreePack(pack)) return `${priceText(pack)} 购买并添加`
  return '添加到聊天'
}

export function packsOfMode(packs: readonly EmojiPack[], mode: EmojiCenterMode): EmojiPack[] {
  if (mode === 'my-packs') return packs.filter((pack) => pack.purchased)
  if (mode === 'panel') return packs.filter((pack) => pack.addedToPanel)
  return [...packs]
}

export interface EmojiCenterDeps {
  repository: {
    fetchStorePacks(): Promise<EmojiPack[]>
    fetchPackDetail(packId: string): Promise<EmojiPackDetail>
    purchasePack(packId: string): Promise<void>
    addPanelPack(packId: string): Promise<void>
    removePanelPack(packId: string): Promise<void>
    invalidateAll(): void
  }
  cache: {
    isSupported(): boolean
    resolveStickerAsset(request: StickerAssetRequest): Promise<string>
    prefetchStickerAsset(request: StickerAssetRequest): Promise<string>
  }
  confirm(options: { title: string; message: string; confirmText: string; danger?: boolean }): Promise<boolean>
  toast: { success(text: string): void; error(text: string): void }
}

const messageOf = (error: unknown, fallback: string) => (error instanceof Error && error.message.trim() ? error.message.trim() : fallback)

export function createEmojiCenter(deps: EmojiCenterDeps) {
  const cacheSupported = deps.cache.isSupported()
  const state = reactive({
    mode: 'store' as EmojiCenterMode,
    packs: [] as EmojiPack[],
    packsLoaded: false,
    loading: false,
    error: '',
    selectedId: '',
    detailLoading: false,
    detailError: '',
    busyId: '',
    visibleCount: REVEAL_STEP,
    activeSticker: '',
  })
  const detail = shallowRef<EmojiPackDetail | null>(null)
  const covers = reactive(new Map<string, string>())
  const stills = reactive(new Map<string, string>())
  let pendingPackId = ''
  let packGeneration = 0
  let detailGeneration = 0

  const listed = computed(() => packsOfMode(state.packs, state.mode))
  const shownStickers = computed<EmojiSticker[]>(() => (detail.value?.stickers ?? []).slice(0, Math.max(REVEAL_STEP, state.visibleCount)))

  function coverUrlOf(pack: EmojiPack): string {
    return pack.coverUrl || pack.tabIconUrl
  }

  function shownCover(pack: EmojiPack): string {
    return covers.get(pack.id) || (cacheSupported ? '' : coverUrlOf(pack))
  }

  function resolveCover(pack: EmojiPack): void {
    const url = coverUrlOf(pack)
    if (!cacheSupported || !pack.id || !url || covers.has(pack.id)) return
    const request = { assetId: `pack-cover:${pack.id}`, packId: pack.id, remoteUrl: url, prefetch: false, preferPreview: true, skipRemoteMetaLookup: true, debugLabel: '表情包封面资源' }
    const take = (answer: string) => {
      if (answer && answer !== url) covers.set(pack.id, answer)
    }
    void deps.cache.resolveStickerAsset(request).then(take, () => {})
    void deps.cache.prefetchStickerAsset(request).then(take, () => {})
  }

  function resolveStills(list: readonly EmojiSticker[], packId: string, generation: number): void {
    if (!cacheSupported) return
    const pending = list.filter((sticker) => sticker.id && !stills.has(sticker.id))
    void inBatches(
      pending,
      CENTER_STILL_BATCH,
      REVEAL_GAP_MS,
      async (sticker) => {
        const request = { assetId: sticker.id, packId, remoteUrl: sticker.url, hash: sticker.fileHash, assetType: sticker.assetType, prefetch: false, preferPreview: true, debugLabel: '表情包贴纸资源' }
        let answer = await deps.cache.resolveStickerAsset(request)
        if (!answer || answer === sticker.url) answer = await deps.cache.prefetchStickerAsset(request)
        if (generation === detailGeneration && answer && answer !== sticker.url) stills.set(sticker.id, answer)
      },
      () => generation === detailGeneration,
    )
  }

  function clearDetail(): void {
    detailGeneration += 1
    state.activeSticker = ''
    state.selectedId = ''
    detail.value = null
    state.detailError = ''
    state.detailLoading = false
    state.visibleCount = REVEAL_STEP
  }

  async function loadDetail(packId: string): Promise<void> {
    const id = (packId ?? '').trim()
    if (!id) {
      state.activeSticker = ''
      detail.value = null
      state.detailError = ''
      state.detailLoading = false
      state.visibleCount = REVEAL_STEP
      return
    }
    const generation = ++detailGeneration
    state.selectedId = id
    state.activeSticker = ''
    state.detailLoading = true
    state.detailError = ''
    try {
      const loaded = await deps.repository.fetchPackDetail(id)
      if (generation !== detailGeneration || state.selectedId !== id) return
      detail.value = loaded
      const total = loaded.stickers.length
      state.visibleCount = Math.min(REVEAL_STEP, total)
      resolveCover(loaded)
      resolveStills(loaded.stickers.slice(0, state.visibleCount), id, generation)
      while (state.visibleCount < total) {
        await new Promise((resolve) => setTimeout(resolve, REVEAL_GAP_MS))
        if (generation !== detailGeneration) return
        const from = state.visibleCount
        state.visibleCount = Math.min(total, from + REVEAL_STEP)
        resolveStills(loaded.stickers.slice(from, state.visibleCount), id, generation)
      }
    } catch (error) {
      if (generation !== detailGeneration) return
      detail.value = null
      state.detailError = messageOf(error, '加载表情包详情失败')
    } finally {
      if (generation === detailGeneration) state.detailLoading = false
    }
  }

  function selectInMode(): void {
    const list = listed.value
    if (list.length === 0) {
      clearDetail()
      return
    }
    const keep = list.find((pack) => pack.id === state.selectedId)
    void loadDetail((keep ?? list[0]).id)
  }

  /** Shows a pending requested pack once the packs are loaded; an id the store does not have is dropped. */
  function applyPending(): boolean {
    if (!pendingPackId || !state.packsLoaded) return false
    const id = pendingPackId
    pendingPackId = ''
    if (!state.packs.some((pack) => pack.id === id)) return false
    state.activeSticker = ''
    state.mode = 'store'
    state.selectedId = id
    return true
  }

  async function loadPacks(refresh = false): Promise<void> {
    const generation = ++packGeneration
    if (refresh) deps.repository.invalidateAll()
    state.loading = true
    state.error = ''
    try {
      const packs = await deps.repository.fetchStorePacks()
      if (generation !== packGeneration) return
      state.packs = packs
      state.packsLoaded = true
      for (const pack of packs) resolveCover(pack)
      applyPending()
      selectInMode()
    } catch (error) {
      if (generation === packGeneration) state.error = messageOf(error, '加载表情页面失败')
    } finally {
      if (generation === packGeneration) state.loading = false
    }
  }

  function switchMode(mode: EmojiCenterMode): void {
    if (mode === state.mode) return
    state.activeSticker = ''
    state.mode = mode
    state.detailError = ''
    if (!state.packsLoaded) void loadPacks()
    else selectInMode()
  }

  function openPack(packId: string): void {
    const id = (packId ?? '').trim()
    if (!id) return
    pendingPackId = id
    if (state.packsLoaded && applyPending()) selectInMode()
  }

  async function act(pack: EmojiPack): Promise<void> {
    if (!pack.id || state.busyId) return
    // Claimed before any confirmation, so a double click never runs a second action.
    state.busyId = pack.id
    try {
      if (pack.addedToPanel) {
        const ok = await deps.confirm({ title: '移除表情包', message: `仅从聊天表情面板移除「${pack.title}」，不会删除购买记录。`, confirmText: '移除', danger: true })
        if (!ok) return
        await deps.repository.removePanelPack(pack.id)
        deps.toast.success('已从聊天面板移除')
      } else if (pack.purchased) {
        await deps.repository.addPanelPack(pack.id)
        deps.toast.success('已添加到聊天面板')
      } else {
        if (!isFreePack(pack)) {
          const ok = await deps.confirm({ title: '购买表情包', message: `确认以 ${priceText(pack)} 购买「${pack.title}」吗？购买后会自动加入聊天面板。`, confirmText: '确认购买' })
          if (!ok) return
        }
        // The server puts a bought pack, a free one too, into the panel.
        await deps.repository.purchasePack(pack.id)
        deps.toast.success('已添加到聊天面板')
      }
      await loadPacks(true)
    } catch (error) {
      deps.toast.error(messageOf(error, '操作失败'))
    } finally {
      state.busyId = ''
    }
  }

  return { state, detail, listed, shownStickers, covers, stills, cacheSupported, coverUrlOf, shownCover, loadPacks, loadDetail, switchMode, openPack, act }
}

export type EmojiCenter = ReturnType<typeof createEmojiCenter>
