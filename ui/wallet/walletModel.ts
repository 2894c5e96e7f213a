// The wallet's records as the client reads them from the server's answers, and the texts and rules the
// wallet views share. Amounts are integer cents (see money.ts).
import { asObject, bool, int, nullableInt, serverTime, text } from '@/core/envelope'
import { randomHex } from '@/core/requestIdKeeper'
import { formatBeanCents, formatCents, formatCentsAsYuan, intCents, parseCentsExact, readCentsField } from '@/core/money'

type Plain = Record<string, unknown>

/** A key or, when it is absent or null, its snake_case twin. */
export function field(record: Plain, key: string): unknown {
  const value = record[key]
  if (value !== undefined && value !== null) return value
  return record[key.replace(/[A-Z]/g, (c) => `_${c.toLowerCase()}`)]
}

function has(record: Plain, key: string): boolean {
  return field(record, key) !== undefined && field(record, key) !== null
}

// ---- Wallet status ----

export type WalletState = 'notOpened' | 'pendingSetup' | 'reviewing' | 'active' | 'frozen' | 'unknown'
export type KycState = 'none' | 'pending' | 'approved' | 'rejected' | 'unknown'

export interface WalletStatus {
  enabled: boolean
  state: WalletState
  /** Null when the server sent a balance nobody can read (shown as "—"). */
  balanceCents: number | null
  fundPasswordSet: boolean
  realName: string
  rejectReason: string
  configVersion: number
  kycState: KycState
  kycPhotoRequired: boolean
}

const WALLET_STATES: Record<string, WalletState> = { '': 'notOpened', '0': 'notOpened', '1': 'pendingSetup', '2': 'reviewing', '3': 'active', '4': 'frozen' }
const KYC_STATES: Record<string, KycState> = { '': 'none', '0': 'pending', '1': 'approved', '2': 'rejected' }

export function walletStateOf(value: unknown): WalletState {
  return WALLET_STATES[text(value)] ?? 'unknown'
}

export function kycStateOf(value: unknown): KycState {
  return KYC_STATES[text(value)] ?? 'unknown'
}

export function mapWalletStatus(record: Plain): WalletStatus {
  return {
    enabled: bool(field(record, 'walletEnabled')),
    state: walletStateOf(field(record, 'walletStatus')),
    balanceCents: readCentsField(field(record, 'balance')),
    fundPasswordSet: bool(field(record, 'fundPasswordSet')),
    realName: text(field(record, 'realName')),
    rejectReason: text(field(record, 'rejectReason')),
    configVersion: int(field(record, 'configVersion')),
    kycState: kycStateOf(field(record, 'kycStatus')),
    kycPhotoRequired: has(record, 'kycPhotoRequired') ? bool(field(record, 'kycPhotoRequired')) : true,
  }
}

export function isWalletActive(status: WalletStatus | null): boolean {
  return Boolean(status?.enabled && status.state === 'active')
}

export function canSubmitKyc(status: WalletStatus): boolean {
  return status.enabled && status.state === 'pendingSetup' && status.fundPasswordSet && status.kycState !== 'pending'
}

export function walletEntryTarget(status: WalletStatus): 'wallet' | 'kyc' {
  if (!status.enabled || status.state === 'notOpened') return 'wallet'
  if (status.kycState !== 'approved' && !status.fundPasswordSet) return 'wallet'
  return 'kyc'
}

export function kycStateText(status: WalletStatus | null, walletFeatureEnabled: boolean): string {
  if (!status) return walletFeatureEnabled ? '待确认' : '未开放'
  if (!status.enabled) return '暂未开放'
  switch (status.kycState) {
    case 'approved':
      return '已认证'
    case 'pending':
      return '审核中'
    case 'rejected':
      return '未通过'
    case 'none':
      return status.state === 'notOpened' ? '未开通' : '待认证'
    default:
      return '待确认'
  }
}

export const KYC_TONE_COLORS = { success: '#22C55E', danger: '#EF4444' } as const

export function kycStateTone(status: WalletStatus): 'success' | 'danger' | null {
  if (status.kycState === 'approved') return 'success'
  if (status.kycState === 'rejected') return 'danger'
  return null
}

