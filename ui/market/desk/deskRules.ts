// The desk's decisions as pure functions of the provider console: whether the provider may write, the
// contract texts, the status chip, the banners, how complete the public page is and what to do next.
import type { ContractSummary, ProviderConsole, ProviderPackage } from './providerConsole'

export type Tone = 'danger' | 'warning' | 'success' | 'accent'

export interface Chip {
  text: string
  tone: Tone
}

export type StepKey = 'publish' | 'cover' | 'media' | 'skill' | 'tags'

export interface CompletenessStep {
  key: StepKey
  label: string
  done: boolean
}

export interface Completeness {
  steps: CompletenessStep[]
  done: number
  percent: number
  next: CompletenessStep | null
}

export type DeskSection = 'center' | 'orders' | 'hall' | 'page' | 'badges' | 'contract'

export const DESK_MENU: readonly { key: DeskSection; title: string; note: string }[] = Object.freeze([
  { key: 'center', title: '总览', note: '名片、主页完整度、套餐与徽章' },
  { key: 'orders', title: '服务订单', note: '接单、履约、交结果' },
  { key: 'hall', title: '接单大厅', note: '公开抢单，先到先得' },
  { key: 'page', title: '主页经营', note: '封面、主页图片、公告、技能与标签' },
  { key: 'badges', title: '勋章中心', note: '申请勋章，记录每一次被认可' },
  { key: 'contract', title: '合约与权益', note: '合同、权益、续约与新增方向' },
])

export const ACCEPT_CHOICES: readonly { value: 'INSTANT' | 'BUSY' | 'BOOKABLE'; label: string }[] = Object.freeze([
  { value: 'INSTANT', label: '秒接单' },
  { value: 'BUSY', label: '忙碌' },
  { value: 'BOOKABLE', label: '可预约' },
])

export const DEFAULT_DISPLAY_NAME = 'Orvane大神'

export function hasEffectiveContract(data: ProviderConsole): boolean {
  return data.contracts.some((contract) => contract.effective) || data.contract?.effective === true
}

export function isDisabled(data: ProviderConsole): boolean {
  return data.profile?.status === 'DISABLED'
}

/** Whether the provider may change accept status, zones and the page. */
export function canEdit(data: ProviderConsole): boolean {
  return data.profile !== null && !isDisabled(data) && hasEffectiveContract(data)
}

function localMidnight(date: Date): number {
  return new Date(date.getFullYear(), date.getMonth(), date.getDate()).getTime()
}

/** Whole days from today's local midnight to the end day's local midnight, rounded (daylight saving). */
export function daysLeft(end: Date, now: Date = new Date()): number {
  return Math.round((localMidnight(end) - localMidnight(now)) / 86_400_000)
}

export function contractStateText(contract: ContractSummary, now: Date = new Date()): string {
  if (contract.renewalPending) return '合同续约处理中'
  if (contract.expired || !contract.effective) return '合同已到期，经营功能暂停'
  if (contract.expiring) return contract.endTime ? `合同临期，剩余 ${daysLeft(contract.endTime, now)} 天` : '合同即将到期'
  return '合同有效'
}

export function deskSubtitle(data: ProviderConsole, now: Date = new Date()): string {
  if (isDisabled(data)) return '大神档案已被运营停用'
  if (hasEffectiveContract(data)) return data.contract ? contractStateText(data.contract, now) : '管理店铺、套餐与服务授权'
  return data.contract?.expired ? '合同到期，经营功能暂停' : '暂无有效合同，经营功能暂停'
}

export function deskNotice(data: ProviderConsole, now: Date = new Date()): string {
  if (isDisabled(data) || !hasEffectiveContract(data)) return deskSubtitle(data, now)
  const contract = data.contract
  if (contract && (contract.renewalPending || contract.expiring)) return contractStateText(contract, now)
  return ''
}

const READ_ONLY_TAIL = '现有档案、店铺和套餐仍可查看，编辑、保存及提交操作已关闭。'

