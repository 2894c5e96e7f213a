// The sticker area: the composer panel's tabs, each user's favourite stickers, the store with free and
// priced packs (one of 50 stickers), the packs a user owns and shows in the panel, single assets, and
// buying a pack (its price booked once from the beans account). The two demo accounts start with different favourites and packs. Sticker pictures are
// made by the project: stills drawn in code, animated ones (APNG, GIF, WebP) from
// standin/fixtures/stickers/ (tools/standin-stickers/build.sh); all are served with CORS so a browser
// page may draw them on a canvas.
import { ApiPath } from '../../ui/core/apiPath'
import { readFileSync } from 'node:fs'
import { dirname, join } from 'node:path'
import { fileURLToPath } from 'node:url'
import { fail, ok, rawInt, Reply, type RouteContext, type StandinApi } from '../api'
import { makePng } from '../chat/pictures'
import { consumptionAccount, ledgerOf, PLATFORM } from '../ledger'
import { walletArea } from './wallet'

interface Asset {
  id: string
  name: string
  file: string
  assetType: string
  fileHash: string
}

interface Pack {
  id: string
  title: string
  priceCents: number
  cover: string
  stickers: string[]
}

interface UserEmoji {
  favorites: string[]
  owned: Set<string>
  panel: string[]
}

const STICKER_DIR = join(dirname(fileURLToPath(import.meta.url)), '..', 'fixtures', 'stickers')
const ANIMATED = ['bounce-orange.png', 'bounce-orange.gif', 'bounce-orange.webp', 'bounce-blue.png', 'bounce-blue.gif', 'bounce-blue.webp']
const TYPES: Record<string, string> = { png: 'image/png', gif: 'image/gif', webp: 'image/webp' }

export const DEMO_USER_1 = '1790000000000000001'
export const DEMO_USER_2 = '1790000000000000002'
export const PACK_CATS = '1790000000000000101'
export const PACK_BOUNCE = '1790000000000000102'
export const PACK_BIG = '1790000000000000103'
export const PACK_STARS = '1790000000000000104'

const HUES = [[255, 183, 77], [129, 199, 132], [100, 181, 246], [240, 98, 146], [186, 104, 200], [77, 208, 225], [255, 138, 101], [174, 213, 129]] as const

/** A still sticker: a rounded tile in one of eight colours with a face whose mouth varies by number. */
function drawnSticker(n: number): Uint8Array {
  const [r, g, b] = HUES[n % HUES.length]
  const smile = (n % 5) - 2
  return makePng(96, 96, (x, y) => {
    const inTile = Math.max(Math.abs(x - 47.5) - 30, 0) ** 2 + Math.max(Math.abs(y - 47.5) - 30, 0) ** 2 <= 14 * 14
    if (!inTile) return [255, 255, 255]
    const eye = (x - 36) ** 2 + (y - 40) ** 2 <= 25 || (x - 60) ** 2 + (y - 40) ** 2 <= 25
    const mouthY = 62 + (smile * ((x - 48) / 14) ** 2) * 4
    const mouth = x >= 34 && x <= 62 && Math.abs(y - mouthY) <= 2
    if (eye || mouth) return [40, 40, 48]
    return [r, g, b]
  })
}

function buildCatalog(): { assets: Map<string, Asset>; packs: Pack[] } {
  const assets = new Map<string, Asset>()
  const add = (id: string, name: string, file: string) => {
    const ext = file.split('.').pop() ?? 'png'
    assets.set(id, { id, name, file, assetType: TYPES[ext] ?? 'image/png', fileHash: `h-${id}` })
    return id
  }
  let n = 0
  const drawn = (prefix: string, count: number, names: (i: number) => string) =>
    Array.from({ length: count }, (_, i) => add(`${prefix}${String(i + 1).padStart(3, '0')}`, names(i), `drawn/${n++}.png`))
  const cats = drawn('2790000000000000', 6, (i) => ['开心', '得意', '委屈', '加油', '晚安', '收到'][i])
  const bounce = ANIMATED.map((file, i) => add(`2790000000000001${String(i + 1).padStart(3, '0')}`, ['跳跳橙', '跳跳橙GIF', '跳跳橙WebP', '跳跳蓝', '跳跳蓝GIF', '跳跳蓝WebP'][i], file))
  const big = drawn('2790000000000002', 50, (i) => `贴纸${i + 1}`)
  const stars = drawn('2790000000000003', 8, (i) => `星星${i + 1}`)
  const packs: Pack[] = [
    { id: PACK_CATS, title: '小团子日常', priceCents: 0, cover: cats[0], stickers: cats },
    { id: PACK_BOUNCE, title: '跳跳球', priceCents: 990, cover: bounce[0], stickers: bounce },
    { id: PACK_BIG, title: '五十连发', priceCents: 0, cover: big[0], stickers: big },
    { id: PACK_STARS, title: '星星眨眼', priceCents: 1200, cover: stars[0], stickers: stars },
  ]
  return { assets, packs }
}

