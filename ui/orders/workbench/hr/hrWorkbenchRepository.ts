// The HR workbench's calls: the advisor's own record and automatic messages, the provider applications
// assigned to them, the providers they stay responsible for, and the contracts they set up. Every failure
// is a StaffWorkbenchError (the shared ApiError) with the server's message or the operation's fallback.
import { callApi } from '@/core/apiCall'
import { ApiPath } from '@/core/apiPath'
import { ApiError, asObject, bool, decodeData, decodePage, id, int, money, nullableInt, nullableText, objects, strings, text, type ApiPage } from '@/core/envelope'
import { http } from '@/core/http'
import { dataObject, getCompact, noData } from '../../staffCalls'

type Plain = Record<string, unknown>

export interface HrScope {
  gameId: string | null
  gameName: string | null
  serviceType: string | null
}

export interface HrStaffProfile {
  id: string
  staffNo: string
  publicUserId: string
  nickname: string
  avatar: string | null
  workStatus: string
  version: number
  activeTaskCount: number
  maxActiveTasks: number
  onboardingWelcomeMode: string
  onboardingWelcomeMessage: string | null
  platformWelcomeMessage: string
  effectiveWelcomeMessage: string
  offlineReplyMode: string
  offlineReplyMessage: string | null
  platformOfflineReply: string
  effectiveOfflineReply: string
  scopes: HrScope[]
}

export interface HrSummary {
  assignedCount: number
  communicatingCount: number
  contractPendingCount: number
  reviewPendingCount: number
  depositPendingCount: number
  activeRelationCount: number
  averageFirstHandlingSeconds30d: number | null
  firstHandlingSampleCount30d: number
}

export interface HrIntent {
  id: string
  gameId: string
  gameName: string
  gameIconOssId: string | null
  gameIconUrl: string | null
  serviceType: string
  zoneIds: string[]
  zoneNames: string[]
  reviewStatus: string
  rejectReason: string | null
}

export interface HrApplication {
  id: string
  applicationNo: string
  applicantPublicUserId: string
  applicantNickname: string
  applicantAvatar: string | null
  intentGameId: string | null
  intentGameName: string | null
  intentServiceType: string | null
  intents: HrIntent[]
  maxGameCountSnapshot: number | null
  maxServicesPerGameSnapshot: number | null
  status: string
  submittedTime: string
  firstCommunicationTime: string
  submitToCommunicationSeconds: number | null
  lastStatusTime: string
  rejectReason: string | null
  contractEffective: boolean
  hasInitialContract: boolean
  depositPayDeadline: string
  version: number
}

export interface HrApplicationLog {
  id: string
  actionType: string
  fromStatus: string
  toStatus: string
  operatorType: string
  content: string | null
  createTime: string
}

export interface HrChatTarget {
  publicUserId: string
  nickname: string
  avatar: string | null
  imUserId: string
}

export interface HrContractScope {
  gameId: string
  gameName: string | null
  serviceType: string
  status: string
  zoneNames: string[]
}

export interface HrContract {
  id: string
  applicationId: string
  providerId: string | null
  publicUserId: string | null
  previousContractId: string | null
  contractNo: string | null
  contractType: string
  startTime: string
  endTime: string
  attachmentOssIds: string[]
  attachmentUrls: string[]
  applicantAttachmentOssIds: string[]
  applicantAttachmentUrls: string[]
  status: string
  submittedTime: string
  reviewedBy: string | null
  reviewerName: string | null
  reviewedTime: string
  rejectReason: string | null
  terminateReason: string | null
  scopes: HrContractScope[]
  version: number
  createTime: string
}

export interface HrContractWrite {
  applicationId: string
  contractType: 'INITIAL' | 'RENEWAL'
  startTime: string
  endTime: string
  attachmentOssIds: string[]
  version?: number
  submit?: boolean
}

export interface HrAuthorization {
  gameId: string | null
  gameName: string | null
  serviceType: string | null
  status: string
  suspensionSource: string | null
  zoneNames: string[]
}

