// The Me pages' endpoints of the stand-in: the growth check-in (the level record itself is answered by
// the member area, which asks this file for the growth part), the ready-made decor covers (pictures drawn
// here), premium account numbers bought with beans through the ledger, the referral programme with 25
// invitees, and the binding of orders bought outside the platform.
import { ApiPath } from '../../ui/core/apiPath'
import { fail, ok, Reply, type RouteContext, type StandinApi } from '../api'
import { consumptionAccount, ledgerOf, PLATFORM } from '../ledger'
import type { StandinState, StandinUser } from '../state'
import { serverTime, walletArea } from './wallet'

const DAY = 24 * 3_600_000

function textOf(value: unknown): string {
  return typeof value === 'string' ? value.trim() : typeof value === 'number' ? String(value) : ''
}

function intOf(value: string | null, fallback: number): number {
  const parsed = Number.parseInt(value ?? '', 10)
  return Number.isFinite(parsed) && parsed > 0 ? parsed : fallback
}

function pageOf<T>(ctx: RouteContext, rows: T[]) {
  const pageNum = intOf(ctx.query.get('pageNum'), 1)
  const pageSize = intOf(ctx.query.get('pageSize'), 20)
  return ok({ rows: rows.slice((pageNum - 1) * pageSize, pageNum * pageSize), total: rows.length })
}

/** The local calendar day of a moment, as the client's week strip names it. */
function localDay(at: number): string {
  const date = new Date(at)
  return `${date.getFullYear()}-${String(date.getMonth() + 1).padStart(2, '0')}-${String(date.getDate()).padStart(2, '0')}`
}

// ---- Growth ----

interface Growth {
  normalExp: number
  checked: Set<string>
}

export const GROWTH_LEVEL_RANGES = [
  { minLevel: 1, maxLevel: 10, title: '新手玩家' },
  { minLevel: 11, maxLevel: 30, title: '进阶玩家' },
  { minLevel: 31, maxLevel: 60, title: '资深玩家' },
  { minLevel: 61, maxLevel: 100, title: '传奇玩家' },
]

const CHECK_IN_AWARD = 5
const EXP_PER_LEVEL = 100

// ---- Decor ----

interface CoverSeed {
  id: string
  scene: 'profile_card' | 'moments'
  ossId: string
  sort: number
  from: string
  to: string
}

// Project-made covers: a two-colour gradient with soft circles. The last community cover carries an oss
// id that is not all digits, which the client refuses to send.
const COVERS: CoverSeed[] = [
  { id: 'pc1', scene: 'profile_card', ossId: '91001', sort: 1, from: '#0ea5e9', to: '#6366f1' },
  { id: 'pc2', scene: 'profile_card', ossId: '91002', sort: 2, from: '#f97316', to: '#ec4899' },
  { id: 'pc3', scene: 'profile_card', ossId: '91003', sort: 3, from: '#22c55e', to: '#0d9488' },
  { id: 'mo1', scene: 'moments', ossId: '92001', sort: 1, from: '#1e1b4b', to: '#7c3aed' },
  { id: 'mo2', scene: 'moments', ossId: '92002', sort: 2, from: '#f59e0b', to: '#ef4444' },
  { id: 'mo3', scene: 'moments', ossId: 'cover-night', sort: 3, from: '#0f172a', to: '#334155' },
]

function coverSvg(seed: CoverSeed): string {
  return (
    `<svg xmlns="http://www.w3.org/2000/svg" width="960" height="540" viewBox="0 0 960 540"><defs><linearGradient id="g" x1="0" y1="0" x2="1" y2="1">` +
    `<stop offset="0" stop-color="${seed.from}"/><stop offset="1" stop-color="${seed.to}"/></linearGradient></defs><rect width="960" height="540" fill="url(#g)"/>` +
    `<circle cx="760" cy="120" r="150" fill="#fff" fill-opacity=".12"/><circle cx="180" cy="460" r="220" fill="#fff" fill-opacity=".08"/><circle cx="520" cy="300" r="60" fill="#fff" fill-opacity=".1"/></svg>`
  )
}

const coverPath = (seed: CoverSeed) => `/standin-decor/${seed.id}.svg`

// ---- Premium numbers ----

interface PoolItem {
  id: string
  username: string
  level: 'S' | 'A' | 'B'
  price: string
}

