// Badge records as the badge centre and the provider desk read them: the catalogue merged with the
// user's badges and applications, the state tests over them, the texts they show and the application
// form. Keys are read camelCase first, then snake_case.
import { asObject, formatStaffDate, serverTime, text } from '@/core/envelope'

type Plain = Record<string, unknown>

export const LOST_BADGE_STATUSES: ReadonlySet<string> = new Set(['SUSPENDED', 'REVOKED', 'EXPIRED', 'DISABLED', 'INACTIVE'])
export const WAITING_BADGE_STATUSES: ReadonlySet<string> = new Set(['PENDING', 'APPLYING', 'REVIEWING', 'UNDER_REVIEW'])
export const PENDING_APPLICATION_STATUSES: ReadonlySet<string> = new Set([...WAITING_BADGE_STATUSES, 'SUBMITTED'])

export const MAX_WORN_BADGES = 3
export const EVIDENCE_MAX_BYTES = 5 * 1024 * 1024
export const DEFAULT_BADGE_COLOR = '#FF6B35'
export const AVATAR_BADGE = 'avatar'

export type BadgeGroup = 'identity' | 'skill' | 'other'
export type AcquisitionMode = 'auto' | 'manual' | 'apply' | 'hybrid' | 'unknown'
export type Tone = 'accent' | 'success' | 'warning' | 'danger' | 'muted'

export interface RankCredential {
  gameId: string
  serviceType: string
  rankCode: string
  rankLabel: string
}

export interface UserBadge {
  id: string
  badgeId: string
  version: number
  status: string
  obtainedTime: Date | null
  effectiveTime: Date | null
  expireTime: Date | null
  worn: boolean
  credentialLabel: string
  rankCredentials: RankCredential[]
}

export interface BadgeApplication {
  id: string
  applicationNo: string
  badgeId: string
  badgeCode: string
  badgeName: string
  status: string
  version: number
  appliedTime: Date | null
  reviewedTime: Date | null
  rejectReason: string
  evidenceOssIds: string[]
  evidenceUrls: string[]
}

export interface Badge {
  id: string
  badgeCode: string
  badgeName: string
  shortName: string
  group: BadgeGroup
  iconUrl: string
  themeColor: string
  userSummary: string
  userDescription: string
  obtainDescription: string
  earnedMessage: string
  acquisitionMode: AcquisitionMode
  requiresServiceType: string
  applicationEnabled: boolean
  applicationSchema: unknown
  evidenceMinCount: number
  evidenceMaxCount: number
  validityType: string
  validityDays: number | null
  fixedExpireTime: Date | null
  sort: number
  myStatus: string
  userBadgeId: string
  userBadgeVersion: number
  obtainedTime: Date | null
  expireTime: Date | null
  worn: boolean
  pendingApplicationId: string
  pendingApplicationVersion: number
  credentialLabel: string
  rankCredentials: RankCredential[]
  currentEvidenceOssIds: string[]
  currentEvidenceUrls: string[]
  serviceEligible: boolean
  ineligibilityReason: string
}

function snake(key: string): string {
  return key.replace(/[A-Z]/g, (c) => `_${c.toLowerCase()}`)
}

function pick(record: Plain, ...keys: string[]): unknown {
  for (const key of keys) {
    if (record[key] !== undefined && record[key] !== null) return record[key]
    const alt = snake(key)
    if (record[alt] !== undefined && record[alt] !== null) return record[alt]
  }
  return undefined
}

function idText(value: unknown): string {
  const t = text(value)
  return t === '0' ? '' : t
}

function flag(value: unknown): boolean {
  return value === true || value === 1 || ['1', 'true'].includes(text(value).toLowerCase())
}

function integer(value: unknown, fallback: number): number {
  const n = typeof value === 'number' ? value : Number(text(value))
  return text(value) !== '' && Number.isFinite(n) ? Math.trunc(n) : fallback
}

/** Badge times: all digits are epoch seconds below 10^12 and milliseconds above; other texts server times. */
export function badgeTime(value: unknown): Date | null {
  const t = typeof value === 'number' ? String(Math.trunc(value)) : text(value)
  if (!t) return null
  if (/^\d+$/.test(t)) {
    const n = Number(t)
    return new Date(n < 1e12 ? n * 1000 : n)
  }
  return serverTime(t)
}

