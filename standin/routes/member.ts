// Membership endpoints of the stand-in: the levels and plans, the user's membership, plan orders paid
// by QR code (the test settles them with the `pay-order` control) or in beans through the ledger.
import { ApiPath } from '../../ui/core/apiPath'
import { fail, ok, type RouteContext, type StandinApi } from '../api'
import { consumptionAccount, ledgerOf, OUTSIDE, PLATFORM, type PayOrderRecord } from '../ledger'
import { readFixture, type StandinState, type StandinUser } from '../state'
import { GROWTH_LEVEL_RANGES } from './me'
import { profileComplete } from './profile'
import { payOrderAnswer, serverTime, walletArea } from './wallet'

interface PlanSeed {
  id: string
  title: string
  vipLevel: number
  durationDays: number
  durationUnit: string
  priceCents: number
  originalPriceCents: number | null
  firstPriceCents: number | null
}

interface MemberFixture {
  vipLevels: Record<string, unknown>[]
  plans: PlanSeed[]
  channels: { code: string }[]
}

interface Membership {
  vipLevel: number
  vipActive: boolean
  expireAt: number | null
  firstPurchaseEligible: boolean
}

const fixture = readFixture<MemberFixture>('member.json')
const walletSeeds = readFixture<{ accounts: Record<string, { member?: { vipLevel: number; vipActive: boolean; expireDays: number; firstPurchaseEligible: boolean } }> }>('wallet.json')
const DAY = 24 * 3600 * 1000

// The growth rules of the level programme; the profile editor shows the reward of "complete_profile".
const GROWTH_RULES = [
  { ruleCode: 'daily_login', ruleName: '每日签到', growthValue: 5, expType: 'normal', dailyLimit: 1, onceOnly: false },
  { ruleCode: 'complete_profile', ruleName: '完善资料', growthValue: 20, expType: 'normal', dailyLimit: 1, onceOnly: true },
  { ruleCode: 'post_moment', ruleName: '发布动态', growthValue: 10, expType: 'normal', dailyLimit: 2, onceOnly: false },
  { ruleCode: 'like_moment', ruleName: '点赞动态', growthValue: 2, expType: 'normal', dailyLimit: 5, onceOnly: false },
  { ruleCode: 'vip_daily', ruleName: '会员加成', growthValue: 10, expType: 'member', dailyLimit: 1, onceOnly: false },
]

function seed(): Map<string, Membership> {
  const map = new Map<string, Membership>()
  for (const [userId, account] of Object.entries(walletSeeds.accounts)) {
    if (!account.member) continue
    const { vipLevel, vipActive, expireDays, firstPurchaseEligible } = account.member
    map.set(userId, { vipLevel, vipActive, expireAt: Date.now() + expireDays * DAY, firstPurchaseEligible })
  }
  return map
}

function textOf(value: unknown): string {
  return typeof value === 'string' ? value.trim() : typeof value === 'number' ? String(value) : ''
}

function bodyOf(ctx: RouteContext): Record<string, unknown> {
  return ctx.body && typeof ctx.body === 'object' && !Array.isArray(ctx.body) ? (ctx.body as Record<string, unknown>) : {}
}

function periodMs(plan: PlanSeed): number {
  if (plan.durationUnit === 'year') return plan.durationDays * 365 * DAY
  if (plan.durationUnit === 'month') return plan.durationDays * 30 * DAY
  return plan.durationDays * DAY
}

