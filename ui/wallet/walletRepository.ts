// The wallet's REST calls. Every call decodes the envelope with its own fallback text and fails with the
// shared ApiError; a call whose answer never came carries `outcomeUnknown`, so money views reload before
// they let the user try again.
import { ApiError, decodeData, decodeObject, decodePage, type ApiPage } from '@/core/envelope'
import { http } from '@/core/http'
import { abortError, PAY_PLATFORM, requirePayOrder, waitForPaid, type PayOrder, type WaitOptions } from './payOrder'
import { mapKycSubmitResult, mapWalletStatus, type KycSubmitResult, type WalletStatus } from './walletModel'
import { ledgerQuery, mapBalanceLog, mapBalanceLogDetail, type BalanceLog, type BalanceLogDetail, type LedgerFilter } from './ledgerModel'
import { mapPayChannelOption, mapPayoutAccount, mapWalletRules, type PayChannelOption, type PayoutAccount, type WalletRules } from './payoutModel'
import { mapIncomeFlow, mapIncomeSummary, type IncomeFlow, type IncomeSummary } from './incomeModel'
import { mapWithdrawPreview, mapWithdrawRecord, type WithdrawPreview, type WithdrawRecord } from './withdrawModel'
import { asObject, strings } from '@/core/envelope'
import { callApi } from '@/core/apiCall'
import { ApiPath } from '@/core/apiPath'

export const WalletApiPath = {
  status: ApiPath.appWalletStatus,
  open: ApiPath.appWalletOpen,
  kycSubmit: ApiPath.appWalletKycSubmit,
  balanceLogs: ApiPath.appWalletBalanceLogs,
  balanceLogDetail: (id: string) => `${ApiPath.appWalletBalanceLogs}/${encodeURIComponent(id)}`,
  rechargeChannels: ApiPath.appWalletRechargeChannels,
  rechargeCreate: ApiPath.appWalletRechargeCreate,
  rechargeOrder: (orderNo: string) => `${ApiPath.appWalletRecharge}/${encodeURIComponent(orderNo)}`,
  payoutAccounts: ApiPath.appWalletPayoutAccounts,
  payoutBanks: ApiPath.appWalletPayoutBanks,
  rules: ApiPath.appWalletRules,
  withdrawPreview: ApiPath.appWalletWithdrawPreview,
  withdrawApply: ApiPath.appWalletWithdrawApply,
  withdrawPage: ApiPath.appWalletWithdrawPage,
  incomeSummary: ApiPath.appWalletIncomeSummary,
  incomeFlows: ApiPath.appWalletIncomeFlows,
  incomeTransfer: ApiPath.appWalletIncomeTransfer,
} as const

export const WALLET_PAGE_SIZE = 20
const ENCRYPTED = { headers: { isEncrypt: 'true' } }

const call = callApi

const nothing = (fallback: string) => (body: unknown) => {
  decodeData(body, fallback)
}

function listOf<T>(fallback: string, formatError: string, mapper: (record: Record<string, unknown>) => T) {
  return (body: unknown): T[] => {
    const data = decodeData(body, fallback)
    if (!Array.isArray(data)) throw new ApiError(formatError)
    return data.flatMap((item) => {
      const record = asObject(item)
      return record ? [mapper(record)] : []
    })
  }
}

export interface BindBankCardInput {
  accountNo: string
  accountName: string
  bankName: string
  bankBranch: string
  fundPassword: string
}

export interface ApplyWithdrawInput {
  amountCents: number
  payoutAccountId: string
  fundPassword: string
  taxNoticeAccepted: boolean
  requestId: string
}

