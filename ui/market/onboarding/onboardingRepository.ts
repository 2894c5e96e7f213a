// The calls of becoming a provider. The application keeps one client request id per content (intents
// and agreement) until it succeeds, so a retry after a lost answer is recognised by the server and never
// makes a second application.
import { callApi } from '@/core/apiCall'
import { ApiError, asObject, decodeData } from '@/core/envelope'
import { http } from '@/core/http'
import { createRequestIdKeeper } from '@/core/requestIdKeeper'
import { appSettingRepository } from '@/core/repositories/appSettingRepository'
import { mintClientRequestId, readContractDeposit, readSigningContract, type ContractDeposit, type RenewalContract } from '../desk/contractRecords'
import { ApiPath } from '@/core/apiPath'
import {
  readApplication,
  readEligibility,
  readOnboardingEntitlement,
  readOnboardingGames,
  readProgress,
  type OnboardingApplication,
  type OnboardingEligibility,
  type OnboardingEntitlement,
  type OnboardingGame,
  type ProgressEntry,
} from './onboardingModel'

export const OnboardingApiPath = Object.freeze({
  staffCapabilities: ApiPath.staffCapabilities,
  gameCatalog: ApiPath.appGames,
  onboardingMe: ApiPath.appProviderOnboardingMe,
  onboardingProgress: ApiPath.appProviderOnboardingMeProgress,
  onboardingContract: ApiPath.appProviderOnboardingContract,
  onboardingApplicantContract: (contractId: string) => `${ApiPath.appProviderOnboardingContract}/${encodeURIComponent(contractId)}/applicant-copy`,
  onboardingApply: ApiPath.appProviderOnboardingApply,
  onboardingCancel: ApiPath.appProviderOnboardingCancel,
  contractDeposit: (contractNo: string) => `${ApiPath.appProviderContracts}/${encodeURIComponent(contractNo)}/deposit`,
  memberProviderEntitlement: ApiPath.appMemberProviderEntitlement,
})

export const AGREEMENT_PAGES = Object.freeze([
  { key: 'provider_service_agreement', title: '大神服务协议', name: '《大神服务协议》', note: '入驻条件、接单规范、考核与违规处理' },
  { key: 'provider_deposit_rules', title: '保证金与结算规则', name: '《保证金与结算规则》', note: '保证金怎么缴、什么时候退，收入怎么结算' },
])

export interface ApplyIntent {
  gameId: string
  serviceType: string
  zoneIds: string[]
}

function objectOf(fallback: string) {
  return (body: unknown) => {
    const data = asObject(decodeData(body, fallback))
    if (!data) throw new ApiError(fallback)
    return data
  }
}

const nothing = (fallback: string) => (body: unknown) => {
  decodeData(body, fallback)
}

/** One application per intents and agreement: the same id until it succeeds or the content changes. */
const applyIds = createRequestIdKeeper(() => mintClientRequestId())

export const onboardingRepository = {
  eligibility(): Promise<OnboardingEligibility> {
    const fallback = '核验大神申请资格失败'
    return callApi(fallback, () => http.get(OnboardingApiPath.staffCapabilities), (body) => readEligibility(objectOf(fallback)(body)))
  },

  signingContract(): Promise<RenewalContract | null> {
    const fallback = '获取待签合同失败'
    return callApi(fallback, () => http.get(OnboardingApiPath.onboardingContract), (body) => {
      const data = decodeData(body, fallback)
      if (data === null || data === undefined) return null
      const record = asObject(data)
      if (!record) throw new ApiError('待签合同格式异常')
      return readSigningContract(record)
    })
  },

  submitApplicantContract(contractId: string, attachmentOssIds: string[], version: number): Promise<void> {
    const fallback = '上传申请人合同副本失败'
    return callApi(fallback, () => http.put(OnboardingApiPath.onboardingApplicantContract(contractId), { attachmentOssIds, version }), nothing(fallback))
  },

  contractDeposit(contractNo: string): Promise<ContractDeposit> {
    const fallback = '获取合同保证金失败'
    return callApi(fallback, () => http.get(OnboardingApiPath.contractDeposit(contractNo)), (body) => {
      const deposit = readContractDeposit(objectOf(fallback)(body))
      return { ...deposit, ledger: [], refund: null }
    })
  },

  mine(): Promise<OnboardingApplication | null> {
    const fallback = '获取入驻进度失败'
    return callApi(fallback, () => http.get(OnboardingApiPath.onboardingMe), (body) => {
      const data = decodeData(body, fallback)
      if (data === null || data === undefined) return null
      const record = asObject(data)
      if (!record) throw new ApiError(fallback)
      return readApplication(record)
    })
  },

  games(): Promise<OnboardingGame[]> {
    const fallback = '获取可入驻游戏失败'
    return callApi(fallback, () => http.get(OnboardingApiPath.gameCatalog), (body) => readOnboardingGames(decodeData(body, fallback)))
  },

  progress(): Promise<ProgressEntry[]> {
    const fallback = '获取入驻进度失败'
    return callApi(fallback, () => http.get(OnboardingApiPath.onboardingProgress), (body) => readProgress(decodeData(body, fallback)))
  },

  entitlement(): Promise<OnboardingEntitlement> {
    const fallback = '获取大神权益失败'
    return callApi(fallback, () => http.get(OnboardingApiPath.memberProviderEntitlement), (body) => readOnboardingEntitlement(objectOf(fallback)(body)))
  },

  async apply(intents: ApplyIntent[], agreementAccepted: boolean): Promise<OnboardingApplication> {
    const fallback = '提交入驻申请失败'
    const body = {
      intents: intents.map((intent) => (intent.zoneIds.length > 0 ? { gameId: intent.gameId, serviceType: intent.serviceType, zoneIds: intent.zoneIds } : { gameId: intent.gameId, serviceType: intent.serviceType })),
      agreementAccepted,
    }
    const requestId = applyIds.idFor(body)
    const application = await callApi(fallback, () => http.post(OnboardingApiPath.onboardingApply, { ...body, requestId }), (raw) => readApplication(objectOf(fallback)(raw)))
    applyIds.succeeded()
    return application
  },

  cancel(version: number, reason = '用户主动取消入驻申请'): Promise<void> {
    const fallback = '取消入驻申请失败'
    return callApi(fallback, () => http.put(OnboardingApiPath.onboardingCancel, { version, reason }), nothing(fallback))
  },

  async legalContent(key: string, title: string, platform?: string): Promise<{ title: string; html: string }> {
    let page
    try {
      page = await appSettingRepository.getPage(key, platform)
    } catch (error) {
      throw error instanceof ApiError && error.message !== '获取页面失败' ? error : new ApiError('获取协议内容失败')
    }
    if (!page.contentHtml.trim()) throw new ApiError('协议内容为空')
    return { title: page.title || title, html: page.contentHtml }
  },

  /** Forget a kept application id (account change). */
  resetRequestIds(): void {
    applyIds.reset()
  },
}
