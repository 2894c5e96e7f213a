// The HR workbench's records: the advisor's profile and summary, provider applications and their logs,
// contracts and their archive, the providers in the advisor's care and their member levels.

import type { StaffAutoReplies } from '../autoMessage'

interface HrScope {
  gameId: string | null
  gameName: string | null
  serviceType: string | null
}

export interface HrStaffProfile extends StaffAutoReplies {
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

interface HrContractScope {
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

interface HrAuthorization {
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

interface HrArchiveScope {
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
  depositRequiredCents: number
  depositPaidCents: number
  depositForfeitedCents: number
  depositRefundableCents: number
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
