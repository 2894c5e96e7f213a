// Membership: the levels and plans of the configuration, the user's own membership, the plan orders paid
// by QR code or in beans, and the level names other views read through `levelLabel`.
import { registerAccountReset } from '@/core/accountResets'
import { ApiError, asObject, bool, decodeData, decodeObject, field, int, nullableInt, type Plain, recordReader, serverTime, text } from '@/core/envelope'
import { http } from '@/core/http'
import { syncBalanceAfterPayment } from '@/auth'
import { formatCentsAsYuan, intCents, WHOLE_DECIMALS } from '@/core/money'
import { PAY_PLATFORM, PAY_POLL_INTERVAL_MS, requirePayOrder, waitForPaid, type PayOrder, type WaitOptions } from './payOrder'
import { callApi } from '@/core/apiCall'
import { ApiPath } from '@/core/apiPath'

export const MemberApiPath = {
  config: ApiPath.memberConfig,
  me: ApiPath.memberMe,
  payChannels: ApiPath.appMemberPayChannels,
  orderCreate: ApiPath.appMemberPayOrderCreate,
  orderBalance: ApiPath.appMemberPayOrderBalance,
  order: (orderNo: string) => `${ApiPath.appMemberPayOrder}/${encodeURIComponent(orderNo)}`,
  providerEntitlement: ApiPath.appMemberProviderEntitlement,
} as const

export interface MemberBenefit {
  code: string
  title: string
}

export interface MemberLevel {
  level: number
  name: string
  iconUrl: string | null
  benefits: MemberBenefit[]
}

export type DurationUnit = 'day' | 'month' | 'year'

export interface MemberPlan {
  id: string
  title: string
  vipLevel: number
  duration: number
  durationUnit: DurationUnit
  priceCents: number
  originalPriceCents: number | null
  firstPriceCents: number | null
  firstPurchase: boolean
}

export interface MemberMe {
  vipLevel: number
  vipActive: boolean
  vipExpireTime: Date | null
  firstPurchaseEligible: boolean
}

export type MemberChannel = 'balance' | 'wechat' | 'alipay'

export interface MemberConfig {
  levels: MemberLevel[]
  plans: MemberPlan[]
  channels: { code: MemberChannel }[]
  me: MemberMe
}

export function parseBenefits(value: unknown): MemberBenefit[] {
  if (value === undefined || value === null) return []
  let list: unknown = value
  if (typeof value === 'string') {
    const trimmed = value.trim()
    if (!trimmed) return []
    try {
      list = JSON.parse(trimmed)
    } catch {
      return [{ code: trimmed, title: trimmed }]
    }
  }
  if (!Array.isArray(list)) return []
  const out: MemberBenefit[] = []
  for (const item of list) {
    const record = asObject(item)
    if (record) {
      const title = text(record.title) || text(record.label) || text(record.name)
      if (title) out.push({ code: text(record.code) || title, title })
    } else if (typeof item === 'string' || typeof item === 'number') {
      const value = String(item).trim()
      if (value) out.push({ code: value, title: value })
    }
  }
  return out
}

export function mapMemberLevel(record: Plain): MemberLevel {
  const icon = text(field(record, 'iconUrl'))
  return {
    level: int(field(record, 'vipLevel')),
    name: text(field(record, 'levelName')),
    iconUrl: /^https?:\/\//i.test(icon) ? icon : null,
    benefits: parseBenefits(field(record, 'benefitsJson')),
  }
}

function unitOf(value: unknown): DurationUnit {
  const unit = text(value).toLowerCase()
  return unit === 'month' || unit === 'year' ? unit : 'day'
}

const readMemberPlan = recordReader<Omit<MemberPlan, 'firstPurchase'>>({
  id: text,
  title: (value) => text(value) || '权益套餐',
  vipLevel: (value) => nullableInt(value) ?? 1,
  duration: ['durationDays', (value) => nullableInt(value) ?? 1],
  durationUnit: unitOf,
  priceCents: intCents,
  originalPriceCents: nullableInt,
  firstPriceCents: nullableInt,
})

export function mapMemberPlan(record: Plain, firstPurchase: boolean): MemberPlan {
  return { ...readMemberPlan(record), firstPurchase }
}

export const mapMemberMe = recordReader<MemberMe>({
  vipLevel: int,
  vipActive: bool,
  vipExpireTime: serverTime,
  firstPurchaseEligible: bool,
})

const MEMBER_CHANNELS = new Set(['balance', 'wechat', 'alipay'])

export function mapMemberChannels(value: unknown): { code: MemberChannel }[] {
  if (!Array.isArray(value)) return []
  const out: { code: MemberChannel }[] = []
  for (const item of value) {
    const record = asObject(item)
    const code = record ? text(record.code) || text(record.channel) : ''
    if (MEMBER_CHANNELS.has(code)) out.push({ code: code as MemberChannel })
  }
  return out
}

