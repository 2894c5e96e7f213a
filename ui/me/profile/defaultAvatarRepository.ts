// The platform's default avatars, kept for ten minutes. Only http(s) addresses are kept: anything else
// (a script address, inline data, a relative path) never reaches an image element.
import { ApiPath } from '@/core/apiPath'
import { asObject, decodeData, nullableInt, toApiError } from '@/core/envelope'
import { http } from '@/core/http'

export interface DefaultAvatar {
  id: string
  url: string
  ossId?: string
  sort?: number
  status?: string
}

const CACHE_MS = 600_000

let cached: { at: number; list: DefaultAvatar[] } | null = null

function readAvatar(raw: unknown): DefaultAvatar | null {
  const o = asObject(raw)
  if (!o) return null
  const url = typeof o.url === 'string' ? o.url.trim() : ''
  if (!/^https?:\/\//i.test(url)) return null
  const text = (value: unknown) => (typeof value === 'string' ? value.trim() : typeof value === 'number' ? String(value) : '')
  const avatar: DefaultAvatar = { id: text(o.id), url }
  if (text(o.ossId)) avatar.ossId = text(o.ossId)
  const sort = nullableInt(o.sort)
  if (sort !== null) avatar.sort = sort
  if (text(o.status)) avatar.status = text(o.status)
  return avatar
}

export function readDefaultAvatars(data: unknown): DefaultAvatar[] {
  if (!Array.isArray(data)) return []
  return data
    .map(readAvatar)
    .filter((item): item is DefaultAvatar => item !== null)
    .sort((a, b) => (a.sort ?? 0) - (b.sort ?? 0))
}

const copy = (list: DefaultAvatar[]) => list.map((item) => ({ ...item }))

export const defaultAvatarRepository = {
  cache(): DefaultAvatar[] | null {
    return cached ? copy(cached.list) : null
  },
  clearCache(): void {
    cached = null
  },
  async fetch(force = false): Promise<DefaultAvatar[]> {
    if (!force && cached && Date.now() - cached.at < CACHE_MS) return copy(cached.list)
    try {
      const response = await http.get(ApiPath.appDefaultAvatarDefaults)
      const list = readDefaultAvatars(decodeData(response.data, '获取默认头像失败'))
      cached = { at: Date.now(), list }
      return copy(list)
    } catch (error) {
      throw toApiError(error, '获取默认头像失败')
    }
  },
}
