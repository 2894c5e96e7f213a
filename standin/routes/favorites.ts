// Favourites of chat messages: one per user and message key; adding the same message again answers
// `duplicated`. Media favourites carry the transferred copies next to the chat's own URLs; each demo
// account starts with one favourite of every kind, one video whose transfer failed among them.
import { ApiPath } from '../../ui/core/apiPath'
import { fail, ok, type RouteContext, type StandinApi } from '../api'

type Row = Record<string, unknown>

interface Favorite {
  id: string
  userId: string
  msgKey: string
  record: Row
  createdAt: number
}

const DEMO1 = '1790000000000000001'
const DEMO2 = '1790000000000000002'
const MEDIA = '/standin-files/media/'
const ELEM_TYPES = [1, 3, 4, 5, 6, 7]

function seed(origin: string): Favorite[] {
  const now = Date.now()
  const minutes = (n: number) => now - n * 60_000
  const media = (name: string) => `${origin}${MEDIA}${name}`
  const rows: { userId: string; record: Row; at: number }[] = []
  for (const [userId, peer, peerName] of [
    [DEMO1, DEMO2, '演示用户二'],
    [DEMO2, DEMO1, '演示用户一'],
  ] as const) {
    const base = { conversationId: `C2C${peer}`, fromUserId: peer, fromName: peerName, fromAvatar: '' }
    rows.push(
      { userId, at: minutes(300), record: { ...base, msgKey: `seed-${userId}-text`, elemType: 1, summary: '周末一起开黑，晚上八点星陨战场见', textContent: '周末一起开黑，晚上八点星陨战场见', transferStatus: '1' } },
      { userId, at: minutes(240), record: { ...base, msgKey: `seed-${userId}-image-1`, elemType: 3, summary: '', originMediaUrl: media('picture.jpg'), mediaOssId: '8101', mediaUrl: media('picture.jpg'), coverUrl: media('picture.jpg'), transferStatus: '1' } },
      { userId, at: minutes(200), record: { ...base, msgKey: `seed-${userId}-image-2`, elemType: 3, summary: '雾谷传说 截图', fileName: '雾谷截图.jpg', originMediaUrl: media('starshow-4.jpg'), mediaOssId: '8102', mediaUrl: media('starshow-4.jpg'), transferStatus: '1' } },
      { userId, at: minutes(180), record: { ...base, msgKey: `seed-${userId}-voice`, elemType: 4, summary: '', duration: 23, originMediaUrl: media('h264.mp4'), mediaUrl: '', transferStatus: '1' } },
      { userId, at: minutes(120), record: { ...base, msgKey: `seed-${userId}-video-ok`, elemType: 5, summary: '', duration: 2, originMediaUrl: media('h264.mp4'), mediaOssId: '8103', mediaUrl: media('h264.mp4'), coverUrl: media('picture.jpg'), transferStatus: '1' } },
      { userId, at: minutes(90), record: { ...base, msgKey: `seed-${userId}-video-failed`, elemType: 5, summary: '钢铁车道 回放', duration: 3, originMediaUrl: media('starshow-5.mp4'), transferStatus: '2', transferFailReason: '源文件已过期' } },
      { userId, at: minutes(60), record: { ...base, msgKey: `seed-${userId}-file`, elemType: 6, summary: '', fileName: '攻略合集.txt', fileSize: 2048, originMediaUrl: media('sized/2048/guide.txt'), mediaOssId: '8104', mediaUrl: media('sized/2048/guide.txt'), transferStatus: '1' } },
      { userId, at: minutes(30), record: { ...base, msgKey: `seed-${userId}-location`, elemType: 7, summary: '', locationDesc: '星陨网咖\n文三路 1 号 二楼', latitude: 30.28, longitude: 120.13, transferStatus: '1' } },
    )
  }
  return rows.map((row, index) => ({ id: String(7001 + index), userId: row.userId, msgKey: String(row.record.msgKey), record: { ...row.record, msgTime: Math.floor(row.at / 1000) }, createdAt: row.at }))
}

export function register(api: StandinApi): void {
  const { state } = api
  const favorites: Favorite[] = []
  let nextId = 1
  let seeded = false
  state.areas.set('favorites', favorites)
  const reseed = () => {
    favorites.splice(0, favorites.length, ...seed(api.origin()))
    nextId = 1
  }
  state.onReset('favorites', () => {
    favorites.splice(0)
    seeded = false
  })
  const me = (ctx: RouteContext) => (ctx.user as { id: string }).id
  // The seed names the stand-in's own address, which is known only once it listens.
  const mineOf = (ctx: RouteContext) => {
    if (!seeded) {
      reseed()
      seeded = true
    }
    return favorites.filter((item) => item.userId === me(ctx))
  }

  api.route('POST', ApiPath.appFavoriteAdd, (ctx) => {
    const body = (ctx.body ?? {}) as Row
    const msgKey = typeof body.msgKey === 'string' ? body.msgKey.trim() : ''
    const elemType = Number(body.elemType)
    if (!msgKey || !ELEM_TYPES.includes(elemType)) return fail(400, '收藏参数无效')
    const existing = mineOf(ctx).find((item) => item.msgKey === msgKey)
    if (existing) return ok({ id: existing.id, duplicated: true })
    const favorite = { id: String(nextId++), userId: me(ctx), msgKey, record: { ...body, transferStatus: '1', mediaUrl: body.originMediaUrl ?? '' }, createdAt: Date.now() }
    favorites.push(favorite)
    return ok({ id: favorite.id, duplicated: false })
  }, { auth: true })

  api.route('GET', ApiPath.appFavoritePage, (ctx) => {
    const pageNum = Math.max(1, Number(ctx.query.get('pageNum')) || 1)
    const pageSize = Math.max(1, Number(ctx.query.get('pageSize')) || 20)
    const elemType = ctx.query.get('elemType')
    const rows = mineOf(ctx)
      .filter((item) => !elemType || Number(item.record.elemType) === Number(elemType))
      .sort((a, b) => b.createdAt - a.createdAt)
    const slice = rows.slice((pageNum - 1) * pageSize, pageNum * pageSize).map((item) => ({ ...item.record, id: item.id, createTime: item.createdAt }))
    return ok({ rows: slice, total: rows.length })
  }, { auth: true })

  api.route('GET', ApiPath.appFavoriteCounts, (ctx) => {
    const mine = mineOf(ctx)
    const count = (type: number) => mine.filter((item) => Number(item.record.elemType) === type).length
    return ok({ total: mine.length, text: count(1), image: count(3), video: count(5), file: count(6) })
  }, { auth: true })

  api.route('DELETE', `${ApiPath.appFavoriteAdd}/:id`, (ctx) => {
    const mine = mineOf(ctx)
    const target = mine.find((item) => item.id === ctx.params.id)
    if (!target) return fail(404, '收藏不存在')
    favorites.splice(favorites.indexOf(target), 1)
    return ok(null)
  }, { auth: true })

  api.control('favorites', (body) => favorites.filter((item) => !body.userId || item.userId === String(body.userId)))
}
