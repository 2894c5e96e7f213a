import { describe, expect, it } from 'vitest'
import { bankCards, defaultCard, mapPayoutAccount, mapWalletRules, payoutAccountLabel, rechargeLimitText, withdrawLimitText, type PayoutAccount } from './payoutModel'

const account = (extra: Partial<PayoutAccount> = {}): PayoutAccount => ({
  id: 'a',
  channel: 'bank',
  accountNo: '6222000011112222',
  accountName: '张三',
  bankName: '招商银行',
  bankBranch: '',
  isDefault: false,
  status: '1',
  ...extra,
})

describe('wallet rules', () => {
  it('reads cents, the fee rate in basis points and the minimum fee from yuan text, under either key spelling', () => {
    const rules = mapWalletRules({
      withdraw_min_cents: 1000,
      withdrawMaxCents: '500000',
      withdrawDailyMaxCents: 2000000,
      withdrawFeeRatePercent: '0.6',
      withdraw_min_fee_yuan: '1.50',
      rechargeMinCents: 100,
      rechargeMaxCents: 100000,
      rechargeDailyMaxCents: 500000,
    })
    expect(rules).toEqual({
      withdrawMinCents: 1000,
      withdrawMaxCents: 500000,
      withdrawDailyMaxCents: 2000000,
      withdrawFeeRateBasisPoints: 60,
      withdrawMinFeeCents: 150,
      rechargeMinCents: 100,
      rechargeMaxCents: 100000,
      rechargeDailyMaxCents: 500000,
    })
  })

  it.each([
    ['an unreadable fee rate', { withdrawFeeRatePercent: 'abc' }],
    ['a fee rate finer than a hundredth', { withdrawFeeRatePercent: '0.125' }],
    ['no fee rate at all', {}],
  ])('takes 0 for %s', (_name, record) => {
    expect(mapWalletRules(record).withdrawFeeRateBasisPoints).toBe(0)
  })

  it('words the limits in yuan for withdrawals and in beans for recharges', () => {
    const rules = mapWalletRules({ withdrawMinCents: 1000, withdrawMaxCents: 500000, withdrawDailyMaxCents: 2000000, rechargeMinCents: 100, rechargeMaxCents: 100000, rechargeDailyMaxCents: 500000 })
    expect(withdrawLimitText(rules)).toBe('单笔 ¥10.00–¥5000.00，日限 ¥20000.00')
    expect(rechargeLimitText(rules)).toBe('单笔 1.00–1000.00 金豆，日限 5000.00 金豆')
  })
})

describe('payout accounts', () => {
  it('reads an account under either key spelling', () => {
    expect(mapPayoutAccount({ id: 7, channel: 'BANK', account_no: '123', accountName: '李四', bank_name: '工商银行', is_default: true, status: 1 })).toEqual({
      id: '7',
      channel: 'BANK',
      accountNo: '123',
      accountName: '李四',
      bankName: '工商银行',
      bankBranch: '',
      isDefault: true,
      status: '1',
    })
  })

  it('keeps bank cards whatever the case of their channel, and picks the default card or else the first', () => {
    const cards = bankCards([account({ id: 'x', channel: 'alipay' }), account({ id: 'b1', channel: 'Bank' }), account({ id: 'b2', isDefault: true })])
    expect(cards.map((card) => card.id)).toEqual(['b1', 'b2'])
    expect(defaultCard(cards)?.id).toBe('b2')
    expect(defaultCard([account({ id: 'only' })])?.id).toBe('only')
    expect(defaultCard([])).toBeNull()
  })

  it.each([
    ['a long number by its last four digits', account(), '招商银行 尾号2222'],
    ['a short number whole', account({ accountNo: '123' }), '招商银行 尾号123'],
    ['a card without bank name', account({ bankName: '', accountNo: '99998888' }), '银行卡 尾号8888'],
  ])('labels %s', (_name, card, label) => {
    expect(payoutAccountLabel(card)).toBe(label)
  })
})
