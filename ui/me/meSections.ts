// The entries of the Me rail as a pure function of what the hub knows about the account: which entries
// exist (wallet on, provider or not, staff or not, premium ids on sale), their hints, badges and the
// trailing texts, grouped in the order the rail lists them.
import type { EntryView, OnboardingEligibility } from '@/market'
import { KYC_TONE_COLORS, kycStateText, kycStateTone, type WalletStatus } from '@/wallet'

export type MeSection =
  | 'orders'
  | 'wallet'
  | 'member'
  | 'decor'
  | 'growth'
  | 'premium-id'
  | 'referral'
  | 'bind-order'
  | 'kyc'
  | 'security'
  | 'reports'
  | 'feedback'
  | 'onboarding'

export const ME_SECTION_TONES: Readonly<Record<MeSection, string>> = {
  orders: '#38bdf8',
  wallet: '#f59e0b',
  member: '#eab308',
  decor: '#ec4899',
  growth: '#22c55e',
  'premium-id': '#8b5cf6',
  referral: '#f97316',
  'bind-order': '#0ea5e9',
  kyc: '#13987f',
  security: '#64748b',
  reports: '#ef4444',
  feedback: '#6366f1',
  onboarding: '#FF6B35',
}

export interface MeEntry {
  key: MeSection
  label: string
  hint: string
  icon: MeSection
  badge?: number
  trailing?: string
  trailingColor?: string
  tone: string
}

export interface MeGroup {
  title: string
  entries: MeEntry[]
}

export interface OrderCountsFolded {
  todo: number
  ongoing: number
  review: number
}

export interface MeGroupsInput {
  eligibility: OnboardingEligibility | null
  walletEnabled: boolean
  premiumIdPurchaseEnabled: boolean
  feedbackEnabled: boolean
  featuresLoaded: boolean
  walletStatus: WalletStatus | null
  isProvider: boolean
  identityFailed: boolean
  /** The status of the provider's own profile; null when the console has none (or none was read). */
  providerProfileStatus: string | null
  ownsPremiumId: boolean
  orderCounts: OrderCountsFolded
  onboardingRow: EntryView
}

function entry(key: MeSection, label: string, hint: string, extra: Partial<MeEntry> = {}): MeEntry {
  return { key, label, hint, icon: key, tone: ME_SECTION_TONES[key], ...extra }
}

export function ordersHint(counts: OrderCountsFolded): string {
  if (counts.todo > 0) return `${counts.todo} 单待支付`
  if (counts.ongoing > 0) return `${counts.ongoing} 单进行中`
  if (counts.review > 0) return `${counts.review} 单待评价`
  return '下单、服务进度与售后'
}

function kycTrailing(input: MeGroupsInput): Pick<MeEntry, 'trailing' | 'trailingColor'> {
  if (!input.featuresLoaded) return {}
  const status = input.walletStatus
  const trailing = kycStateText(status, input.walletEnabled)
  const tone = status ? kycStateTone(status) : null
  return { trailing, trailingColor: tone === 'success' ? KYC_TONE_COLORS.success : tone === 'danger' ? KYC_TONE_COLORS.danger : undefined }
}

export function buildMeGroups(input: MeGroupsInput): MeGroup[] {
  const staff = input.eligibility?.staff === true
  const memberShown = !input.identityFailed && input.isProvider
  const assets: MeEntry[] = []
  if (!staff) {
    const badge = input.orderCounts.todo + input.orderCounts.review
    assets.push(entry('orders', '我买的服务', ordersHint(input.orderCounts), badge > 0 ? { badge } : {}))
  }
  if (input.walletEnabled) assets.push(entry('wallet', '我的钱包', '金豆充值、收益与提现'))
  if (memberShown) assets.push(entry('member', '权益', '大神权益与服务额度'))

  const growth: MeEntry[] = [entry('decor', '装扮', '头像、资料卡与社区封面'), entry('growth', '等级', '成长值、签到与任务')]
  if (input.premiumIdPurchaseEnabled) growth.push(entry('premium-id', '靓号', '挑一个好记的Orvane号', input.ownsPremiumId ? { trailing: '已拥有' } : {}))
  if (memberShown && (input.providerProfileStatus === null || input.providerProfileStatus === 'ACTIVE')) {
    growth.push(entry('referral', '推荐官', '邀请好友，获得推荐分成'))
  } else if (!staff) {
    growth.push(entry('bind-order', '绑定订单', '找回站外购买的服务'))
  }

  const account: MeEntry[] = [entry('kyc', '实名认证', '身份核验与资金安全', kycTrailing(input)), entry('security', '账号与安全', '手机号、密码与注销'), entry('reports', '我的举报', '处理进度与处罚结果')]
  if (input.feedbackEnabled) account.push(entry('feedback', '反馈', '问题、建议与处理进度'))
  const row = input.onboardingRow
  if ((!input.isProvider || input.identityFailed) && row.shown && !staff) {
    account.push(entry('onboarding', row.title, row.subtitle, row.trailing ? { trailing: row.trailing } : {}))
  }

  return [
    { title: '订单与资产', entries: assets },
    { title: '装扮与成长', entries: growth },
    { title: '账号', entries: account },
  ].filter((group) => group.entries.length > 0)
}

/** The section to show once the entries are known: one that is no entry falls back to the first entry. */
export function fallbackSection(section: MeSection, groups: readonly MeGroup[]): MeSection {
  if (section === 'wallet' || section === 'onboarding') return section
  if (groups.some((group) => group.entries.some((item) => item.key === section))) return section
  return groups[0]?.entries[0]?.key ?? section
}
