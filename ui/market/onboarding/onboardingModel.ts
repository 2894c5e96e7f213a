// Becoming a provider: the eligibility, the games open for onboarding, the application with its
// statuses, and the selector's quota rules as a pure reducer, plus the Me hub entry rules.
import { ApiError, asObject, int, objects, serverTime, strings, text } from '@/core/envelope'
import type { ProviderAllowance } from '@/wallet'

type Plain = Record<string, unknown>

export interface OnboardingEligibility {
  staff: boolean
  realNameVerified: boolean
  walletActive: boolean
  allowed: boolean
  blockReason: string
}

export interface OnboardingZone {
  id: string
  zoneName: string
}

export interface OnboardingGame {
  id: string
  name: string
  iconUrl: string
  themeColor: string
  serviceTypes: string[]
  zones: OnboardingZone[]
}

export interface OnboardingIntent {
  id: string | null
  gameId: string
  gameName: string
  gameIconUrl: string
  serviceType: string
  reviewStatus: string
  rejectReason: string
  zoneIds: string[]
  zoneNames: string[]
}

export interface OnboardingApplication {
  id: string
  applicationNo: string
  status: string
  submittedTime: Date | null
  lastStatusTime: Date | null
  version: number
  hrPublicUserId: string
  hrNickname: string
  hrImUserId: string
  hrAvatar: string
  rejectReason: string
  intents: OnboardingIntent[]
  maxGameCountSnapshot: number
  maxServicesPerGameSnapshot: number
}

export interface ProgressEntry {
  actionType: string
  toStatus: string
  content: string
  createTime: Date | null
}

export interface OnboardingEntitlement extends ProviderAllowance {
  grace: Plain | null
}

const validId = (value: unknown): string | null => {
  const id = text(value)
  return /^\d+$/.test(id) && !/^0+$/.test(id) ? id : null
}

export function readEligibility(raw: Plain): OnboardingEligibility {
  const staff = raw.staff === true
  const realNameVerified = raw.realNameVerified === true
  return {
    staff,
    realNameVerified,
    walletActive: raw.walletActive === true,
    allowed: raw.providerApplicationAllowed === true,
    blockReason: text(raw.providerApplicationBlockReason) || (staff ? '平台客服不能申请成为大神' : realNameVerified ? '当前暂不能提交大神申请' : '请先完成实名认证'),
  }
}

export function readOnboardingGames(list: unknown): OnboardingGame[] {
  const games: OnboardingGame[] = []
  for (const raw of objects(list, (item) => item)) {
    const id = validId(raw.id)
    if (!id) continue
    const icon = text(raw.iconUrl)
    const types: string[] = []
    for (const entry of objects(raw.serviceTypes, (item) => item)) {
      const type = text(entry.serviceType)
      if (type && text(entry.onboardingEnabled) === '1' && !types.includes(type)) types.push(type)
    }
    if (types.length === 0) continue
    games.push({
      id,
      name: text(raw.gameName),
      iconUrl: /^https?:\/\//i.test(icon) ? icon : '',
      themeColor: text(raw.themeColor),
      serviceTypes: types,
      zones: objects(raw.zones, (zone) => ({ id: text(zone.id), zoneName: text(zone.zoneName) })).filter((zone) => zone.id !== '' && zone.zoneName !== ''),
    })
  }
  return games
}

function readIntent(raw: Plain): OnboardingIntent | null {
  const gameId = validId(raw.gameId)
  if (!gameId) return null
  return {
    id: validId(raw.id),
    gameId,
    gameName: text(raw.gameName),
    gameIconUrl: text(raw.gameIconUrl),
    serviceType: text(raw.serviceType),
    reviewStatus: text(raw.reviewStatus) || 'PENDING',
    rejectReason: text(raw.rejectReason),
    zoneIds: strings(raw.zoneIds),
    zoneNames: strings(raw.zoneNames),
  }
}

function snapshot(value: unknown): number {
  const n = typeof value === 'number' ? value : typeof value === 'string' && /^\s*\d+\s*$/.test(value) ? Number(value) : Number.NaN
  return Number.isFinite(n) ? Math.trunc(n) : 1
}

