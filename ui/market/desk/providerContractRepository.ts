// Contract archive, renewal, deposit, deposit payment and refund calls of the provider. Every failure is
// the shared error with the server's message or the call's fallback.
import { callApi } from '@/core/apiCall'
import { ApiError, asObject, decodeData, isOutcomeUnknown, objects } from '@/core/envelope'
import { http } from '@/core/http'
import { createKeyedRequestIds, createRequestIdKeeper } from '@/core/requestIdKeeper'
import { abortError, DEFAULT_WAIT_TIMEOUT_MS, PAY_PLATFORM, PAY_POLL_INTERVAL_MS, paymentWaitTimeoutError } from '@/wallet'
import { markProviderDataChanged } from '../providerPageCache'
import { ApiPath } from '@/core/apiPath'
import {
  mintClientRequestId,
  readContractArchive,
  readContractDeposit,
  readDepositPayOrder,
  readDepositPayStatus,
  readPayChannels,
  readRenewalContractId,
  readSigningContract,
  type ContractArchive,
  type ContractDeposit,
  type DepositPayOrder,
  type DepositPayStatus,
  type PayChannelOption,
  type RenewalContract,
} from './contractRecords'
import { abortableSleep } from '@/core/abortableSleep'

export const ProviderContractApiPath = Object.freeze({
  contracts: ApiPath.appProviderContracts,
  renewalRequest: ApiPath.appProviderContractRenewalRequest,
  renewalSigning: ApiPath.appProviderContractRenewalSigning,
  renewalApplicantCopy: (contractId: string) => `${ApiPath.appProviderContractRenewal}/${encodeURIComponent(contractId)}/applicant-copy`,
  renewalWithdraw: (contractId: string) => `${ApiPath.appProviderContractRenewal}/${encodeURIComponent(contractId)}/withdraw`,
  deposit: (contractNo: string) => `${ApiPath.appProviderContracts}/${encodeURIComponent(contractNo)}/deposit`,
  depositPayChannels: ApiPath.appProviderDepositPayChannels,
  depositPayOrders: (contractNo: string) => `${ApiPath.appProviderContracts}/${encodeURIComponent(contractNo)}/deposit/pay-orders`,
  depositPayOrder: (orderNo: string) => `${ApiPath.appProviderDepositPayOrders}/${encodeURIComponent(orderNo)}`,
  depositRefund: (contractNo: string) => `${ApiPath.appProviderContracts}/${encodeURIComponent(contractNo)}/deposit/refund`,
})

export const DEPOSIT_CLOSED_TEXT = '支付订单已关闭，如已付款请稍后刷新查看'
export const DEPOSIT_TIMEOUT_TEXT = '支付结果确认超时，请稍后刷新查看保证金'

export interface DepositWaitOptions {
  signal?: AbortSignal
  timeoutMs?: number
  intervalMs?: number
}

function objectData(fallback: string, formatError = fallback) {
  return (body: unknown) => {
    const data = asObject(decodeData(body, fallback))
    if (!data) throw new ApiError(formatError)
    return data
  }
}

const nothing = (fallback: string) => (body: unknown) => {
  decodeData(body, fallback)
}

// One renewal per contract and one refund per contract and reason: the id is kept until the operation
// succeeds or its content changes, so a retry after a lost answer or a refusal is the same request.
const renewalIds = createRequestIdKeeper(() => mintClientRequestId())
const refundIds = createRequestIdKeeper(() => mintClientRequestId())
// One deposit pay order per contract and channel: a retry after a lost answer gets the order already
// made instead of leaving a second one open.
const depositPayIds = createKeyedRequestIds(() => mintClientRequestId())