export function kycDescriptionText(status: WalletStatus): string {
  switch (status.kycState) {
    case 'approved':
      return status.realName ? `${status.realName} · 身份信息已保护` : '身份信息已通过审核'
    case 'pending':
      return '资料已提交，审核完成后钱包将自动启用'
    case 'rejected':
      return status.rejectReason ? `未通过：${status.rejectReason}` : '资料未通过审核，可修改后重新提交'
    case 'none':
      if (status.state === 'notOpened') return '需先开通钱包并设置资金密码'
      return status.kycPhotoRequired ? '上传本人证件完成认证' : '填写本人姓名与身份证号即可完成认证'
    default:
      return '状态暂不可用，请刷新后重试'
  }
}

export function isValidRealName(name: string): boolean {
  const chars = Array.from(name.trim())
  return chars.length >= 2 && chars.length <= 32 && chars.every((c) => /[\u3400-\u9fffA-Za-z·•]/u.test(c))
}

const ID_WEIGHTS = [7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2]
const ID_CHECK = '10X98765432'

export function isValidIdCardNumber(value: string): boolean {
  const id = value.trim().toUpperCase()
  const match = /^[1-9]\d{5}((?:18|19|20)\d{2})(0[1-9]|1[0-2])(0[1-9]|[12]\d|3[01])(\d{3})[\dX]$/.exec(id)
  if (!match) return false
  const [, year, month, day, sequence] = match
  if (sequence === '000') return false
  const date = new Date(Date.UTC(Number(year), Number(month) - 1, Number(day)))
  if (date.getUTCMonth() !== Number(month) - 1 || date.getUTCDate() !== Number(day)) return false
  let sum = 0
  for (let i = 0; i < 17; i += 1) sum += Number(id[i]) * ID_WEIGHTS[i]
  return ID_CHECK[sum % 11] === id[17]
}

// ---- Ledger ----

export type LedgerCategory = 'recharge' | 'withdraw' | 'member' | 'premiumId' | 'gift' | 'serviceOrder' | 'referral' | 'deposit' | 'other'

export const LEDGER_CATEGORIES: Readonly<Record<LedgerCategory, { label: string; color: string }>> = {
  recharge: { label: '充值', color: '#22C55E' },
  withdraw: { label: '提现', color: '#0EA5E9' },
  member: { label: '权益', color: '#F5A524' },
  premiumId: { label: '靓号', color: '#8B5CF6' },
  gift: { label: '礼物', color: '#EC4899' },
  serviceOrder: { label: '服务订单', color: '#FF6B35' },
  referral: { label: '推荐分成', color: '#6366F1' },
  deposit: { label: '保证金', color: '#F59E0B' },
  other: { label: '其他', color: '#14B8A6' },
}

interface BizRule {
  title: string
  category: LedgerCategory
  explanation: string
}

