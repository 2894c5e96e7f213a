// Contracts, renewals and deposits as the desk reads them, with their words, tones and helpers. Deposit
// amounts are kept in integer cents, read exactly from the server's decimal yuan through the wallet's
// money reader, so sums and the amount due never meet a binary fraction.
import { ApiError, asObject, int, objects, serverTime, strings, text, upper } from '@/core/envelope'
import { formatCents, formatCentsAsYuan, yuanCents } from '@/core/money'
import type { Tone } from './deskRules'

type Plain = Record<string, unknown>

const exactlyTrue = (value: unknown): boolean => value === true
/** The deposit pay dialog's name for yuanCents. */
export { yuanCents as centsOf }

export interface ArchiveScope {
  gameId: string
  gameName: string
  gameIconUrl: string
  themeColor: string
  serviceType: string
  status: string
  zoneNames: string[]
}

export interface ContractArchive {
  contractNo: string
  previousContractNo: string
  contractType: string
  status: string
  startTime: Date | null
  endTime: Date | null
  staffAttachmentUrls: string[]
  applicantAttachmentUrls: string[]
  submittedTime: Date | null
  reviewedTime: Date | null
  createTime: Date | null
  rejectReason: string
  terminateReason: string
  scopes: ArchiveScope[]
  depositStatus: string
  depositRequiredCents: number
  depositPaidCents: number
  depositForfeitedCents: number
  depositRefundableCents: number
  renewalPending: boolean
  canRequestRenewal: boolean
  renewalStatus: string
  renewalContractNo: string
}

export interface RenewalContract {
  id: string
  contractNo: string
  status: string
  startTime: Date | null
  endTime: Date | null
  staffAttachmentUrls: string[]
  applicantAttachmentOssIds: string[]
  applicantAttachmentUrls: string[]
  rejectReason: string
  version: number
}

export interface DepositScopeLine {
  gameName: string
  serviceType: string
  requiredCents: number
  heldCents: number
  gapCents: number
  forfeitedCents: number
  status: string
}

export interface DepositLedgerLine {
  ledgerNo: string
  gameName: string
  serviceType: string
  entryType: string
  changeCents: number
  reason: string
  createTime: Date | null
}

export interface DepositRefund {
  refundNo: string
  requestedCents: number
  approvedCents: number
  status: string
  rejectReason: string
}

export interface ContractDeposit {
  contractNo: string
  status: string
  requiredCents: number
  paidCents: number
  forfeitedCents: number
  refundableCents: number
  canPay: boolean
  canApplyRefund: boolean
  payDeadline: Date | null
  refundBlockReason: string
  scopes: DepositScopeLine[]
  ledger: DepositLedgerLine[]
  refund: DepositRefund | null
}

export interface PayChannelOption {
  code: string
  name: string
}

export interface DepositPayOrder {
  paymentRequired: boolean
  orderNo: string
  channel: string
  amountCents: number
  qrCode: string
  payPageUrl: string
}

export interface DepositPayStatus {
  orderNo: string
  status: string
  appliedCents: number
  excessCents: number
}

function readArchiveScope(raw: Plain): ArchiveScope {
  return {
    gameId: text(raw.gameId),
    gameName: text(raw.gameName),
    gameIconUrl: text(raw.gameIconUrl),
    themeColor: text(raw.themeColor),
    serviceType: upper(raw.serviceType),
    status: upper(raw.status),
    zoneNames: strings(raw.zoneNames),
  }
}

