// Wallet endpoints of the stand-in: status and opening, real-name verification, the consumption ledger,
// bean recharge by pay order, the income account with withdrawal (fee and cumulative labour-income tax
// in cents), transfer to the consumption account and the bank card. All money books through the ledger.
import { ApiPath } from '../../ui/core/apiPath'
import { fail, ok, page, type RouteContext, type StandinApi } from '../api'
import { consumptionAccount, incomeAccount, inflightAccount, Ledger, ledgerOf, OUTSIDE, PLATFORM, yuanText, type LedgerEntry } from '../ledger'
import { readFixture, type StandinState, type StandinUser } from '../state'

interface WalletRecord {
  walletEnabled: boolean
  walletStatus: string
  kycStatus: string
  kycPhotoRequired: boolean
  realName: string
  rejectReason: string
  /** A balance text shown instead of the ledger's (to test unreadable answers). */
  balanceText?: string
}

interface FlowRow {
  id: string
  bizType: string
  title: string
  changeCents: number
  createTime: string
  releaseTime: string | null
}

interface WithdrawalRow {
  id: string
  withdrawNo: string
  amountCents: number
  feeCents: number
  actualCents: number
  taxCents: number
  taxableCents: number
  exemptCents: number
  taxMethod: string
  taxYear: number
  taxMonth: number
  taxDetail: string
  payoutChannel: string
  payoutAccountNo: string
  payoutBankName: string
  status: string
  rejectReason: string
  thirdTransferNo: string
  applyTime: string
  reviewTime: string | null
  paidTime: string | null
}

interface IncomeRecord {
  identity: string
  taxEnabled: boolean
  taxMethod: string
  taxNoticeText: string
  taxNoticeCheckbox: string
  taxNoticeAccepted: boolean
  transferNoticeText: string
  giftHoldDays: number
  lockedCents: number
  exemptCents: number
  nextReleaseTime: string | null
  cumulative: { months: number; incomeCents: number; withheldCents: number }
  flows: FlowRow[]
  withdrawals: WithdrawalRow[]
}

interface CardRecord {
  id: string
  channel: string
  accountNo: string
  accountName: string
  bankName: string
  bankBranch: string
  isDefault: boolean
  status: string
}

export interface WalletArea {
  wallets: Map<string, WalletRecord>
  incomes: Map<string, IncomeRecord>
  cards: Map<string, CardRecord[]>
  /** Membership seeds the member area reads on its own reset. */
  memberSeeds: Map<string, { vipLevel: number; vipActive: boolean; expireDays: number; firstPurchaseEligible: boolean }>
}

type SeedRow = [string, number, string]
type SeedFlow = [string, number, string, number]

interface SeedAccount {
  wallet: Partial<WalletRecord>
  consumptionCents: number
  ledger: SeedRow[]
  income?: Omit<IncomeRecord, 'flows' | 'withdrawals' | 'nextReleaseTime'> & {
    flows: SeedFlow[]
    withdrawals: { status: string; amountCents: number; feeCents: number; taxCents: number; reason: string }[]
  }
  card?: { accountNo: string; bankName: string; bankBranch: string }
  member?: { vipLevel: number; vipActive: boolean; expireDays: number; firstPurchaseEligible: boolean }
}

interface WalletFixture {
  rules: Record<string, unknown>
  rechargeChannels: { code: string; name: string }[]
  banks: string[]
  accounts: Record<string, SeedAccount>
}

const DAY = 24 * 3600 * 1000
const fixture = readFixture<WalletFixture>('wallet.json')

/** The server's wall time (UTC+8) without a zone. */
export function serverTime(at: number): string {
  return new Date(at + 8 * 3600 * 1000).toISOString().slice(0, 19).replace('T', ' ')
}

const DEFAULT_WALLET: WalletRecord = { walletEnabled: true, walletStatus: '0', kycStatus: '', kycPhotoRequired: false, realName: '', rejectReason: '' }

// ---- Tax: labour income, cumulative withholding (annual brackets, 20 % expense deduction, 5,000 a month) ----