export const walletRepository = {
  status(): Promise<WalletStatus> {
    const fallback = '获取钱包状态失败'
    return call(fallback, () => http.get(WalletApiPath.status), (body) => decodeObject(body, mapWalletStatus, fallback))
  },

  loadStatus(): Promise<WalletStatus> {
    return walletRepository.status()
  },

  open(): Promise<void> {
    const fallback = '开通钱包失败'
    return call(fallback, () => http.post(WalletApiPath.open, {}), nothing(fallback))
  },

  submitKyc(input: { realName: string; idCard: string; frontStorageId?: string; backStorageId?: string }): Promise<KycSubmitResult> {
    const fallback = '提交实名认证失败'
    const body: Record<string, string> = { realName: input.realName, idCard: input.idCard }
    if (input.frontStorageId) body.idCardFrontOss = input.frontStorageId
    if (input.backStorageId) body.idCardBackOss = input.backStorageId
    return call(fallback, () => http.post(WalletApiPath.kycSubmit, body, ENCRYPTED), (raw) => mapKycSubmitResult(asObject(decodeData(raw, fallback))))
  },

  loadBalanceLogs(input: { page: number; pageSize?: number; filter: LedgerFilter }, now = new Date()): Promise<ApiPage<BalanceLog>> {
    const fallback = '获取钱包流水失败'
    const params = { pageNum: input.page, pageSize: input.pageSize ?? WALLET_PAGE_SIZE, ...ledgerQuery(input.filter, now) }
    return call(fallback, () => http.get(WalletApiPath.balanceLogs, { params }), (body) => decodePage(body, mapBalanceLog, fallback))
  },

  loadBalanceLogDetail(id: string): Promise<BalanceLogDetail> {
    const fallback = '获取流水详情失败'
    return call(fallback, () => http.get(WalletApiPath.balanceLogDetail(id)), (body) => decodeObject(body, mapBalanceLogDetail, fallback))
  },

  loadRechargeChannels(): Promise<PayChannelOption[]> {
    const fallback = '获取充值通道失败'
    return call(
      fallback,
      () => http.get(WalletApiPath.rechargeChannels, { params: { platform: PAY_PLATFORM } }),
      (body) => listOf(fallback, '充值通道格式异常', mapPayChannelOption)(body).filter((channel) => channel.code),
    )
  },

  /** `requestId`: kept for a retry of the same amount and channel, so a lost answer leaves one pay order. */
  createRecharge(input: { amountCents: number; channel: string; requestId: string }): Promise<PayOrder> {
    const fallback = '创建充值订单失败'
    const body = { amountCents: input.amountCents, payChannel: input.channel, platform: PAY_PLATFORM, requestId: input.requestId }
    return call(fallback, () => http.post(WalletApiPath.rechargeCreate, body), (raw) => requirePayOrder(decodeData(raw, fallback), '充值订单格式异常'))
  },

  loadRechargeOrder(orderNo: string): Promise<PayOrder> {
    const fallback = '查询充值结果失败'
    return call(fallback, () => http.get(WalletApiPath.rechargeOrder(orderNo)), (raw) => requirePayOrder(decodeData(raw, fallback), '充值订单格式异常'))
  },

  waitForRecharge(orderNo: string, options: WaitOptions = {}): Promise<PayOrder> {
    return waitForPaid(
      () => walletRepository.loadRechargeOrder(orderNo),
      { statusError: (status) => `充值订单状态异常（${status}）`, timeout: '充值结果确认超时，请稍后刷新钱包', abort: abortError },
      options,
    )
  },

  loadPayoutAccounts(): Promise<PayoutAccount[]> {
    const fallback = '获取收款账户失败'
    return call(fallback, () => http.get(WalletApiPath.payoutAccounts), listOf(fallback, '收款账户格式异常', mapPayoutAccount))
  },

  loadPayoutBanks(): Promise<string[]> {
    const fallback = '获取开户银行失败'
    return call(
      fallback,
      () => http.get(WalletApiPath.payoutBanks),
      (body) => {
        const data = decodeData(body, fallback)
        if (!Array.isArray(data)) throw new ApiError('开户银行格式异常')
        return strings(data)
      },
    )
  },

  bindBankCard(input: BindBankCardInput): Promise<void> {
    const fallback = '保存银行卡失败'
    const body = { channel: 'bank', ...input, isDefault: true }
    return call(fallback, () => http.post(WalletApiPath.payoutAccounts, body), nothing(fallback))
  },

  loadRules(): Promise<WalletRules> {
    const fallback = '获取钱包规则失败'
    return call(fallback, () => http.get(WalletApiPath.rules), (body) => decodeObject(body, mapWalletRules, fallback))
  },

  previewWithdraw(amountCents: number): Promise<WithdrawPreview> {
    const fallback = '提现试算失败'
    return call(fallback, () => http.get(WalletApiPath.withdrawPreview, { params: { amountCents } }), (body) => decodeObject(body, mapWithdrawPreview, fallback))
  },

  /** The request id lets the server drop a repeated application after a lost answer. */
  applyWithdraw(input: ApplyWithdrawInput): Promise<void> {
    const fallback = '提交提现失败'
    const body: Record<string, unknown> = {
      amountCents: input.amountCents,
      payoutAccountId: input.payoutAccountId,
      fundPassword: input.fundPassword,
      requestId: input.requestId,
    }
    if (input.taxNoticeAccepted) body.taxNoticeAccepted = true
    return call(fallback, () => http.post(WalletApiPath.withdrawApply, body), nothing(fallback))
  },

  loadWithdrawRecords(page: number, pageSize = WALLET_PAGE_SIZE): Promise<ApiPage<WithdrawRecord>> {
    const fallback = '获取提现记录失败'
    return call(fallback, () => http.get(WalletApiPath.withdrawPage, { params: { pageNum: page, pageSize } }), (body) => decodePage(body, mapWithdrawRecord, fallback))
  },

  loadIncomeSummary(): Promise<IncomeSummary> {
    const fallback = '获取收益账户失败'
    return call(fallback, () => http.get(WalletApiPath.incomeSummary), (body) => decodeObject(body, mapIncomeSummary, fallback))
  },

  loadIncomeFlows(page: number, pageSize = WALLET_PAGE_SIZE): Promise<ApiPage<IncomeFlow>> {
    const fallback = '获取收益流水失败'
    return call(fallback, () => http.get(WalletApiPath.incomeFlows, { params: { pageNum: page, pageSize } }), (body) => decodePage(body, mapIncomeFlow, fallback))
  },

  transferIncomeToConsumption(input: { amountCents: number; requestId: string; fundPassword: string }): Promise<void> {
    const fallback = '转入消费账户失败'
    return call(fallback, () => http.post(WalletApiPath.incomeTransfer, input), nothing(fallback))
  },
}
