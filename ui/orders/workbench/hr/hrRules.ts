// The HR workbench's words and display rules: status vocabularies, the application and relation lines, the
// duration and size texts, attachment names, game colours, and the calendar dates of contracts.
import { serverTime } from '@/core/envelope'
import { fileNameOfUrl, isPictureUrl, normalizeHexColor } from '@/market'
import type { WorkStatusChoice } from '../workStatus'
import { decimalText } from '@/core/decimalText'

export type HrTone = 'accent' | 'success' | 'warning' | 'danger' | 'muted'

function word(table: Readonly<Record<string, string>>, value: string | null | undefined, other: string, empty: string): string {
  const key = (value ?? '').trim().toUpperCase()
  if (!key) return empty
  return table[key] ?? other
}

// ---- Applications ----

const APPLICATION_STATUS: Readonly<Record<string, string>> = Object.freeze({
  SUBMITTED: '已提交',
  WAITING_ASSIGNMENT: '待分配',
  ASSIGNED: '待开始',
  COMMUNICATING: '沟通中',
  CONTRACT_PENDING: '合同上传中',
  REVIEW_PENDING: '后台核验中',
  DEPOSIT_PENDING: '待缴保证金',
  APPROVED: '已通过',
  PARTIALLY_APPROVED: '部分通过',
  REJECTED: '已拒绝',
  CANCELLED: '已取消',
})

export function applicationStatusText(status: string | null | undefined): string {
  return word(APPLICATION_STATUS, status, '状态更新中', '未知状态')
}

const INTENT_REVIEW: Readonly<Record<string, string>> = Object.freeze({ PENDING: '待审核', APPROVED: '已通过', REJECTED: '已拒绝' })

export function intentReviewText(status: string | null | undefined): string {
  return word(INTENT_REVIEW, status, '状态更新中', '未知状态')
}

const LOG_ACTION: Readonly<Record<string, string>> = Object.freeze({
  SUBMIT: '提交申请',
  AUTO_ASSIGN: '自动分配',
  AUTO_RETRY_ASSIGN: '重新自动分配',
  MANUAL_ASSIGN: '人工分配',
  REASSIGN: '重新分配',
  HR_RELATION_TRANSFER: '负责人转交',
  HR_EMERGENCY_TRANSFER: '后台应急接管',
  START_COMMUNICATION: '开始沟通',
  CONTRACT_PENDING: '发起合同上传',
  SUBMIT_REVIEW: '进入后台核验',
  CONTRACT_SUBMIT: '双方合同已提交',
  CONTRACT_REJECTED: '合同核验未通过',
  CONTRACT_VERIFIED: '合同核验通过',
  APPROVE: '审核通过',
  REJECT: '审核拒绝',
  CANCEL: '取消申请',
})

export function logActionText(action: string | null | undefined): string {
  return word(LOG_ACTION, action, '其他操作', '未知操作')
}

/** "练", "陪", another type as it is, "全部服务" when empty. */
export function hrServiceLabel(type: string | null | undefined): string {
  const raw = (type ?? '').trim()
  const upper = raw.toUpperCase()
  if (!upper) return '全部服务'
  if (upper === 'COACHING') return '练'
  if (upper === 'COMPANION') return '陪'
  return raw
}

const CONTACTABLE = new Set(['COMMUNICATING', 'CONTRACT_PENDING', 'REVIEW_PENDING', 'DEPOSIT_PENDING', 'APPROVED', 'PARTIALLY_APPROVED'])

export function isContactable(status: string | null | undefined): boolean {
  return CONTACTABLE.has((status ?? '').toUpperCase())
}

export function isContractReachable(application: { status: string; hasInitialContract: boolean }): boolean {
  const status = application.status.toUpperCase()
  if (status === 'COMMUNICATING' || status === 'CONTRACT_PENDING') return true
  return (status === 'REVIEW_PENDING' || status === 'DEPOSIT_PENDING') && application.hasInitialContract
}

export interface HrActionChoice {
  action: string
  label: string
}

/** The only action HR takes on an application: starting the communication of an assigned one. */
export function offeredActions(status: string | null | undefined): HrActionChoice[] {
  return (status ?? '').toUpperCase() === 'ASSIGNED' ? [{ action: 'START_COMMUNICATION', label: '开始沟通' }] : []
}

export interface DirectionParts {
  gameName: string | null
  serviceType: string | null
  zoneNames: readonly string[]
}

