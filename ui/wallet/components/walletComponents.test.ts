import { flushPromises, mount } from '@vue/test-utils'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { ApiError } from '@/core/envelope'
import { uninstallFakeBridge, useBrowserRuntimeForTests } from '@/core/shell/fake'
import { resetToastsForTests, toast } from '@/core/toast'
import { walletRepository } from '../walletRepository'
import { mapBalanceLog } from '../ledgerModel'
import type { PayoutAccount, WalletRules } from '../payoutModel'
import { EMPTY_INCOME_SUMMARY, type IncomeSummary } from '../incomeModel'
import { mapWithdrawRecord } from '../withdrawModel'
import BeanAmount from './BeanAmount.vue'
import WalletLogDetailDialog from './WalletLogDetailDialog.vue'
import WalletPayoutDialog from './WalletPayoutDialog.vue'
import WalletRechargeDialog from './WalletRechargeDialog.vue'
import WalletTransferDialog from './WalletTransferDialog.vue'
import WalletWithdrawDialog from './WalletWithdrawDialog.vue'
import WalletWithdrawRecords from './WalletWithdrawRecords.vue'

const mounted: { unmount(): void }[] = []
function track<T extends { unmount(): void }>(wrapper: T): T {
  mounted.push(wrapper)
  return wrapper
}

const body = () => document.body
const button = (text: string) => [...body().querySelectorAll('button')].find((item) => item.textContent?.trim() === text) as HTMLButtonElement
const input = (testid: string) => body().querySelector(`[data-testid="${testid}"]`) as HTMLInputElement

async function type(testid: string, value: string): Promise<void> {
  const field = input(testid)
  field.value = value
  field.dispatchEvent(new Event('input'))
  await flushPromises()
}

async function enterPassword(password = '123456'): Promise<void> {
  const field = body().querySelector('.fund-password input') as HTMLInputElement
  field.value = password
  field.dispatchEvent(new Event('input'))
  await flushPromises()
  ;(body().querySelector('.fund-password__submit') as HTMLButtonElement).click()
  await flushPromises()
}

beforeEach(() => {
  useBrowserRuntimeForTests()
  resetToastsForTests()
})

afterEach(() => {
  for (const wrapper of mounted.splice(0)) wrapper.unmount()
  uninstallFakeBridge()
  document.body.innerHTML = ''
})

describe('BeanAmount', () => {
  it.each([
    [12.5, false, '12.50', '', false],
    ['1288.50', false, '1288.50', '', false],
    [-0.05, false, '0.05', '', true],
    [Number.NaN, false, '0.00', '', false],
    [123456.789, true, '12.34万', '123,456.79', false],
    [99999, true, '99999.00', '', false],
    [250000000, true, '2.50亿', '250,000,000.00', false],
  ] as [number | string, boolean, string, string, boolean][])('%j (compact %s) shows %s', (yuan, compact, figure, tooltip, negative) => {
    const wrapper = track(mount(BeanAmount, { props: { yuan, compact } }))
    expect(wrapper.find('.bean-amount__figure').text()).toBe(figure)
    expect(wrapper.find('.bean-amount').attributes('title') ?? '').toBe(tooltip)
    expect(wrapper.find('.bean-amount__sign').exists()).toBe(negative)
    expect(wrapper.find('img[alt="金豆"]').exists()).toBe(true)
  })

  it.each([
    [1234, true, '+12.34', true],
    [-5, true, '-0.05', true],
    [0, true, '0.00', true],
    [null, true, '—', false],
  ] as [number | null, boolean, string, boolean][])('cents %j (signed %s) shows %s', (cents, signed, text, coin) => {
    const wrapper = track(mount(BeanAmount, { props: { cents, signed } }))
    expect(wrapper.text().replace(/\s/g, '')).toBe(text)
    expect(wrapper.find('img[alt="金豆"]').exists()).toBe(coin)
  })
})

const rules: WalletRules = {
  withdrawMinCents: 1000,
  withdrawMaxCents: 5_000_000,
  withdrawDailyMaxCents: 10_000_000,
  withdrawFeeRateBasisPoints: 60,
  withdrawMinFeeCents: 200,
  rechargeMinCents: 100,
  rechargeMaxCents: 5_000_000,
  rechargeDailyMaxCents: 20_000_000,
}
const card: PayoutAccount = { id: 'PA1', channel: 'bank', accountNo: '6222020200112233445', accountName: '李四', bankName: '中国工商银行', bankBranch: '', isDefault: false, status: '0' }
const summaryWith = (patch: Partial<IncomeSummary>): IncomeSummary => ({ ...EMPTY_INCOME_SUMMARY, visible: true, totalCents: 100_000, withdrawableCents: 50_000, ...patch })
const preview = { amountCents: 10_000, feeCents: 200, actualCents: 9560, taxCents: 240, taxableCents: 10_000, exemptCents: 0, taxMethod: 'LABOR_CUMULATIVE', taxDetail: null }

async function openWithdraw(summary: IncomeSummary) {
  const wrapper = track(mount(WalletWithdrawDialog, { props: { open: true, summary, accounts: [card], rules }, attachTo: document.body }))
  await flushPromises()
  return wrapper
}