export function readContractArchive(raw: Plain): ContractArchive {
  return {
    contractNo: text(raw.contractNo),
    previousContractNo: text(raw.previousContractNo),
    contractType: upper(raw.contractType),
    status: upper(raw.status),
    startTime: serverTime(raw.startTime),
    endTime: serverTime(raw.endTime),
    staffAttachmentUrls: strings(raw.staffAttachmentUrls),
    applicantAttachmentUrls: strings(raw.applicantAttachmentUrls),
    submittedTime: serverTime(raw.submittedTime),
    reviewedTime: serverTime(raw.reviewedTime),
    createTime: serverTime(raw.createTime),
    rejectReason: text(raw.rejectReason),
    terminateReason: text(raw.terminateReason),
    scopes: objects(raw.scopes, readArchiveScope),
    depositStatus: upper(raw.depositStatus),
    depositRequiredCents: yuanCents(raw.depositRequiredAmount),
    depositPaidCents: yuanCents(raw.depositPaidAmount),
    depositForfeitedCents: yuanCents(raw.depositForfeitedAmount),
    depositRefundableCents: yuanCents(raw.depositRefundableAmount),
    renewalPending: exactlyTrue(raw.renewalPending),
    canRequestRenewal: exactlyTrue(raw.canRequestRenewal),
    renewalStatus: upper(raw.renewalStatus),
    renewalContractNo: text(raw.renewalContractNo),
  }
}

/** A signing contract (renewal or onboarding); its id must be decimal digits other than "0". */
export function readSigningContract(raw: Plain, idError = '合同ID 格式异常'): RenewalContract {
  const id = text(raw.id)
  if (!/^\d+$/.test(id) || /^0+$/.test(id)) throw new ApiError(idError)
  const ossIds = Array.isArray(raw.applicantAttachmentOssIds) ? raw.applicantAttachmentOssIds.map((item) => text(item)) : []
  const urls = Array.isArray(raw.applicantAttachmentUrls) ? raw.applicantAttachmentUrls.map((item) => text(item)) : []
  const pairs = ossIds.map((ossId, index) => ({ ossId, url: urls[index] ?? '' })).filter((pair) => pair.ossId !== '')
  return {
    id,
    contractNo: text(raw.contractNo),
    status: text(raw.status) || 'DRAFT',
    startTime: serverTime(raw.startTime),
    endTime: serverTime(raw.endTime),
    staffAttachmentUrls: strings(raw.staffAttachmentUrls),
    applicantAttachmentOssIds: pairs.map((pair) => pair.ossId),
    applicantAttachmentUrls: pairs.map((pair) => pair.url),
    rejectReason: text(raw.rejectReason),
    version: int(raw.version),
  }
}

export function isRenewalEditable(status: string): boolean {
  return ['DRAFT', 'REQUESTED', 'REJECTED'].includes(status.toUpperCase())
}

export function readContractDeposit(raw: Plain): ContractDeposit {
  const refund = asObject(raw.refund)
  return {
    contractNo: text(raw.contractNo),
    status: upper(raw.status),
    requiredCents: yuanCents(raw.requiredAmount),
    paidCents: yuanCents(raw.paidAmount),
    forfeitedCents: yuanCents(raw.forfeitedAmount),
    refundableCents: yuanCents(raw.refundableAmount),
    canPay: exactlyTrue(raw.canPay),
    canApplyRefund: exactlyTrue(raw.canApplyRefund),
    payDeadline: serverTime(raw.payDeadline),
    refundBlockReason: text(raw.refundBlockReason),
    scopes: objects(raw.scopes, (scope) => ({
      gameName: text(scope.gameName),
      serviceType: upper(scope.serviceType),
      requiredCents: yuanCents(scope.requiredAmount),
      heldCents: yuanCents(scope.heldAmount),
      gapCents: yuanCents(scope.gapAmount),
      forfeitedCents: yuanCents(scope.forfeitedAmount),
      status: upper(scope.status),
    })),
    ledger: objects(raw.ledger, (line) => ({
      ledgerNo: text(line.ledgerNo),
      gameName: text(line.gameName),
      serviceType: upper(line.serviceType),
      entryType: upper(line.entryType),
      changeCents: yuanCents(line.changeAmount),
      reason: text(line.reason),
      createTime: serverTime(line.createTime),
    })),
    refund: refund
      ? { refundNo: text(refund.refundNo), requestedCents: yuanCents(refund.requestedAmount), approvedCents: yuanCents(refund.approvedAmount), status: upper(refund.status), rejectReason: text(refund.rejectReason) }
      : null,
  }
}