export function readApplication(raw: Plain): OnboardingApplication {
  const id = validId(raw.id)
  if (!id) throw new ApiError('入驻申请ID 格式异常')
  let intents: OnboardingIntent[]
  if (Array.isArray(raw.intents)) intents = objects(raw.intents, readIntent).filter((intent): intent is OnboardingIntent => intent !== null)
  else {
    const gameId = text(raw.intentGameId)
    intents = gameId
      ? [{ id: null, gameId, gameName: text(raw.intentGameName), gameIconUrl: '', serviceType: text(raw.intentServiceType), reviewStatus: 'PENDING', rejectReason: '', zoneIds: [], zoneNames: [] }]
      : []
  }
  return {
    id,
    applicationNo: text(raw.applicationNo),
    status: text(raw.status) || 'WAITING_ASSIGNMENT',
    submittedTime: serverTime(raw.submittedTime),
    lastStatusTime: serverTime(raw.lastStatusTime),
    version: int(raw.version),
    hrPublicUserId: text(raw.hrPublicUserId),
    hrNickname: text(raw.hrNickname),
    hrImUserId: text(raw.hrImUserId),
    hrAvatar: text(raw.hrAvatar),
    rejectReason: text(raw.rejectReason),
    intents,
    maxGameCountSnapshot: snapshot(raw.maxGameCountSnapshot),
    maxServicesPerGameSnapshot: snapshot(raw.maxServicesPerGameSnapshot),
  }
}

export function readProgress(list: unknown): ProgressEntry[] {
  return objects(list, (raw) => ({ actionType: text(raw.actionType), toStatus: text(raw.toStatus), content: text(raw.content), createTime: serverTime(raw.createTime) }))
}

export function readOnboardingEntitlement(raw: Plain): OnboardingEntitlement {
  const grace = asObject(raw.grace)
  const number = (value: unknown) => (typeof value === 'number' && Number.isFinite(value) ? Math.trunc(value) : 0)
  return {
    provider: raw.provider === true,
    levelName: text(raw.levelName) || '未开通权益',
    vipActive: raw.vipActive === true,
    vipLevel: number(raw.vipLevel),
    maxGames: number(raw.maxGames),
    maxServicesPerGame: number(raw.maxServicesPerGame),
    usedGames: number(raw.usedGames),
    usedDirections: number(raw.usedDirections),
    grace: grace && validId(grace.id) ? grace : null,
  }
}

// ---- Statuses ----

export interface StatusInfo {
  title: string
  description: string
  color: string
}

const STATUS: Readonly<Record<string, StatusInfo>> = Object.freeze({
  WAITING_ASSIGNMENT: { title: '正在匹配入驻顾问', description: '申请已成功保存，我们正在为你匹配合适的入驻顾问。', color: '#FFA726' },
  ASSIGNED: { title: '已匹配专属入驻顾问', description: '你的入驻申请已进入专属服务阶段，请留意后续消息。', color: '#3D8BFF' },
  COMMUNICATING: { title: '入驻沟通中', description: '正在与你确认擅长方向与个人资料。', color: '#3D8BFF' },
  CONTRACT_PENDING: { title: '合同上传中', description: '合同信息已创建，请上传合同副本。', color: '#8B5CF6' },
  REVIEW_PENDING: { title: '合同核验中', description: '双方合同副本已提交，等待后台核验。', color: '#8B5CF6' },
  DEPOSIT_PENDING: { title: '等待缴纳保证金', description: '合同已核验通过，缴纳保证金后将正式开通服务授权。', color: '#FFA726' },
  APPROVED: { title: '大神服务已开通', description: '合同核验通过，大神身份及本次申请的游戏服务权限均已开通。', color: '#22B573' },
  PARTIALLY_APPROVED: { title: '部分方向已通过', description: '已通过方向将进入服务授权，未通过方向可查看原因后重新申请。', color: '#22B573' },
  REJECTED: { title: '本次申请未通过', description: '请查看原因，完善资料后可以重新提交申请。', color: '#E45858' },
  CANCELLED: { title: '申请已取消', description: '如仍希望成为大神，可以重新提交申请。', color: '#8B96A8' },
})

export function statusInfo(status: string): StatusInfo {
  return STATUS[status] ?? { title: '申请处理中', description: '平台正在处理你的入驻申请。', color: '#3D8BFF' }
}

