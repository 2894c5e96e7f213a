// Star show: the server hands out one short video per request, in a fixed round per user, from the
// clips tools/starshow-clips.sh made (served by the media area under /standin-files/media/). Some
// entries leave author, title or like count empty, one has an id that is not an integer (it cannot be
// favourited) and one is H.265, for the fallback player. Favourites are kept per user; the control
// `short-video-favorites` shows the bodies the client sent, so tests see exactly what was stored.
import { ApiPath } from '../../ui/core/apiPath'
import type { ShortVideoFavoriteRecord } from '../../ui/community/starshow/starShowRules'
import { fail, ok, page, type RouteContext, type StandinApi } from '../api'

type Row = Record<string, unknown>

interface Clip {
  id: string
  file: string
  title?: string
  author?: string
  likeCount?: number
  duration: string
}

/** The round every user walks through; the H.265 clip sits late so the first views play natively. */
export const STAR_SHOW_CLIPS: readonly Clip[] = [
  { id: '9101', file: 'starshow-1', title: '雾谷传说 夜景巡游，一起放松一下', author: '星河小鹿', likeCount: 12800, duration: '3' },
  { id: 'clip-demo-x', file: 'starshow-2', title: '还没有编号的片段', author: '试映员', likeCount: 66, duration: '3' },
  { id: '9103', file: 'starshow-3', duration: '3' },
  { id: '9104', file: 'starshow-4', title: '口袋农场的秋收时刻', author: '田园阿宁', duration: '3' },
  { id: '9105', file: 'starshow-5', title: '钢铁车道 弯道超车集锦', author: '车道夏夏', likeCount: 5320, duration: '3' },
  { id: '9106', file: 'starshow-6', author: '晴晴', likeCount: 0, duration: '3' },
  { id: '9107', file: 'starshow-7', title: '横屏 星陨战场 团战回放', author: '星陨解说', likeCount: 2048, duration: '3' },
  { id: '9108', file: 'starshow-hevc', title: '高清编码的星空延时', author: '夜空观测站', likeCount: 777, duration: '3' },
]

const clipOf = (resourceId: string) => STAR_SHOW_CLIPS.find((clip) => clip.id === resourceId)

interface Favorite {
  id: string
  userId: string
  resourceId: string
  body: Row
  createdAt: number
}

const MEDIA = '/standin-files/media/'

export function register(api: StandinApi): void {
  const { state } = api
  const cursors = new Map<string, number>()
  const favorites: Favorite[] = []
  let nextId = 5001
  state.areas.set('short-video', favorites)
  // Demo 2 starts with one saved clip, so its 收藏 → 星秀 is not empty on a fresh start.
  const seed = () => {
    cursors.clear()
    favorites.splice(0)
    nextId = 5001
    const clip = clipOf('9105')!
    favorites.push({ id: String(nextId++), userId: '1790000000000000002', resourceId: clip.id, body: { resourceId: clip.id, title: clip.title, author: clip.author, likeCount: clip.likeCount }, createdAt: Date.now() - 86_400_000 })
  }
  state.onReset('short-video', seed)

  seed()
  const me = (ctx: RouteContext) => (ctx.user as { id: string }).id
  const url = (ctx: RouteContext, name: string) => `${ctx.origin}${MEDIA}${name}`
  const favoriteOf = (userId: string, resourceId: string) => favorites.find((item) => item.userId === userId && item.resourceId === resourceId)

  api.route('GET', ApiPath.shortVideoPage, (ctx) => {
    const at = cursors.get(me(ctx)) ?? 0
    cursors.set(me(ctx), at + 1)
    const clip = STAR_SHOW_CLIPS[at % STAR_SHOW_CLIPS.length]
    const item: Row = {
      id: clip.id,
      videoUrl: url(ctx, `${clip.file}.mp4`),
      coverUrl: url(ctx, `${clip.file}.jpg`),
      favorited: Boolean(favoriteOf(me(ctx), clip.id)),
    }
    if (clip.title !== undefined) item.title = clip.title
    if (clip.author !== undefined) item.author = clip.author
    if (clip.likeCount !== undefined) item.likeCount = clip.likeCount
    return ok(item)
  }, { auth: true })

  api.route('POST', ApiPath.shortVideoFavorite, (ctx) => {
    const body = (ctx.body ?? {}) as Row
    const resourceId = String(body.resourceId ?? '').trim()
    if (!/^-?\d+$/.test(resourceId) || !clipOf(resourceId)) return fail(400, '视频不存在')
    if (!favoriteOf(me(ctx), resourceId)) favorites.unshift({ id: String(nextId++), userId: me(ctx), resourceId, body, createdAt: Date.now() })
    return ok(null)
  }, { auth: true })

  api.route('DELETE', `${ApiPath.shortVideoFavorite}/:resourceId`, (ctx) => {
    const index = favorites.findIndex((item) => item.userId === me(ctx) && item.resourceId === ctx.params.resourceId)
    if (index >= 0) favorites.splice(index, 1)
    return ok(null)
  }, { auth: true })

  api.route('GET', ApiPath.shortVideoFavoritePage, (ctx) => {
    const pageNum = Math.max(1, Number(ctx.query.get('pageNum')) || 1)
    const pageSize = Math.max(1, Number(ctx.query.get('pageSize')) || 20)
    const mine = favorites.filter((item) => item.userId === me(ctx))
    const rows = mine.slice((pageNum - 1) * pageSize, pageNum * pageSize).map((item) => {
      const clip = clipOf(item.resourceId)!
      return {
        id: item.id,
        resourceId: item.resourceId,
        videoUrl: url(ctx, `${clip.file}.mp4`),
        coverUrl: url(ctx, `${clip.file}.jpg`),
        title: clip.title ?? '',
        author: clip.author ?? '',
        duration: clip.duration,
        likeCount: clip.likeCount ?? 0,
        createdAt: new Date(item.createdAt + 8 * 3_600_000).toISOString().slice(0, 19).replace('T', ' '),
      } satisfies ShortVideoFavoriteRecord
    })
    return page(rows, mine.length)
  }, { auth: true })

  api.route('GET', ApiPath.shortVideoFavoriteCount, (ctx) => ok(favorites.filter((item) => item.userId === me(ctx)).length), { auth: true })

  /** {userId?}: the favourite bodies as the client sent them. */
  api.control('short-video-favorites', (body) => favorites.filter((item) => !body.userId || item.userId === String(body.userId)).map((item) => item.body))
}