/** The amount due now: the positive gaps of the scopes, or required minus paid (at least 0) without scopes. */
export function amountDueCents(deposit: Pick<ContractDeposit, 'scopes' | 'requiredCents' | 'paidCents'>): number {
  if (deposit.scopes.length > 0) return deposit.scopes.reduce((sum, scope) => sum + Math.max(0, scope.gapCents), 0)
  return Math.max(0, deposit.requiredCents - deposit.paidCents)
}

/** Cents as a decimal yuan text ("30.50"), for amounts handed on as yuan. */
export function yuanOfCents(cents: number): string {
  return formatCents(cents)
}

/** "¥30.50", "-¥20.00". */
export function formatDepositCents(cents: number): string {
  return formatCentsAsYuan(cents)
}

export function readPayChannels(list: unknown[]): PayChannelOption[] {
  return objects(list, (item) => ({ code: text(item.code) || text(item.channel), name: text(item.name) })).filter((option) => option.code !== '')
}

export function readDepositPayOrder(raw: Plain): DepositPayOrder {
  return {
    paymentRequired: exactlyTrue(raw.paymentRequired),
    orderNo: text(raw.orderNo),
    channel: text(raw.payChannel),
    amountCents: int(raw.amountCents),
    qrCode: text(raw.qrCode),
    payPageUrl: text(raw.payPageUrl),
  }
}

export function readDepositPayStatus(raw: Plain): DepositPayStatus {
  return { orderNo: text(raw.orderNo), status: text(raw.payStatus).toLowerCase(), appliedCents: int(raw.appliedCents), excessCents: int(raw.excessCents) }
}

/** The text a paid deposit order settles with. */
export function depositPaidText(excessCents: number): string {
  return excessCents > 0 ? `保证金已缴纳，其中 ${formatCentsAsYuan(excessCents)} 已无需缴纳，退回收益账户` : '保证金已缴纳'
}

// ---- Words ----