export interface HrRelation {
  id: string
  publicUserId: string
  nickname: string
  avatar: string | null
  applicationId: string
  applicationNo: string | null
  applicationStatus: string | null
  imUserId: string | null
  gameId: string | null
  gameName: string | null
  serviceType: string | null
  contractStatus: string | null
  contractEndTime: string
  activeContractCount: number | null
  contractExpiring: boolean
  renewalContractId: string | null
  renewalContractNo: string | null
  renewalContractStatus: string | null
  startedTime: string
  authorizations: HrAuthorization[]
}

export interface HrArchiveScope {
  gameId: string
  gameName: string
  gameIconUrl: string
  themeColor: string
  serviceType: string
  status: string
  zoneNames: string[]
}

export interface HrContractArchive {
  contractNo: string
  previousContractNo: string | null
  contractType: string
  status: string
  startTime: string
  endTime: string
  staffAttachmentUrls: string[]
  applicantAttachmentUrls: string[]
  submittedTime: string
  reviewedTime: string
  rejectReason: string | null
  terminateReason: string | null
  scopes: HrArchiveScope[]
  createTime: string
  depositStatus: string
  depositRequiredAmount: number
  depositPaidAmount: number
  depositForfeitedAmount: number
  depositRefundableAmount: number
  renewalPending: boolean
  renewalStatus: string | null
  canRequestRenewal: boolean
  renewalContractNo: string | null
}

export interface HrMemberLevel {
  vipLevel: number
  levelName: string | null
}

export interface HrRelationMember extends HrMemberLevel {
  vipActive: boolean
  vipExpireTime: string
  levels: HrMemberLevel[]
}

export interface HrRelationDetail {
  relation: HrRelation
  providerNo: string | null
  displayName: string | null
  introduction: string | null
  profileStatus: string | null
  shopName: string | null
  shopAnnouncement: string | null
  shopTags: string[]
  shopCoverUrl: string | null
  shopMediaUrls: string[]
  shopStatus: string | null
  openOrderCount: number
  openDisputeCount: number
  contracts: HrContractArchive[]
  member: HrRelationMember | null
}

// ---- Readers ----

function upper(value: unknown): string {
  return text(value).toUpperCase()
}

function nullableUpper(value: unknown): string | null {
  return nullableText(value)?.toUpperCase() ?? null
}

export function readHrStaffProfile(o: Plain): HrStaffProfile {
  return {
    id: id(o.id, '员工ID'),
    staffNo: text(o.staffNo),
    publicUserId: text(o.publicUserId),
    nickname: text(o.nickname),
    avatar: nullableText(o.avatar),
    workStatus: upper(o.workStatus),
    version: int(o.version),
    activeTaskCount: int(o.activeTaskCount),
    maxActiveTasks: int(o.maxActiveTasks),
    onboardingWelcomeMode: upper(o.onboardingWelcomeMode) || 'PLATFORM',
    onboardingWelcomeMessage: nullableText(o.onboardingWelcomeMessage),
    platformWelcomeMessage: text(o.platformWelcomeMessage),
    effectiveWelcomeMessage: text(o.effectiveWelcomeMessage),
    offlineReplyMode: upper(o.offlineReplyMode) || 'PLATFORM',
    offlineReplyMessage: nullableText(o.offlineReplyMessage),
    platformOfflineReply: text(o.platformOfflineReply),
    effectiveOfflineReply: text(o.effectiveOfflineReply),
    scopes: objects(o.scopes, (scope) => ({ gameId: nullableText(scope.gameId), gameName: nullableText(scope.gameName), serviceType: nullableText(scope.serviceType) })),
  }
}

