// The income account of a provider: its summary (withdrawable, locked, taxed), the tax method and
// its texts, the income flows and when locked income is released.

import { bool, field, int, type Plain, recordReader, serverTime, text, unlessAbsent } from '@/core/envelope'
import { randomHex } from '@/core/requestIdKeeper'
import { formatCentsAsYuan, intCents } from '@/core/money'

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

const readIncomeSummary = recordReader<Omit<IncomeSummary, 'withdrawableCents'>>({
  visible: bool,
  identity: text,
  totalCents: intCents,
  taxableCents: intCents,
  exemptCents: intCents,
  lockedCents: intCents,
  taxEnabled: bool,
  taxMethod: text,
  withdrawing: bool,
  nextReleaseAt: ['nextReleaseTime', serverTime],
  giftHoldDays: int,
  taxNoticeText: text,
  taxNoticeCheckbox: text,
  taxNoticeAccepted: unlessAbsent(bool, true),
  transferNoticeText: text,
})

/** The summary; without a withdrawable amount, all of the total is withdrawable. */
export function mapIncomeSummary(record: Plain): IncomeSummary {
  const summary = readIncomeSummary(record)
  return { ...summary, withdrawableCents: unlessAbsent(intCents, summary.totalCents)(field(record, 'withdrawableCents')) }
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

const TAX_METHOD_LABELS: Readonly<Record<string, string>> = {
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

export const mapIncomeFlow = recordReader<IncomeFlow>({
  id: text,
  bizType: text,
  title: (value) => text(value) || '收益账户变动',
  changeCents: intCents,
  createdAt: ['createTime', serverTime],
  releaseAt: ['releaseTime', serverTime],
})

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
