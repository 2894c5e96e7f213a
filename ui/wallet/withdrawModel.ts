// Withdrawals: the preview before one, the records after, their status texts and colours, and the
// rows of the tax withheld from each.

import { asObject, nullableInt, type Plain, recordReader, serverTime, text } from '@/core/envelope'
import { formatCents, formatCentsAsYuan, intCents, WHOLE_DECIMALS } from '@/core/money'
import { isWithheldMethod, taxMethodLabel } from './incomeModel'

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

const WITHDRAW_PREVIEW_FIELDS = {
  amountCents: intCents,
  feeCents: intCents,
  actualCents: intCents,
  taxCents: intCents,
  taxableCents: intCents,
  exemptCents: intCents,
  taxMethod: text,
  taxDetail: detailText,
}

export const mapWithdrawPreview = recordReader<WithdrawPreview>(WITHDRAW_PREVIEW_FIELDS)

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

export const mapWithdrawRecord = recordReader<WithdrawRecord>({
  ...WITHDRAW_PREVIEW_FIELDS,
  id: text,
  withdrawNo: text,
  taxYear: nullableInt,
  taxMonth: nullableInt,
  payoutChannel: text,
  payoutAccountNo: text,
  payoutBankName: text,
  status: text,
  rejectReason: text,
  thirdTransferNo: text,
  appliedAt: ['applyTime', serverTime],
  reviewedAt: ['reviewTime', serverTime],
  paidAt: ['paidTime', serverTime],
})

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
  // Basis points are hundredths of a percent, written like cents; a whole percent drops its decimals.
  const percent = Number.isInteger(rate) && rate % 100 === 0 ? formatCents(rate).replace(WHOLE_DECIMALS, '') : formatCents(Math.trunc(rate))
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