export function readHrSummary(o: Plain): HrSummary {
  return {
    assignedCount: int(o.assignedCount),
    communicatingCount: int(o.communicatingCount),
    contractPendingCount: int(o.contractPendingCount),
    reviewPendingCount: int(o.reviewPendingCount),
    depositPendingCount: int(o.depositPendingCount),
    activeRelationCount: int(o.activeRelationCount),
    averageFirstHandlingSeconds30d: nullableInt(o.averageFirstHandlingSeconds30d),
    firstHandlingSampleCount30d: int(o.firstHandlingSampleCount30d),
  }
}

function readIntent(o: Plain): HrIntent {
  return {
    id: id(o.id, '申请意向ID'),
    gameId: id(o.gameId, '游戏ID'),
    gameName: text(o.gameName),
    gameIconOssId: nullableText(o.gameIconOssId),
    gameIconUrl: nullableText(o.gameIconUrl),
    serviceType: upper(o.serviceType),
    zoneIds: strings(o.zoneIds),
    zoneNames: strings(o.zoneNames),
    reviewStatus: upper(o.reviewStatus),
    rejectReason: nullableText(o.rejectReason),
  }
}

export function readHrApplication(o: Plain): HrApplication {
  return {
    id: id(o.id, '申请ID'),
    applicationNo: text(o.applicationNo),
    applicantPublicUserId: text(o.applicantPublicUserId),
    applicantNickname: text(o.applicantNickname),
    applicantAvatar: nullableText(o.applicantAvatar),
    intentGameId: nullableText(o.intentGameId),
    intentGameName: nullableText(o.intentGameName),
    intentServiceType: nullableText(o.intentServiceType),
    intents: objects(o.intents, readIntent),
    maxGameCountSnapshot: nullableInt(o.maxGameCountSnapshot),
    maxServicesPerGameSnapshot: nullableInt(o.maxServicesPerGameSnapshot),
    status: upper(o.status),
    submittedTime: text(o.submittedTime),
    firstCommunicationTime: text(o.firstCommunicationTime),
    submitToCommunicationSeconds: nullableInt(o.submitToCommunicationSeconds),
    lastStatusTime: text(o.lastStatusTime),
    rejectReason: nullableText(o.rejectReason),
    contractEffective: bool(o.contractEffective),
    hasInitialContract: bool(o.hasInitialContract),
    depositPayDeadline: text(o.depositPayDeadline),
    version: int(o.version),
  }
}

export function readHrApplicationLog(o: Plain): HrApplicationLog {
  return {
    id: id(o.id, '日志ID'),
    actionType: upper(o.actionType),
    fromStatus: upper(o.fromStatus),
    toStatus: upper(o.toStatus),
    operatorType: upper(o.operatorType),
    content: nullableText(o.content),
    createTime: text(o.createTime),
  }
}

export function readHrContract(o: Plain): HrContract {
  return {
    id: id(o.id, '合同ID'),
    applicationId: id(o.applicationId, '申请ID'),
    providerId: nullableText(o.providerId),
    publicUserId: nullableText(o.publicUserId),
    previousContractId: nullableText(o.previousContractId),
    contractNo: nullableText(o.contractNo),
    contractType: upper(o.contractType),
    startTime: text(o.startTime),
    endTime: text(o.endTime),
    attachmentOssIds: strings(o.attachmentOssIds),
    attachmentUrls: strings(o.attachmentUrls),
    applicantAttachmentOssIds: strings(o.applicantAttachmentOssIds),
    applicantAttachmentUrls: strings(o.applicantAttachmentUrls),
    status: upper(o.status),
    submittedTime: text(o.submittedTime),
    reviewedBy: nullableText(o.reviewedBy),
    reviewerName: nullableText(o.reviewerName),
    reviewedTime: text(o.reviewedTime),
    rejectReason: nullableText(o.rejectReason),
    terminateReason: nullableText(o.terminateReason),
    scopes: objects(o.scopes, (scope) => ({
      gameId: id(scope.gameId, '合同游戏ID'),
      gameName: nullableText(scope.gameName),
      serviceType: upper(scope.serviceType),
      status: upper(scope.status),
      zoneNames: strings(scope.zoneNames),
    })),
    version: int(o.version),
    createTime: text(o.createTime),
  }
}

