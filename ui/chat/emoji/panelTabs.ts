// The tabs of the composer's emoji panel: the default emoji and the favourites always, then the packs of
// the server's tab list in its order, then the panel packs the tab list did not name. A pack appears
// once, at its first place.
import type { EmojiPack, EmojiTab } from './emojiRepository'

export type EmojiPanelTabKind = 'default' | 'favorite' | 'pack'

export interface EmojiPanelTab {
  key: string
  kind: EmojiPanelTabKind
  title: string
  packId: string
  iconUrl: string
}

export interface StickerPick {
  source: 'favorite' | 'store'
  packId?: string
  assetId: string
  url: string
  hash: string
}

export const STILL_BATCH = 12
export const STILL_BATCH_GAP_MS = 48
export const HOVER_ACTIVATE_MS = 140

export function buildPanelTabs(serverTabs: readonly EmojiTab[], panelPacks: readonly EmojiPack[]): EmojiPanelTab[] {
  const defaultTitle = serverTabs.find((tab) => tab.type === 'default')?.title || '默认表情'
  const favoriteTitle = serverTabs.find((tab) => tab.type === 'favorite')?.title || '我的收藏'
  const tabs: EmojiPanelTab[] = [
    { key: 'default', kind: 'default', title: defaultTitle, packId: '', iconUrl: '' },
    { key: 'favorite', kind: 'favorite', title: favoriteTitle, packId: '', iconUrl: '' },
  ]
  const listed = new Set<string>()
  for (const tab of serverTabs) {
    if (tab.type !== 'pack' || !tab.packId || listed.has(tab.packId)) continue
    listed.add(tab.packId)
    tabs.push({ key: `pack:${tab.packId}`, kind: 'pack', title: tab.title || '表情包', packId: tab.packId, iconUrl: tab.tabIconUrl })
  }
  for (const pack of panelPacks) {
    if (!pack.id || listed.has(pack.id)) continue
    listed.add(pack.id)
    tabs.push({ key: `pack:${pack.id}`, kind: 'pack', title: pack.title || '表情包', packId: pack.id, iconUrl: pack.tabIconUrl || pack.coverUrl })
  }
  return tabs
}

/** Runs `work` over the items in batches, the first at once and each next one `gapMs` after the last ended. */
export async function inBatches<T>(items: readonly T[], size: number, gapMs: number, work: (item: T) => Promise<void>, alive: () => boolean = () => true): Promise<void> {
  for (let start = 0; start < items.length; start += size) {
    await new Promise((resolve) => setTimeout(resolve, start === 0 ? 0 : gapMs))
    if (!alive()) return
    await Promise.all(items.slice(start, start + size).map((item) => work(item).catch(() => {})))
  }
}