export const isFinished = (status: string) => ['APPROVED', 'PARTIALLY_APPROVED', 'REJECTED', 'CANCELLED'].includes(status)
export const isContractPhase = (status: string) => ['CONTRACT_PENDING', 'REVIEW_PENDING', 'DEPOSIT_PENDING'].includes(status)
export const isCancellable = (status: string) => ['WAITING_ASSIGNMENT', 'ASSIGNED', 'COMMUNICATING'].includes(status)

export function advisorShown(application: OnboardingApplication): boolean {
  const statuses = ['ASSIGNED', 'COMMUNICATING', 'CONTRACT_PENDING', 'REVIEW_PENDING', 'DEPOSIT_PENDING', 'APPROVED', 'PARTIALLY_APPROVED']
  return statuses.includes(application.status) && (application.hrNickname !== '' || application.hrAvatar !== '')
}

export function advisorChat(application: OnboardingApplication): boolean {
  return application.status !== 'ASSIGNED' && advisorShown(application) && application.hrImUserId !== ''
}

export const intentKey = (gameId: string, serviceType: string) => `${gameId}:${serviceType}`

export function serviceTypeWord(type: string): string {
  return type === 'COACHING' ? '练' : type === 'COMPANION' ? '陪' : type
}

// ---- Selector reducer ----

/** Game id → service types, in choice order. */
export type Selection = Readonly<Record<string, readonly string[]>>

export interface SelectorState {
  selected: Selection
  /** The directions the provider already has (intent mode), by game. */
  existing: Selection
  gameQuota: number
  directionQuota: number
}

export type SelectorEvent = { kind: 'toggle-game'; game: Pick<OnboardingGame, 'id' | 'name'> } | { kind: 'toggle-service'; game: Pick<OnboardingGame, 'id' | 'name'>; serviceType: string }

export interface SelectorMessage {
  tone: 'info' | 'warning'
  text: string
}

export function quotaOf(entitlement: Pick<OnboardingEntitlement, 'maxGames' | 'maxServicesPerGame'> | null): { gameQuota: number; directionQuota: number } {
  return { gameQuota: Math.max(1, entitlement?.maxGames ?? 1), directionQuota: Math.max(1, entitlement?.maxServicesPerGame ?? 1) }
}

/** The selector's rules: what a click on a game or a service type does to the selection, and what it says. */
export function selectorReducer(state: SelectorState, event: SelectorEvent): { state: SelectorState; message: SelectorMessage | null } {
  const gameId = event.game.id
  const existingTypes = state.existing[gameId] ?? []
  const hasExisting = Object.keys(state.existing).length > 0
  const next = (selected: Record<string, readonly string[]>) => ({ ...state, selected })
  if (event.kind === 'toggle-game') {
    if (existingTypes.length > 0) return { state, message: { tone: 'info', text: '已有游戏不可移除，可在下一步添加新的服务方向' } }
    if (gameId in state.selected) {
      const { [gameId]: _removed, ...rest } = state.selected
      return { state: next(rest), message: null }
    }
    const games = new Set([...Object.keys(state.existing), ...Object.keys(state.selected)])
    if (games.size >= state.gameQuota) {
      if (state.gameQuota === 1 && !hasExisting) return { state: next({ [gameId]: [] }), message: { tone: 'info', text: `已切换为${event.game.name}` } }
      return { state, message: { tone: 'warning', text: `当前权益最多选择 ${state.gameQuota} 个游戏` } }
    }
    return { state: next({ ...state.selected, [gameId]: [] }), message: null }
  }
  const type = event.serviceType
  if (existingTypes.includes(type)) return { state, message: { tone: 'info', text: '该服务方向已开通，不可重复选择或取消' } }
  const chosen = state.selected[gameId] ?? []
  if (chosen.includes(type)) {
    const remaining = chosen.filter((item) => item !== type)
    if (remaining.length === 0 && existingTypes.length === 0) {
      const { [gameId]: _removed, ...rest } = state.selected
      return { state: next(rest), message: null }
    }
    return { state: next({ ...state.selected, [gameId]: remaining }), message: null }
  }
  if (existingTypes.length + chosen.length >= state.directionQuota) {
    if (state.directionQuota === 1 && existingTypes.length === 0) return { state: next({ ...state.selected, [gameId]: [type] }), message: { tone: 'info', text: `已切换为${serviceTypeWord(type)}` } }
    return { state, message: { tone: 'warning', text: `每个游戏最多选择 ${state.directionQuota} 个服务` } }
  }
  return { state: next({ ...state.selected, [gameId]: [...chosen, type] }), message: null }
}