const BIZ_TYPES: Record<string, BizRule> = {
  recharge: { title: '钱包充值', category: 'recharge', explanation: '' },
  wallet_recharge: { title: '钱包充值', category: 'recharge', explanation: '' },
  withdraw: { title: '提现', category: 'withdraw', explanation: '' },
  wallet_withdraw: { title: '提现', category: 'withdraw', explanation: '' },
  wallet_withdraw_freeze: { title: '提现', category: 'withdraw', explanation: '提现申请已扣款，提现未成功时会退回。' },
  wallet_withdraw_refund: { title: '提现退回', category: 'withdraw', explanation: '提现未成功，款项已退回消费账户。' },
  member_order: { title: '开通权益', category: 'member', explanation: '' },
  premium_id_purchase: { title: '购买靓号', category: 'premiumId', explanation: '' },
  gift_send: { title: '送出礼物', category: 'gift', explanation: '' },
  gift_receive: { title: '收到礼物', category: 'gift', explanation: '' },
  provider_order_escrow: { title: '服务订单支付', category: 'serviceOrder', explanation: '支付后由平台托管，订单完成后结算给大神；订单取消或退款时退回消费账户。' },
  provider_order_settlement: { title: '服务订单收入', category: 'serviceOrder', explanation: '服务订单完成后，按大神分成比例结算给你的服务收入。' },
  provider_order_service_commission: { title: '订单客服分成', category: 'serviceOrder', explanation: '你负责调度的服务订单完成后，按订单客服分成比例获得的收入。' },
  provider_order_reward: { title: '推荐分成', category: 'referral', explanation: '你推荐的用户下了服务订单，订单完成结算后，按推荐官分成比例计入你的收益账户。' },
  provider_dispute_refund: { title: '纠纷退款', category: 'serviceOrder', explanation: '订单纠纷处理后判定的退款，已退回消费账户。' },
  provider_deposit_pay: { title: '缴纳保证金', category: 'deposit', explanation: '签约服务方向所需的合同保证金，合同结束后可申请退还。' },
  provider_deposit_refund: { title: '保证金退还', category: 'deposit', explanation: '合同保证金已退还。' },
  income_transfer_in: { title: '收益账户转入', category: 'recharge', explanation: '从收益账户一次性转入消费账户，不计个税，转入后只能用于消费，不能再提现。' },
  iap_refund: { title: '苹果退款扣回', category: 'other', explanation: '这笔苹果内购充值已被苹果退款，对应金豆已从消费账户扣回。' },
  iap_debt_offset: { title: '抵扣苹果退款欠款', category: 'other', explanation: '之前有苹果退款未能扣回的金豆，本次充值到账后已先行抵扣。' },
  iap_refund_reversal: { title: '苹果撤销退款退回', category: 'other', explanation: '苹果撤销了之前的退款，之前扣回的金豆已退回到消费账户。' },
}

/** Title, category and explanation of a ledger business type; the remark names types nobody knows. */
export function bizTypeRule(bizType: string, remark = ''): BizRule {
  const type = bizType.trim().toLowerCase()
  const known = BIZ_TYPES[type]
  if (known) return known
  const fallbackTitle = remark.trim() || '金豆变动'
  if (type.startsWith('provider_order_') && type.endsWith('_refund')) return { title: '服务订单退款', category: 'serviceOrder', explanation: '订单未完成，支付金额已退回消费账户。' }
  if (type.startsWith('provider_order_')) return { title: fallbackTitle, category: 'serviceOrder', explanation: '' }
  if (type.startsWith('provider_deposit_')) return { title: fallbackTitle, category: 'deposit', explanation: '' }
  return { title: fallbackTitle, category: 'other', explanation: '' }
}

export interface BalanceLog {
  id: string
  /** Null for an amount the server sent unreadable. */
  changeCents: number | null
  beforeCents: number | null
  afterCents: number | null
  bizType: string
  bizId: string
  remark: string
  createdAt: Date | null
  serverTitle: string
}

export function mapBalanceLog(record: Plain): BalanceLog {
  return {
    id: text(field(record, 'id')),
    changeCents: readCentsField(field(record, 'changeAmount')),
    beforeCents: readCentsField(field(record, 'beforeBalance')),
    afterCents: readCentsField(field(record, 'afterBalance')),
    bizType: text(field(record, 'bizType')),
    bizId: text(field(record, 'bizId')),
    remark: text(field(record, 'remark')),
    createdAt: serverTime(field(record, 'createTime')),
    serverTitle: text(field(record, 'title')),
  }
}

export function logTitle(log: BalanceLog): string {
  return log.serverTitle || bizTypeRule(log.bizType, log.remark).title
}

export function logCategory(log: BalanceLog): LedgerCategory {
  return bizTypeRule(log.bizType, log.remark).category
}

export function isRefundLog(log: BalanceLog): boolean {
  return log.bizType.trim().toLowerCase().endsWith('_refund')
}

export interface DetailField {
  label: string
  value: string
  copyable: boolean
}

export interface BalanceLogDetail {
  log: BalanceLog
  imageUrl: string | null
  counterpart: { role: string; nickname: string; avatar: string | null } | null
  fields: DetailField[]
}