export function overviewBanner(data: ProviderConsole): string {
  if (isDisabled(data)) {
    const reason = data.profile?.disableReason
    if (reason === 'QUALITY_VIOLATION') return `该大神档案因服务质量考核未达标已被清退，相关服务合同已终止，保证金将按规则进入观察期后退还。${READ_ONLY_TAIL}`
    if (reason === 'CONTRACT_EXPIRED') return `服务合同已到期，大神档案已暂停。续约生效后将自动恢复。${READ_ONLY_TAIL}`
    return `该大神档案已被运营停用。${READ_ONLY_TAIL}`
  }
  if (!hasEffectiveContract(data)) return '合同到期，经营功能暂停。现有档案、店铺和套餐仍可查看，续约生效后恢复写操作。'
  return ''
}

export function statusChip(data: ProviderConsole): Chip {
  if (isDisabled(data)) return { text: '已停用', tone: 'danger' }
  if (!hasEffectiveContract(data)) return { text: '合同到期', tone: 'warning' }
  const profile = data.profile
  if (profile?.orderFull) return { text: '已接满', tone: 'warning' }
  if (profile?.acceptStatus === 'INSTANT') return { text: '秒接单', tone: 'success' }
  if (profile?.acceptStatus === 'BUSY') return { text: '忙碌中', tone: 'warning' }
  return { text: '可预约', tone: 'accent' }
}

export function completeness(data: ProviderConsole): Completeness {
  const shop = data.shop
  const cover = shop !== null && (Boolean(shop.coverOssId) || (shop.coverAssetId.trim() !== '' && shop.coverAssetId.trim() !== 'default'))
  const steps: CompletenessStep[] = [
    { key: 'publish', label: '发布大神主页', done: shop?.status === 'PUBLISHED' },
    { key: 'cover', label: '换一张专属封面', done: cover },
    { key: 'media', label: '上传主页图片', done: (shop?.media.length ?? 0) > 0 },
    { key: 'skill', label: '写游戏技能', done: (data.profile?.skillText.trim() ?? '') !== '' },
    { key: 'tags', label: '添加主页标签', done: (shop?.tags.length ?? 0) > 0 },
  ]
  const done = steps.filter((step) => step.done).length
  return { steps, done, percent: Math.round((done * 100) / steps.length), next: steps.find((step) => !step.done) ?? null }
}

export function nextStepText(data: ProviderConsole): string {
  const { next, percent } = completeness(data)
  if (!next) return ''
  if (next.key === 'publish') return '下一步：发布大神主页，发布后才会出现在大神列表'
  return `下一步：${next.label} · 主页完整度 ${percent}%`
}

export function displayName(data: ProviderConsole): string {
  return data.profile?.displayName.trim() || data.shop?.shopName.trim() || DEFAULT_DISPLAY_NAME
}

export function levelText(pkg: Pick<ProviderPackage, 'minVipLevelName' | 'minVipLevel'>): string {
  return pkg.minVipLevelName.trim() || `VIP ${pkg.minVipLevel}`
}

const STATUS_WORDS: Readonly<Record<string, string>> = Object.freeze({
  ACTIVE: '可用',
  SUSPENDED: '已暂停',
  REVOKED: '已撤销',
  PUBLISHED: '已发布',
  PENDING: '审核中',
  SUBMITTED: '审核中',
  REVIEWING: '审核中',
  PENDING_REVIEW: '审核中',
  REJECTED: '未通过',
  DRAFT: '草稿',
  UNPUBLISHED: '未发布',
  OFFLINE: '已下线',
  ENABLED: '已启用',
  DISABLED: '已停用',
})

export function statusWord(status: string): string {
  if (!status) return '待完善'
  return STATUS_WORDS[status] ?? status
}

/** The page editor card a next step leads to. */
export function editorCardOf(step: string): 'page' | 'skill' | 'tags' {
  return step === 'skill' ? 'skill' : step === 'tags' ? 'tags' : 'page'
}

/** A count badge: "99+" above 99. */
export function badgeCount(n: number): string {
  return n > 99 ? '99+' : String(n)
}

/** The accept-limit codes of a listing change, which open the accept-limit dialog instead of a toast. */
export const ACCEPT_LIMIT_CODES: ReadonlySet<number> = new Set([4291, 4292, 4293])

/** The seconds, counted from the end of the previous try, of the identity re-checks. */
export const IDENTITY_RECHECK_DELAYS_MS: readonly number[] = Object.freeze([1500, 3000, 5000, 8000, 12000])

/** The colour of a badge whose own theme colour is missing or unreadable. */
export const BADGE_DEFAULT_COLOR = '#FF6B35'
