// The referral programme's records, the share rate text, the rules as the view lists them, the paging
// rule of the invitee list, and the external order number rule of the binding page.
import { bool, int, nullableInt, nullableText, serverTime, text } from '@/core/envelope'
import { decimalText } from '@/core/decimalText'
import { yuanCents } from '@/core/money'

type Plain = Record<string, unknown>

export interface ReferralOverview {
  inviteCode: string
  inviteLink: string | null
  invitedCount: number
  monthInvitedCount: number
  totalEarningsCents: number
  monthEarningsCents: number
  maxShareRate: number | null
}

export interface Invitee {
  username: string
  nickname: string
  avatar: string | null
  userLevel: number
  vip: boolean
  premiumId: boolean
  premiumLevel: string | null
  registerTime: Date | null
  orderCount: number
  contributedCents: number
}

function finiteOrNull(value: unknown): number | null {
  const parsed = typeof value === 'number' ? value : typeof value === 'string' && value.trim() ? Number(value.trim()) : Number.NaN
  return Number.isFinite(parsed) ? parsed : null
}

export function readOverview(record: Plain): ReferralOverview {
  return {
    inviteCode: text(record.inviteCode),
    inviteLink: nullableText(record.inviteLink),
    invitedCount: Math.max(0, int(record.invitedCount)),
    monthInvitedCount: Math.max(0, int(record.monthInvitedCount)),
    totalEarningsCents: yuanCents(record.totalEarnings),
    monthEarningsCents: yuanCents(record.monthEarnings),
    maxShareRate: finiteOrNull(record.maxShareRate),
  }
}

export function readInvitee(record: Plain): Invitee {
  return {
    username: text(record.username),
    nickname: text(record.nickname) || '新用户',
    avatar: nullableText(record.avatar),
    userLevel: Math.min(999, Math.max(1, nullableInt(record.userLevel) ?? 1)),
    vip: bool(record.vip),
    premiumId: bool(record.premiumId),
    premiumLevel: nullableText(record.premiumLevel),
    registerTime: serverTime(record.registerTime),
    orderCount: Math.max(0, int(record.orderCount)),
    contributedCents: yuanCents(record.contributedAmount),
  }
}

/** "15%" for 0.15, "12.5%" for 0.125; null when there is no rate above 0. */
export function shareRateText(rate: number | null | undefined): string | null {
  if (rate === null || rate === undefined || !Number.isFinite(rate) || rate <= 0) return null
  const percent = Math.round(rate * 1000) / 10
  return Number.isInteger(percent) ? `${percent}%` : `${decimalText(percent, 1)}%`
}

export function referralRules(rate: string | null): string[] {
  return [
    '好友通过你的专属链接或二维码注册，自动成为你的直属邀请。',
    rate
      ? `好友在平台下单服务，订单完成结算后，你按服务规则获得实际结算金额的分成（永久抽成销售额 ${rate}），直接存入收益账户。`
      : '好友在平台下单服务，订单完成结算后，你按服务规则获得实际结算金额的一定比例分成，直接存入收益账户。',
    '订单取消或退款不产生分成；纠纷部分退款的，只按最终结算的金额计算。',
    '只计算你直接邀请的好友，好友再邀请的人不计入。',
    '邀请关系在注册时绑定，之后不能更改；已注册过的手机号不能再绑定。',
    '好友找你本人接单，同样按规则获得推荐分成；账号冻结或停用期间不发放。',
  ]
}

/** More invitees exist while the list is shorter than the total and the last page was not empty. */
export function hasMoreInvitees(shown: number, total: number, lastPageSize: number): boolean {
  return shown < total && lastPageSize > 0
}

export const EXTERNAL_ORDER_NO_MAX = 64

/** The external order number without any white space, or null when it is no 4 to 64 letters, digits, "_" and "-". */
export function normaliseExternalOrderNo(input: string): string | null {
  const compact = input.replace(/\s+/g, '')
  return /^[A-Za-z0-9_-]{4,64}$/.test(compact) ? compact : null
}

/** The first character of a name for an avatar without picture ("友" without a name). */
export function initialOf(name: string | null | undefined): string {
  return Array.from((name ?? '').trim())[0] ?? '友'
}