export function mapBalanceLogDetail(record: Plain): BalanceLogDetail {
  const counterpart = asObject(record.counterpart)
  const nickname = counterpart ? text(counterpart.nickname) : ''
  const fields: DetailField[] = []
  if (Array.isArray(record.fields)) {
    for (const item of record.fields) {
      const entry = asObject(item)
      if (!entry) continue
      const label = text(entry.label)
      const value = text(entry.value)
      if (label && value) fields.push({ label, value, copyable: entry.copyable === true })
    }
  }
  return {
    log: mapBalanceLog(asObject(record.log) ?? {}),
    imageUrl: text(field(record, 'imageUrl')) || null,
    counterpart: counterpart && nickname ? { role: text(counterpart.role) || '对方', nickname, avatar: text(counterpart.avatar) || null } : null,
    fields,
  }
}

/** Whether the detail shows the remark as "说明": never for referral rows, and only without detail fields. */
export function showsRemark(log: BalanceLog, fields: DetailField[]): boolean {
  if (!log.remark || log.remark === logTitle(log)) return false
  return fields.length === 0 && logCategory(log) !== 'referral'
}

export type LedgerRange = 'all' | 'month' | 'three_months' | 'year'
export type LedgerType =
  | 'all'
  | 'income'
  | 'expense'
  | 'recharge'
  | 'withdraw'
  | 'service_order'
  | 'deposit'
  | 'member'
  | 'premium_id'
  | 'gift_send'
  | 'gift_receive'

export const LEDGER_RANGES: { value: LedgerRange; label: string }[] = [
  { value: 'all', label: '全部时间' },
  { value: 'month', label: '本月' },
  { value: 'three_months', label: '近三个月' },
  { value: 'year', label: '今年' },
]

export function ledgerTypes(showProviderTypes: boolean): { value: LedgerType; label: string }[] {
  return [
    { value: 'all', label: '全部类型' },
    { value: 'income', label: '全部收入' },
    { value: 'expense', label: '全部支出' },
    { value: 'recharge', label: '充值' },
    { value: 'withdraw', label: '提现' },
    { value: 'service_order', label: '服务订单' },
    ...(showProviderTypes
      ? ([
          { value: 'deposit', label: '保证金' },
          { value: 'member', label: '权益' },
        ] as const)
      : []),
    { value: 'premium_id', label: '靓号' },
    { value: 'gift_send', label: '送礼' },
    { value: 'gift_receive', label: '收礼' },
  ]
}

export interface LedgerFilter {
  range: LedgerRange
  type: LedgerType
  showProviderTypes: boolean
}

const two = (n: number) => String(n).padStart(2, '0')

/** Local "YYYY-MM-DD HH:mm" (empty without a time). */
export function formatWalletTime(date: Date | null): string {
  if (!date || Number.isNaN(date.getTime())) return ''
  return `${date.getFullYear()}-${two(date.getMonth() + 1)}-${two(date.getDate())} ${two(date.getHours())}:${two(date.getMinutes())}`
}

function queryTime(date: Date): string {
  return `${formatWalletTime(date)}:${two(date.getSeconds())}`
}

const ALWAYS_CATEGORIES = new Set<LedgerType>(['recharge', 'withdraw', 'premium_id', 'gift_send', 'gift_receive', 'service_order'])
const PROVIDER_CATEGORIES = new Set<LedgerType>(['member', 'deposit'])

/** The query keys of a ledger filter at `now`. */
export function ledgerQuery(filter: LedgerFilter, now = new Date()): Record<string, string> {
  const query: Record<string, string> = {}
  const year = now.getFullYear()
  const month = now.getMonth()
  if (filter.range === 'month') query.beginTime = queryTime(new Date(year, month, 1))
  if (filter.range === 'three_months') query.beginTime = queryTime(new Date(year, month - 2, 1))
  if (filter.range === 'year') query.beginTime = queryTime(new Date(year, 0, 1))
  if (filter.type === 'income') query.direction = 'in'
  if (filter.type === 'expense') query.direction = 'out'
  if (ALWAYS_CATEGORIES.has(filter.type) || (filter.showProviderTypes && PROVIDER_CATEGORIES.has(filter.type))) query.category = filter.type
  return query
}

// ---- Channels, rules, payout accounts ----

export interface PayChannelOption {
  code: string
  name: string
}