const BRACKETS: [number, number, number][] = [
  [3_600_000, 300, 0],
  [14_400_000, 1000, 252_000],
  [30_000_000, 2000, 1_692_000],
  [42_000_000, 2500, 3_192_000],
  [66_000_000, 3000, 5_292_000],
  [96_000_000, 3500, 8_592_000],
  [Number.MAX_SAFE_INTEGER, 4500, 18_192_000],
]

export function cumulativeTax(incomeCents: number, months: number, withheldBeforeCents: number) {
  const revenueCents = Math.floor((incomeCents * 80) / 100)
  const deductionCents = 500_000 * months
  const taxableCents = Math.max(0, revenueCents - deductionCents)
  const [, rateBp, quickDeductionCents] = BRACKETS.find(([limit]) => taxableCents <= limit) as [number, number, number]
  const cumulativeTaxCents = Math.max(0, Math.floor((taxableCents * rateBp) / 10_000) - quickDeductionCents)
  return {
    revenueCents,
    deductionCents,
    cumulativeTaxableCents: taxableCents,
    rateBp,
    quickDeductionCents,
    cumulativeTaxCents,
    taxCents: Math.max(0, cumulativeTaxCents - withheldBeforeCents),
  }
}

function feeOf(amountCents: number): number {
  const rateBp = 60
  return Math.max(200, Math.ceil((amountCents * rateBp) / 10_000))
}

function textOf(value: unknown): string {
  return typeof value === 'string' ? value.trim() : typeof value === 'number' ? String(value) : ''
}

function bodyOf(ctx: RouteContext): Record<string, unknown> {
  return ctx.body && typeof ctx.body === 'object' && !Array.isArray(ctx.body) ? (ctx.body as Record<string, unknown>) : {}
}

function positiveCents(value: unknown): number | null {
  const n = typeof value === 'number' ? value : typeof value === 'string' && /^\d+$/.test(value.trim()) ? Number(value) : Number.NaN
  return Number.isSafeInteger(n) && n > 0 ? n : null
}

/** Category of a ledger business type, for the ledger filter. */
function categoryOf(bizType: string): string {
  const type = bizType.toLowerCase()
  if (['recharge', 'wallet_recharge', 'income_transfer_in'].includes(type)) return 'recharge'
  if (type.startsWith('wallet_withdraw') || type === 'withdraw') return 'withdraw'
  if (type === 'member_order') return 'member'
  if (type === 'premium_id_purchase') return 'premium_id'
  if (type === 'gift_send') return 'gift_send'
  if (type === 'gift_receive') return 'gift_receive'
  if (type.startsWith('provider_deposit_')) return 'deposit'
  if (type.startsWith('provider_order_') || type === 'provider_dispute_refund') return 'service_order'
  return 'other'
}

