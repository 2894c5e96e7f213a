// @vitest-environment node
// The provider desk, contracts, deposits and onboarding clients against the stand-in: stale versions are
// refused, a renewal, a refund or an application retried after a lost answer happens once, and a deposit
// payment books exactly once with its excess in the income account.
import { beforeEach, describe, expect, it } from 'vitest'
import { useStandinForTests } from './testing'
import { storage, StorageKeys } from '../ui/core/storage'
import { isOutcomeUnknown } from '../ui/core/envelope'
import { providerRepository } from '../ui/market/desk/providerRepository'
import { badgeRepository } from '../ui/community/badges/badgeRepository'
import { providerContractRepository } from '../ui/market/desk/providerContractRepository'
import { amountDueCents, depositPaidText } from '../ui/market/desk/contractRecords'
import { canEdit, statusChip } from '../ui/market/desk/deskRules'
import { onboardingRepository } from '../ui/market/onboarding/onboardingRepository'

const lab = useStandinForTests()
const control = lab.control
const DEMO1 = '1790000000000000001'
const DEMO2 = '1790000000000000002'

async function signIn(userId: string): Promise<void> {
  await lab.storeSession(userId)
  storage.set(StorageKeys.activeUserId, userId)
}

async function failure(run: () => Promise<unknown>): Promise<unknown> {
  try {
    await run()
  } catch (error) {
    return error
  }
  throw new Error('expected a failure')
}

beforeEach(async () => {
  await control('reset')
  providerContractRepository.resetRequestIds()
  onboardingRepository.resetRequestIds()
})

describe('provider console', () => {
  it('reads demo 2 and refuses a stale version with the server message', async () => {
    await signIn(DEMO2)
    const console = await providerRepository.mine()
    expect(console.authorizations).toHaveLength(3)
    expect(console.packages).toHaveLength(8)
    expect(canEdit(console)).toBe(true)
    await providerRepository.saveAcceptStatus('INSTANT', console.profile!.version)
    const stale = await failure(() => providerRepository.saveAcceptStatus('BUSY', console.profile!.version))
    expect((stale as Error).message).toBe('数据已被更新，请刷新后重试')
    expect(statusChip(await providerRepository.mine())).toEqual({ text: '秒接单', tone: 'success' })
  })

  it('answers 4293 for a locked package and reads the expired console as not writable', async () => {
    await signIn(DEMO2)
    const error = (await failure(() => providerRepository.savePackageListing({ authorizationId: '5001', packageTemplateId: '9003', listed: true }))) as { code: number }
    expect(error.code).toBe(4293)
    await control('provider-console', { variant: 'expired' })
    const console = await providerRepository.mine()
    expect(canEdit(console)).toBe(false)
    expect(statusChip(console).text).toBe('合同到期')
    await providerRepository.saveHomeListVisible(false, console.profile!.version)
    expect((await providerRepository.mine()).profile!.homeListVisible).toBe(false)
  })

  it('builds the badge wall and the certified avatar pictures', async () => {
    await signIn(DEMO2)
    const console = await providerRepository.mine()
    const wall = await badgeRepository.wall(console)
    expect(wall.map((badge) => [badge.name, badge.earned, badge.pending])).toEqual([
      ['金牌大神', true, false],
      ['头像本人', false, false],
      ['夜间守护', false, true],
      ['金牌教练', false, false],
      ['段位认证', false, false],
      ['金牌陪玩', false, false],
    ])
    const images = await providerRepository.certifiedAvatarImages()
    expect(images).toHaveLength(1)
    expect(images[0].ossId).toBe('2064607111729684481')
  })
})