export function mapPayChannelOption(record: Plain): PayChannelOption {
  const code = text(record.code) || text(record.channel)
  return { code, name: text(record.name) || text(record.label) || code }
}

export interface WalletRules {
  withdrawMinCents: number
  withdrawMaxCents: number
  withdrawDailyMaxCents: number
  withdrawFeeRateBasisPoints: number
  withdrawMinFeeCents: number
  rechargeMinCents: number
  rechargeMaxCents: number
  rechargeDailyMaxCents: number
}

export function mapWalletRules(record: Plain): WalletRules {
  return {
    withdrawMinCents: intCents(field(record, 'withdrawMinCents')),
    withdrawMaxCents: intCents(field(record, 'withdrawMaxCents')),
    withdrawDailyMaxCents: intCents(field(record, 'withdrawDailyMaxCents')),
    withdrawFeeRateBasisPoints: parseCentsExact(field(record, 'withdrawFeeRatePercent')) ?? 0,
    withdrawMinFeeCents: parseCentsExact(field(record, 'withdrawMinFeeYuan')) ?? 0,
    rechargeMinCents: intCents(field(record, 'rechargeMinCents')),
    rechargeMaxCents: intCents(field(record, 'rechargeMaxCents')),
    rechargeDailyMaxCents: intCents(field(record, 'rechargeDailyMaxCents')),
  }
}

export const PAYOUT_CHANNEL_BANK = 'bank'

export interface PayoutAccount {
  id: string
  channel: string
  accountNo: string
  accountName: string
  bankName: string
  bankBranch: string
  isDefault: boolean
  status: string
}

export function mapPayoutAccount(record: Plain): PayoutAccount {
  return {
    id: text(field(record, 'id')),
    channel: text(field(record, 'channel')),
    accountNo: text(field(record, 'accountNo')),
    accountName: text(field(record, 'accountName')),
    bankName: text(field(record, 'bankName')),
    bankBranch: text(field(record, 'bankBranch')),
    isDefault: bool(field(record, 'isDefault')),
    status: text(field(record, 'status')),
  }
}

export function bankCards(accounts: PayoutAccount[]): PayoutAccount[] {
  return accounts.filter((account) => account.channel.toLowerCase() === PAYOUT_CHANNEL_BANK)
}

export function defaultCard(cards: PayoutAccount[]): PayoutAccount | null {
  return cards.find((card) => card.isDefault) ?? cards[0] ?? null
}

export function payoutAccountLabel(account: PayoutAccount): string {
  const no = account.accountNo
  return `${account.bankName || '银行卡'} 尾号${no.length <= 4 ? no : no.slice(-4)}`
}

// ---- Income account ----

export interface IncomeSummary {
  visible: boolean
  identity: string
  totalCents: number
  taxableCents: number
  exemptCents: number
  withdrawableCents: number
  lockedCents: number
  taxEnabled: boolean
  taxMethod: string
  withdrawing: boolean
  nextReleaseAt: Date | null
  giftHoldDays: number
  taxNoticeText: string
  taxNoticeCheckbox: string
  taxNoticeAccepted: boolean
  transferNoticeText: string
}

export const EMPTY_INCOME_SUMMARY: Readonly<IncomeSummary> = Object.freeze({
  visible: false,
  identity: '',
  totalCents: 0,
  taxableCents: 0,
  exemptCents: 0,
  withdrawableCents: 0,
  lockedCents: 0,
  taxEnabled: false,
  taxMethod: '',
  withdrawing: false,
  nextReleaseAt: null,
  giftHoldDays: 0,
  taxNoticeText: '',
  taxNoticeCheckbox: '',
  taxNoticeAccepted: true,
  transferNoticeText: '',
})

