// The marketplace's public side: games, the provider list with its filters, provider pages, reviews,
// rankings, favourites, filter badges, header statistics, service tags and the order policy; and the
// demo pictures these records point at. The seed lives in ../market/seed.ts and comes back on reset.
import { ApiPath } from '../../ui/core/apiPath'
import { Reply, fail, ok, page, type RouteContext, type StandinApi } from '../api'
import { avatarSvg, coverSvg, letterSvg, svgReply } from '../market/pictures'
import { buildSeed, type MarketSeed, type Row } from '../market/seed'

export function register(api: StandinApi): void {
  const { state } = api
  let seed: MarketSeed | null = null

  // The seed names pictures by the stand-in's own address, known once it listens.
  function world(ctx: RouteContext): MarketSeed {
    seed ??= buildSeed(state, ctx.origin)
    state.areas.set('market', seed)
    return seed
  }

  state.onReset('market', () => {
    seed = null
    state.areas.delete('market')
  })

  const me = (ctx: RouteContext) => (ctx.user as { id: string }).id

  function gameRows(ctx: RouteContext): Row[] {
    // Every game takes both service directions for onboarding, except the farm game, which takes companions only.
    const serviceTypes = (id: string) => [{ serviceType: 'COMPANION', onboardingEnabled: 1 }, { serviceType: 'COACHING', onboardingEnabled: id === '104' ? 0 : 1 }]
    return world(ctx).games.map((game) => ({ ...game, serviceTypes: serviceTypes(game.id), iconUrl: `${ctx.origin}/standin-market/games/${game.id}.svg` }))
  }

  function withFavorite(ctx: RouteContext, provider: Row): Row {
    const favorites = world(ctx).favorites.get(me(ctx)) ?? []
    return { ...provider, favorited: favorites.includes(String(provider.publicUserId)) }
  }

  function matches(provider: Row, query: URLSearchParams): boolean {
    const keyword = (query.get('keyword') ?? '').trim().toLowerCase()
    const gameId = query.get('gameId') ?? ''
    const zoneId = query.get('zoneId') ?? ''
    const serviceType = (query.get('serviceType') ?? '').toUpperCase()
    const gender = (query.get('gender') ?? '').toUpperCase()
    const badgeCode = (query.get('badgeCode') ?? '').toLowerCase()
    const packages = (provider.packages as Row[]) ?? []
    if (keyword && !`${provider.displayName} ${provider.publicUserId}`.toLowerCase().includes(keyword)) return false
    const ofGame = gameId ? packages.filter((pkg) => pkg.gameId === gameId) : packages
    if (gameId && ofGame.length === 0 && provider.primaryGameId !== gameId) return false
    if (zoneId && !ofGame.some((pkg) => (pkg.zoneIds as string[]).includes(zoneId))) return false
    if (serviceType && !ofGame.some((pkg) => String(pkg.serviceType).toUpperCase() === serviceType)) return false
    if (gender && String(provider.gender).toUpperCase() !== gender) return false
    if (badgeCode && !((provider.badges as Row[]) ?? []).some((badge) => String(badge.badgeCode).toLowerCase() === badgeCode)) return false
    return true
  }

  // A provider page and its reviews are asked for by the public id, or by the user name the user query
  // answers (the chat header opens the page that way).
  function providerOf(ctx: RouteContext): Row | undefined {
    const id = ctx.params.id
    const owner = state.users.find((user) => user.username === id)?.publicUserId
    return world(ctx).providers.find((provider) => provider.publicUserId === id || (owner !== undefined && provider.publicUserId === owner))
  }

  api.route('GET', ApiPath.appGames, (ctx) => ok(gameRows(ctx)), { auth: true })

  api.route(
    'GET',
    `${ApiPath.providers}/page`,
    (ctx) => {
      const pageNum = Math.max(1, Number(ctx.query.get('pageNum') ?? 1) || 1)
      const pageSize = Math.max(1, Math.min(100, Number(ctx.query.get('pageSize') ?? 20) || 20))
      const rows = world(ctx).providers.filter((provider) => matches(provider, ctx.query))
      return page(rows.slice((pageNum - 1) * pageSize, pageNum * pageSize).map((row) => withFavorite(ctx, row)), rows.length)
    },
    { auth: true },
  )

  api.route(
    'GET',
    `${ApiPath.providers}/rank`,
    (ctx) => {
      const metric = ctx.query.get('metric') ?? 'orders'
      const period = ctx.query.get('period') ?? 'day'
      const limit = Math.max(1, Number(ctx.query.get('limit') ?? 10) || 10)
      const providers = world(ctx).providers
      let rows: Row[]
      if (metric === 'rating') {
        // A month of ratings has two providers with enough reviews; shorter periods have none yet.
        rows = period === 'month' ? providers.slice(0, 2).map((provider, at) => ({ provider, valueText: at === 0 ? '4.96分' : '暂无' })) : []
      } else {
        const sorted = [...providers].sort((a, b) => Number(b.completedOrderCount) - Number(a.completedOrderCount))
        const scale = period === 'day' ? 50 : period === 'week' ? 8 : 2
        rows = sorted.map((provider) => ({ provider, valueText: `${Math.round(Number(provider.completedOrderCount) / scale)}单` }))
      }
      return ok(
        rows.slice(0, limit).map(({ provider, valueText }, at) => ({
          rank: String(at + 1),
          publicUserId: (provider as Row).publicUserId,
          displayName: (provider as Row).displayName,
          avatarUrl: (provider as Row).avatarUrl,
          valueText,
          primaryGameId: (provider as Row).primaryGameId,
        })),
      )
    },
    { auth: true },
  )

  api.route('GET', `${ApiPath.providers}/badges`, (ctx) => ok(world(ctx).filterBadges), { auth: true })
  api.route('GET', `${ApiPath.providers}/list-display`, (ctx) => ok(world(ctx).listDisplay), { auth: true })

  api.route(
    'GET',
    ApiPath.providerServiceTags,
    (ctx) => {
      const ids = (ctx.query.get('imUserIds') ?? '').split(',').map((id) => id.trim()).filter(Boolean)
      const data: Record<string, string[]> = {}
      for (const id of ids) {
        const provider = world(ctx).providers.find((row) => row.imUserId === id)
        if (provider) data[id] = [...new Set(((provider.packages as Row[]) ?? []).map((pkg) => String(pkg.serviceType)))]
      }
      return ok(data)
    },
    { auth: true },
  )

  api.route(
    'GET',
    `${ApiPath.providers}/:id`,
    (ctx) => {
      const provider = providerOf(ctx)
      return provider ? ok(withFavorite(ctx, provider)) : fail(404, '大神不存在或已下架')
    },
    { auth: true },
  )

  api.route(
    'GET',
    `${ApiPath.providers}/:id/reviews`,
    (ctx) => {
      const pageNum = Math.max(1, Number(ctx.query.get('pageNum') ?? 1) || 1)
      const pageSize = Math.max(1, Number(ctx.query.get('pageSize') ?? 10) || 10)
      const provider = providerOf(ctx)
      const rows = (provider && world(ctx).reviews.get(String(provider.publicUserId))) ?? []
      return page(rows.slice((pageNum - 1) * pageSize, pageNum * pageSize), rows.length)
    },
    { auth: true },
  )

  api.route(
    'GET',
    `${ApiPath.providerFavorite}/page`,
    (ctx) => {
      const ids = world(ctx).favorites.get(me(ctx)) ?? []
      const rows = ids.map((id, at) => {
        const provider = world(ctx).providers.find((row) => row.publicUserId === id)
        return { id: String(at + 1), publicUserId: id, available: Boolean(provider), displayName: provider?.displayName ?? '', avatarUrl: provider?.avatarUrl ?? '', unavailableReason: provider ? '' : '大神已下架', provider: provider ?? null }
      })
      return page(rows)
    },
    { auth: true },
  )

  api.route(
    'POST',
    ApiPath.providerFavorite,
    (ctx) => {
      const id = String((ctx.body as Row | undefined)?.publicUserId ?? '').trim()
      if (!world(ctx).providers.some((row) => row.publicUserId === id)) return fail(404, '大神不存在或已下架')
      const list = world(ctx).favorites.get(me(ctx)) ?? []
      if (!list.includes(id)) list.push(id)
      world(ctx).favorites.set(me(ctx), list)
      return ok(null)
    },
    { auth: true },
  )

  api.route(
    'DELETE',
    `${ApiPath.providerFavorite}/:id`,
    (ctx) => {
      const list = (world(ctx).favorites.get(me(ctx)) ?? []).filter((id) => id !== ctx.params.id)
      world(ctx).favorites.set(me(ctx), list)
      return ok(null)
    },
    { auth: true },
  )

  api.route('GET', ApiPath.serviceOrderPolicy, (ctx) => ok(world(ctx).policy), { auth: true })

  // ---- Demo pictures ----

  const picture = (body: string) => {
    const reply = svgReply(body)
    return new Reply(reply.status, reply.body, reply.headers)
  }

  api.route('GET', '/standin-market/games/:file', (ctx) => {
    const game = world(ctx).games.find((entry) => `${entry.id}.svg` === ctx.params.file)
    return game ? picture(letterSvg(game.gameName.slice(0, 1), game.themeColor)) : new Reply(404, 'not found', { 'Content-Type': 'text/plain' })
  })
  api.route('GET', '/standin-market/avatars/:file', (ctx) => picture(avatarSvg(Number.parseInt(ctx.params.file, 10) || 0)))
  api.route('GET', '/standin-market/pictures/:file', (ctx) => picture(coverSvg(Number.parseInt(ctx.params.file.replace(/\D+/g, ''), 10) || 0)))
}