function seedArea(state: StandinState, ledger: Ledger): WalletArea {
  const area: WalletArea = { wallets: new Map(), incomes: new Map(), cards: new Map(), memberSeeds: new Map() }
  const now = Date.now()
  for (const [userId, seed] of Object.entries(fixture.accounts)) {
    if (!state.findUser(userId)) continue
    area.wallets.set(userId, { ...DEFAULT_WALLET, ...seed.wallet })
    // The ledger rows, oldest first, end at the seeded balance: the first row makes up the difference.
    const rest = seed.ledger.slice(1).reduce((sum, [, cents]) => sum + cents, 0)
    const rows: SeedRow[] = [[seed.ledger[0][0], seed.consumptionCents - rest, seed.ledger[0][2]], ...seed.ledger.slice(1)]
    rows.forEach(([bizType, cents, remark], index) => {
      const at = now - (rows.length - index) * 1.7 * DAY
      const bizId = `B${userId.slice(-4)}${String(index + 1).padStart(4, '0')}`
      const outside = bizType.includes('recharge') || bizType.startsWith('iap') ? OUTSIDE : PLATFORM
      if (cents > 0) ledger.move(outside, consumptionAccount(userId), cents, { bizType, bizId, remark, at })
      else if (cents < 0) ledger.move(consumptionAccount(userId), outside, -cents, { bizType, bizId, remark, at })
    })
    if (seed.income) {
      const { flows, withdrawals, ...income } = seed.income
      const record: IncomeRecord = { ...income, nextReleaseTime: null, flows: [], withdrawals: [] }
      flows.forEach(([bizType, cents, title, lockDays], index) => {
        const at = now - (flows.length - index) * 3 * DAY
        ledger.move(OUTSIDE, incomeAccount(userId), cents, { bizType, remark: title, at })
        const release = lockDays > 0 ? now + lockDays * DAY : null
        if (release) record.nextReleaseTime = serverTime(release)
        record.flows.unshift({ id: `IF${userId.slice(-4)}${index + 1}`, bizType, title, changeCents: cents, createTime: serverTime(at), releaseTime: release ? serverTime(release) : null })
      })
      withdrawals.forEach((item, index) => {
        const at = now - (withdrawals.length - index) * 5 * DAY
        const withdrawNo = `WD${userId.slice(-4)}${String(index + 1).padStart(4, '0')}`
        // Open withdrawals hold their money in flight; settled ones left the platform long ago.
        if (item.status === '0' || item.status === '1') ledger.open(inflightAccount(`withdraw:${withdrawNo}`), item.amountCents, { bizType: 'income_withdraw_freeze', at })
        const date = new Date(at + 8 * 3600 * 1000)
        record.withdrawals.unshift({
          id: String(7_000 + index),
          withdrawNo,
          amountCents: item.amountCents,
          feeCents: item.feeCents,
          taxCents: item.taxCents,
          actualCents: item.amountCents - item.feeCents - item.taxCents,
          taxableCents: item.amountCents,
          exemptCents: 0,
          taxMethod: 'LABOR_CUMULATIVE',
          taxYear: date.getUTCFullYear(),
          taxMonth: date.getUTCMonth() + 1,
          taxDetail: JSON.stringify({ method: 'LABOR_CUMULATIVE', year: date.getUTCFullYear(), month: date.getUTCMonth() + 1, months: 2, taxableCents: item.amountCents, taxCents: item.taxCents }),
          payoutChannel: 'bank',
          payoutAccountNo: seed.card?.accountNo ?? '',
          payoutBankName: seed.card?.bankName ?? '',
          status: item.status,
          rejectReason: item.reason,
          thirdTransferNo: item.status === '2' ? `TT${withdrawNo}` : '',
          applyTime: serverTime(at),
          reviewTime: item.status === '0' ? null : serverTime(at + 3600_000),
          paidTime: item.status === '2' ? serverTime(at + 2 * 3600_000) : null,
        })
      })
      area.incomes.set(userId, record)
    }
    if (seed.card) {
      area.cards.set(userId, [
        { id: `PA${userId.slice(-4)}`, channel: 'bank', accountNo: seed.card.accountNo, accountName: seed.wallet.realName ?? '', bankName: seed.card.bankName, bankBranch: seed.card.bankBranch, isDefault: true, status: '0' },
      ])
    }
    if (seed.member) area.memberSeeds.set(userId, { ...seed.member })
  }
  return area
}

export function walletArea(state: StandinState): WalletArea {
  let area = state.areas.get('wallet') as WalletArea | undefined
  if (!area) {
    const ledger = new Ledger()
    state.services.set('ledger', ledger)
    area = seedArea(state, ledger)
    state.areas.set('wallet', area)
  }
  return area
}

function ledgerRow(entry: LedgerEntry, account: string) {
  const incoming = entry.to === account
  const change = incoming ? entry.cents : -entry.cents
  const after = incoming ? entry.toAfter : entry.fromAfter
  return {
    id: entry.id,
    changeAmount: yuanText(change),
    beforeBalance: yuanText(after - change),
    afterBalance: yuanText(after),
    bizType: entry.bizType,
    bizId: entry.bizId,
    remark: entry.remark,
    title: entry.title,
    createTime: serverTime(entry.at),
  }
}