/** A record with a nested `badge`: the badge's fields, overridden by the record's own. */
function flatten(record: Plain): Plain {
  const badge = asObject(record.badge)
  if (!badge) return record
  const merged: Plain = { ...badge, ...record }
  if (pick(record, 'badgeId') === undefined) merged.badgeId = badge.id
  return merged
}

function rankCredentialsOf(value: unknown): RankCredential[] {
  if (!Array.isArray(value)) return []
  return value.flatMap((item) => {
    const record = asObject(item)
    if (!record) return []
    return [{ gameId: text(pick(record, 'gameId')), serviceType: text(pick(record, 'serviceType')).toUpperCase(), rankCode: text(pick(record, 'rankCode')), rankLabel: text(pick(record, 'rankLabel')) }]
  })
}

export function normalizeUserBadge(raw: Plain): UserBadge {
  const record = flatten(raw)
  const userBadgeId = idText(pick(record, 'userBadgeId'))
  return {
    id: userBadgeId || idText(record.id),
    badgeId: idText(pick(record, 'badgeId')) || (userBadgeId ? idText(record.id) : ''),
    version: integer(record.version, 0),
    status: text(record.status).toUpperCase(),
    obtainedTime: badgeTime(pick(record, 'obtainedTime')),
    effectiveTime: badgeTime(pick(record, 'effectiveTime')),
    expireTime: badgeTime(pick(record, 'expireTime')),
    worn: flag(record.worn),
    credentialLabel: text(pick(record, 'credentialLabel')),
    rankCredentials: rankCredentialsOf(pick(record, 'rankCredentials')),
  }
}

export function normalizeBadgeApplication(raw: Plain): BadgeApplication {
  const record = flatten(raw)
  const urls = pick(record, 'evidenceUrls')
  const ids = pick(record, 'evidenceOssIds')
  return {
    id: idText(pick(record, 'id', 'applicationId')),
    applicationNo: text(pick(record, 'applicationNo')),
    badgeId: idText(pick(record, 'badgeId')),
    badgeCode: text(pick(record, 'badgeCode')).toLowerCase(),
    badgeName: text(pick(record, 'badgeName')),
    status: text(record.status).toUpperCase(),
    version: integer(record.version, 0),
    appliedTime: badgeTime(pick(record, 'appliedTime', 'createTime', 'createdTime')),
    reviewedTime: badgeTime(pick(record, 'reviewedTime')),
    rejectReason: text(pick(record, 'rejectReason')),
    evidenceOssIds: Array.isArray(ids) ? ids.map((item) => idText(item)).filter((item) => /^\d+$/.test(item)) : [],
    evidenceUrls: Array.isArray(urls) ? urls.map((item) => text(item)) : [],
  }
}

const GROUPS: Record<string, BadgeGroup> = { IDENTITY: 'identity', SKILL: 'skill' }
const MODES: Record<string, AcquisitionMode> = { AUTO: 'auto', MANUAL: 'manual', APPLY: 'apply', HYBRID: 'hybrid' }

/** A catalogue entry, before the user's state is merged in. */
export function normalizeBadge(raw: Plain): Badge {
  const record = raw
  const minCount = Math.max(0, integer(pick(record, 'evidenceMinCount'), 0))
  const days = pick(record, 'validityDays')
  const required = text(pick(record, 'requiresServiceType')).toUpperCase()
  return {
    id: idText(record.id),
    badgeCode: text(pick(record, 'badgeCode')).toLowerCase(),
    badgeName: text(pick(record, 'badgeName')) || '未命名勋章',
    shortName: text(pick(record, 'shortName')),
    group: GROUPS[text(pick(record, 'groupType')).toUpperCase()] ?? 'other',
    iconUrl: text(pick(record, 'iconUrl')),
    themeColor: text(pick(record, 'themeColor')),
    userSummary: text(pick(record, 'userSummary')),
    userDescription: text(pick(record, 'userDescription')),
    obtainDescription: text(pick(record, 'obtainDescription')),
    earnedMessage: text(pick(record, 'earnedMessage')),
    acquisitionMode: MODES[text(pick(record, 'acquisitionMode')).toUpperCase()] ?? 'unknown',
    requiresServiceType: required === 'COACHING' || required === 'COMPANION' ? required : '',
    applicationEnabled: flag(pick(record, 'applicationEnabled')),
    applicationSchema: pick(record, 'applicationSchema', 'applicationSchemaJson') ?? null,
    evidenceMinCount: minCount,
    evidenceMaxCount: Math.max(0, integer(pick(record, 'evidenceMaxCount'), 6)),
    validityType: text(pick(record, 'validityType')).toUpperCase() || 'PERMANENT',
    validityDays: days === undefined || text(days) === '' || !Number.isFinite(Number(days)) ? null : Math.trunc(Number(days)),
    fixedExpireTime: badgeTime(pick(record, 'fixedExpireTime')),
    sort: integer(record.sort, 0),
    myStatus: text(pick(record, 'myStatus')).toUpperCase(),
    userBadgeId: '',
    userBadgeVersion: 0,
    obtainedTime: null,
    expireTime: null,
    worn: false,
    pendingApplicationId: '',
    pendingApplicationVersion: 0,
    credentialLabel: text(pick(record, 'credentialLabel')),
    rankCredentials: rankCredentialsOf(pick(record, 'rankCredentials')),
    currentEvidenceOssIds: [],
    currentEvidenceUrls: [],
    serviceEligible: true,
    ineligibilityReason: '',
  }
}

