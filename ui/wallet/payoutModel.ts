// Recharge and withdrawal settings: the pay channels, the wallet's limits and their texts, and the
// bank cards money is paid out to.

import { bool, type Plain, recordReader, text } from '@/core/envelope'
import { formatBeanCents, formatCents, formatCentsAsYuan, intCents, parseCentsExact } from '@/core/money'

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

export const mapWalletRules = recordReader<WalletRules>({
  withdrawMinCents: intCents,
  withdrawMaxCents: intCents,
  withdrawDailyMaxCents: intCents,
  withdrawFeeRateBasisPoints: ['withdrawFeeRatePercent', exactCentsOrZero],
  withdrawMinFeeCents: ['withdrawMinFeeYuan', exactCentsOrZero],
  rechargeMinCents: intCents,
  rechargeMaxCents: intCents,
  rechargeDailyMaxCents: intCents,
})

function exactCentsOrZero(value: unknown): number {
  return parseCentsExact(value) ?? 0
}

const PAYOUT_CHANNEL_BANK = 'bank'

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

export const mapPayoutAccount = recordReader<PayoutAccount>({
  id: text,
  channel: text,
  accountNo: text,
  accountName: text,
  bankName: text,
  bankBranch: text,
  isDefault: bool,
  status: text,
})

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

export function withdrawLimitText(rules: WalletRules): string {
  return `单笔 ${formatCentsAsYuan(rules.withdrawMinCents)}–${formatCentsAsYuan(rules.withdrawMaxCents)}，日限 ${formatCentsAsYuan(rules.withdrawDailyMaxCents)}`
}

export function rechargeLimitText(rules: WalletRules): string {
  return `单笔 ${formatCents(rules.rechargeMinCents)}–${formatBeanCents(rules.rechargeMaxCents)}，日限 ${formatBeanCents(rules.rechargeDailyMaxCents)}`
}

/** Quick recharge amounts in beans. */
export const RECHARGE_QUICK_AMOUNTS: readonly number[] = [50, 100, 200, 500]
