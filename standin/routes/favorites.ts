// Favourites of chat messages: one per user and message key; adding the same message again answers
// `duplicated`.
import { fail, ok, type RouteContext, type StandinApi } from '../api'

interface Favorite {
  id: string
  userId: string
  msgKey: string
  record: Record<string, unknown>
  createdAt: number
}

export function register(api: StandinApi): void {
  const { state } = api
  const favorites: Favorite[] = []
  let nextId = 1
  state.areas.set('favorites', favorites)
  state.onReset('favorites', () => {
    favorites.splice(0)
    nextId = 1
  })
  const me = (ctx: RouteContext) => (ctx.user as { id: string }).id

  api.route('POST', '/app/favorite', (ctx) => {
    const body = (ctx.body ?? {}) as Record<string, unknown>
    const msgKey = typeof body.msgKey === 'string' ? body.msgKey.trim() : ''
    const elemType = Number(body.elemType)
    if (!msgKey || ![1, 3, 5, 6].includes(elemType)) return fail(400, '收藏参数无效')
    const existing = favorites.find((item) => item.userId === me(ctx) && item.msgKey === msgKey)
    if (existing) return ok({ id: existing.id, duplicated: true })
    const favorite = { id: String(nextId++), userId: me(ctx), msgKey, record: body, createdAt: Date.now() }
    favorites.push(favorite)
    return ok({ id: favorite.id, duplicated: false })
  }, { auth: true })

  api.control('favorites', (body) => favorites.filter((item) => !body.userId || item.userId === String(body.userId)))
}