export function mapIncomeSummary(record: Plain): IncomeSummary {
  const total = intCents(field(record, 'totalCents'))
  return {
    visible: bool(field(record, 'visible')),
    identity: text(field(record, 'identity')),
    totalCents: total,
    taxableCents: intCents(field(record, 'taxableCents')),
    exemptCents: intCents(field(record, 'exemptCents')),
    withdrawableCents: has(record, 'withdrawableCents') ? intCents(field(record, 'withdrawableCents')) : total,
    lockedCents: intCents(field(record, 'lockedCents')),
    taxEnabled: bool(field(record, 'taxEnabled')),
    taxMethod: text(field(record, 'taxMethod')),
    withdrawing: bool(field(record, 'withdrawing')),
    nextReleaseAt: serverTime(field(record, 'nextReleaseTime')),
    giftHoldDays: int(field(record, 'giftHoldDays')),
    taxNoticeText: text(field(record, 'taxNoticeText')),
    taxNoticeCheckbox: text(field(record, 'taxNoticeCheckbox')),
    taxNoticeAccepted: has(record, 'taxNoticeAccepted') ? bool(field(record, 'taxNoticeAccepted')) : true,
    transferNoticeText: text(field(record, 'transferNoticeText')),
  }
}

export function incomeIdentityLabel(identity: string): string {
  if (identity === 'PROVIDER') return '大神'
  if (identity === 'ORDER_SERVICE') return '订单客服'
  return '合同已终止'
}

function monthDay(date: Date): string {
  return `${date.getMonth() + 1}月${date.getDate()}日`
}

export function lockedIncomeText(summary: IncomeSummary): string {
  if (summary.lockedCents <= 0) return ''
  const release = summary.nextReleaseAt ? `，最早 ${monthDay(summary.nextReleaseAt)} 起陆续可提现` : ''
  return `另有 ${formatCentsAsYuan(summary.lockedCents)} 礼物收益暂不能提现${release}（可先转入消费账户）`
}

export const TAX_METHOD_LABELS: Readonly<Record<string, string>> = {
  LABOR_CUMULATIVE: '劳务报酬累计预扣',
  PER_TIME: '劳务报酬按次预扣',
  PAYROLL: '工资薪金',
}

export function taxMethodLabel(method: string): string {
  return TAX_METHOD_LABELS[method] ?? ''
}

export function isWithheldMethod(method: string): boolean {
  return method === 'LABOR_CUMULATIVE' || method === 'PER_TIME'
}

export function taxPolicyText(summary: IncomeSummary): string {
  if (!summary.taxEnabled) return ''
  if (summary.taxMethod === 'PAYROLL') return '个税按工资薪金由平台汇总申报，提现时不单独扣税'
  const label = taxMethodLabel(summary.taxMethod)
  return label ? `提现时按「${label}」预扣个税，免税部分（如保证金退还）不计税` : ''
}

export function needsTaxNoticeConfirm(summary: IncomeSummary): boolean {
  return summary.taxNoticeText.trim() !== '' && !summary.taxNoticeAccepted
}

export function withdrawLimitText(rules: WalletRules): string {
  return `单笔 ${formatCentsAsYuan(rules.withdrawMinCents)}–${formatCentsAsYuan(rules.withdrawMaxCents)}，日限 ${formatCentsAsYuan(rules.withdrawDailyMaxCents)}`
}

export function rechargeLimitText(rules: WalletRules): string {
  return `单笔 ${formatCents(rules.rechargeMinCents)}–${formatBeanCents(rules.rechargeMaxCents)}，日限 ${formatBeanCents(rules.rechargeDailyMaxCents)}`
}

/** "tr" + epoch milliseconds + 8 hex characters: the id of one intended transfer. */
export function newTransferRequestId(now = Date.now()): string {
  return `tr${now}${randomHex(8)}`
}

export interface IncomeFlow {
  id: string
  bizType: string
  title: string
  changeCents: number
  createdAt: Date | null
  releaseAt: Date | null
}

export function mapIncomeFlow(record: Plain): IncomeFlow {
  return {
    id: text(field(record, 'id')),
    bizType: text(field(record, 'bizType')),
    title: text(field(record, 'title')) || '收益账户变动',
    changeCents: intCents(field(record, 'changeCents')),
    createdAt: serverTime(field(record, 'createTime')),
    releaseAt: serverTime(field(record, 'releaseTime')),
  }
}