describe('withdrawal', () => {
  it.each([
    ['no amount', '', false, '请输入有效提现金额'],
    ['zero', '0', false, '请输入有效提现金额'],
    ['more than withdrawable', '600', true, '收益账户余额不足'],
    ['below the minimum', '5', true, '单笔 ¥10.00–¥50000.00，日限 ¥100000.00'],
    ['an unticked notice', '100', false, '请先阅读并勾选确认税费说明'],
  ])('refuses %s before any trial', async (_name, amount, tick, warning) => {
    const warn = vi.spyOn(toast, 'warning')
    const trial = vi.spyOn(walletRepository, 'previewWithdraw').mockResolvedValue(preview)
    await openWithdraw(summaryWith({ taxNoticeText: '说明一\n说明二', taxNoticeAccepted: false }))
    await type('withdraw-amount', amount)
    if (tick) (input('tax-notice-tick') as HTMLInputElement).click()
    await flushPromises()
    button('提现试算').click()
    await flushPromises()
    expect(warn).toHaveBeenCalledWith(warning)
    expect(trial).not.toHaveBeenCalled()
  })

  it.each([
    ['a notice that needs confirmation, ticked', { taxNoticeText: '说明', taxNoticeAccepted: false }, true, true],
    ['a notice already accepted', { taxNoticeText: '说明', taxNoticeAccepted: true }, false, false],
    ['no notice', {}, false, false],
  ])('with %s: sent only when ticked', async (_name, patch, tick, accepted) => {
    vi.spyOn(walletRepository, 'previewWithdraw').mockResolvedValue(preview)
    const apply = vi.spyOn(walletRepository, 'applyWithdraw').mockResolvedValue()
    await openWithdraw(summaryWith(patch))
    expect(Boolean(body().querySelector('[data-testid="tax-notice-tick"]'))).toBe(tick)
    await type('withdraw-amount', '100')
    if (tick) input('tax-notice-tick').click()
    button('提现试算').click()
    await flushPromises()
    button('确认提现').click()
    await flushPromises()
    await enterPassword()
    expect(apply).toHaveBeenCalledWith(expect.objectContaining({ amountCents: 10_000, payoutAccountId: 'PA1', taxNoticeAccepted: accepted }))
  })

  it('keeps the request id after a refusal and preselects the first card without a default', async () => {
    vi.spyOn(walletRepository, 'previewWithdraw').mockResolvedValue(preview)
    const apply = vi.spyOn(walletRepository, 'applyWithdraw').mockRejectedValueOnce(new ApiError('资金密码错误', 500)).mockResolvedValueOnce()
    await openWithdraw(summaryWith({}))
    expect((body().querySelector('input[name="withdraw-card"]') as HTMLInputElement).checked).toBe(true)
    await type('withdraw-amount', '100')
    button('提现试算').click()
    await flushPromises()
    for (let i = 0; i < 2; i += 1) {
      button('确认提现').click()
      await flushPromises()
      await enterPassword()
    }
    expect(apply.mock.calls[0][0].requestId).toBe(apply.mock.calls[1][0].requestId)
  })
})

describe('transfer request ids', () => {
  it('a failed transfer retried with the same amount reuses its id; another amount gets a new one', async () => {
    const transfer = vi.spyOn(walletRepository, 'transferIncomeToConsumption').mockRejectedValue(new ApiError('资金密码错误', 500))
    track(mount(WalletTransferDialog, { props: { open: true, balanceCents: 100_000, noticeText: '' }, attachTo: document.body }))
    await flushPromises()
    for (const amount of ['50', '50', '60']) {
      await type('transfer-amount', amount)
      button('继续').click()
      await flushPromises()
      await enterPassword()
    }
    const ids = transfer.mock.calls.map(([call]) => call.requestId)
    expect(ids[0]).toMatch(/^tr\d+[0-9a-f]{8}$/)
    expect(ids[1]).toBe(ids[0])
    expect(ids[2]).not.toBe(ids[0])
  })
})

describe('a transfer whose answer was lost', () => {
  it('is not called failed, waits for the reloaded balances and retries under the same id', async () => {
    const transfer = vi.spyOn(walletRepository, 'transferIncomeToConsumption')
      .mockRejectedValueOnce(new ApiError('转入消费账户失败', -1, { outcomeUnknown: true }))
      .mockResolvedValueOnce()
    const error = vi.spyOn(toast, 'error')
    const wrapper = track(mount(WalletTransferDialog, { props: { open: true, balanceCents: 100_000, noticeText: '' }, attachTo: document.body }))
    await flushPromises()
    await type('transfer-amount', '50')
    button('继续').click()
    await flushPromises()
    await enterPassword()
    expect(error).not.toHaveBeenCalled()
    const unsure = wrapper.emitted('unsure') as [() => void][]
    expect(unsure).toHaveLength(1)
    expect(input('transfer-continue').disabled).toBe(true)
    unsure[0][0]()
    await flushPromises()
    expect(input('transfer-continue').disabled).toBe(false)
    button('继续').click()
    await flushPromises()
    await enterPassword()
    expect(transfer).toHaveBeenCalledTimes(2)
    expect(transfer.mock.calls[1][0].requestId).toBe(transfer.mock.calls[0][0].requestId)
    expect(wrapper.emitted('done')).toHaveLength(1)
  })
})

