// Readers of the HR workbench's records from the server's answers. An absent relation reads as an empty
// one; upper-case codes are kept upper-case whatever the server sends.

import { asObject, bool, id, int, money, nullableInt, nullableText, objects, strings, text } from '@/core/envelope'
import type { HrStaffProfile, HrSummary, HrIntent, HrApplication, HrApplicationLog, HrContract, HrRelation, HrContractArchive, HrRelationMember, HrRelationDetail } from './hrTypes'

type Plain = Record<string, unknown>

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

function readHrContractArchive(o: Plain): HrContractArchive {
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