export function incomeFlowColor(bizType: string): string {
  switch (bizType) {
    case 'provider_order_settlement':
    case 'provider_order_service_commission':
      return '#FF6B35'
    case 'provider_order_reward':
      return '#6366F1'
    case 'gift_receive':
      return '#EC4899'
    case 'provider_deposit_refund':
      return '#F59E0B'
    case 'income_withdraw_freeze':
    case 'income_withdraw_refund':
      return '#0EA5E9'
    case 'income_transfer_out':
      return '#8B5CF6'
    default:
      return '#14B8A6'
  }
}

export function isFlowLocked(flow: IncomeFlow, now = Date.now()): boolean {
  return flow.releaseAt !== null && flow.releaseAt.getTime() > now
}

export function flowReleaseText(flow: IncomeFlow): string {
  return flow.releaseAt ? ` · ${monthDay(flow.releaseAt)} 起可提现` : ''
}

// ---- Withdrawals ----

export interface WithdrawPreview {
  amountCents: number
  feeCents: number
  actualCents: number
  taxCents: number
  taxableCents: number
  exemptCents: number
  taxMethod: string
  taxDetail: string | null
}

function detailText(value: unknown): string | null {
  if (value === undefined || value === null) return null
  if (typeof value === 'string') return value.trim() || null
  try {
    return JSON.stringify(value)
  } catch {
    return null
  }
}

export function mapWithdrawPreview(record: Plain): WithdrawPreview {
  return {
    amountCents: intCents(field(record, 'amountCents')),
    feeCents: intCents(field(record, 'feeCents')),
    actualCents: intCents(field(record, 'actualCents')),
    taxCents: intCents(field(record, 'taxCents')),
    taxableCents: intCents(field(record, 'taxableCents')),
    exemptCents: intCents(field(record, 'exemptCents')),
    taxMethod: text(field(record, 'taxMethod')),
    taxDetail: detailText(field(record, 'taxDetail')),
  }
}

export interface WithdrawRecord extends WithdrawPreview {
  id: string
  withdrawNo: string
  taxYear: number | null
  taxMonth: number | null
  payoutChannel: string
  payoutAccountNo: string
  payoutBankName: string
  status: string
  rejectReason: string
  thirdTransferNo: string
  appliedAt: Date | null
  reviewedAt: Date | null
  paidAt: Date | null
}

export function mapWithdrawRecord(record: Plain): WithdrawRecord {
  return {
    ...mapWithdrawPreview(record),
    id: text(field(record, 'id')),
    withdrawNo: text(field(record, 'withdrawNo')),
    taxYear: nullableInt(field(record, 'taxYear')),
    taxMonth: nullableInt(field(record, 'taxMonth')),
    payoutChannel: text(field(record, 'payoutChannel')),
    payoutAccountNo: text(field(record, 'payoutAccountNo')),
    payoutBankName: text(field(record, 'payoutBankName')),
    status: text(field(record, 'status')),
    rejectReason: text(field(record, 'rejectReason')),
    thirdTransferNo: text(field(record, 'thirdTransferNo')),
    appliedAt: serverTime(field(record, 'applyTime')),
    reviewedAt: serverTime(field(record, 'reviewTime')),
    paidAt: serverTime(field(record, 'paidTime')),
  }
}

const WITHDRAW_STATUS_TEXTS: Record<string, string> = { '0': '待审核', '1': '处理中', '2': '已到账', '3': '已驳回', '4': '失败' }

export function withdrawStatusText(status: string): string {
  return WITHDRAW_STATUS_TEXTS[status] ?? '未知状态'
}

/** The tint of a record card: paid green, failed red, processing the theme's primary colour, else amber. */
export function withdrawStatusColor(status: string): string {
  if (status === '2') return '#22C55E'
  if (isWithdrawFailed(status)) return '#EF4444'
  if (status === '1') return 'var(--theme-primary, #13987f)'
  return '#F59E0B'
}

export function isWithdrawFailed(status: string): boolean {
  return status === '3' || status === '4'
}

export function payoutChannelText(record: WithdrawRecord): string {
  if (record.payoutChannel.toLowerCase() === 'alipay') return '支付宝'
  return record.payoutBankName || '银行卡'
}

export interface TaxRow {
  label: string
  value: string
}

