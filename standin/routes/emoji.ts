// The sticker area: so far the user's own sticker favourites, to which the chat adds a received sticker.
import { fail, ok, type RouteContext, type StandinApi } from '../api'

export function register(api: StandinApi): void {
  const { state } = api
  const favorites = new Map<string, string[]>()
  state.areas.set('emoji', favorites)
  state.onReset('emoji', () => favorites.clear())
  const me = (ctx: RouteContext) => (ctx.user as { id: string }).id

  api.route('POST', '/app/emoji/favorite/:assetId', (ctx) => {
    const assetId = ctx.params.assetId ?? ''
    if (!/^[A-Za-z0-9_-]{1,64}$/.test(assetId)) return fail(400, '表情资源无效')
    const list = favorites.get(me(ctx)) ?? []
    if (!list.includes(assetId)) list.unshift(assetId)
    favorites.set(me(ctx), list)
    return ok(null)
  }, { auth: true })

  api.control('emoji-favorites', (body) => favorites.get(String(body.userId ?? '')) ?? [])
}