/** Active now: status ACTIVE, effective no later than now, and not expired. */
export function isUserBadgeActive(badge: UserBadge, now: Date = new Date()): boolean {
  if (badge.status !== 'ACTIVE') return false
  if (badge.effectiveTime && badge.effectiveTime.getTime() > now.getTime()) return false
  return !badge.expireTime || badge.expireTime.getTime() > now.getTime()
}

/** An application still waiting for its review. */
export function isApplicationOpen(application: BadgeApplication): boolean {
  return PENDING_APPLICATION_STATUSES.has(application.status)
}

// ---- Service eligibility ----

export interface ConsoleFacts {
  profile: { status: string } | null
  authorizations: readonly { serviceType: string; status: string }[]
}

const PROFILE_REASONS: Record<string, string> = {
  DISABLED: '大神档案已被运营停用',
  SUSPENDED: '大神档案已暂停',
  PENDING: '大神档案尚在审核中',
  SUBMITTED: '大神档案尚在审核中',
  REVIEWING: '大神档案尚在审核中',
  PENDING_REVIEW: '大神档案尚在审核中',
  REJECTED: '大神入驻申请未通过',
}

/** Why the console could not be read, as the reason a service badge shows. */
export function consoleFailureReason(message: string): string {
  return message.includes('档案不存在') ? '尚未入驻大神服务' : '暂时无法核验服务资格，请稍后重试'
}

export function serviceEligibility(serviceType: string, console: ConsoleFacts | null, fallbackReason = ''): { eligible: boolean; reason: string } {
  if (!serviceType) return { eligible: true, reason: '' }
  if (!console) return { eligible: false, reason: fallbackReason || '尚未入驻大神服务' }
  const status = text(console.profile?.status).toUpperCase()
  if (status !== 'ACTIVE') return { eligible: false, reason: !status ? '尚未入驻大神服务' : (PROFILE_REASONS[status] ?? '大神档案尚未启用') }
  const mine = console.authorizations.filter((a) => text(a.serviceType).toUpperCase() === serviceType)
  if (mine.some((a) => text(a.status).toUpperCase() === 'ACTIVE')) return { eligible: true, reason: '' }
  const word = serviceType === 'COACHING' ? '练' : '陪'
  const statuses = mine.map((a) => text(a.status).toUpperCase())
  if (statuses.includes('SUSPENDED')) return { eligible: false, reason: `${word}服务授权已暂停` }
  if (statuses.includes('REVOKED')) return { eligible: false, reason: `${word}服务授权已撤销` }
  if (statuses.some((s) => PENDING_APPLICATION_STATUSES.has(s))) return { eligible: false, reason: `${word}服务授权尚在审核中` }
  return { eligible: false, reason: `尚未获得${word}服务授权` }
}

// ---- Merge ----

const GROUP_ORDER: Record<BadgeGroup, number> = { identity: 0, skill: 1, other: 2 }

export interface MergeInput {
  catalogue: Plain[]
  mine: Plain[]
  applications: Plain[]
  console: ConsoleFacts | null
  consoleFailure?: string
  now?: Date
}