function snapshotMoney(snapshot: Plain, key: string): string {
  const value = snapshot[key]
  return typeof value === 'number' && Number.isFinite(value) ? formatCentsAsYuan(Math.trunc(value)) : '-'
}

function snapshotRate(snapshot: Plain): string {
  const rate = snapshot.rateBp
  if (typeof rate !== 'number' || !Number.isFinite(rate)) return '-'
  const whole = Number.isInteger(rate / 100)
  const percent = whole ? String(rate / 100) : formatCents(Math.trunc(rate))
  return `${percent}% / ${snapshotMoney(snapshot, 'quickDeductionCents')}`
}

/** The rows of a withdrawal's tax snapshot; none for a broken snapshot or a method without withholding. */
export function taxSnapshotRows(detail: string | null, recordMethod: string): TaxRow[] {
  if (!detail || !detail.trim()) return []
  let parsed: unknown
  try {
    parsed = JSON.parse(detail)
  } catch {
    return []
  }
  const snapshot = asObject(parsed)
  if (!snapshot) return []
  const method = text(snapshot.method) || recordMethod
  if (!isWithheldMethod(method)) return []
  const rows: TaxRow[] = [{ label: '计税方式', value: taxMethodLabel(method) }]
  if (typeof snapshot.year === 'number' && typeof snapshot.month === 'number') rows.push({ label: '计税月份', value: `${snapshot.year}年${snapshot.month}月（按提现申请月）` })
  rows.push({ label: '本次应税金额', value: snapshotMoney(snapshot, 'taxableCents') })
  if (method === 'LABOR_CUMULATIVE') {
    const months = snapshot.months
    rows.push(
      { label: '连续月数（含本月）', value: typeof months === 'number' && Number.isFinite(months) ? `${months} 个月` : '-' },
      { label: '累计收入（含本次）', value: snapshotMoney(snapshot, 'cumulativeIncomeCents') },
      { label: '累计收入额（扣除费用后）', value: snapshotMoney(snapshot, 'cumulativeRevenueCents') },
      { label: '累计减除费用', value: snapshotMoney(snapshot, 'deductionCents') },
      { label: '累计应纳税所得额', value: snapshotMoney(snapshot, 'cumulativeTaxableCents') },
      { label: '预扣率 / 速算扣除数', value: snapshotRate(snapshot) },
      { label: '累计应预扣税额', value: snapshotMoney(snapshot, 'cumulativeTaxCents') },
      { label: '此前已预扣', value: snapshotMoney(snapshot, 'withheldBeforeCents') },
    )
  } else {
    rows.push({ label: '收入额', value: snapshotMoney(snapshot, 'revenueCents') }, { label: '预扣率 / 速算扣除数', value: snapshotRate(snapshot) })
  }
  rows.push({ label: '本次预扣个税', value: snapshotMoney(snapshot, 'taxCents') })
  return rows
}

export function taxMethodNote(method: string): string {
  if (method === 'LABOR_CUMULATIVE') {
    return '连续月数按自然年累计：某个月没有提现，连续累计会中断、之后重新累计；每年 1 月 1 日清零重新开始。本次预扣 = 累计应预扣税额 − 此前已预扣，算出为负时按 0，不退也不顺延。预扣的税款不是最终税负，次年 3 月 1 日至 6 月 30 日可在「个人所得税」App 办理年度汇算，多退少补。'
  }
  return '按次预扣：每次提现单独计算，与其他月份无关。预扣的税款不是最终税负，次年 3 月 1 日至 6 月 30 日可在「个人所得税」App 办理年度汇算，多退少补。'
}

export interface KycSubmitResult {
  state: 'approved' | 'rejected' | 'pending'
  message: string
}

export function mapKycSubmitResult(record: Plain | null): KycSubmitResult {
  if (!record) return { state: 'pending', message: '' }
  const status = text(field(record, 'status'))
  return { state: status === '1' ? 'approved' : status === '2' ? 'rejected' : 'pending', message: text(record.message) }
}

/** Quick recharge amounts in beans. */
export const RECHARGE_QUICK_AMOUNTS: readonly number[] = [50, 100, 200, 500]
