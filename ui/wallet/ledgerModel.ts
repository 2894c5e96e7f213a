// The wallet's ledger: the business types of its rows with their titles, categories and colours, a
// row and its detail as read from the server, and the filter of the ledger view as query keys.

import { asObject, field, type Plain, recordReader, serverTime, text } from '@/core/envelope'
import { readCentsField } from '@/core/money'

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

export const mapBalanceLog = recordReader<BalanceLog>({
  id: text,
  changeCents: ['changeAmount', readCentsField],
  beforeCents: ['beforeBalance', readCentsField],
  afterCents: ['afterBalance', readCentsField],
  bizType: text,
  bizId: text,
  remark: text,
  createdAt: ['createTime', serverTime],
  serverTitle: ['title', text],
})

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