function seedPool(): PoolItem[] {
  const items: PoolItem[] = [
    { id: '501', username: '88888', level: 'S', price: '5888' },
    { id: '502', username: '66666', level: 'S', price: '3888' },
    { id: '503', username: '520520', level: 'A', price: '888' },
    { id: '504', username: '131419', level: 'A', price: '666' },
    { id: '505', username: '168168', level: 'A', price: '1288.50' },
  ]
  // Plenty of plain numbers, so the store pages.
  for (let i = 0; i < 25; i += 1) items.push({ id: String(600 + i), username: String(700100 + i * 11), level: 'B', price: i === 0 ? '88' : String(88 + i * 2) })
  return items
}

interface HistoryRow {
  id: string
  username: string
  oldUsername: string
  premiumLevel: string
  premiumPrice: string
  purchaseTime: string
}

// ---- Referral ----

const INVITEE_NAMES = ['星河旅人', '雾谷小鹿', '钢铁车手', '农场主阿青', '夜行者', '小满', '风语', '白露', '霜降', '青柠']

function seedInvitees(now: number): Record<string, unknown>[] {
  return Array.from({ length: 25 }, (_, i) => ({
    username: String(8100200 + i * 7),
    nickname: i === 3 ? '<b>加粗名字</b>' : i === 7 ? '' : `${INVITEE_NAMES[i % INVITEE_NAMES.length]}${i >= 10 ? i : ''}`,
    avatar: null,
    userLevel: 1 + ((i * 7) % 40),
    vip: i % 5 === 0,
    premiumId: i === 2,
    premiumLevel: i === 2 ? 'S' : null,
    registerTime: serverTime(now - (i + 1) * DAY),
    orderCount: i % 3 === 0 ? 0 : i % 4,
    contributedAmount: i % 3 === 0 ? '0' : (i * 3.5).toFixed(2),
  }))
}

// ---- External orders ----

/** Numbers of purchases made outside: one binds to a demo order, the others are refused. */
const EXTERNAL_ORDERS: Record<string, { orderId?: string; refusal?: string }> = {
  'AB12-34': { orderId: '1004' },
  'CLAIMED-01': { refusal: '该第三方订单已被其他账号认领' },
  'CANCEL-01': { refusal: '第三方订单已取消' },
}