describe('renewal and refund', () => {
  it('a renewal whose answer is lost, asked again, is one renewal with the same request id', async () => {
    await signIn(DEMO2)
    await control('lose-answer', { path: '/app/provider/contract/renewal-request' })
    const lost = await failure(() => providerContractRepository.requestRenewal('C1'))
    expect(isOutcomeUnknown(lost)).toBe(true)
    const id = await providerContractRepository.requestRenewal('C1')
    expect(id).toBe('812')
    const requests = await control<{ body: { requestId: string } }[]>('requests', { path: '/app/provider/contract/renewal-request' })
    expect(requests).toHaveLength(2)
    expect(requests[0].body.requestId).toBe(requests[1].body.requestId)
    expect(requests[0].body.requestId).toMatch(/^\d{16}$/)
    const state = await control<{ contracts: { contractType: string }[] }>('provider-state')
    expect(state.contracts.filter((c) => c.contractType === 'RENEWAL')).toHaveLength(2)
    const signing = await providerContractRepository.renewalSigningContract()
    expect(signing).toMatchObject({ id: '812', status: 'REQUESTED', version: 0 })
    await providerContractRepository.submitRenewalApplicantCopy('812', ['9001'], 0)
    expect((await failure(() => providerContractRepository.submitRenewalApplicantCopy('812', ['9001'], 0)) as Error).message).toBe('数据已被更新，请刷新后重试')
  })

  it('a refused refund keeps its request id; the same reason after success takes a new one', async () => {
    await signIn(DEMO2)
    await failure(() => providerContractRepository.applyDepositRefund('C1'))
    await failure(() => providerContractRepository.applyDepositRefund('C1'))
    await failure(() => providerContractRepository.applyDepositRefund('C1', '不再接单'))
    const requests = await control<{ body: { requestId: string } }[]>('requests', { path: '/app/provider/contracts/C1/deposit/refund' })
    expect(requests[0].body.requestId).toBe(requests[1].body.requestId)
    expect(requests[2].body.requestId).not.toBe(requests[0].body.requestId)
  })
})

describe('deposit payment', () => {
  it('C1 asks for ¥30.50; a paid order with 50 yuan excess books once and says so', async () => {
    await signIn(DEMO2)
    const deposit = await providerContractRepository.contractDeposit('C1')
    expect(amountDueCents(deposit)).toBe(3050)
    const channels = await providerContractRepository.depositPayChannels()
    expect(channels.map((c) => c.code)).toEqual(['wechat', 'alipay'])
    const order = await providerContractRepository.createDepositPayOrder('C1', 'alipay', '123456')
    expect(order).toMatchObject({ paymentRequired: true, amountCents: 3050 })
    expect(order.qrCode).not.toBe('')
    await control('pay-order', { orderNo: order.orderNo, status: 'paid', excessCents: 2000 })
    await control('pay-order', { orderNo: order.orderNo, status: 'paid', excessCents: 2000 })
    const paid = await providerContractRepository.waitForDepositPayment(order.orderNo, { intervalMs: 10 })
    expect(paid).toMatchObject({ status: 'paid', appliedCents: 1050, excessCents: 2000 })
    expect(depositPaidText(paid.excessCents)).toBe('保证金已缴纳，其中 ¥20.00 已无需缴纳，退回收益账户')
    const audit = await control<{ balanced: boolean; balances: Record<string, number> }>('money-audit')
    expect(audit.balanced).toBe(true)
    expect(audit.balances['deposit:C1']).toBe(1050)
    expect(amountDueCents(await providerContractRepository.contractDeposit('C1'))).toBe(2000)
  })

  it('a pay order whose answer is lost is answered again to the retry, never made twice', async () => {
    await signIn(DEMO2)
    await control('lose-answer', { path: '/app/provider/contracts/C1/deposit/pay-orders' })
    expect(isOutcomeUnknown(await failure(() => providerContractRepository.createDepositPayOrder('C1', 'alipay', '123456')))).toBe(true)
    const order = await providerContractRepository.createDepositPayOrder('C1', 'alipay', '123456')
    const orders = await control<{ orderNo: string }[]>('pay-orders', { userId: DEMO2, kind: 'deposit' })
    expect(orders.map((item) => item.orderNo)).toEqual([order.orderNo])
  })

  it('refuses a wrong fund password and answers paymentRequired false when told to', async () => {
    await signIn(DEMO2)
    expect((await failure(() => providerContractRepository.createDepositPayOrder('C1', 'alipay', '000000')) as Error).message).toBe('资金密码错误')
    await control('provider-deposit-mode', { mode: 'none' })
    expect((await providerContractRepository.createDepositPayOrder('C1', 'wechat', '123456')).paymentRequired).toBe(false)
  })
})