export function readHrRelation(o: Plain): HrRelation {
  return {
    id: id(o.id, '关系ID'),
    publicUserId: text(o.publicUserId),
    nickname: text(o.nickname),
    avatar: nullableText(o.avatar),
    applicationId: id(o.applicationId, '申请ID'),
    applicationNo: nullableText(o.applicationNo),
    applicationStatus: nullableUpper(o.applicationStatus),
    imUserId: nullableText(o.imUserId),
    gameId: nullableText(o.gameId),
    gameName: nullableText(o.gameName),
    serviceType: nullableText(o.serviceType),
    contractStatus: nullableUpper(o.contractStatus),
    contractEndTime: text(o.contractEndTime),
    activeContractCount: nullableInt(o.activeContractCount),
    contractExpiring: bool(o.contractExpiring),
    renewalContractId: nullableText(o.renewalContractId),
    renewalContractNo: nullableText(o.renewalContractNo),
    renewalContractStatus: nullableUpper(o.renewalContractStatus),
    startedTime: text(o.startedTime),
    authorizations: objects(o.authorizations, (entry) => ({
      gameId: nullableText(entry.gameId),
      gameName: nullableText(entry.gameName),
      serviceType: nullableText(entry.serviceType),
      status: text(entry.status),
      suspensionSource: nullableText(entry.suspensionSource),
      zoneNames: strings(entry.zoneNames),
    })),
  }
}

/** An absent relation object reads as an empty relation (no id to check against). */
function emptyRelation(): HrRelation {
  return {
    id: '',
    publicUserId: '',
    nickname: '',
    avatar: null,
    applicationId: '',
    applicationNo: null,
    applicationStatus: null,
    imUserId: null,
    gameId: null,
    gameName: null,
    serviceType: null,
    contractStatus: null,
    contractEndTime: '',
    activeContractCount: null,
    contractExpiring: false,
    renewalContractId: null,
    renewalContractNo: null,
    renewalContractStatus: null,
    startedTime: '',
    authorizations: [],
  }
}

export function readHrContractArchive(o: Plain): HrContractArchive {
  return {
    contractNo: text(o.contractNo),
    previousContractNo: nullableText(o.previousContractNo),
    contractType: upper(o.contractType),
    status: upper(o.status),
    startTime: text(o.startTime),
    endTime: text(o.endTime),
    staffAttachmentUrls: strings(o.staffAttachmentUrls),
    applicantAttachmentUrls: strings(o.applicantAttachmentUrls),
    submittedTime: text(o.submittedTime),
    reviewedTime: text(o.reviewedTime),
    rejectReason: nullableText(o.rejectReason),
    terminateReason: nullableText(o.terminateReason),
    scopes: objects(o.scopes, (scope) => ({
      gameId: text(scope.gameId),
      gameName: text(scope.gameName),
      gameIconUrl: text(scope.gameIconUrl),
      themeColor: text(scope.themeColor),
      serviceType: upper(scope.serviceType),
      status: upper(scope.status),
      zoneNames: strings(scope.zoneNames),
    })),
    createTime: text(o.createTime),
    depositStatus: upper(o.depositStatus),
    depositRequiredAmount: money(o.depositRequiredAmount),
    depositPaidAmount: money(o.depositPaidAmount),
    depositForfeitedAmount: money(o.depositForfeitedAmount),
    depositRefundableAmount: money(o.depositRefundableAmount),
    renewalPending: o.renewalPending === true,
    renewalStatus: nullableUpper(o.renewalStatus),
    canRequestRenewal: o.canRequestRenewal === true,
    renewalContractNo: nullableText(o.renewalContractNo),
  }
}

