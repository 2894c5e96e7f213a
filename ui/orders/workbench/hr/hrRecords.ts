// Readers of the HR workbench's records from the server's answers. An absent relation reads as an empty
// one; upper-case codes are kept upper-case whatever the server sends.

import { asObject, bool, fieldsOf, id, int, nullableInt, nullableText, nullableUpper, objects, strings, text, upper } from '@/core/envelope'
import { yuanCents } from '@/core/money'
import { readStaffAutoReplies } from '../autoMessage'
import type { HrStaffProfile, HrSummary, HrIntent, HrApplication, HrApplicationLog, HrContract, HrRelation, HrContractArchive, HrRelationMember, HrRelationDetail } from './hrTypes'

type Plain = Record<string, unknown>

export function readHrStaffProfile(o: Plain): HrStaffProfile {
  return {
    id: id(o.id, '员工ID'),
    ...fieldsOf(o, text, 'staffNo', 'publicUserId', 'nickname'),
    ...fieldsOf(o, int, 'version', 'activeTaskCount', 'maxActiveTasks'),
    avatar: nullableText(o.avatar),
    workStatus: upper(o.workStatus),
    onboardingWelcomeMode: upper(o.onboardingWelcomeMode) || 'PLATFORM',
    onboardingWelcomeMessage: nullableText(o.onboardingWelcomeMessage),
    ...readStaffAutoReplies(o),
    scopes: objects(o.scopes, (scope) => ({ gameId: nullableText(scope.gameId), gameName: nullableText(scope.gameName), serviceType: nullableText(scope.serviceType) })),
  }
}

export function readHrSummary(o: Plain): HrSummary {
  return {
    ...fieldsOf(o, int, 'assignedCount', 'communicatingCount', 'contractPendingCount', 'reviewPendingCount', 'depositPendingCount', 'activeRelationCount', 'firstHandlingSampleCount30d'),
    averageFirstHandlingSeconds30d: nullableInt(o.averageFirstHandlingSeconds30d),
  }
}

function readIntent(o: Plain): HrIntent {
  return {
    id: id(o.id, '申请意向ID'),
    gameId: id(o.gameId, '游戏ID'),
    ...fieldsOf(o, nullableText, 'gameIconOssId', 'gameIconUrl', 'rejectReason'),
    ...fieldsOf(o, upper, 'serviceType', 'reviewStatus'),
    ...fieldsOf(o, strings, 'zoneIds', 'zoneNames'),
    gameName: text(o.gameName),
  }
}

export function readHrApplication(o: Plain): HrApplication {
  return {
    id: id(o.id, '申请ID'),
    ...fieldsOf(o, text, 'applicationNo', 'applicantPublicUserId', 'applicantNickname', 'submittedTime', 'firstCommunicationTime', 'lastStatusTime', 'depositPayDeadline'),
    ...fieldsOf(o, nullableText, 'applicantAvatar', 'intentGameId', 'intentGameName', 'intentServiceType', 'rejectReason'),
    ...fieldsOf(o, nullableInt, 'maxGameCountSnapshot', 'maxServicesPerGameSnapshot', 'submitToCommunicationSeconds'),
    ...fieldsOf(o, bool, 'contractEffective', 'hasInitialContract'),
    intents: objects(o.intents, readIntent),
    status: upper(o.status),
    version: int(o.version),
  }
}

export function readHrApplicationLog(o: Plain): HrApplicationLog {
  return {
    id: id(o.id, '日志ID'),
    ...fieldsOf(o, upper, 'actionType', 'fromStatus', 'toStatus', 'operatorType'),
    content: nullableText(o.content),
    createTime: text(o.createTime),
  }
}

