// The platform announcements: the list, the top banners, one announcement's page and the popup the
// server picks, each kept in storage so the next start (or a failing server) still shows them; and the
// per-user marks of what was read and which popups were already shown.

import { ref } from 'vue'
import { ApiPath } from '@/core/apiPath'
import { ApiError, asObject, decodeData, objects, serverTime, text } from '@/core/envelope'
import { guardApi } from '@/core/apiCall'
import { http } from '@/core/http'
import { storage, StorageKeys, storedText } from '@/core/storage'

export interface AnnouncementSummary {
  id: string
  title: string
  publishTime: Date | null
}

export interface Announcement extends AnnouncementSummary {
  html: string
}

export interface AnnouncementBanner {
  id: string
  title: string
  coverUrl: string
}

export const ANNOUNCEMENT_PLATFORM = 'desktop'
export const READ_IDS_LIMIT = 200
export const SEEN_POPUPS_LIMIT = 50
export const DETAIL_CACHE_MS = 24 * 3_600_000

export const AnnouncementStorage = Object.freeze({
  list: 'announcement_list_v1',
  detailPrefix: 'announcement_detail_v1_',
  readPrefix: 'announcement_read_v1::',
  banners: 'announcement_banner_v1',
  popupSeenPrefix: 'announcement_popup_seen_v1::',
})

/** Raised whenever announcements are marked read, so that views showing unread state recompute. */
export const announcementReadRevision = ref(0)

const params = { platform: ANNOUNCEMENT_PLATFORM }

function chatUserId(): string {
  return storedText(StorageKeys.imUserId)
}

function readJson(key: string): unknown {
  try {
    return JSON.parse(storage.get(key) ?? 'null')
  } catch {
    return null
  }
}

function rowsOf(data: unknown): unknown[] {
  if (Array.isArray(data)) return data
  const o = asObject(data)
  const rows = o?.rows ?? o?.list ?? o?.records
  return Array.isArray(rows) ? rows : []
}

function readSummary(o: Record<string, unknown>): AnnouncementSummary {
  return { id: text(o.id), title: text(o.title), publishTime: serverTime(o.publishTime) }
}

function summariesOf(list: unknown): AnnouncementSummary[] {
  return objects(list, readSummary).filter((item) => item.id && item.title)
}

function readBanner(o: Record<string, unknown>): AnnouncementBanner {
  return { id: text(o.id), title: text(o.title), coverUrl: text(o.coverUrl) }
}

function bannersOf(list: unknown): AnnouncementBanner[] {
  return Array.isArray(list) ? objects(list, readBanner).filter((item) => item.id && item.title && item.coverUrl) : []
}

function storedSummary(item: AnnouncementSummary): Record<string, unknown> {
  return { id: item.id, title: item.title, publishTime: item.publishTime ? item.publishTime.toISOString() : null }
}

/** A list of ids kept in storage: the id moves to the end, the oldest drop beyond the limit. */
function pushId(key: string, id: string, limit: number): void {
  const trimmed = id.trim()
  if (!trimmed) return
  const current = idsAt(key).filter((item) => item !== trimmed)
  current.push(trimmed)
  storage.set(key, JSON.stringify(current.slice(-limit)))
}

function idsAt(key: string): string[] {
  const parsed = readJson(key)
  return Array.isArray(parsed) ? parsed.map((item) => String(item).trim()).filter(Boolean) : []
}

function announcementFrom(o: Record<string, unknown>): Announcement {
  return { ...readSummary(o), html: text(o.contentHtml) }
}

export const announcementRepository = {
  readCachedList(): AnnouncementSummary[] {
    const parsed = readJson(AnnouncementStorage.list)
    return Array.isArray(parsed) ? summariesOf(parsed) : []
  },

  list(): Promise<AnnouncementSummary[]> {
    return guardApi('获取公告失败', async () => {
      const response = await http.get(ApiPath.announcementList, { params })
      const list = summariesOf(rowsOf(decodeData(response.data, '获取公告失败')))
      storage.set(AnnouncementStorage.list, JSON.stringify(list.map(storedSummary)))
      return list
    })
  },

  /** The stored page while it is younger than a day; an older one is removed. */
  readCachedDetail(id: string, now: number = Date.now()): Announcement | null {
    const key = AnnouncementStorage.detailPrefix + id.trim()
    const o = asObject(readJson(key))
    if (!o) return null
    const cachedAt = Number(o.cachedAt)
    if (!Number.isFinite(cachedAt) || now - cachedAt >= DETAIL_CACHE_MS || now < cachedAt - DETAIL_CACHE_MS) {
      storage.remove(key)
      return null
    }
    const item = announcementFrom(o)
    return item.id && item.html ? item : null
  },

  detail(id: string, now: number = Date.now()): Promise<Announcement> {
    return guardApi('获取公告详情失败', async () => {
      const response = await http.get(`${ApiPath.announcement}/${encodeURIComponent(id.trim())}`, { params })
      const o = asObject(decodeData(response.data, '获取公告详情失败'))
      if (!o) throw new ApiError('获取公告详情失败')
      const item = announcementFrom(o)
      if (!item.html) throw new ApiError('公告内容为空')
      const stored = { ...storedSummary(item), contentHtml: item.html, cachedAt: now }
      storage.set(AnnouncementStorage.detailPrefix + item.id, JSON.stringify(stored))
      return item
    })
  },

  readCachedBanners(): AnnouncementBanner[] {
    return bannersOf(readJson(AnnouncementStorage.banners))
  },

  banners(): Promise<AnnouncementBanner[]> {
    return guardApi('获取公告横幅失败', async () => {
      const response = await http.get(ApiPath.announcementBanner, { params })
      const list = bannersOf(decodeData(response.data, '获取公告横幅失败'))
      storage.set(AnnouncementStorage.banners, JSON.stringify(list))
      return list
    })
  },

  /** The announcement the server wants shown once; none for an empty answer. */
  popup(): Promise<Announcement | null> {
    return guardApi('获取公告弹窗失败', async () => {
      const response = await http.get(ApiPath.announcementPopup, { params })
      const o = asObject(decodeData(response.data, '获取公告弹窗失败'))
      if (!o || Object.keys(o).length === 0) return null
      return announcementFrom(o)
    })
  },

  hasPopupSeen(id: string): boolean {
    return idsAt(AnnouncementStorage.popupSeenPrefix + chatUserId()).includes(id.trim())
  },

  markPopupSeen(id: string): void {
    pushId(AnnouncementStorage.popupSeenPrefix + chatUserId(), id, SEEN_POPUPS_LIMIT)
  },

  readIds(): Set<string> {
    return new Set(idsAt(AnnouncementStorage.readPrefix + chatUserId()))
  },

  markRead(id: string): void {
    pushId(AnnouncementStorage.readPrefix + chatUserId(), id, READ_IDS_LIMIT)
    announcementReadRevision.value += 1
  },
}