export function register(api: StandinApi): void {
  const { state } = api
  let growth = new Map<string, Growth>()
  let pool = seedPool()
  let history = new Map<string, HistoryRow[]>()
  let invitees = seedInvitees(Date.now())
  let historyId = 1
  state.onReset('me', () => {
    growth = new Map()
    pool = seedPool()
    history = new Map()
    invitees = seedInvitees(Date.now())
    historyId = 1
  })

  const userOf = (ctx: RouteContext) => ctx.user as StandinUser
  const body = (ctx: RouteContext) => (ctx.body && typeof ctx.body === 'object' && !Array.isArray(ctx.body) ? (ctx.body as Record<string, unknown>) : {})

  function growthOf(userId: string): Growth {
    let record = growth.get(userId)
    if (!record) {
      // Every account starts at level 3 with the two days before today checked in.
      record = { normalExp: 240, checked: new Set([localDay(Date.now() - DAY), localDay(Date.now() - 2 * DAY)]) }
      growth.set(userId, record)
    }
    return record
  }

  function streak(record: Growth): number {
    let days = 0
    let at = Date.now()
    if (!record.checked.has(localDay(at))) at -= DAY
    while (record.checked.has(localDay(at))) {
      days += 1
      at -= DAY
    }
    return days
  }

  // The member area's level record takes its growth part from here.
  state.services.set('growthRecord', (userId: string) => {
    const record = growthOf(userId)
    const today = record.checked.has(localDay(Date.now()))
    return {
      normalExp: record.normalExp,
      userLevel: 1 + Math.floor(record.normalExp / EXP_PER_LEVEL),
      expPerLevel: EXP_PER_LEVEL,
      maxLevel: 100,
      levelTitle: '新手玩家',
      nextLevelTitle: '新手玩家',
      levelPerk: '专属头像框与每日签到加成',
      dailyLogin: { todayCount: today ? 1 : 0, dailyLimit: 1, onceOnly: false, completed: today, streakDays: streak(record), weekCheckedDates: [...record.checked].sort() },
    }
  })

  api.route(
    'POST',
    ApiPath.memberGrowthCheckIn,
    (ctx) => {
      const record = growthOf(userOf(ctx).id)
      const today = localDay(Date.now())
      if (record.checked.has(today)) return ok(0, '今日已签到')
      record.checked.add(today)
      record.normalExp += CHECK_IN_AWARD
      return ok(CHECK_IN_AWARD, '签到成功')
    },
    { auth: true },
  )

  // ---- Decor covers ----

  state.services.set('decorPicture', (ossId: string) => {
    const seed = COVERS.find((item) => item.ossId === ossId)
    return seed ? coverPath(seed) : null
  })

  api.route(
    'GET',
    ApiPath.appDecorCoverList,
    (ctx) => {
      const scene = ctx.query.get('sceneType')
      return ok(COVERS.filter((item) => item.scene === scene).map((item) => ({ id: item.id, url: `${ctx.origin}${coverPath(item)}`, ossId: item.ossId, sort: item.sort })))
    },
    { auth: true },
  )

  api.route('GET', '/standin-decor/:name', (ctx) => {
    const seed = COVERS.find((item) => `${item.id}.svg` === ctx.params.name)
    if (!seed) return new Reply(404, 'not found', { 'Content-Type': 'text/plain' })
    return new Reply(200, Buffer.from(coverSvg(seed)), { 'Content-Type': 'image/svg+xml', 'Access-Control-Allow-Origin': '*' })
  })

  // ---- Premium numbers ----

  // /app/user/getInfo carries whether the account number is a premium one.
  state.services.set('premiumUserInfo', (user: StandinUser) => ({ isPremiumId: user.isPremiumId === true, premiumLevel: typeof user.premiumLevel === 'string' ? user.premiumLevel : null }))

  api.route('GET', ApiPath.appPremiumIdConfig, () => ok({ purchaseEnabled: true, configVersion: 1 }), { auth: true })

  api.route(
    'GET',
    ApiPath.appPremiumIdStorePage,
    (ctx) => {
      const level = textOf(ctx.query.get('premiumLevel')).toUpperCase()
      const keyword = textOf(ctx.query.get('username'))
      const rows = pool
        .filter((item) => (!level || item.level === level) && (!keyword || item.username.includes(keyword)))
        .map((item) => ({ id: item.id, username: item.username, digitLen: item.username.length, premiumLevel: item.level, premiumPrice: item.price }))
      return pageOf(ctx, rows)
    },
    { auth: true },
  )

  api.route(
    'POST',
    ApiPath.appPremiumIdPurchase,
    (ctx) => {
      const user = userOf(ctx)
      const input = body(ctx)
      const item = pool.find((entry) => entry.id === textOf(input.poolId))
      if (!item) return fail(404, '该靓号已被购买或下架')
      if (typeof user.fundPassword !== 'string' || !user.fundPassword) return fail(500, '请先设置资金密码')
      if (textOf(input.fundPassword) !== user.fundPassword) return fail(500, '资金密码错误')
      walletArea(state as StandinState)
      const ledger = ledgerOf(state)
      const account = consumptionAccount(user.id)
      const cents = Math.round(Number(item.price) * 100)
      if (ledger.balance(account) < cents) return fail(500, '金豆余额不足')
      const oldUsername = user.username
      ledger.move(account, PLATFORM, cents, { bizType: 'premium_id', bizId: item.id, remark: `购买靓号 ${item.username}` })
      pool = pool.filter((entry) => entry !== item)
      user.username = item.username
      user.isPremiumId = true
      user.premiumLevel = item.level
      const rows = history.get(user.id) ?? []
      rows.unshift({ id: String(historyId++), username: item.username, oldUsername, premiumLevel: item.level, premiumPrice: item.price, purchaseTime: serverTime(Date.now()) })
      history.set(user.id, rows)
      return ok({ username: item.username, oldUsername, premiumLevel: item.level }, '购买成功')
    },
    { auth: true },
  )

  api.route('GET', ApiPath.appPremiumIdMyPurchasesPage, (ctx) => pageOf(ctx, history.get(userOf(ctx).id) ?? []), { auth: true })

  // ---- Referral ----

  api.route(
    'GET',
    ApiPath.appReferralOverview,
    (ctx) => {
      const user = userOf(ctx)
      const code = `OV${user.id.slice(-4)}`
      return ok({
        inviteCode: code,
        inviteLink: `https://invite.orvane.example/r/${code}`,
        invitedCount: invitees.length,
        monthInvitedCount: 6,
        totalEarnings: '386.50',
        monthEarnings: '42.00',
        maxShareRate: 0.15,
      })
    },
    { auth: true },
  )

  api.route('GET', ApiPath.appReferralInvitees, (ctx) => pageOf(ctx, invitees), { auth: true })

  // ---- External orders ----

  api.route(
    'POST',
    `${ApiPath.serviceOrders}/external/bind`,
    (ctx) => {
      const number = textOf(ctx.query.get('externalOrderNo'))
      const known = EXTERNAL_ORDERS[number]
      if (!known) return fail(404, '未找到该第三方订单，请核对订单号')
      if (known.refusal) return fail(500, known.refusal)
      return ok({ id: known.orderId, externalOrderNo: number })
    },
    { auth: true },
  )
}