export function readHrContract(o: Plain): HrContract {
  return {
    id: id(o.id, '合同ID'),
    applicationId: id(o.applicationId, '申请ID'),
    ...fieldsOf(o, nullableText, 'providerId', 'publicUserId', 'previousContractId', 'contractNo', 'reviewedBy', 'reviewerName', 'rejectReason', 'terminateReason'),
    ...fieldsOf(o, text, 'startTime', 'endTime', 'submittedTime', 'reviewedTime', 'createTime'),
    ...fieldsOf(o, strings, 'attachmentOssIds', 'attachmentUrls', 'applicantAttachmentOssIds', 'applicantAttachmentUrls'),
    ...fieldsOf(o, upper, 'contractType', 'status'),
    scopes: objects(o.scopes, (scope) => ({
      gameId: id(scope.gameId, '合同游戏ID'),
      gameName: nullableText(scope.gameName),
      serviceType: upper(scope.serviceType),
      status: upper(scope.status),
      zoneNames: strings(scope.zoneNames),
    })),
    version: int(o.version),
  }
}

export function readHrRelation(o: Plain): HrRelation {
  return { ...relationFields(o), id: id(o.id, '关系ID'), applicationId: id(o.applicationId, '申请ID') }
}

function relationFields(o: Plain): Omit<HrRelation, 'id' | 'applicationId'> {
  return {
    ...fieldsOf(o, text, 'publicUserId', 'nickname', 'contractEndTime', 'startedTime'),
    ...fieldsOf(o, nullableText, 'avatar', 'applicationNo', 'imUserId', 'gameId', 'gameName', 'serviceType', 'renewalContractId', 'renewalContractNo'),
    ...fieldsOf(o, nullableUpper, 'applicationStatus', 'contractStatus', 'renewalContractStatus'),
    activeContractCount: nullableInt(o.activeContractCount),
    contractExpiring: bool(o.contractExpiring),
    authorizations: objects(o.authorizations, (entry) => ({
      ...fieldsOf(entry, nullableText, 'gameId', 'gameName', 'serviceType', 'suspensionSource'),
      status: text(entry.status),
      zoneNames: strings(entry.zoneNames),
    })),
  }
}

/** An absent relation object reads as an empty relation (no id to check against). */
function emptyRelation(): HrRelation {
  return { ...relationFields({}), id: '', applicationId: '' }
}

function readHrContractArchive(o: Plain): HrContractArchive {
  return {
    ...fieldsOf(o, text, 'contractNo', 'startTime', 'endTime', 'submittedTime', 'reviewedTime', 'createTime'),
    ...fieldsOf(o, nullableText, 'previousContractNo', 'rejectReason', 'terminateReason', 'renewalContractNo'),
    ...fieldsOf(o, upper, 'contractType', 'status', 'depositStatus'),
    ...fieldsOf(o, strings, 'staffAttachmentUrls', 'applicantAttachmentUrls'),
    scopes: objects(o.scopes, (scope) => ({
      ...fieldsOf(scope, text, 'gameId', 'gameName', 'gameIconUrl', 'themeColor'),
      ...fieldsOf(scope, upper, 'serviceType', 'status'),
      zoneNames: strings(scope.zoneNames),
    })),
    depositRequiredCents: yuanCents(o.depositRequiredAmount),
    depositPaidCents: yuanCents(o.depositPaidAmount),
    depositForfeitedCents: yuanCents(o.depositForfeitedAmount),
    depositRefundableCents: yuanCents(o.depositRefundableAmount),
    renewalPending: o.renewalPending === true,
    renewalStatus: nullableUpper(o.renewalStatus),
    canRequestRenewal: o.canRequestRenewal === true,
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
    ...fieldsOf(o, nullableText, 'providerNo', 'displayName', 'introduction', 'profileStatus', 'shopName', 'shopAnnouncement', 'shopCoverUrl', 'shopStatus'),
    ...fieldsOf(o, strings, 'shopTags', 'shopMediaUrls'),
    ...fieldsOf(o, int, 'openOrderCount', 'openDisputeCount'),
    contracts: objects(o.contracts, readHrContractArchive),
    member: readMember(o.member),
  }
}