/** The catalogue with the user's badges, pending and approved applications and service eligibility. */
export function mergeBadges(input: MergeInput): Badge[] {
  const now = input.now ?? new Date()
  const owned = new Map<string, UserBadge>()
  for (const raw of input.mine) {
    const badge = normalizeUserBadge(raw)
    if (badge.badgeId) owned.set(badge.badgeId, badge)
  }
  const pending = new Map<string, BadgeApplication>()
  const approved = new Map<string, BadgeApplication>()
  for (const raw of input.applications) {
    const application = normalizeBadgeApplication(raw)
    if (!application.badgeId) continue
    if (isApplicationOpen(application)) pending.set(application.badgeId, application)
    if (application.status === 'APPROVED' && !approved.has(application.badgeId)) approved.set(application.badgeId, application)
  }
  const merged = input.catalogue.map((raw) => {
    const badge = normalizeBadge(raw)
    const eligibility = serviceEligibility(badge.requiresServiceType, input.console, input.consoleFailure)
    badge.serviceEligible = eligibility.eligible
    badge.ineligibilityReason = eligibility.reason
    const own = owned.get(badge.id)
    const open = pending.get(badge.id)
    if (own) {
      const active = isUserBadgeActive(own, now)
      badge.myStatus = active ? 'EARNED' : own.status === 'ACTIVE' ? 'EXPIRED' : own.status
      badge.userBadgeId = own.id
      badge.userBadgeVersion = own.version
      badge.obtainedTime = own.obtainedTime
      badge.expireTime = own.expireTime
      if (own.credentialLabel) badge.credentialLabel = own.credentialLabel
      if (own.rankCredentials.length > 0) badge.rankCredentials = own.rankCredentials
      badge.worn = active && own.worn
    } else if (open) {
      badge.myStatus = 'PENDING'
    }
    if (open) {
      badge.pendingApplicationId = open.id
      badge.pendingApplicationVersion = open.version
    }
    const first = approved.get(badge.id)
    if (first) {
      badge.currentEvidenceOssIds = first.evidenceOssIds
      badge.currentEvidenceUrls = first.evidenceUrls
    }
    return badge
  })
  return merged
    .map((badge, index) => ({ badge, index }))
    .sort((a, b) => GROUP_ORDER[a.badge.group] - GROUP_ORDER[b.badge.group] || a.badge.sort - b.badge.sort || a.index - b.index)
    .map(({ badge }) => badge)
}

// ---- State ----

const isLostStatus = (status: string) => LOST_BADGE_STATUSES.has(status)

export function isBadgeOwned(badge: Pick<Badge, 'userBadgeId' | 'myStatus'>): boolean {
  return !!badge.userBadgeId && !isLostStatus(badge.myStatus) && !WAITING_BADGE_STATUSES.has(badge.myStatus)
}

export function isBadgeLost(badge: Pick<Badge, 'userBadgeId' | 'myStatus'>): boolean {
  return !!badge.userBadgeId && isLostStatus(badge.myStatus)
}

export function hasPendingApplication(badge: Pick<Badge, 'pendingApplicationId'>): boolean {
  return !!badge.pendingApplicationId
}

export function canWearBadge(badge: Badge): boolean {
  return isBadgeOwned(badge) && badge.badgeCode !== AVATAR_BADGE
}

export function isBadgeWorn(badge: Badge): boolean {
  return canWearBadge(badge) && badge.worn
}

export function canApplyBadge(badge: Badge): boolean {
  if (!(badge.badgeCode === AVATAR_BADGE || !isBadgeOwned(badge))) return false
  if (hasPendingApplication(badge)) return false
  if (badge.requiresServiceType && (isBadgeLost(badge) || !badge.serviceEligible)) return false
  return badge.applicationEnabled && (badge.acquisitionMode === 'apply' || badge.acquisitionMode === 'hybrid')
}

export function badgeDisplayName(badge: Pick<Badge, 'shortName' | 'badgeName'>): string {
  return badge.shortName || badge.badgeName
}

export function evidenceMax(badge: Pick<Badge, 'evidenceMinCount' | 'evidenceMaxCount'>): number {
  return Math.max(badge.evidenceMinCount, badge.evidenceMaxCount)
}

