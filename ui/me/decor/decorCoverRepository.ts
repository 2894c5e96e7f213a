// The platform's ready-made covers of the profile card and the community page, kept for a day per scene.
import { callApi } from '@/core/apiCall'
import { asObject, decodeData, int, nullableText, text } from '@/core/envelope'
import { http } from '@/core/http'
import { ApiPath } from '@/core/apiPath'

export type DecorScene = 'profile_card' | 'moments'

export interface DecorCover {
  id: string
  url: string
  ossId: string | null
  sort: number
}

export const DECOR_SCENE_LABELS: Readonly<Record<DecorScene, string>> = { profile_card: '资料卡背景', moments: '社区背景' }
export const DECOR_CACHE_MS = 86_400_000

const cache = new Map<DecorScene, { at: number; list: DecorCover[] }>()

function readCovers(data: unknown): DecorCover[] {
  if (!Array.isArray(data)) return []
  return data
    .flatMap((item) => {
      const record = asObject(item)
      const url = record ? text(record.url) : ''
      if (!record || !/^https?:\/\//i.test(url)) return []
      return [{ id: text(record.id), url, ossId: nullableText(record.ossId), sort: int(record.sort) }]
    })
    .sort((a, b) => a.sort - b.sort)
}

export const decorCoverRepository = {
  async loadScene(scene: DecorScene, force = false, now = Date.now()): Promise<DecorCover[]> {
    const kept = cache.get(scene)
    if (!force && kept && now - kept.at < DECOR_CACHE_MS) return kept.list
    const fallback = `获取${DECOR_SCENE_LABELS[scene]}失败`
    const list = await callApi(fallback, () => http.get(ApiPath.appDecorCoverList, { params: { sceneType: scene } }), (body) => readCovers(decodeData(body, fallback)))
    cache.set(scene, { at: now, list })
    return list
  },
  cached(scene: DecorScene): DecorCover[] | null {
    return cache.get(scene)?.list ?? null
  },
  loadProfileCards(force = false): Promise<DecorCover[]> {
    return decorCoverRepository.loadScene('profile_card', force)
  },
  loadMoments(force = false): Promise<DecorCover[]> {
    return decorCoverRepository.loadScene('moments', force)
  },
  /** Forgets the covers (account switch, tests). */
  clear(): void {
    cache.clear()
  },
}