/** "星陨战场 · 陪 · QQ区 / 微信区": the non-empty parts of one requested or authorised direction. */
export function directionText(direction: DirectionParts): string {
  return [direction.gameName || '未知游戏', hrServiceLabel(direction.serviceType), direction.zoneNames.join(' / ')].filter((part) => part !== '').join(' · ')
}

interface SummaryApplication {
  intents: readonly { gameId: string; gameName: string }[]
  intentGameId: string | null
  intentGameName: string | null
  intentServiceType: string | null
}

/** The list card's line: several directions name the first game, an older application its single one. */
export function applicationSummary(application: SummaryApplication): string {
  if (application.intents.length > 0) return `${application.intents[0].gameName || '未知游戏'}等 ${application.intents.length} 个方向`
  return `${application.intentGameName || '未指定游戏'} · ${hrServiceLabel(application.intentServiceType)}`
}

/** "{g} 个游戏 · {s} 个服务": distinct games and requested services. */
export function intentCountText(application: SummaryApplication): string {
  const intents = application.intents
  const games = intents.length > 0 ? new Set(intents.map((intent) => intent.gameId)).size : application.intentGameId || application.intentGameName ? 1 : 0
  const services = intents.length > 0 ? intents.length : application.intentServiceType ? 1 : 0
  return `${games} 个游戏 · ${services} 个服务`
}

/** 59 → "59 秒", 90 → "2 分钟", 3661 → "1 小时 1 分钟". */
export function durationText(seconds: number): string {
  const s = Math.max(0, Math.floor(seconds))
  if (s < 60) return `${s} 秒`
  if (s < 3600) return `${Math.round(s / 60)} 分钟`
  const hours = Math.floor(s / 3600)
  const minutes = Math.floor((s % 3600) / 60)
  return minutes === 0 ? `${hours} 小时` : `${hours} 小时 ${minutes} 分钟`
}

export const HR_WORK_STATUS_CHOICES: readonly WorkStatusChoice[] = Object.freeze([
  { value: 'AVAILABLE', title: '可接待', subtitle: '可以接收新的入驻申请', icon: 'available' },
  { value: 'BUSY', title: '处理中', subtitle: '暂缓分配新的申请；超过 24 小时，你长期负责的用户的新申请会改派给其他同事', icon: 'busy' },
  {
    value: 'OFFLINE',
    title: '已离线',
    subtitle: '停止接收新的申请，申请人发消息时自动发送离线回复；超过 24 小时，你长期负责的用户的新申请会改派给其他同事',
    icon: 'offline',
  },
])

export interface HrMetric {
  label: string
  field: 'assignedCount' | 'communicatingCount' | 'contractPendingCount' | 'reviewPendingCount' | 'depositPendingCount' | 'activeRelationCount'
  /** The application status the metric lists; null for the relations. */
  status: string | null
  color: string
}

export const HR_METRICS: readonly HrMetric[] = Object.freeze([
  { label: '待开始', field: 'assignedCount', status: 'ASSIGNED', color: '#8B5CF6' },
  { label: '沟通中', field: 'communicatingCount', status: 'COMMUNICATING', color: '#06B6D4' },
  { label: '合同上传', field: 'contractPendingCount', status: 'CONTRACT_PENDING', color: '#F59E0B' },
  { label: '待终审', field: 'reviewPendingCount', status: 'REVIEW_PENDING', color: '#EC4899' },
  { label: '待缴保证金', field: 'depositPendingCount', status: 'DEPOSIT_PENDING', color: '#3B82F6' },
  { label: '长期负责', field: 'activeRelationCount', status: null, color: '#22C55E' },
])

// ---- Relations and contracts ----

const RELATION_CONTRACT: Readonly<Record<string, string>> = Object.freeze({
  DRAFT: '草稿',
  REQUESTED: '待补齐双方副本',
  PENDING_REVIEW: '待审核',
  DEPOSIT_PENDING: '待缴保证金',
  APPROVED: '待生效',
  ACTIVE: '生效中',
  REJECTED: '已拒绝',
  TERMINATED: '已终止',
  EXPIRED: '已到期',
})

export function relationContractText(status: string | null | undefined): string {
  return word(RELATION_CONTRACT, status, '状态更新中', '未知状态')
}