const CONTRACT_STATUS: Readonly<Record<string, [string, Tone]>> = Object.freeze({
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

export function contractStatusChip(status: string): { text: string; tone: Tone } {
  const [word, tone] = CONTRACT_STATUS[status.toUpperCase()] ?? ['处理中', 'accent']
  return { text: word, tone }
}

export function contractTypeWord(type: string): string {
  return type.toUpperCase() === 'RENEWAL' ? '续约合同' : '服务合同'
}

const RENEWAL_STATUS_TEXT: Readonly<Record<string, string>> = Object.freeze({
  REQUESTED: '续约已发起，等待双方上传本次合同副本',
  DRAFT: '续约合同准备中',
  REJECTED: '续约审核已驳回，请按说明重新提交',
  PENDING_REVIEW: '双方副本已齐全，正在等待后台审核',
  DEPOSIT_PENDING: '续约审核已通过，保证金补足后生效',
  APPROVED: '续约审核已通过，合同将在开始日期生效',
  ACTIVE: '续约合同已生效',
})

export function renewalStatusText(status: string): string {
  return RENEWAL_STATUS_TEXT[status.toUpperCase()] ?? '续约合同处理中'
}

const LEDGER_WORDS: Readonly<Record<string, string>> = Object.freeze({ PAY: '缴纳保证金', TOP_UP: '补缴保证金', PENALTY: '纠纷罚款', ADMIN_DEDUCT: '平台扣除', REFUND: '退还保证金' })

export function ledgerEntryWord(type: string): string {
  return LEDGER_WORDS[type] ?? '保证金变动'
}

export function ledgerShowsReason(type: string): boolean {
  return type === 'PENALTY' || type === 'ADMIN_DEDUCT'
}

const REFUND_WORDS: Readonly<Record<string, string>> = Object.freeze({ PENDING: '待审核', PROCESSING: '处理中', APPROVED: '已退款', REJECTED: '已驳回', CANCELLED: '已取消' })

export function refundStatusWord(status: string): string {
  return REFUND_WORDS[status] ?? status
}

export function serviceTypeShort(type: string): string {
  const upperType = type.toUpperCase()
  return upperType === 'COACHING' ? '练' : upperType === 'COMPANION' ? '陪' : type
}

/** "星陨战场 · 陪 · QQ区 / 微信区". */
export function scopeText(scope: Pick<ArchiveScope, 'gameName' | 'gameId' | 'serviceType' | 'zoneNames'>): string {
  const game = scope.gameName || (scope.gameId ? `游戏 ${scope.gameId}` : '')
  return [game, serviceTypeShort(scope.serviceType), scope.zoneNames.join(' / ')].filter((part) => part !== '').join(' · ')
}

export function hasZones(scopes: readonly { zoneNames: string[] }[]): boolean {
  return scopes.some((scope) => scope.zoneNames.length > 0)
}

/** The first scope of each game, at most three (the icons of a contract row). */
export function contractGames<T extends { gameId: string }>(scopes: readonly T[]): T[] {
  const seen = new Set<string>()
  const out: T[] = []
  for (const scope of scopes) {
    if (seen.has(scope.gameId)) continue
    seen.add(scope.gameId)
    out.push(scope)
    if (out.length === 3) break
  }
  return out
}

/** The renewal button of a contract, or "" for none. */
export function renewalActionText(archive: Pick<ContractArchive, 'canRequestRenewal' | 'renewalPending' | 'renewalStatus' | 'renewalContractNo'>): string {
  if (archive.canRequestRenewal) return '申请续约'
  if (waitsForRenewalDeposit(archive)) return '补缴续约保证金'
  if (archive.renewalPending && ['DRAFT', 'REQUESTED', 'REJECTED', 'PENDING_REVIEW'].includes(archive.renewalStatus)) return '查看续约进度'
  return ''
}

export function waitsForRenewalDeposit(archive: Pick<ContractArchive, 'renewalPending' | 'renewalStatus' | 'renewalContractNo'>): boolean {
  return archive.renewalPending && archive.renewalStatus === 'DEPOSIT_PENDING' && archive.renewalContractNo !== ''
}

/** The renewal answer's contract id: `contractId`, else `id`, else the answer itself; digits, not all zeros. */
export function readRenewalContractId(data: unknown): string {
  const record = asObject(data)
  const value = record ? (record.contractId ?? record.id) : data
  const id = typeof value === 'string' || typeof value === 'number' || typeof value === 'bigint' ? String(value).trim() : ''
  if (!/^\d+$/.test(id) || /^0+$/.test(id)) throw new ApiError('续约合同编号格式异常')
  return id
}

/** A client request id: epoch milliseconds followed by three random digits. */
export function clientRequestId(now: number = Date.now(), random: () => number = Math.random): string {
  return `${now}${String(Math.floor(random() * 1000) % 1000).padStart(3, '0')}`
}

let lastMintedRequestId = 0

/**
 * A fresh client request id for a new operation: greater than every id minted before it in this page, so
 * two operations started within one millisecond never share an id (the server would take the second for
 * a retry of the first). Sixteen digits stay exact in a number until the year 2255.
 */
export function mintClientRequestId(now: number = Date.now(), random: () => number = Math.random): string {
  const drawn = Number(clientRequestId(now, random))
  lastMintedRequestId = drawn > lastMintedRequestId ? drawn : lastMintedRequestId + 1
  return String(lastMintedRequestId)
}

// The one colour reader of the market (provider pages, contract rows, community game icons).
export { normalizeHexColor } from '../providerRecords'

// ---- Contract files ----

const PICTURE_EXTENSIONS = ['png', 'jpg', 'jpeg', 'gif', 'webp', 'bmp', 'heic', 'heif']

export function isPictureUrl(url: string): boolean {
  const path = url.split(/[?#]/)[0]
  const ext = path.slice(path.lastIndexOf('.') + 1).toLowerCase()
  return path.includes('.') && PICTURE_EXTENSIONS.includes(ext)
}

/** The file name of a URL's last path segment, decoded; the URL itself when that fails. */
export function fileNameOfUrl(url: string): string {
  const path = url.split(/[?#]/)[0]
  const segment = path.slice(path.lastIndexOf('/') + 1)
  if (!segment) return url
  try {
    return decodeURIComponent(segment)
  } catch {
    return url
  }
}

/** Whether a picked or dropped file may be a contract copy: a picture or a PDF. */
export function isContractFile(file: { type: string; name: string }): boolean {
  return file.type.startsWith('image/') || file.type === 'application/pdf' || file.name.toLowerCase().endsWith('.pdf')
}

export const CONTRACT_COPY_LIMIT = 9
export const CONTRACT_FILE_MAX_BYTES = 20 * 1024 * 1024

/** Which dropped files to upload: only contract files, only as many as fit; with the warning to show. */
export function planContractFiles<T extends { type: string; name: string }>(files: readonly T[], present: number): { accepted: T[]; warning: string } {
  if (present >= CONTRACT_COPY_LIMIT) return { accepted: [], warning: '申请人合同副本最多添加 9 个附件' }
  const fitting = files.filter(isContractFile)
  let warning = fitting.length < files.length ? '只能上传合同照片或 PDF 文件' : ''
  const room = CONTRACT_COPY_LIMIT - present
  if (fitting.length > room) warning = '申请人合同副本最多添加 9 个附件'
  return { accepted: fitting.slice(0, room), warning }
}

// ---- Grace retention ----

export interface GraceDirection {
  gameId: string
  serviceType: string
}

export function directionKey(direction: GraceDirection): string {
  return `${direction.gameId}:${direction.serviceType}`
}

/** The directions kept by default when a grace period starts: in order, within both target limits. */
export function gracePreselection(directions: readonly GraceDirection[], targetMaxGames: number, targetMaxServicesPerGame: number): string[] {
  const perGame = new Map<string, number>()
  const kept: string[] = []
  for (const direction of directions) {
    const count = perGame.get(direction.gameId)
    const gameKept = count !== undefined
    if (!gameKept && perGame.size >= targetMaxGames) continue
    if ((count ?? 0) >= targetMaxServicesPerGame) continue
    perGame.set(direction.gameId, (count ?? 0) + 1)
    kept.push(directionKey(direction))
  }
  return kept
}

/** Ticking one more direction: the warning that refuses it, or "" when it may be kept. */
export function graceTickProblem(directions: readonly GraceDirection[], kept: readonly string[], wanted: GraceDirection, targetMaxGames: number, targetMaxServicesPerGame: number): string {
  const keptDirections = directions.filter((d) => kept.includes(directionKey(d)))
  const games = new Set(keptDirections.map((d) => d.gameId))
  if (!games.has(wanted.gameId) && games.size >= targetMaxGames) return `最多保留 ${targetMaxGames} 个游戏`
  if (keptDirections.filter((d) => d.gameId === wanted.gameId).length >= targetMaxServicesPerGame) return `每个游戏最多保留 ${targetMaxServicesPerGame} 个服务`
  return ''
}

/** Contracts ending within the next 30 days (whole days from now, truncated). */
export function isEndingSoon(archive: Pick<ContractArchive, 'status' | 'endTime'>, now: Date = new Date()): boolean {
  if (archive.status !== 'ACTIVE' || !archive.endTime) return false
  const days = Math.trunc((archive.endTime.getTime() - now.getTime()) / 86_400_000)
  return days >= 0 && days <= 30 && archive.endTime.getTime() >= now.getTime()
}

export { formatCentsAsYuan }