function readMember(raw: unknown): HrRelationMember | null {
  const o = asObject(raw)
  if (!o) return null
  return {
    vipLevel: int(o.vipLevel),
    levelName: nullableText(o.levelName),
    vipActive: bool(o.vipActive),
    vipExpireTime: text(o.vipExpireTime),
    levels: objects(o.levels, (level) => ({ vipLevel: int(level.vipLevel), levelName: nullableText(level.levelName) })),
  }
}

export function readHrRelationDetail(o: Plain): HrRelationDetail {
  const relation = asObject(o.relation)
  return {
    relation: relation ? readHrRelation(relation) : emptyRelation(),
    providerNo: nullableText(o.providerNo),
    displayName: nullableText(o.displayName),
    introduction: nullableText(o.introduction),
    profileStatus: nullableText(o.profileStatus),
    shopName: nullableText(o.shopName),
    shopAnnouncement: nullableText(o.shopAnnouncement),
    shopTags: strings(o.shopTags),
    shopCoverUrl: nullableText(o.shopCoverUrl),
    shopMediaUrls: strings(o.shopMediaUrls),
    shopStatus: nullableText(o.shopStatus),
    openOrderCount: int(o.openOrderCount),
    openDisputeCount: int(o.openDisputeCount),
    contracts: objects(o.contracts, readHrContractArchive),
    member: readMember(o.member),
  }
}

// ---- Calls ----

function send<T>(method: 'post' | 'put', fallback: string, path: string, body: Record<string, unknown>, read: (raw: unknown) => T): Promise<T> {
  return callApi(fallback, () => http[method](path, body), read)
}

const part = (value: string) => encodeURIComponent(value)
const applicationPath = (applicationId: string, rest = '') => `${ApiPath.staffHrApplications}/${part(applicationId)}${rest}`

function writeBody(request: HrContractWrite): Record<string, unknown> {
  const body: Record<string, unknown> = {
    applicationId: request.applicationId,
    contractType: request.contractType,
    startTime: request.startTime,
    endTime: request.endTime,
    attachmentOssIds: [...request.attachmentOssIds],
  }
  if (request.version !== undefined) body.version = request.version
  if (request.submit !== undefined) body.submit = request.submit
  return body
}

export interface HrApplicationQuery {
  pageNum?: number
  pageSize?: number
  publicUserId?: string
  status?: string
}

