// The platform announcements: the list the server publishes for the desktop, kept for the next start,
// and the ids the user has read.

import { ref } from 'vue'
import { ApiPath } from '@/core/apiPath'
import { asObject, decodeData, objects, text, toApiError } from '@/core/envelope'
import { http } from '@/core/http'
import { storage, userScope } from '@/core/storage'

export interface AnnouncementSummary {
  id: string
  title: string
}

const LIST_KEY = 'announcement_list_cache_v1'
const READ_KEY = 'announcement_read_ids_v1'

/** Raised whenever announcements are marked read, so that views recount their badges. */
export const announcementReadRevision = ref(0)

function scoped(key: string): string {
  return `${key}::${userScope()}`
}

function readSummary(o: Record<string, unknown>): AnnouncementSummary {
  return { id: text(o.id), title: text(o.title) }
}

function listFrom(data: unknown): AnnouncementSummary[] {
  const o = asObject(data)
  const rows = Array.isArray(data) ? data : (o?.rows ?? o?.list ?? [])
  return objects(rows, readSummary).filter((item) => item.id)
}

export const announcementRepository = {
  async list(): Promise<AnnouncementSummary[]> {
    try {
      const response = await http.get(ApiPath.announcementList, { params: { platform: 'desktop' } })
      const list = listFrom(decodeData(response.data, '获取公告失败'))
      storage.set(scoped(LIST_KEY), JSON.stringify(list))
      return list
    } catch (error) {
      throw toApiError(error, '获取公告失败')
    }
  },
  readCachedList(): AnnouncementSummary[] {
    try {
      const parsed: unknown = JSON.parse(storage.get(scoped(LIST_KEY)) ?? '[]')
      return Array.isArray(parsed) ? objects(parsed, readSummary).filter((item) => item.id) : []
    } catch {
      return []
    }
  },
  readIds(): Set<string> {
    try {
      const parsed: unknown = JSON.parse(storage.get(scoped(READ_KEY)) ?? '[]')
      return new Set(Array.isArray(parsed) ? parsed.map((id) => String(id)) : [])
    } catch {
      return new Set()
    }
  },
  markRead(ids: readonly string[]): void {
    const next = this.readIds()
    for (const id of ids) if (id) next.add(String(id))
    storage.set(scoped(READ_KEY), JSON.stringify([...next]))
    announcementReadRevision.value += 1
  },
}