export function buildMemberConfig(config: Plain, me: MemberMe, channels: unknown): MemberConfig {
  const levels = (Array.isArray(field(config, 'vipLevels')) ? (field(config, 'vipLevels') as unknown[]) : [])
    .flatMap((item) => {
      const record = asObject(item)
      return record ? [mapMemberLevel(record)] : []
    })
    .filter((level) => level.level > 0)
    .sort((a, b) => a.level - b.level)
  const plans = (Array.isArray(config.plans) ? config.plans : [])
    .flatMap((item) => {
      const record = asObject(item)
      return record ? [mapMemberPlan(record, me.firstPurchaseEligible)] : []
    })
    .filter((plan) => plan.id)
    .sort((a, b) => a.vipLevel - b.vipLevel || a.priceCents - b.priceCents)
  return { levels, plans, channels: mapMemberChannels(channels), me }
}

// ---- Texts ----

export interface TierPalette {
  cardFrom: string
  cardTo: string
  wash: string
  glow: string
  ink: string
}

const PALETTES: TierPalette[] = [
  { cardFrom: '#2A2A32', cardTo: '#8B8B98', wash: '#121218', glow: '#E2E2E8', ink: '#FFFFFF' },
  { cardFrom: '#5C3410', cardTo: '#E8B86A', wash: '#1A0E06', glow: '#E8B86A', ink: '#FFF8EB' },
  { cardFrom: '#3D4A5C', cardTo: '#D5DEE8', wash: '#10151C', glow: '#D5DEE8', ink: '#F8FAFC' },
  { cardFrom: '#7A3E08', cardTo: '#FFD369', wash: '#160C04', glow: '#FFD369', ink: '#FFFBEB' },
  { cardFrom: '#0B4A5C', cardTo: '#7EF0FF', wash: '#041318', glow: '#7EF0FF', ink: '#ECFEFF' },
  { cardFrom: '#142C8A', cardTo: '#8EC5FF', wash: '#070D28', glow: '#8EC5FF', ink: '#EFF6FF' },
  { cardFrom: '#2A0C00', cardTo: '#F0B429', wash: '#0C0602', glow: '#F0B429', ink: '#FEF3C7' },
]

export function tierLevel(level: number | null | undefined): number {
  const n = typeof level === 'number' && Number.isFinite(level) ? Math.trunc(level) : 0
  return Math.min(7, Math.max(1, n || 1))
}

export function memberTierPalette(level: number | null | undefined): TierPalette {
  return PALETTES[tierLevel(level) - 1]
}

/** "¥30" for a whole amount, "¥19.90" otherwise. */
export function formatMemberPrice(cents: number): string {
  return formatCentsAsYuan(Math.trunc(cents)).replace(WHOLE_DECIMALS, '')
}

export function isFirstPurchasePrice(plan: MemberPlan): boolean {
  return plan.firstPurchase && (plan.firstPriceCents ?? 0) > 0
}

export function memberPlanPriceText(plan: MemberPlan): string {
  return formatMemberPrice(isFirstPurchasePrice(plan) ? (plan.firstPriceCents as number) : plan.priceCents)
}

export function memberPlanListPriceText(plan: MemberPlan): string {
  return formatMemberPrice(plan.priceCents)
}

export function memberPlanDurationText(plan: MemberPlan): string {
  const unit = plan.durationUnit === 'year' ? '年' : plan.durationUnit === 'month' ? '个月' : '天'
  return `${plan.duration} ${unit}`
}

export function memberExpiryText(time: Date | null): string {
  if (!time) return '尚未开通'
  return `有效期至 ${time.getFullYear()}.${String(time.getMonth() + 1).padStart(2, '0')}.${String(time.getDate()).padStart(2, '0')}`
}

export function memberLevelName(level: MemberLevel): string {
  return level.name.trim() || `VIP ${level.level}`
}

export function memberPlansForLevel(config: MemberConfig, index: number): MemberPlan[] {
  if (config.levels.length === 0) return config.plans
  const level = config.levels[Math.min(config.levels.length - 1, Math.max(0, Math.trunc(index)))]
  const plans = config.plans.filter((plan) => plan.vipLevel === level.level)
  return plans.length ? plans : config.plans
}

// ---- Service ----

const call = callApi

const ENCRYPTED = { headers: { isEncrypt: 'true' } }
const levelNames = new Map<number, string>()
let cachedConfig: MemberConfig | null = null
let namesRequest: Promise<void> | null = null

function refillLevelNames(levels: MemberLevel[]): void {
  const named = levels.filter((level) => level.level > 0 && level.name.trim())
  if (named.length === 0) return
  levelNames.clear()
  for (const level of named) levelNames.set(level.level, level.name.trim())
}