function seedUsers(): Map<string, UserEmoji> {
  return new Map([
    [DEMO_USER_1, { favorites: ['2790000000000000001', '2790000000000001001'], owned: new Set([PACK_CATS]), panel: [PACK_CATS] }],
    [DEMO_USER_2, { favorites: ['2790000000000000005', '2790000000000000006', '2790000000000001004'], owned: new Set([PACK_CATS, PACK_BOUNCE]), panel: [PACK_BOUNCE] }],
  ])
}

export function register(api: StandinApi): void {
  const { state } = api
  const { assets, packs } = buildCatalog()
  let users = seedUsers()
  let failNextPurchase = ''
  const drawnCache = new Map<string, Uint8Array>()
  // The chat's "添加表情" before this area had lists; the control below still answers it.
  state.areas.set('emoji', { users, assets, packs })
  state.onReset('emoji', () => {
    users = seedUsers()
    failNextPurchase = ''
    state.areas.set('emoji', { users, assets, packs })
  })
  const me = (ctx: RouteContext) => (ctx.user as { id: string }).id
  const mine = (ctx: RouteContext): UserEmoji => {
    let held = users.get(me(ctx))
    if (!held) {
      held = { favorites: [], owned: new Set(), panel: [] }
      users.set(me(ctx), held)
    }
    return held
  }
  const fileUrl = (ctx: RouteContext, asset: Asset) => `${ctx.origin}/standin-stickers/${asset.file}`
  const assetRecord = (ctx: RouteContext, id: string) => {
    const asset = assets.get(id)
    return asset ? { id: rawInt(asset.id), name: asset.name, ossId: fileUrl(ctx, asset), fileHash: asset.fileHash, assetType: asset.assetType } : null
  }
  const packRecord = (ctx: RouteContext, pack: Pack, user: UserEmoji | null) => {
    const cover = assets.get(pack.cover)
    return {
      id: rawInt(pack.id),
      title: pack.title,
      coverOssId: cover ? fileUrl(ctx, cover) : '',
      tabOssId: cover ? fileUrl(ctx, cover) : '',
      priceCents: pack.priceCents,
      currency: 'CNY',
      purchased: !!user?.owned.has(pack.id),
      addedToPanel: !!user?.panel.includes(pack.id),
    }
  }
  const packOf = (id: string) => packs.find((pack) => pack.id === id)

  api.route('GET', '/standin-stickers/drawn/:file', (ctx) => {
    const match = /^(\d{1,3})\.png$/.exec(ctx.params.file ?? '')
    if (!match) return new Reply(404, 'not found')
    let bytes = drawnCache.get(match[1])
    if (!bytes) {
      bytes = drawnSticker(Number(match[1]))
      drawnCache.set(match[1], bytes)
    }
    return new Reply(200, Buffer.from(bytes), { 'Content-Type': 'image/png', 'Access-Control-Allow-Origin': '*', 'Cache-Control': 'max-age=3600' })
  })

  api.route('GET', '/standin-stickers/:file', (ctx) => {
    const file = ctx.params.file ?? ''
    if (!ANIMATED.includes(file) && !/^bounce-(orange|blue)-still\.png$/.test(file)) return new Reply(404, 'not found')
    const ext = file.split('.').pop() ?? 'png'
    return new Reply(200, readFileSync(join(STICKER_DIR, file)), { 'Content-Type': TYPES[ext] ?? 'application/octet-stream', 'Access-Control-Allow-Origin': '*', 'Cache-Control': 'max-age=3600' })
  })

  api.route('GET', ApiPath.appEmojiTabs, (ctx) => {
    const user = mine(ctx)
    const tabs: Record<string, unknown>[] = [{ type: 'DEFAULT', title: '默认表情' }, { type: 'FAVORITE', title: '我的收藏' }]
    for (const id of user.panel) {
      const pack = packOf(id)
      if (pack) tabs.push({ type: 'PACK', packId: rawInt(pack.id), title: pack.title, tabOssId: packRecord(ctx, pack, user).tabOssId })
    }
    return ok(tabs)
  }, { auth: true })

  api.route('GET', ApiPath.appEmojiFavoriteList, (ctx) => ok(mine(ctx).favorites.map((id) => assetRecord(ctx, id)).filter(Boolean)), { auth: true })

  api.route('POST', `${ApiPath.appEmojiFavorite}/:assetId`, (ctx) => {
    const assetId = ctx.params.assetId ?? ''
    if (!/^[A-Za-z0-9_-]{1,64}$/.test(assetId)) return fail(400, '表情资源无效')
    const list = mine(ctx).favorites
    if (!list.includes(assetId)) list.unshift(assetId)
    return ok(null)
  }, { auth: true })

  api.route('DELETE', `${ApiPath.appEmojiFavorite}/:assetId`, (ctx) => {
    const user = mine(ctx)
    user.favorites = user.favorites.filter((id) => id !== ctx.params.assetId)
    return ok(null)
  }, { auth: true })

  api.route('GET', `${ApiPath.appEmojiAsset}/:assetId`, (ctx) => {
    const record = assetRecord(ctx, ctx.params.assetId ?? '')
    return record ? ok(record) : fail(404, '表情资源不存在')
  }, { auth: true })

  api.route('GET', ApiPath.appEmojiStorePacks, (ctx) => ok(packs.map((pack) => packRecord(ctx, pack, mine(ctx)))), { auth: true })

  api.route('GET', `${ApiPath.appEmojiStorePacks}/:packId`, (ctx) => {
    const pack = packOf(ctx.params.packId ?? '')
    if (!pack) return fail(404, '表情包不存在')
    return ok({ ...packRecord(ctx, pack, mine(ctx)), stickers: pack.stickers.map((id) => assetRecord(ctx, id)) })
  }, { auth: true })

  api.route('POST', `${ApiPath.appEmojiStorePacks}/:packId/purchase`, (ctx) => {
    const pack = packOf(ctx.params.packId ?? '')
    if (!pack) return fail(404, '表情包不存在')
    if (failNextPurchase) {
      const msg = failNextPurchase
      failNextPurchase = ''
      return fail(500, msg)
    }
    const user = mine(ctx)
    // A pack is bought once: buying one already owned (a retry after a lost answer) books nothing.
    if (!user.owned.has(pack.id) && pack.priceCents > 0) {
      walletArea(state)
      const ledger = ledgerOf(state)
      const beans = consumptionAccount(me(ctx))
      if (ledger.balance(beans) < pack.priceCents) return fail(400, '金豆余额不足')
      ledger.move(beans, PLATFORM, pack.priceCents, { bizType: 'emoji_pack_purchase', bizId: pack.id, remark: `购买表情包「${pack.title}」` })
    }
    user.owned.add(pack.id)
    if (!user.panel.includes(pack.id)) user.panel.push(pack.id)
    return ok(null)
  }, { auth: true })

  api.route('GET', ApiPath.appEmojiMyPacks, (ctx) => {
    const user = mine(ctx)
    return ok(packs.filter((pack) => user.owned.has(pack.id)).map((pack) => packRecord(ctx, pack, user)))
  }, { auth: true })

  api.route('GET', ApiPath.appEmojiMyPanelPacks, (ctx) => {
    const user = mine(ctx)
    return ok(user.panel.map(packOf).filter((pack): pack is Pack => !!pack).map((pack) => packRecord(ctx, pack, user)))
  }, { auth: true })

  api.route('POST', `${ApiPath.appEmojiMyPanelPacks}/:packId`, (ctx) => {
    const pack = packOf(ctx.params.packId ?? '')
    if (!pack) return fail(404, '表情包不存在')
    const user = mine(ctx)
    // A free pack becomes the user's when it is added; a priced one must be bought first.
    if (!user.owned.has(pack.id) && pack.priceCents > 0) return fail(400, '请先购买该表情包')
    user.owned.add(pack.id)
    if (!user.panel.includes(pack.id)) user.panel.push(pack.id)
    return ok(null)
  }, { auth: true })

  api.route('DELETE', `${ApiPath.appEmojiMyPanelPacks}/:packId`, (ctx) => {
    const user = mine(ctx)
    user.panel = user.panel.filter((id) => id !== ctx.params.packId)
    return ok(null)
  }, { auth: true })

  /** {userId}: that user's favourite asset ids. */
  api.control('emoji-favorites', (body) => users.get(String(body.userId ?? ''))?.favorites ?? [])
  /** {msg}: the next purchase is refused with this message. */
  api.control('emoji-fail-next-purchase', (body) => {
    failNextPurchase = String(body.msg ?? '').trim() || '购买失败'
    return true
  })
  /** {userId}: the user's owned and panel packs. */
  api.control('emoji-user', (body) => {
    const user = users.get(String(body.userId ?? ''))
    return user ? { owned: [...user.owned], panel: user.panel, favorites: user.favorites } : null
  })
}