export function register(api: StandinApi): void {
  const { state } = api
  walletArea(state)
  state.onReset('wallet', () => {
    state.areas.delete('wallet')
    walletArea(state)
  })

  const userOf = (ctx: RouteContext) => ctx.user as StandinUser
  const area = () => walletArea(state)
  const ledger = () => ledgerOf(state)
  const walletOf = (userId: string): WalletRecord => {
    let record = area().wallets.get(userId)
    if (!record) {
      record = { ...DEFAULT_WALLET }
      area().wallets.set(userId, record)
    }
    return record
  }
  const hasFundPassword = (user: StandinUser) => typeof user.fundPassword === 'string' && user.fundPassword !== ''
  const fundPasswordProblem = (user: StandinUser, input: Record<string, unknown>) => {
    if (!hasFundPassword(user)) return fail(500, '请先设置资金密码')
    return textOf(input.fundPassword) === user.fundPassword ? null : fail(500, '资金密码错误')
  }

  function statusOf(user: StandinUser) {
    const wallet = walletOf(user.id)
    return {
      walletEnabled: wallet.walletEnabled,
      walletStatus: wallet.walletStatus,
      balance: wallet.balanceText ?? yuanText(ledger().balance(consumptionAccount(user.id))),
      fundPasswordSet: hasFundPassword(user),
      realName: wallet.realName,
      rejectReason: wallet.rejectReason,
      configVersion: 1,
      kycStatus: wallet.kycStatus,
      kycPhotoRequired: wallet.kycPhotoRequired,
    }
  }

  // The user record carries the balance and wallet state too (GET /app/user/getInfo).
  state.services.set('walletUserInfo', (user: StandinUser) => {
    const status = statusOf(user)
    return { balance: status.balance, walletStatus: status.walletStatus }
  })

  api.route('GET', ApiPath.appWalletStatus, (ctx) => ok(statusOf(userOf(ctx))), { auth: true })

  api.route(
    'POST',
    ApiPath.appWalletOpen,
    (ctx) => {
      const wallet = walletOf(userOf(ctx).id)
      if (!wallet.walletEnabled) return fail(500, '钱包功能暂未开放')
      if (wallet.walletStatus === '0' || wallet.walletStatus === '') wallet.walletStatus = '1'
      return ok(undefined, '钱包已开通')
    },
    { auth: true },
  )

  api.route(
    'POST',
    ApiPath.appWalletKycSubmit,
    (ctx) => {
      const user = userOf(ctx)
      const wallet = walletOf(user.id)
      const input = bodyOf(ctx)
      const name = textOf(input.realName)
      const idCard = textOf(input.idCard).toUpperCase()
      if (!hasFundPassword(user)) return fail(500, '请先设置资金密码')
      if (!name || !/^\d{17}[\dX]$/.test(idCard)) return fail(400, '姓名或身份证号格式不正确')
      wallet.realName = name
      wallet.kycStatus = '1'
      wallet.walletStatus = '3'
      return ok({ status: '1', message: '实名认证已通过' })
    },
    { auth: true },
  )

  // ---- Ledger ----

  api.route(
    'GET',
    ApiPath.appWalletBalanceLogs,
    (ctx) => {
      const account = consumptionAccount(userOf(ctx).id)
      const pageNum = Math.max(1, Number(ctx.query.get('pageNum') ?? 1) || 1)
      const pageSize = Math.min(100, Math.max(1, Number(ctx.query.get('pageSize') ?? 20) || 20))
      const direction = ctx.query.get('direction')
      const category = ctx.query.get('category')
      const begin = ctx.query.get('beginTime')
      const rows = ledger()
        .entries.filter((entry) => entry.from === account || entry.to === account)
        .filter((entry) => (direction === 'in' ? entry.to === account : direction === 'out' ? entry.from === account : true))
        .filter((entry) => !category || categoryOf(entry.bizType) === category)
        .filter((entry) => !begin || serverTime(entry.at) >= begin)
        .reverse()
      return page(
        rows.slice((pageNum - 1) * pageSize, pageNum * pageSize).map((entry) => ledgerRow(entry, account)),
        rows.length,
      )
    },
    { auth: true },
  )

  api.route(
    'GET',
    `${ApiPath.appWalletBalanceLogs}/:id`,
    (ctx) => {
      const account = consumptionAccount(userOf(ctx).id)
      const entry = ledger().entries.find((item) => item.id === ctx.params.id && (item.from === account || item.to === account))
      if (!entry) return fail(404, '流水不存在')
      const fields = entry.bizType.startsWith('provider_order_') ? [{ label: '订单号', value: entry.bizId, copyable: true }] : []
      return ok({ log: ledgerRow(entry, account), imageUrl: null, counterpart: null, fields })
    },
    { auth: true },
  )

  // ---- Recharge ----

  api.route('GET', ApiPath.appWalletRechargeChannels, () => ok(fixture.rechargeChannels), { auth: true })
  api.route('GET', ApiPath.appWalletRules, () => ok(fixture.rules), { auth: true })

  api.route(
    'POST',
    ApiPath.appWalletRechargeCreate,
    (ctx) => {
      const user = userOf(ctx)
      const input = bodyOf(ctx)
      const amount = positiveCents(input.amountCents)
      const channel = textOf(input.payChannel)
      if (amount === null) return fail(400, '充值金额不正确')
      if (amount < Number(fixture.rules.rechargeMinCents) || amount > Number(fixture.rules.rechargeMaxCents)) return fail(400, '充值金额超出单笔限额')
      if (!fixture.rechargeChannels.some((item) => item.code === channel)) return fail(400, '不支持的充值通道')
      if (walletOf(user.id).walletStatus !== '3') return fail(500, '钱包未开通')
      // A retry under the same request id answers the pay order already made, never a second one.
      return ledger().once(user.id, textOf(input.requestId), { path: ctx.path, ...input }, () => {
        const orderNo = ledger().nextId('RC')
        const order = ledger().addPayOrder({
          orderNo,
          userId: user.id,
          kind: 'recharge',
          payChannel: channel,
          amountCents: amount,
          qrCode: `https://pay.orvane.test/qr/${orderNo}`,
          payPageUrl: '',
          onPaid: (paid) => {
            ledger().move(OUTSIDE, consumptionAccount(paid.userId), paid.amountCents, { bizType: 'wallet_recharge', bizId: paid.orderNo, remark: channel === 'alipay' ? '支付宝充值' : '微信充值' })
          },
        })
        return { applied: true, answer: ok(payOrderAnswer(order)) }
      })
    },
    { auth: true },
  )

  api.route(
    'GET',
    `${ApiPath.appWalletRecharge}/:orderNo`,
    (ctx) => {
      const order = ledger().payOrders.get(ctx.params.orderNo)
      if (!order || order.userId !== userOf(ctx).id || order.kind !== 'recharge') return fail(404, '充值订单不存在')
      return ok(payOrderAnswer(order))
    },
    { auth: true },
  )

  // ---- Payout accounts ----

  api.route('GET', ApiPath.appWalletPayoutAccounts, (ctx) => ok(area().cards.get(userOf(ctx).id) ?? []), { auth: true })
  api.route('GET', ApiPath.appWalletPayoutBanks, () => ok(fixture.banks), { auth: true })

  api.route(
    'POST',
    ApiPath.appWalletPayoutAccounts,
    (ctx) => {
      const user = userOf(ctx)
      const input = bodyOf(ctx)
      const problem = fundPasswordProblem(user, input)
      if (problem) return problem
      const accountNo = textOf(input.accountNo)
      const bankName = textOf(input.bankName)
      const wallet = walletOf(user.id)
      if (!/^\d{15,19}$/.test(accountNo)) return fail(400, '银行卡号格式不正确')
      if (!bankName || bankName.length > 64) return fail(400, '请填写开户银行')
      if (!wallet.realName || textOf(input.accountName) !== wallet.realName) return fail(400, '持卡人须与实名认证姓名一致')
      area().cards.set(user.id, [
        { id: ledger().nextId('PA'), channel: 'bank', accountNo, accountName: wallet.realName, bankName, bankBranch: textOf(input.bankBranch).slice(0, 128), isDefault: true, status: '0' },
      ])
      return ok(undefined, '银行卡已保存')
    },
    { auth: true },
  )

  // ---- Income account ----

  function incomeSummary(userId: string) {
    const income = area().incomes.get(userId)
    if (!income) return { visible: false }
    const total = ledger().balance(incomeAccount(userId))
    const exempt = Math.min(income.exemptCents, total)
    return {
      visible: true,
      identity: income.identity,
      totalCents: total,
      taxableCents: total - exempt,
      exemptCents: exempt,
      withdrawableCents: Math.max(0, total - income.lockedCents),
      lockedCents: income.lockedCents,
      taxEnabled: income.taxEnabled,
      taxMethod: income.taxMethod,
      withdrawing: income.withdrawals.some((item) => item.status === '0' || item.status === '1'),
      nextReleaseTime: income.nextReleaseTime,
      giftHoldDays: income.giftHoldDays,
      taxNoticeText: income.taxNoticeText,
      taxNoticeCheckbox: income.taxNoticeCheckbox,
      taxNoticeAccepted: income.taxNoticeAccepted,
      transferNoticeText: income.transferNoticeText,
    }
  }

  api.route('GET', ApiPath.appWalletIncomeSummary, (ctx) => ok(incomeSummary(userOf(ctx).id)), { auth: true })

  function pageOf<T>(ctx: RouteContext, rows: T[]) {
    const pageNum = Math.max(1, Number(ctx.query.get('pageNum') ?? 1) || 1)
    const pageSize = Math.min(100, Math.max(1, Number(ctx.query.get('pageSize') ?? 20) || 20))
    return page(rows.slice((pageNum - 1) * pageSize, pageNum * pageSize), rows.length)
  }

  api.route('GET', ApiPath.appWalletIncomeFlows, (ctx) => pageOf(ctx, area().incomes.get(userOf(ctx).id)?.flows ?? []), { auth: true })
  api.route('GET', ApiPath.appWalletWithdrawPage, (ctx) => pageOf(ctx, area().incomes.get(userOf(ctx).id)?.withdrawals ?? []), { auth: true })

  /** Fee and tax of a withdrawal of `amount` cents; taxable income goes first, the exempt rest is never taxed. */
  function trial(userId: string, income: IncomeRecord, amount: number) {
    const summary = incomeSummary(userId) as { taxableCents: number }
    const taxablePart = Math.min(amount, summary.taxableCents)
    const exemptPart = amount - taxablePart
    const now = new Date(Date.now() + 8 * 3600 * 1000)
    const year = now.getUTCFullYear()
    const month = now.getUTCMonth() + 1
    const withheld = income.taxEnabled && income.taxMethod === 'LABOR_CUMULATIVE'
    const cumulative = income.cumulative
    const tax = cumulativeTax(cumulative.incomeCents + taxablePart, cumulative.months, cumulative.withheldCents)
    const taxCents = withheld ? tax.taxCents : 0
    const feeCents = feeOf(amount)
    const taxDetail = withheld
      ? JSON.stringify({
          method: 'LABOR_CUMULATIVE',
          year,
          month,
          months: cumulative.months,
          taxableCents: taxablePart,
          cumulativeIncomeCents: cumulative.incomeCents + taxablePart,
          cumulativeRevenueCents: tax.revenueCents,
          deductionCents: tax.deductionCents,
          cumulativeTaxableCents: tax.cumulativeTaxableCents,
          rateBp: tax.rateBp,
          quickDeductionCents: tax.quickDeductionCents,
          cumulativeTaxCents: tax.cumulativeTaxCents,
          withheldBeforeCents: cumulative.withheldCents,
          taxCents,
        })
      : null
    return {
      amountCents: amount,
      feeCents,
      actualCents: amount - feeCents - taxCents,
      taxCents,
      taxableCents: taxablePart,
      exemptCents: exemptPart,
      taxMethod: income.taxMethod,
      taxDetail,
      year,
      month,
    }
  }

  function withdrawProblem(userId: string, amount: number | null) {
    const income = area().incomes.get(userId)
    if (!income) return { problem: fail(500, '没有收益账户') }
    if (amount === null) return { problem: fail(400, '提现金额不正确') }
    const summary = incomeSummary(userId) as { withdrawableCents: number }
    if (amount > summary.withdrawableCents) return { problem: fail(500, '收益账户余额不足') }
    if (amount < Number(fixture.rules.withdrawMinCents) || amount > Number(fixture.rules.withdrawMaxCents)) return { problem: fail(400, '提现金额超出单笔限额') }
    if (amount <= feeOf(amount)) return { problem: fail(400, '提现金额不足以支付手续费') }
    return { income }
  }

  api.route(
    'GET',
    ApiPath.appWalletWithdrawPreview,
    (ctx) => {
      const userId = userOf(ctx).id
      const amount = positiveCents(ctx.query.get('amountCents'))
      const { problem, income } = withdrawProblem(userId, amount)
      if (problem) return problem
      const { year: _year, month: _month, ...preview } = trial(userId, income as IncomeRecord, amount as number)
      return ok(preview)
    },
    { auth: true },
  )

  api.route(
    'POST',
    ApiPath.appWalletWithdrawApply,
    (ctx) => {
      const user = userOf(ctx)
      const input = bodyOf(ctx)
      return ledger().once(user.id, textOf(input.requestId), input, () => {
        const refuse = (answer: unknown) => ({ applied: false, answer })
        const passwordProblem = fundPasswordProblem(user, input)
        if (passwordProblem) return refuse(passwordProblem)
        const amount = positiveCents(input.amountCents)
        const { problem, income } = withdrawProblem(user.id, amount)
        if (problem) return refuse(problem)
        const record = income as IncomeRecord
        const card = (area().cards.get(user.id) ?? []).find((item) => item.id === textOf(input.payoutAccountId))
        if (!card) return refuse(fail(400, '请选择提现银行卡'))
        if (record.taxNoticeText && !record.taxNoticeAccepted && input.taxNoticeAccepted !== true) return refuse(fail(400, '请先阅读并确认税费说明'))
        if (input.taxNoticeAccepted === true) record.taxNoticeAccepted = true
        const result = trial(user.id, record, amount as number)
        const withdrawNo = ledger().nextId('WD')
        ledger().move(incomeAccount(user.id), inflightAccount(`withdraw:${withdrawNo}`), result.amountCents, { bizType: 'income_withdraw_freeze', bizId: withdrawNo })
        record.exemptCents -= result.exemptCents
        record.cumulative.incomeCents += result.taxableCents
        record.cumulative.withheldCents += result.taxCents
        const now = Date.now()
        record.flows.unshift({ id: ledger().nextId('IF'), bizType: 'income_withdraw_freeze', title: '提现冻结', changeCents: -result.amountCents, createTime: serverTime(now), releaseTime: null })
        record.withdrawals.unshift({
          id: withdrawNo,
          withdrawNo,
          amountCents: result.amountCents,
          feeCents: result.feeCents,
          actualCents: result.actualCents,
          taxCents: result.taxCents,
          taxableCents: result.taxableCents,
          exemptCents: result.exemptCents,
          taxMethod: result.taxMethod,
          taxYear: result.year,
          taxMonth: result.month,
          taxDetail: result.taxDetail ?? '',
          payoutChannel: 'bank',
          payoutAccountNo: card.accountNo,
          payoutBankName: card.bankName,
          status: '0',
          rejectReason: '',
          thirdTransferNo: '',
          applyTime: serverTime(now),
          reviewTime: null,
          paidTime: null,
        })
        return { applied: true, answer: ok({ withdrawNo }, '提现申请已提交') }
      })
    },
    { auth: true },
  )

  api.route(
    'POST',
    ApiPath.appWalletIncomeTransfer,
    (ctx) => {
      const user = userOf(ctx)
      const input = bodyOf(ctx)
      return ledger().once(user.id, textOf(input.requestId), input, () => {
        const refuse = (answer: unknown) => ({ applied: false, answer })
        const passwordProblem = fundPasswordProblem(user, input)
        if (passwordProblem) return refuse(passwordProblem)
        const income = area().incomes.get(user.id)
        const amount = positiveCents(input.amountCents)
        if (!income) return refuse(fail(500, '没有收益账户'))
        if (amount === null) return refuse(fail(400, '转入金额不正确'))
        if (amount > ledger().balance(incomeAccount(user.id))) return refuse(fail(500, '收益账户余额不足'))
        const entry = ledger().move(incomeAccount(user.id), consumptionAccount(user.id), amount, { bizType: 'income_transfer_in', bizId: textOf(input.requestId), remark: '收益账户转入' })
        // Locked gift income may move too: it leaves the lock first.
        const unlocked = Math.max(0, ledger().balance(incomeAccount(user.id)))
        income.lockedCents = Math.min(income.lockedCents, unlocked)
        income.exemptCents = Math.min(income.exemptCents, unlocked)
        income.flows.unshift({ id: ledger().nextId('IF'), bizType: 'income_transfer_out', title: '转入消费账户', changeCents: -amount, createTime: serverTime(entry.at), releaseTime: null })
        return { applied: true, answer: ok(undefined, '已转入消费账户') }
      })
    },
    { auth: true },
  )

  // ---- Controls ----

  /** {orderNo, status, excessCents?}: any pay order turns "paid"/"PAID" (booked once) or "closed". */
  api.control('pay-order', (input) => {
    const pending = ledger().payOrders.get(textOf(input.orderNo))
    if (pending && typeof input.excessCents === 'number') pending.excessCents = input.excessCents
    const order = ledger().settlePayOrder(textOf(input.orderNo), textOf(input.status) || 'paid')
    return payOrderAnswer(order)
  })

  /** The latest pay orders, newest first ({userId?, kind?}). */
  api.control('pay-orders', (input) =>
    [...ledger().payOrders.values()]
      .filter((order) => (!input.userId || order.userId === textOf(input.userId)) && (!input.kind || order.kind === textOf(input.kind)))
      .reverse()
      .map((order) => ({ ...payOrderAnswer(order), kind: order.kind, userId: order.userId })),
  )

  /**
   * {userId, walletEnabled?, walletStatus?, kycStatus?, kycPhotoRequired?, realName?, rejectReason?,
   *  fundPassword? (text, or null for none), balanceCents? (booked against the outside account),
   *  balanceText? (shown as it is, null to drop), incomeCents?, taxNoticeAccepted?, taxNoticeText?}
   */
  api.control('wallet-set', (input) => {
    const userId = textOf(input.userId)
    const user = state.findUser(userId)
    if (!user) throw new Error(`unknown user ${userId}`)
    const wallet = walletOf(userId)
    if (typeof input.walletEnabled === 'boolean') wallet.walletEnabled = input.walletEnabled
    for (const key of ['walletStatus', 'kycStatus', 'realName', 'rejectReason'] as const) if (input[key] !== undefined) wallet[key] = textOf(input[key])
    if (typeof input.kycPhotoRequired === 'boolean') wallet.kycPhotoRequired = input.kycPhotoRequired
    if (input.fundPassword !== undefined) user.fundPassword = input.fundPassword === null ? '' : textOf(input.fundPassword)
    if (input.balanceText === null) delete wallet.balanceText
    else if (input.balanceText !== undefined) wallet.balanceText = String(input.balanceText)
    if (typeof input.balanceCents === 'number') {
      const account = consumptionAccount(userId)
      ledger().open(account, input.balanceCents - ledger().balance(account), { bizType: 'platform_adjust', remark: '余额调整' })
    }
    const income = area().incomes.get(userId)
    if (income) {
      if (typeof input.incomeCents === 'number') {
        const account = incomeAccount(userId)
        ledger().open(account, input.incomeCents - ledger().balance(account), { bizType: 'platform_adjust', remark: '收益调整' })
      }
      if (typeof input.taxNoticeAccepted === 'boolean') income.taxNoticeAccepted = input.taxNoticeAccepted
      if (typeof input.taxNoticeText === 'string') income.taxNoticeText = input.taxNoticeText
    }
    return statusOf(user)
  })

  /** Every balance and whether the entries sum to zero. */
  api.control('money-audit', () => ledger().audit())
}

export function payOrderAnswer(order: { orderNo: string; payChannel: string; amountCents: number; payStatus: string; qrCode: string; payPageUrl: string }) {
  return {
    orderNo: order.orderNo,
    payChannel: order.payChannel,
    amountCents: order.amountCents,
    payStatus: order.payStatus,
    qrCode: order.qrCode,
    payPageUrl: order.payPageUrl,
  }
}