/** Six hex digits as they are; eight (alpha first) with the alpha moved to the end; else the default. */
export function badgeThemeColor(value: unknown): string {
  const t = text(value).replace(/^#/, '')
  if (/^[0-9a-fA-F]{6}$/.test(t)) return `#${t}`
  if (/^[0-9a-fA-F]{8}$/.test(t)) return `#${t.slice(2)}${t.slice(0, 2)}`
  return DEFAULT_BADGE_COLOR
}

export const GROUP_LABELS: Record<BadgeGroup, string> = { identity: '身份认证', skill: '能力荣誉', other: '更多勋章' }
export const GROUPS_IN_ORDER: readonly BadgeGroup[] = ['identity', 'skill', 'other']

export function badgeStateText(badge: Badge): { text: string; tone: Tone } {
  if (isBadgeWorn(badge)) return { text: '已佩戴', tone: 'accent' }
  if (isBadgeOwned(badge)) return { text: '已获得', tone: 'success' }
  if (hasPendingApplication(badge)) return { text: '审核中', tone: 'warning' }
  if (badge.acquisitionMode === 'auto') return { text: '自动点亮', tone: 'muted' }
  if (badge.acquisitionMode === 'manual') return { text: '平台授予', tone: 'muted' }
  if ((badge.acquisitionMode === 'apply' || badge.acquisitionMode === 'hybrid') && canApplyBadge(badge)) return { text: '可申请', tone: 'accent' }
  return { text: '暂不可得', tone: 'muted' }
}

const ACQUISITION_TEXTS: Record<AcquisitionMode, string> = {
  auto: '满足平台规则后自动点亮，无需提交申请。',
  manual: '由平台根据认证或运营规则授予。',
  apply: '提交资料后，由平台审核并授予。',
  hybrid: '可提交资料申请，也可能在满足条件后自动点亮。',
  unknown: '以平台最新规则为准。',
}

export function acquisitionText(mode: AcquisitionMode): string {
  return ACQUISITION_TEXTS[mode]
}

export function serviceRestrictionText(serviceType: string): string {
  if (serviceType === 'COACHING') return '仅限「练」'
  if (serviceType === 'COMPANION') return '仅限「陪」'
  return serviceType || '不限服务类型'
}

export function validityText(badge: Pick<Badge, 'validityType' | 'validityDays' | 'fixedExpireTime'>): string {
  const type = badge.validityType
  if (type === 'PERMANENT' || type === 'FOREVER') return '永久有效'
  if ((type === 'DAYS' || type === 'FIXED_DAYS') && badge.validityDays !== null) return `获得后 ${badge.validityDays} 天`
  if ((type === 'FIXED' || type === 'FIXED_TIME') && badge.fixedExpireTime) return `至 ${formatStaffDate(badge.fixedExpireTime, { dateOnly: true })}`
  if (badge.validityDays === null) return '以平台规则为准'
  return `${badge.validityDays} 天`
}

export function applicationStatusText(status: string): { text: string; tone: Tone } {
  if (PENDING_APPLICATION_STATUSES.has(status)) return { text: '审核中', tone: 'warning' }
  if (status === 'APPROVED') return { text: '已通过', tone: 'success' }
  if (status === 'REJECTED') return { text: '未通过', tone: 'danger' }
  if (status === 'CANCELLED' || status === 'CANCELED') return { text: '已取消', tone: 'muted' }
  return { text: status || '处理中', tone: 'muted' }
}

// ---- Application form ----

export interface FormOption {
  value: string
  label: string
  parentValue: string
}

export interface FormField {
  key: string
  label: string
  type: 'text' | 'textarea' | 'select'
  required: boolean
  placeholder: string
  options: FormOption[]
  maxLength: number | null
  dependsOn: string
}

export const DEFAULT_FORM: readonly FormField[] = [
  { key: 'remark', label: '申请备注', type: 'textarea', required: false, placeholder: '可以补充你的经历、能力或申请理由', options: [], maxLength: 1000, dependsOn: '' },
]

function fieldType(value: unknown): FormField['type'] {
  const t = text(value).toUpperCase()
  if (t === 'TEXTAREA' || t === 'MULTILINE') return 'textarea'
  if (t === 'SELECT' || t === 'DROPDOWN' || t === 'ENUM') return 'select'
  return 'text'
}

function optionsOf(value: unknown): FormOption[] {
  if (!Array.isArray(value)) return []
  return value.flatMap((item) => {
    const record = asObject(item)
    if (!record) {
      const plain = text(item)
      return plain ? [{ value: plain, label: plain, parentValue: '' }] : []
    }
    const v = text(record.value ?? record.id)
    if (!v) return []
    return [{ value: v, label: text(record.label) || text(record.name) || v, parentValue: text(record.parentValue ?? record.gameId) }]
  })
}

function fieldOf(record: Plain, key: string): FormField | null {
  if (!key) return null
  const max = Number(record.maxLength)
  return {
    key,
    label: text(record.label) || '补充信息',
    type: fieldType(record.type ?? record.widget),
    required: flag(record.required),
    placeholder: text(record.placeholder ?? record.hint),
    options: optionsOf(record.options),
    maxLength: Number.isFinite(max) && max > 0 ? Math.trunc(max) : null,
    dependsOn: text(record.dependsOn),
  }
}

/** The form a badge asks for: JSON text or an object; a list of fields or an object of named ones. */
export function parseApplicationSchema(schema: unknown): FormField[] {
  let value = schema
  if (typeof value === 'string') {
    if (!value.trim()) return [...DEFAULT_FORM]
    try {
      value = JSON.parse(value)
    } catch {
      return [...DEFAULT_FORM]
    }
  }
  const record = asObject(value)
  const list = Array.isArray(value) ? value : record ? (record.fields ?? record.items ?? record.properties) : undefined
  let fields: FormField[] = []
  if (Array.isArray(list)) fields = list.flatMap((item) => (asObject(item) ? [fieldOf(asObject(item)!, text(asObject(item)!.key))] : [])).filter((f): f is FormField => !!f)
  else if (asObject(list)) fields = Object.entries(asObject(list)!).flatMap(([name, item]) => (asObject(item) ? [fieldOf(asObject(item)!, text(asObject(item)!.key) || name)] : [])).filter((f): f is FormField => !!f)
  return fields.length > 0 ? fields : [...DEFAULT_FORM]
}

/** The options a field offers with the current values; a dependent field offers none until its parent is chosen. */
export function fieldOptions(field: FormField, values: Record<string, string>): { options: FormOption[]; emptyText: string } {
  if (field.dependsOn) {
    const parent = text(values[field.dependsOn])
    if (!parent) return { options: [], emptyText: `请先选择${field.dependsOn.toLowerCase() === 'gameid' ? '游戏' : '前置项目'}` }
    const options = field.options.filter((option) => !option.parentValue || option.parentValue === parent)
    return { options, emptyText: options.length === 0 ? '暂无可选项' : '' }
  }
  return { options: field.options, emptyText: field.options.length === 0 ? '暂无可选项' : '' }
}

/** Sets one value and clears every field that depends on it (and on those, in turn). */
export function setFieldValue(fields: readonly FormField[], values: Record<string, string>, key: string, value: string): Record<string, string> {
  const next = { ...values, [key]: value }
  const cleared = new Set([key])
  let changed = true
  while (changed) {
    changed = false
    for (const field of fields) {
      if (field.dependsOn && cleared.has(field.dependsOn) && !cleared.has(field.key)) {
        next[field.key] = ''
        cleared.add(field.key)
        changed = true
      }
    }
  }
  return next
}

/** The first reason the form cannot be sent yet, or ''. */
export function checkApplyForm(input: { fields: readonly FormField[]; values: Record<string, string>; evidenceCount: number; minEvidence: number; uploading: boolean }): string {
  for (const field of input.fields) {
    if (!field.required || text(input.values[field.key])) continue
    // An empty required choice with nothing to choose from says so, rather than asking for a value.
    if (field.type === 'select' && fieldOptions(field, input.values).options.length === 0 && (!field.dependsOn || text(input.values[field.dependsOn]))) return `${field.label}暂时没有可选项`
    return `请填写${field.label}`
  }
  if (input.evidenceCount < input.minEvidence) return `请至少上传 ${input.minEvidence} 张凭证图片`
  if (input.uploading) return '凭证上传中，请稍候'
  return ''
}

/** Non-empty trimmed values by key; a `gameId` field travels beside the form, and only when all digits. */
export function buildApplyPayload(fields: readonly FormField[], values: Record<string, string>): { gameId?: string; formData: Record<string, string> } {
  const formData: Record<string, string> = {}
  let gameId: string | undefined
  for (const field of fields) {
    const value = text(values[field.key])
    if (!value) continue
    if (field.key.toLowerCase() === 'gameid') {
      if (/^\d+$/.test(value)) gameId = value
      continue
    }
    formData[field.key] = value
  }
  return gameId ? { gameId, formData } : { formData }
}