export const hrWorkbenchRepository = {
  me(): Promise<HrStaffProfile> {
    return getCompact('获取人事工作台资料失败', ApiPath.staffHrMe, undefined, dataObject('获取人事工作台资料失败', readHrStaffProfile))
  },
  summary(): Promise<HrSummary> {
    return getCompact('获取人事工作概览失败', ApiPath.staffHrSummary, undefined, dataObject('获取人事工作概览失败', readHrSummary))
  },
  updateWorkStatus(workStatus: string, version: number): Promise<HrStaffProfile> {
    return send('put', '更新接待状态失败', ApiPath.staffHrWorkStatus, { workStatus, version }, dataObject('更新接待状态失败', readHrStaffProfile))
  },
  updateWelcomeMessage(mode: string, message: string, version: number): Promise<HrStaffProfile> {
    return send('put', '更新自动欢迎语失败', ApiPath.staffHrWelcomeMessage, { mode, message, version }, dataObject('更新自动欢迎语失败', readHrStaffProfile))
  },
  updateOfflineReply(mode: string, message: string, version: number): Promise<HrStaffProfile> {
    return send('put', '更新离线自动回复失败', ApiPath.staffHrOfflineReply, { mode, message, version }, dataObject('更新离线自动回复失败', readHrStaffProfile))
  },
  applications(query: HrApplicationQuery = {}): Promise<ApiPage<HrApplication>> {
    const fallback = '获取入驻申请列表失败'
    const params = { pageNum: query.pageNum ?? 1, pageSize: query.pageSize ?? 20, publicUserId: query.publicUserId?.trim(), status: query.status }
    return getCompact(fallback, ApiPath.staffHrApplications, params, (raw) => decodePage(raw, readHrApplication, fallback))
  },
  application(applicationId: string): Promise<HrApplication> {
    return getCompact('获取入驻申请详情失败', applicationPath(applicationId), undefined, dataObject('获取入驻申请详情失败', readHrApplication))
  },
  logs(applicationId: string, pageNum = 1, pageSize = 100): Promise<ApiPage<HrApplicationLog>> {
    const fallback = '获取申请处理记录失败'
    return getCompact(fallback, applicationPath(applicationId, '/logs'), { pageNum, pageSize }, (raw) => decodePage(raw, readHrApplicationLog, fallback))
  },
  executeAction(applicationId: string, action: string, version: number, reason = ''): Promise<void> {
    const body: Record<string, unknown> = { action, version }
    if (reason.trim()) body.reason = reason.trim()
    return send('post', '处理入驻申请失败', applicationPath(applicationId, '/actions'), body, noData('处理入驻申请失败'))
  },
  imTarget(applicationId: string): Promise<HrChatTarget> {
    const read = (o: Plain): HrChatTarget => ({ publicUserId: text(o.publicUserId), nickname: text(o.nickname), avatar: nullableText(o.avatar), imUserId: text(o.imUserId) })
    return getCompact('获取申请人会话目标失败', applicationPath(applicationId, '/im-target'), undefined, dataObject('获取申请人会话目标失败', read))
  },
  relations(pageNum = 1, pageSize = 20, publicUserId = ''): Promise<ApiPage<HrRelation>> {
    const fallback = '获取负责的大神关系失败'
    return getCompact(fallback, ApiPath.staffHrRelations, { pageNum, pageSize, publicUserId: publicUserId.trim() }, (raw) => decodePage(raw, readHrRelation, fallback))
  },
  relationDetail(relationId: string): Promise<HrRelationDetail> {
    return getCompact('获取大神详情失败', `${ApiPath.staffHrRelations}/${part(relationId)}`, undefined, dataObject('获取大神详情失败', readHrRelationDetail))
  },
  adjustRelationVipLevel(relationId: string, vipLevel: number, reason = ''): Promise<void> {
    const body: Record<string, unknown> = { vipLevel }
    if (reason.trim()) body.reason = reason.trim()
    return send('put', '调整权益等级失败', `${ApiPath.staffHrRelations}/${part(relationId)}/vip-level`, body, noData('调整权益等级失败'))
  },
  initialContract(applicationId: string): Promise<HrContract | null> {
    const fallback = '获取初始合同失败'
    return getCompact(fallback, applicationPath(applicationId, '/initial-contract'), undefined, (raw) => {
      const data = decodeData(raw, fallback)
      if (data === null || data === undefined) return null
      const o = asObject(data)
      if (!o) throw new ApiError('初始合同格式异常')
      return readHrContract(o)
    })
  },
  createInitialContract(applicationId: string, request: HrContractWrite): Promise<string> {
    const fallback = '新建初始合同失败'
    return send('post', fallback, applicationPath(applicationId, '/initial-contract'), writeBody(request), (raw) => {
      const data = decodeData(raw, fallback)
      const contractId = text(asObject(data)?.id ?? data)
      if (!contractId) throw new ApiError('合同ID格式异常')
      return contractId
    })
  },
  updateInitialContract(applicationId: string, contractId: string, request: HrContractWrite): Promise<void> {
    return send('put', '保存初始合同失败', applicationPath(applicationId, `/initial-contract/${part(contractId)}`), writeBody(request), noData('保存初始合同失败'))
  },
  renewalContract(contractId: string): Promise<HrContract> {
    return getCompact('获取续约合同失败', `${ApiPath.staffHrRenewals}/${part(contractId)}`, undefined, dataObject('获取续约合同失败', readHrContract))
  },
  updateRenewalContract(contractId: string, request: HrContractWrite): Promise<void> {
    return send('put', '保存续约合同失败', `${ApiPath.staffHrRenewals}/${part(contractId)}`, writeBody(request), noData('保存续约合同失败'))
  },
}