export function register(api: StandinApi): void {
  const { state } = api
  let members = seed()
  const orderPlans = new Map<string, PlanSeed>()
  state.onReset('member', () => {
    members = seed()
    orderPlans.clear()
  })

  const userOf = (ctx: RouteContext) => ctx.user as StandinUser
  const membershipOf = (userId: string): Membership => {
    let record = members.get(userId)
    if (!record) {
      record = { vipLevel: 0, vipActive: false, expireAt: null, firstPurchaseEligible: true }
      members.set(userId, record)
    }
    return record
  }
  const ledger = () => {
    walletArea(state as StandinState)
    return ledgerOf(state)
  }

  function apply(userId: string, plan: PlanSeed): void {
    const member = membershipOf(userId)
    const start = member.vipActive && member.expireAt && member.expireAt > Date.now() ? member.expireAt : Date.now()
    member.vipActive = true
    member.vipLevel = Math.max(member.vipLevel, plan.vipLevel)
    member.expireAt = start + periodMs(plan)
    member.firstPurchaseEligible = false
  }

  api.route('GET', ApiPath.memberConfig, () => ok({ vipLevels: fixture.vipLevels, plans: fixture.plans, rules: GROWTH_RULES, levelRanges: GROWTH_LEVEL_RANGES }), { auth: true })
  api.route('GET', ApiPath.appMemberPayChannels, () => ok(fixture.channels), { auth: true })

  api.route(
    'GET',
    ApiPath.memberMe,
    (ctx) => {
      const member = membershipOf(userOf(ctx).id)
      const active = member.vipActive && member.expireAt !== null && member.expireAt > Date.now()
      // The Me area keeps the growth value and the check-ins.
      const growthOf = state.services.get('growthRecord') as ((userId: string) => Record<string, unknown> & { dailyLogin: unknown }) | undefined
      const { dailyLogin, ...growth } = growthOf?.(userOf(ctx).id) ?? { dailyLogin: undefined }
      const ruleProgress = {
        complete_profile: { todayCount: 0, dailyLimit: 1, onceOnly: true, completed: profileComplete(userOf(ctx)) },
        ...(dailyLogin ? { daily_login: dailyLogin } : {}),
      }
      return ok({ ...growth, vipLevel: member.vipLevel, vipActive: active, vipExpireTime: member.expireAt ? serverTime(member.expireAt) : null, firstPurchaseEligible: member.firstPurchaseEligible, ruleProgress })
    },
    { auth: true },
  )

  api.route(
    'GET',
    ApiPath.appMemberProviderEntitlement,
    (ctx) => {
      const member = membershipOf(userOf(ctx).id)
      const level = fixture.vipLevels.find((item) => item.vipLevel === member.vipLevel)
      const base = { provider: member.vipLevel > 0, levelName: level?.levelName ?? '未开通权益', vipActive: member.vipActive, vipLevel: member.vipLevel, maxGames: 1 + member.vipLevel, maxServicesPerGame: 3, usedGames: 1, usedDirections: 1, memberRequired: false }
      // The provider area adds what it knows of its own providers (the grace period of a reduced quota).
      const patch = state.services.get('providerEntitlementPatch') as ((userId: string) => Record<string, unknown> | undefined) | undefined
      return ok({ ...base, ...patch?.(userOf(ctx).id) })
    },
    { auth: true },
  )

  api.route(
    'POST',
    ApiPath.appMemberPayOrderCreate,
    (ctx) => {
      const user = userOf(ctx)
      const input = bodyOf(ctx)
      return ledger().once(user.id, textOf(input.requestId), input, () => {
        const plan = fixture.plans.find((item) => item.id === textOf(input.planId))
        const channel = textOf(input.payChannel)
        if (!plan) return { applied: false, answer: fail(400, '套餐不存在') }
        if (!fixture.channels.some((item) => item.code === channel)) return { applied: false, answer: fail(400, '不支持的支付方式') }
        const member = membershipOf(user.id)
        const price = member.firstPurchaseEligible && (plan.firstPriceCents ?? 0) > 0 ? (plan.firstPriceCents as number) : plan.priceCents
        const orderNo = ledger().nextId('MO')
        orderPlans.set(orderNo, plan)
        const order = ledger().addPayOrder({
          orderNo,
          userId: user.id,
          kind: 'member',
          payChannel: channel,
          amountCents: price,
          qrCode: channel === 'balance' ? '' : `https://pay.orvane.test/qr/${orderNo}`,
          payPageUrl: '',
          onPaid: (paid: PayOrderRecord) => {
            // Paid outside (QR code): the money arrives from the outside account.
            ledger().move(OUTSIDE, PLATFORM, paid.amountCents, { bizType: 'member_order_outside', bizId: paid.orderNo })
            apply(paid.userId, plan)
          },
        })
        return { applied: true, answer: ok(payOrderAnswer(order)) }
      })
    },
    { auth: true },
  )

  api.route(
    'POST',
    ApiPath.appMemberPayOrderBalance,
    (ctx) => {
      const user = userOf(ctx)
      const input = bodyOf(ctx)
      const order = ledger().payOrders.get(textOf(input.orderNo))
      if (!order || order.userId !== user.id || order.kind !== 'member') return fail(404, '权益订单不存在')
      if (typeof user.fundPassword !== 'string' || !user.fundPassword) return fail(500, '请先设置资金密码')
      if (textOf(input.fundPassword) !== user.fundPassword) return fail(500, '资金密码错误')
      // A pay order is paid at most once: paying it again answers success without booking.
      if (order.payStatus.toLowerCase() === 'paid') return ok(undefined, '权益已开通')
      if (order.payStatus.toLowerCase() !== 'pending') return fail(500, '订单已关闭')
      const account = consumptionAccount(user.id)
      if (ledger().balance(account) < order.amountCents) return fail(500, '金豆余额不足')
      const plan = orderPlans.get(order.orderNo)
      if (!plan) return fail(404, '套餐不存在')
      // Paid in beans: the consumption account pays instead of the outside account.
      order.onPaid = (paid) => {
        ledger().move(account, PLATFORM, paid.amountCents, { bizType: 'member_order', bizId: paid.orderNo, remark: '开通权益' })
        apply(paid.userId, plan)
      }
      ledger().settlePayOrder(order.orderNo, 'paid')
      return ok(undefined, '权益已开通')
    },
    { auth: true },
  )

  api.route(
    'GET',
    `${ApiPath.appMemberPayOrder}/:orderNo`,
    (ctx) => {
      const order = ledger().payOrders.get(ctx.params.orderNo)
      if (!order || order.userId !== userOf(ctx).id || order.kind !== 'member') return fail(404, '权益订单不存在')
      return ok(payOrderAnswer(order))
    },
    { auth: true },
  )
}