export const providerContractRepository = {
  contractArchives(): Promise<ContractArchive[]> {
    const fallback = '获取合同档案失败'
    return callApi(fallback, () => http.get(ProviderContractApiPath.contracts), (body) => {
      const data = decodeData(body, fallback)
      return objects(Array.isArray(data) ? data : asObject(data)?.rows, readContractArchive)
    })
  },

  async requestRenewal(contractNo: string): Promise<string> {
    const fallback = '申请合同续约失败'
    const requestId = renewalIds.idFor({ contractNo })
    const id = await callApi(fallback, () => http.post(ProviderContractApiPath.renewalRequest, { requestId, contractNo }), (body) => readRenewalContractId(decodeData(body, fallback)))
    renewalIds.succeeded()
    markProviderDataChanged()
    return id
  },

  renewalSigningContract(): Promise<RenewalContract | null> {
    const fallback = '获取续约合同失败'
    return callApi(fallback, () => http.get(ProviderContractApiPath.renewalSigning), (body) => {
      const data = decodeData(body, fallback)
      if (data === null || data === undefined) return null
      const record = asObject(data)
      if (!record) throw new ApiError('续约合同格式异常')
      return readSigningContract(record)
    })
  },

  submitRenewalApplicantCopy(contractId: string, attachmentOssIds: string[], version: number): Promise<void> {
    const fallback = '上传续约申请人副本失败'
    return callApi(fallback, () => http.put(ProviderContractApiPath.renewalApplicantCopy(contractId), { attachmentOssIds, version }), nothing(fallback))
  },

  withdrawRenewal(contractId: string, version: number): Promise<void> {
    const fallback = '撤回续约申请失败'
    return callApi(fallback, () => http.put(ProviderContractApiPath.renewalWithdraw(contractId), { version }), nothing(fallback))
  },

  contractDeposit(contractNo: string): Promise<ContractDeposit> {
    const fallback = '获取合同保证金失败'
    return callApi(fallback, () => http.get(ProviderContractApiPath.deposit(contractNo)), (body) => readContractDeposit(objectData(fallback)(body)))
  },

  depositPayChannels(): Promise<PayChannelOption[]> {
    const fallback = '获取保证金支付通道失败'
    return callApi(fallback, () => http.get(ProviderContractApiPath.depositPayChannels, { params: { platform: PAY_PLATFORM } }), (body) => {
      const data = decodeData(body, fallback)
      if (!Array.isArray(data)) throw new ApiError('保证金支付通道格式异常')
      return readPayChannels(data)
    })
  },

  async createDepositPayOrder(contractNo: string, payChannel: string, fundPassword: string): Promise<DepositPayOrder> {
    const fallback = '创建保证金支付订单失败'
    const content = { contractNo, payChannel }
    const requestId = depositPayIds.idFor(content)
    const order = await callApi(
      fallback,
      () => http.post(ProviderContractApiPath.depositPayOrders(contractNo), { payChannel, platform: PAY_PLATFORM, fundPassword, requestId }, { headers: { isEncrypt: 'true' } }),
      (body) => readDepositPayOrder(objectData(fallback)(body)),
    )
    depositPayIds.succeeded(content)
    return order
  },

  depositPayOrder(orderNo: string): Promise<DepositPayStatus> {
    const fallback = '查询保证金支付结果失败'
    return callApi(fallback, () => http.get(ProviderContractApiPath.depositPayOrder(orderNo)), (body) => readDepositPayStatus(objectData(fallback)(body)))
  },

  /**
   * Polls the order until the server says "paid". A closed order ends the wait; so does the deadline (the
   * 408 time-out). A status read that got no answer, or a refused read, only costs one poll: the user may
   * be paying right now, and ending the wait could make them pay a second order.
   */
  async waitForDepositPayment(orderNo: string, options: DepositWaitOptions = {}): Promise<DepositPayStatus> {
    const timeoutMs = options.timeoutMs ?? DEFAULT_WAIT_TIMEOUT_MS
    const intervalMs = options.intervalMs ?? PAY_POLL_INTERVAL_MS
    const { signal } = options
    const deadline = Date.now() + timeoutMs
    while (Date.now() < deadline) {
      if (signal?.aborted) throw abortError()
      let status: DepositPayStatus | null = null
      try {
        status = await providerContractRepository.depositPayOrder(orderNo)
      } catch (error) {
        if (!isOutcomeUnknown(error) && !(error instanceof ApiError)) throw error
      }
      if (signal?.aborted) throw abortError()
      if (status) {
        if (status.status === 'paid') return status
        if (status.status !== 'pending') throw new ApiError(DEPOSIT_CLOSED_TEXT)
      }
      await abortableSleep(Math.min(intervalMs, Math.max(0, deadline - Date.now())), signal, abortError)
    }
    throw paymentWaitTimeoutError(DEPOSIT_TIMEOUT_TEXT)
  },

  async applyDepositRefund(contractNo: string, reason = ''): Promise<void> {
    const fallback = '申请保证金退款失败'
    const requestId = refundIds.idFor({ contractNo, reason })
    await callApi(fallback, () => http.post(ProviderContractApiPath.depositRefund(contractNo), { requestId, reason }), nothing(fallback))
    refundIds.succeeded()
    markProviderDataChanged()
  },

  /** Forget kept request ids (account change). */
  resetRequestIds(): void {
    renewalIds.reset()
    refundIds.reset()
    depositPayIds.reset()
  },
}