describe('onboarding', () => {
  it('demo 1 is eligible; an application whose answer is lost is made once', async () => {
    await signIn(DEMO1)
    expect(await onboardingRepository.mine()).toBeNull()
    expect(await onboardingRepository.eligibility()).toMatchObject({ allowed: true, realNameVerified: true, walletActive: true })
    const games = await onboardingRepository.games()
    expect(games.find((g) => g.id === '104')?.serviceTypes).toEqual(['COMPANION'])
    await control('lose-answer', { path: '/app/provider/onboarding/apply' })
    const intents = [{ gameId: '101', serviceType: 'COMPANION', zoneIds: ['1011'] }]
    expect(isOutcomeUnknown(await failure(() => onboardingRepository.apply(intents, true)))).toBe(true)
    const application = await onboardingRepository.apply(intents, true)
    expect(application.status).toBe('WAITING_ASSIGNMENT')
    const requests = await control<{ body: { requestId: string } }[]>('requests', { path: '/app/provider/onboarding/apply' })
    expect(new Set(requests.map((r) => r.body.requestId)).size).toBe(1)
    const progress = await onboardingRepository.progress()
    expect(progress).toHaveLength(1)
    await onboardingRepository.cancel(application.version)
    expect((await onboardingRepository.mine())?.status).toBe('CANCELLED')
    // The application went through: the same content applied again is a new request.
    await onboardingRepository.apply(intents, true)
    const all = await control<{ body: { requestId: string } }[]>('requests', { path: '/app/provider/onboarding/apply' })
    expect(all).toHaveLength(3)
    expect(all[2].body.requestId).not.toBe(all[0].body.requestId)
  })

  it('leads an application through its contract, the copies and the deposit to an opened provider', async () => {
    await signIn(DEMO1)
    await onboardingRepository.apply([{ gameId: '101', serviceType: 'COMPANION', zoneIds: ['1011'] }], true)
    expect(await onboardingRepository.signingContract()).toBeNull()
    await control('onboarding-status', { phone: '13800000001', status: 'CONTRACT_PENDING', hr: true })
    const contract = (await onboardingRepository.signingContract())!
    expect(contract).toMatchObject({ status: 'DRAFT', applicantAttachmentOssIds: [] })
    expect(contract.staffAttachmentUrls).toHaveLength(1)
    const stale = await failure(() => onboardingRepository.submitApplicantContract(contract.id, ['oss-1'], contract.version + 1))
    expect((stale as Error).message).toBe('合同已更新，请刷新后重试')
    await onboardingRepository.submitApplicantContract(contract.id, ['oss-1'], contract.version)
    expect((await onboardingRepository.mine())?.status).toBe('REVIEW_PENDING')
    expect((await onboardingRepository.signingContract())?.applicantAttachmentOssIds).toEqual(['oss-1'])

    await control('onboarding-status', { phone: '13800000001', status: 'DEPOSIT_PENDING' })
    const deposit = await onboardingRepository.contractDeposit(contract.contractNo)
    expect(deposit).toMatchObject({ canPay: true })
    expect(amountDueCents(deposit)).toBe(50_000)
    const order = await providerContractRepository.createDepositPayOrder(contract.contractNo, 'alipay', '123456')
    expect((await onboardingRepository.mine())?.status).toBe('DEPOSIT_PENDING')
    await control('pay-order', { orderNo: order.orderNo, status: 'paid' })
    expect((await onboardingRepository.mine())?.status).toBe('APPROVED')
    expect((await onboardingRepository.signingContract())).toBeNull()
    const audit = await control<{ balanced: boolean; balances: Record<string, number> }>('money-audit')
    expect(audit.balanced).toBe(true)
    expect(audit.balances[`deposit:${contract.contractNo}`]).toBe(50_000)
  })

  it('reads the agreement page and refuses demo 2, who may not apply', async () => {
    await signIn(DEMO2)
    const page = await onboardingRepository.legalContent('provider_deposit_rules', '保证金与结算规则')
    expect(page).toMatchObject({ title: '保证金规则' })
    expect((await failure(() => onboardingRepository.apply([{ gameId: '101', serviceType: 'COACHING', zoneIds: [] }], true)) as Error).message).toBe('当前暂不能提交大神申请')
  })
})