const ARCHIVE_STATUS: Readonly<Record<string, [string, HrTone]>> = Object.freeze({
  DRAFT: ['签署中', 'accent'],
  REQUESTED: ['续约待处理', 'accent'],
  PENDING_REVIEW: ['待审核', 'warning'],
  DEPOSIT_PENDING: ['待缴保证金', 'accent'],
  APPROVED: ['待生效', 'warning'],
  ACTIVE: ['生效中', 'success'],
  REJECTED: ['已驳回', 'danger'],
  EXPIRED: ['已到期', 'accent'],
  TERMINATED: ['已终止', 'danger'],
})

export function archiveStatus(status: string | null | undefined): { text: string; tone: HrTone } {
  const [text, tone] = ARCHIVE_STATUS[(status ?? '').toUpperCase()] ?? ['处理中', 'accent']
  return { text, tone }
}

const SUSPENSION: Readonly<Record<string, string>> = Object.freeze({
  DEPOSIT_DEFICIENT: '暂停 · 保证金不足',
  QUALITY_VIOLATION: '暂停 · 质量考核',
  CONTRACT_EXPIRED: '暂停 · 合同到期',
  CONTRACT_TERMINATED: '暂停 · 合同终止',
  MEMBERSHIP: '暂停 · 权益到期',
  ADMIN: '暂停 · 平台处理',
  USER_REVOKED: '暂停 · 本人关闭',
})

export function authorizationText(status: string, suspensionSource: string | null): string {
  const upper = status.trim().toUpperCase()
  if (upper === 'ACTIVE') return '接单中'
  if (upper === 'PENDING') return '待开通'
  if (upper === 'SUSPENDED') return SUSPENSION[(suspensionSource ?? '').trim().toUpperCase()] ?? '已暂停'
  return status
}

const SHOP_STATUS: Readonly<Record<string, string>> = Object.freeze({ PUBLISHED: '已发布', REVIEWING: '审核中', REJECTED: '已驳回', DRAFT: '待完善', OFFLINE: '已下线' })

export function shopStatusText(status: string | null | undefined): string {
  return word(SHOP_STATUS, status, (status ?? '').trim(), '未知')
}

export function contractTypeText(type: string | null | undefined): string {
  return (type ?? '').toUpperCase() === 'RENEWAL' ? '续约合同' : '服务合同'
}

interface RelationDirections {
  gameName: string | null
  serviceType: string | null
  authorizations: readonly DirectionParts[]
}

/** The relation card's "服务方向": its authorisations, two at most by name. */
export function relationDirections(relation: RelationDirections): string {
  const list = relation.authorizations
  if (list.length === 0) return `${relation.gameName || '全部游戏'} · ${hrServiceLabel(relation.serviceType)}`
  const named = list.slice(0, 2).map(directionText).join('、')
  return list.length <= 2 ? named : `${named} 等 ${list.length} 个方向`
}

/** "游戏 101 · 练 · QQ区": the game name or its id, the raw type when it is neither service. */
export function contractScopeText(scope: { gameId: string; gameName: string | null; serviceType: string; zoneNames: readonly string[] }): string {
  const upper = scope.serviceType.toUpperCase()
  const service = upper === 'COACHING' ? '练' : upper === 'COMPANION' ? '陪' : scope.serviceType
  return [scope.gameName || `游戏 ${scope.gameId}`, service, scope.zoneNames.join(' / ')].filter((part) => part !== '').join(' · ')
}

export function membershipLabel(level: { vipLevel: number; levelName: string | null }): string {
  return level.levelName || `VIP ${level.vipLevel}`
}

export const THEME_COLOR_FALLBACK = 'var(--theme-accent, #13987f)'

/** A game's colour: six hex digits, or eight with the alpha first; anything else is the theme colour. */
export function gameThemeColor(value: string | null | undefined): string {
  return normalizeHexColor(value) || THEME_COLOR_FALLBACK
}

export const attachmentFileName = fileNameOfUrl
export const isPictureAttachment = isPictureUrl

/** 0 → "0B", 26214400 → "25.0MB", 150 × 1024 → "150KB". */
export function sizeText(bytes: number): string {
  if (!Number.isFinite(bytes) || bytes <= 0) return '0B'
  const units = ['B', 'KB', 'MB', 'GB']
  let value = bytes
  let unit = 0
  while (value >= 1024 && unit < units.length - 1) {
    value /= 1024
    unit += 1
  }
  return `${value < 100 ? decimalText(value, 1) : Math.round(value).toString()}${units[unit]}`
}