describe('recharge request ids', () => {
  it('a pay order whose answer was lost is asked for again under the same id; the next one gets a new id', async () => {
    vi.spyOn(walletRepository, 'loadRechargeChannels').mockResolvedValue([{ code: 'wechat', name: '微信' }] as Awaited<ReturnType<typeof walletRepository.loadRechargeChannels>>)
    vi.spyOn(walletRepository, 'loadRules').mockResolvedValue(rules)
    vi.spyOn(walletRepository, 'waitForRecharge').mockReturnValue(new Promise(() => {}))
    vi.spyOn(walletRepository, 'loadRechargeOrder').mockResolvedValue({ orderNo: 'RC1', channel: 'wechat', amountCents: 5000, status: 'pending', qrCode: '', payPageUrl: 'https://pay.example/1' })
    const create = vi.spyOn(walletRepository, 'createRecharge')
      .mockRejectedValueOnce(new ApiError('创建充值订单失败', -1, { outcomeUnknown: true }))
      .mockResolvedValue({ orderNo: 'RC1', channel: 'wechat', amountCents: 5000, status: 'pending', qrCode: '', payPageUrl: 'https://pay.example/1' })
    const wrapper = track(mount(WalletRechargeDialog, { props: { open: true }, attachTo: document.body, global: { stubs: { PayCodeView: true } } }))
    await flushPromises()
    for (let round = 0; round < 2; round += 1) {
      await type('recharge-amount', '50')
      input('recharge-submit').click()
      await flushPromises()
    }
    expect(body().querySelector('[data-testid="recharge-pay"]')).not.toBeNull()
    await wrapper.setProps({ open: false })
    await wrapper.setProps({ open: true })
    await flushPromises()
    await type('recharge-amount', '50')
    input('recharge-submit').click()
    await flushPromises()
    const ids = create.mock.calls.map(([call]) => call.requestId)
    expect(ids).toHaveLength(3)
    expect(ids[0]).toBeTruthy()
    expect(ids[1]).toBe(ids[0])
    expect(ids[2]).not.toBe(ids[0])
  })
})

describe('bank card', () => {
  it('a bank list without the card bank preselects the manual entry with its name', async () => {
    vi.spyOn(walletRepository, 'loadPayoutBanks').mockResolvedValue(['中国银行', '招商银行'])
    track(mount(WalletPayoutDialog, { props: { open: true, realName: '李四', account: { ...card, bankName: '某某农商银行' } }, attachTo: document.body }))
    await flushPromises()
    expect((body().querySelector('[data-testid="payout-bank"]') as HTMLSelectElement).value).toBe('__manual__')
    expect(input('payout-manual-bank').value).toBe('某某农商银行')
  })
})

describe('withdrawal records', () => {
  it('a failed payout shows its reason and the failed last step; HTML stays text', async () => {
    const record = mapWithdrawRecord({ id: '1', withdrawNo: 'WD1', amountCents: 15000, feeCents: 200, taxCents: 450, status: '4', rejectReason: '<b>银行退票</b>', taxMethod: 'LABOR_CUMULATIVE' })
    vi.spyOn(walletRepository, 'loadWithdrawRecords').mockResolvedValue({ rows: [record], total: 1 })
    const wrapper = track(mount(WalletWithdrawRecords))
    await flushPromises()
    const textOut = wrapper.text()
    expect(textOut).toContain('失败原因：<b>银行退票</b>')
    expect(textOut).toContain('打款失败并退款')
    expect(textOut).toContain('个税 ¥4.50（已退回） · 未到账')
    expect(wrapper.find('.is-failed').text()).toBe('打款失败并退款')
    expect(wrapper.find('b').exists()).toBe(false)
  })
})

describe('the ledger row detail', () => {
  it('draws the change and both balances as bean amounts with the bean mark', async () => {
    vi.spyOn(walletRepository, 'loadBalanceLogDetail').mockRejectedValue(new Error('offline'))
    const item = mapBalanceLog({ id: '7', changeAmount: '-88.50', beforeBalance: '100.00', afterBalance: '11.50', bizType: 'ORDER_PAY', createTime: '2026-05-01 10:00:00' })
    const wrapper = mount(WalletLogDetailDialog, { props: { item }, attachTo: document.body })
    await flushPromises()
    const amount = document.querySelector('.log-detail__amount')!
    expect(amount.querySelector('img[alt="金豆"]')).not.toBeNull()
    expect(amount.textContent?.replace(/\s/g, '')).toBe('-88.50')
    const balances = [...document.querySelectorAll('.wallet-rows dd')].filter((dd) => dd.querySelector('img[alt="金豆"]'))
    expect(balances.map((dd) => dd.textContent?.replace(/\s/g, ''))).toEqual(['100.00', '11.50'])
    wrapper.unmount()
  })
})
