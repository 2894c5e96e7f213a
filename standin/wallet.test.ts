// @vitest-environment node
// The wallet and membership client against the stand-in: the ledger balances after every operation, a
// repeated request id never books twice, a lost answer leaves the money booked exactly once.
import { beforeEach, describe, expect, it } from 'vitest'
import { useStandinForTests } from './testing'
import { cumulativeTax } from './routes/wallet'
import { isOutcomeUnknown } from '../ui/core/envelope'
import { storage, StorageKeys } from '../ui/core/storage'
import { walletRepository } from '../ui/wallet/walletRepository'
import { membershipService } from '../ui/wallet/membership'

const lab = useStandinForTests()
const control = lab.control
const DEMO1 = '1790000000000000001'
const DEMO2 = '1790000000000000002'

async function signIn(userId: string): Promise<void> {
  await lab.storeSession(userId)
  storage.set(StorageKeys.activeUserId, userId)
}

async function audit(): Promise<{ balanced: boolean; balances: Record<string, number> }> {
  return control('money-audit')
}

beforeEach(async () => {
  await control('reset')
})

describe('stand-in wallet', () => {
  it('seeds the demo accounts as opening entries that sum to zero', async () => {
    await signIn(DEMO1)
    const status = await walletRepository.status()
    expect(status).toMatchObject({ state: 'active', balanceCents: 128850, fundPasswordSet: true })
    const logs = await walletRepository.loadBalanceLogs({ page: 1, filter: { range: 'all', type: 'all', showProviderTypes: false } })
    expect(logs.total).toBeGreaterThanOrEqual(30)
    expect(logs.rows[0].afterCents).toBe(128850)
    expect(new Set(logs.rows.map((row) => row.bizType)).size).toBeGreaterThan(8)
    expect((await walletRepository.loadIncomeSummary()).visible).toBe(false)
    expect((await audit()).balanced).toBe(true)
  })

  it('books a recharge once, however often the order is reported paid', async () => {
    await signIn(DEMO1)
    const order = await walletRepository.createRecharge({ amountCents: 1234, channel: 'alipay', requestId: 'rc-0' })
    expect(order).toMatchObject({ amountCents: 1234, status: 'pending' })
    await control('pay-order', { orderNo: order.orderNo, status: 'paid' })
    await control('pay-order', { orderNo: order.orderNo, status: 'PAID' })
    await control('pay-order', { orderNo: order.orderNo, status: 'closed' })
    expect((await walletRepository.loadRechargeOrder(order.orderNo)).status).toBe('PAID')
    expect((await walletRepository.status()).balanceCents).toBe(128850 + 1234)
    expect((await audit()).balanced).toBe(true)
  })

  it('answers a recharge retried under its request id with the pay order already made', async () => {
    await signIn(DEMO1)
    const pending = async () => (await control<{ payStatus: string }[]>('pay-orders', { userId: DEMO1, kind: 'recharge' })).filter((o) => o.payStatus === 'pending').length
    const before = await pending()
    const input = { amountCents: 5000, channel: 'wechat', requestId: 'rc-1' }
    await control('lose-answer', { path: '/app/wallet/recharge/create' })
    expect(isOutcomeUnknown(await walletRepository.createRecharge(input).catch((error: unknown) => error))).toBe(true)
    const retried = await walletRepository.createRecharge(input)
    expect(await walletRepository.createRecharge(input)).toEqual(retried)
    expect(await pending()).toBe(before + 1)
    await expect(walletRepository.createRecharge({ ...input, amountCents: 6000 })).rejects.toThrow('请求编号已用于其他操作')
  })

  it('previews fee and cumulative tax in cents and files a withdrawal once per request id', async () => {
    await signIn(DEMO2)
    const preview = await walletRepository.previewWithdraw(10000)
    // 30,000.00 before plus 100.00: revenue 24,080.00, less 15,000.00, 3 % = 272.40, 270.00 withheld before.
    expect(preview).toMatchObject({ amountCents: 10000, feeCents: 200, taxCents: 240, actualCents: 9560, taxMethod: 'LABOR_CUMULATIVE' })
    expect(JSON.parse(preview.taxDetail ?? '{}')).toMatchObject({ rateBp: 300, withheldBeforeCents: 27000, cumulativeTaxCents: 27240 })
    const [card] = await walletRepository.loadPayoutAccounts()
    const before = (await walletRepository.loadWithdrawRecords(1)).total
    const input = { amountCents: 10000, payoutAccountId: card.id, fundPassword: '123456', taxNoticeAccepted: true, requestId: 'wd-1' }
    await control('lose-answer', { path: '/app/wallet/withdraw/apply' })
    const lost = await walletRepository.applyWithdraw(input).catch((error: unknown) => error)
    expect(isOutcomeUnknown(lost)).toBe(true)
    await walletRepository.applyWithdraw(input)
    expect((await walletRepository.loadWithdrawRecords(1)).total).toBe(before + 1)
    await expect(walletRepository.applyWithdraw({ ...input, amountCents: 20000 })).rejects.toThrow('请求编号已用于其他操作')
    expect((await audit()).balanced).toBe(true)
  })

  it('refuses a wrong fund password without remembering the id', async () => {
    await signIn(DEMO2)
    const input = { amountCents: 5000, requestId: 'tr-1', fundPassword: '000000' }
    await expect(walletRepository.transferIncomeToConsumption(input)).rejects.toThrow('资金密码错误')
    await walletRepository.transferIncomeToConsumption({ ...input, fundPassword: '123456' })
    await walletRepository.transferIncomeToConsumption({ ...input, fundPassword: '123456' })
    expect((await walletRepository.status()).balanceCents).toBe(52000 + 5000)
  })

  it('pays a bean membership once although the pay answer was lost', async () => {
    await signIn(DEMO1)
    const config = await membershipService.load()
    expect(config.levels).toHaveLength(7)
    expect(config.channels.map((channel) => channel.code)).toEqual(['wechat', 'alipay', 'balance'])
    const order = await membershipService.createOrder({ planId: 'p1m', channel: 'balance', requestId: 'm-1' })
    expect(order.amountCents).toBe(1990)
    await control('lose-answer', { path: '/app/member/pay/order/balance' })
    await expect(membershipService.payByBalance({ orderNo: order.orderNo, fundPassword: '123456' })).rejects.toMatchObject({ outcomeUnknown: true })
    expect((await membershipService.loadOrder(order.orderNo)).status).toBe('paid')
    await membershipService.payByBalance({ orderNo: order.orderNo, fundPassword: '123456' })
    expect((await walletRepository.status()).balanceCents).toBe(128850 - 1990)
    expect((await audit()).balanced).toBe(true)
  })

  it('answers an unreadable balance as it was set', async () => {
    await signIn(DEMO1)
    await control('wallet-set', { userId: DEMO1, balanceText: '12.345' })
    expect((await walletRepository.status()).balanceCents).toBeNull()
  })
})

describe('cumulative labour-income tax', () => {
  it.each([
    // income, months, withheld before → this withdrawal's tax
    [1_000_000, 1, 0, 9_000],
    [3_000_000, 3, 0, 27_000],
    [3_010_000, 3, 27_000, 240],
    [20_000_000, 2, 0, 1_308_000],
  ])('income %i over %i months, %i withheld: %i', (income, months, withheld, tax) => {
    expect(cumulativeTax(income, months, withheld).taxCents).toBe(tax)
  })
})