// ---- Contract files ----

export const HR_CONTRACT_FILE_LIMIT = 9
export const HR_CONTRACT_FILE_MAX_BYTES = 20 * 1024 * 1024
export const HR_CONTRACT_LIMIT_WARNING = '人事合同副本最多上传 9 个文件'

export function isHrContractFile(file: { type: string; name: string }): boolean {
  return file.type.startsWith('image/') || file.type === 'application/pdf' || file.name.toLowerCase().endsWith('.pdf')
}

/** The picked files that go up: contract files only, the first ones that fit beside those attached. */
export function planHrContractFiles<T extends { type: string; name: string }>(files: readonly T[], present: number): { accepted: T[]; warnings: string[] } {
  const fitting = files.filter(isHrContractFile)
  const warnings: string[] = []
  if (fitting.length < files.length) warnings.push('只能上传合同照片或 PDF 文件')
  const room = Math.max(0, HR_CONTRACT_FILE_LIMIT - present)
  if (present + fitting.length > HR_CONTRACT_FILE_LIMIT || room === 0) warnings.push(HR_CONTRACT_LIMIT_WARNING)
  return { accepted: fitting.slice(0, room), warnings }
}

// ---- Contract dates ----
// The platform keeps contract dates as wall time of UTC+08:00 without a zone. Reading and writing the
// calendar day in that zone, whatever the device's zone is, keeps an unchanged contract unchanged.

const CHINA_OFFSET_MS = 8 * 60 * 60 * 1000
const pad2 = (n: number) => String(n).padStart(2, '0')

function dayOfChinaMoment(ms: number): string {
  const shifted = new Date(ms + CHINA_OFFSET_MS)
  return `${shifted.getUTCFullYear()}-${pad2(shifted.getUTCMonth() + 1)}-${pad2(shifted.getUTCDate())}`
}

/** The calendar day ("2026-12-16") of a server time in UTC+08:00; "" for a missing or broken time. */
export function contractDay(value: string | null | undefined): string {
  const date = serverTime(value ?? '')
  return date ? dayOfChinaMoment(date.getTime()) : ''
}

/** Today in UTC+08:00. */
export function chinaToday(now: Date = new Date()): string {
  return dayOfChinaMoment(now.getTime())
}

const DAY_TEXT = /^(\d{4})-(\d{2})-(\d{2})$/

export function isDayText(value: string): boolean {
  const match = DAY_TEXT.exec(value)
  if (!match) return false
  const date = new Date(Date.UTC(Number(match[1]), Number(match[2]) - 1, Number(match[3])))
  return date.getUTCFullYear() === Number(match[1]) && date.getUTCMonth() === Number(match[2]) - 1 && date.getUTCDate() === Number(match[3])
}

/** A calendar day moved by whole days; calendar arithmetic only, so no zone takes part. */
export function shiftDay(day: string, days: number): string {
  const match = DAY_TEXT.exec(day)
  if (!match) return ''
  const date = new Date(Date.UTC(Number(match[1]), Number(match[2]) - 1, Number(match[3]) + days))
  return `${date.getUTCFullYear()}-${pad2(date.getUTCMonth() + 1)}-${pad2(date.getUTCDate())}`
}

/** The wire form of a day's start or end: "2026-12-16T00:00:00.000" / "2026-12-16T23:59:59.000". */
export function contractWireTime(day: string, edge: 'start' | 'end'): string {
  return `${day}T${edge === 'start' ? '00:00:00' : '23:59:59'}.000`
}

/** The range the date fields offer: a year back, ten years ahead; an initial contract starts at most today. */
export function contractDateBounds(today: string, initial: boolean): { startMin: string; startMax: string; endMin: string; endMax: string } {
  const min = shiftDay(today, -365)
  const max = shiftDay(today, 3650)
  return { startMin: min, startMax: initial ? today : max, endMin: min, endMax: max }
}

/** The first reason a contract's dates may not be saved, or "". Day texts compare as text. */
export function contractDateProblem(start: string, end: string, initial: boolean, today: string): string {
  if (!isDayText(start) || !isDayText(end)) return '请填写合同日期'
  if (start > end) return '合同结束日期不能早于开始日期'
  if (initial && start > today) return '首签合同开始日期不能晚于今天'
  return ''
}