function readConfigObject(body: unknown): Plain {
  return decodeObject(body, (record) => record, '获取权益配置失败')
}

/** How many games and service directions a provider's membership allows, and how many are in use. */
export interface ProviderAllowance {
  provider: boolean
  levelName: string
  vipActive: boolean
  vipLevel: number
  maxGames: number
  maxServicesPerGame: number
  usedGames: number
  usedDirections: number
}

export interface ProviderEntitlementView extends ProviderAllowance {
  hasGrace: boolean
  memberRequired: boolean
}

export const membershipService = {
  cached(): MemberConfig | null {
    return cachedConfig
  },

  levelLabel(level: number): string {
    return levelNames.get(level) ?? `VIP ${level}`
  },

  ensureLevelNames(): Promise<void> {
    if (levelNames.size > 0) return Promise.resolve()
    if (!namesRequest) {
      namesRequest = call('获取权益配置失败', () => http.get(MemberApiPath.config, { params: { platform: PAY_PLATFORM } }), readConfigObject)
        .then((config) => refillLevelNames(buildMemberConfig(config, mapMemberMe({}), []).levels))
        .catch(() => {})
        .finally(() => {
          namesRequest = null
        })
    }
    return namesRequest
  },

  async load(): Promise<MemberConfig> {
    const fallback = '获取权益配置失败'
    const [config, me, channels] = await Promise.all([
      call(fallback, () => http.get(MemberApiPath.config, { params: { platform: PAY_PLATFORM } }), readConfigObject),
      call(fallback, () => http.get(MemberApiPath.me), (body) => decodeObject(body, mapMemberMe, '获取权益状态失败')),
      call(fallback, () => http.get(MemberApiPath.payChannels, { params: { platform: PAY_PLATFORM } }), (body) => decodeData(body, fallback)),
    ])
    const result = buildMemberConfig(config, me, channels)
    refillLevelNames(result.levels)
    cachedConfig = result
    return result
  },

  providerEntitlement(): Promise<ProviderEntitlementView> {
    const fallback = '获取大神权益失败'
    return call(fallback, () => http.get(MemberApiPath.providerEntitlement), (body) =>
      decodeObject(
        body,
        (record) => ({
          provider: record.provider === true,
          levelName: text(record.levelName) || '未开通权益',
          vipActive: record.vipActive === true,
          vipLevel: int(record.vipLevel),
          maxGames: int(record.maxGames),
          maxServicesPerGame: int(record.maxServicesPerGame),
          usedGames: int(record.usedGames),
          usedDirections: int(record.usedDirections),
          hasGrace: asObject(record.grace) !== null,
          memberRequired: record.memberRequired === true,
        }),
        fallback,
      ),
    )
  },

  createOrder(input: { planId: string; channel: string; requestId?: string }): Promise<PayOrder> {
    const fallback = '创建权益订单失败'
    const body: Record<string, unknown> = { planId: input.planId, payChannel: input.channel, platform: PAY_PLATFORM }
    if (input.requestId) body.requestId = input.requestId
    return call(fallback, () => http.post(MemberApiPath.orderCreate, body, ENCRYPTED), (raw) => requirePayOrder(decodeData(raw, fallback), '权益订单格式异常'))
  },

  async payByBalance(input: { orderNo: string; fundPassword: string }): Promise<void> {
    const fallback = '余额开通权益失败'
    await call(fallback, () => http.post(MemberApiPath.orderBalance, input, ENCRYPTED), (raw) => {
      decodeData(raw, fallback)
    })
    syncBalanceAfterPayment()
  },

  loadOrder(orderNo: string): Promise<PayOrder> {
    const fallback = '查询权益订单失败'
    return call(fallback, () => http.get(MemberApiPath.order(orderNo)), (raw) => requirePayOrder(decodeData(raw, fallback), '权益订单格式异常'))
  },

  waitForPaidOrder(orderNo: string, options: Omit<WaitOptions, 'intervalMs'> = {}): Promise<PayOrder> {
    return waitForPaid(
      () => membershipService.loadOrder(orderNo),
      {
        statusError: (status) => `权益订单状态异常（${status}）`,
        timeout: '支付结果确认超时，请稍后刷新权益状态',
        abort: () => new ApiError('已取消支付'),
      },
      { ...options, intervalMs: PAY_POLL_INTERVAL_MS },
    )
  },
}

/** Forget the cached configuration and names (account switch). */
export function resetMembershipCache(): void {
  cachedConfig = null
  levelNames.clear()
}

// The cached configuration holds the account's own membership (level, expiry), which the member page
// shows before its fresh load: it goes with the account.
registerAccountReset('membership', 'full', resetMembershipCache)