/** The zones an intent submits: for a game with zones the stored choice within them, else all of them. */
export function zonesOfIntent(game: Pick<OnboardingGame, 'zones'>, stored: readonly string[] | undefined): string[] {
  if (game.zones.length === 0) return []
  const ids = game.zones.map((zone) => zone.id)
  const chosen = (stored ?? []).filter((id) => ids.includes(id))
  return stored && stored.length > 0 ? chosen : ids
}

// ---- Me hub entry ----

export type Identity = 'provider' | 'not-provider' | 'unknown'

export interface EntryInput {
  identity: Identity
  eligibility: OnboardingEligibility | null
  application: OnboardingApplication | null
  youthMode: boolean
  consoleLoaded: boolean
}

export type EntryAction =
  | { kind: 'toast'; text: string }
  | { kind: 'none' }
  | { kind: 'kyc' }
  | { kind: 'wallet' }
  | { kind: 'desk' }
  | { kind: 'onboarding' }

export interface EntryView {
  shown: boolean
  title: string
  subtitle: string
  trailing: string
  action: EntryAction
}

/** The Me hub's provider entry, as a pure function of what is known about the account. */
export function providerEntry(input: EntryInput): EntryView {
  const { identity, eligibility, application } = input
  const notProvider = identity === 'not-provider'
  const verifiedMissing = eligibility !== null && !eligibility.realNameVerified
  const walletInactive = eligibility !== null && !eligibility.walletActive
  const openOrNone = !application || isFinished(application.status)
  const shown = !(eligibility?.staff === true && identity !== 'provider')
  const title = identity === 'provider' ? '大神中心' : notProvider ? '大神入驻' : '大神服务'
  let subtitle: string
  let trailing: string
  if (identity === 'provider') subtitle = '运营资料暂时无法获取，请重试'
  else if (identity === 'unknown') subtitle = '身份状态暂时无法获取，请重试'
  else if (verifiedMissing) subtitle = '完成实名认证后申请成为大神'
  else if (walletInactive) subtitle = eligibility?.blockReason || '钱包未正常开通'
  else if (application?.status === 'APPROVED') subtitle = '资料已通过，运营档案正在开通'
  else if (application && !isFinished(application.status)) subtitle = '查看申请进度与专属客服'
  else subtitle = '选择游戏与服务方向，申请成为大神'
  if (!notProvider) trailing = '重试'
  else if (verifiedMissing) trailing = '去认证'
  else if (walletInactive) trailing = '去处理'
  else if (openOrNone) trailing = '申请'
  else trailing = '查看'
  let action: EntryAction
  if (notProvider && input.youthMode) action = { kind: 'toast', text: '青少年模式下暂不支持申请成为大神' }
  else if (identity === 'unknown' || (identity === 'provider' && !input.consoleLoaded)) action = { kind: 'none' }
  else if (notProvider && eligibility?.staff) action = { kind: 'toast', text: '平台客服不能申请成为大神' }
  else if (notProvider && (eligibility === null || !eligibility.realNameVerified)) action = { kind: 'kyc' }
  else if (notProvider && !eligibility?.walletActive) action = { kind: 'wallet' }
  else if (notProvider && eligibility && !eligibility.allowed && openOrNone) action = { kind: 'toast', text: eligibility.blockReason || '当前账号暂不能申请成为大神' }
  else if (identity === 'provider') action = { kind: 'desk' }
  else action = { kind: 'onboarding' }
  return { shown, title, subtitle, trailing, action }
}

/** The directions a provider already has, for the desk's add-service mode. */
export function initialIntentsOf(authorizations: readonly { gameId: string; serviceType: string; status: string }[]): { gameId: string; serviceType: string }[] {
  return authorizations.filter((a) => ['PENDING', 'ACTIVE', 'SUSPENDED'].includes(a.status)).map((a) => ({ gameId: a.gameId, serviceType: a.serviceType }))
}
