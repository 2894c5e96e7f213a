// The flat records the rest of the interface sees of the chat SDK's messages, conversations, groups
// and users. Each is read by its own module: messageRecord, conversationRecord, profileRecords.

import type { AnyRecord } from './fields'
import type { MiniProgramPayload, UserCardPayload } from './customMessage'

export const SYSTEM_CONVERSATION_ID = '@TIM#SYSTEM'

export interface ChatMessage {
  messageID: string
  conversationID: string
  kind: 'c2c' | 'group'
  isSelf: boolean
  from: string
  to: string
  userID: string
  groupID: string
  type: string
  flow: 'out' | 'in'
  status: string
  timestampMs: number
  sequence: number
  previewText: string
  text: string
  customData: string
  localCustomData: string
  cloudCustomData: string
  translatedText: string
  avatar: string
  nick: string
  nameCard: string
  imageUrl: string
  imagePreviewUrl: string
  imageWidth: number
  imageHeight: number
  fileName: string
  fileUrl: string
  fileSize: number
  soundUrl: string
  soundSecond: number
  videoUrl: string
  videoSecond: number
  videoSnapshotUrl: string
  videoSnapshotWidth: number
  videoSnapshotHeight: number
  locationDescription: string
  locationLatitude: number | null
  locationLongitude: number | null
  relayAbstractList: string[]
  stickerSource: string
  stickerLocalKey: string
  stickerPackId: string
  stickerAssetId: string
  stickerUrl: string
  stickerHash: string
  userCard: UserCardPayload | null
  miniProgram: MiniProgramPayload | null
  needReadReceipt: boolean
  isPeerRead: boolean
  isEdited: boolean
  isRevoked: boolean
  isSilentDeleted: boolean
  /** Typing signal of the peer (kept in received batches, left out of history pages). */
  isTypingSignal: boolean
  sdkMessage: unknown
  rawMessage: AnyRecord
}

export type AtInfoType = 'at-me' | 'at-all' | 'at-all-at-me'
export interface AtInfo {
  type: AtInfoType
  sequence: number
}

export interface ChatConversation {
  id: string
  kind: 'c2c' | 'group'
  userId?: string
  title: string
  preview: string
  previewBody: string
  unread: number
  pinned: boolean
  muted: boolean
  avatar: string
  members?: number
  sortTimeMs: number
  atInfoList: AtInfo[]
  atMe: boolean
  atAll: boolean
  atInfoSynced: boolean
  lastMessageType: string
  lastMessageStatus: string
  lastMessageIsSelf: boolean
  lastMessagePeerRead: boolean
  lastMessageIsRevoked: boolean
  lastMessageIsSilentDeleted: boolean
  lastMessageSenderId: string
  lastMessageSenderNick: string
  lastMessageSenderNameCard: string
  lastMessageFriendRemark: string
  lastMessageIsWeakSignal: boolean
  draftText: string
  /** The SDK's group type of a group conversation ("" for one-to-one). */
  groupType: string
}

export interface GroupProfile {
  groupID: string
  name: string
  avatar: string
  groupType: string
  memberCount: number
  role: string
  joinOption: string
  inviteOption: string
  notice: string
  introduction: string
  muteAllMembers: boolean
  selfMuteTime: number
  selfNameCard: string
  customInfo: Record<string, string>
  groupAttributes: Record<string, string>
}

export interface GroupSummary {
  groupID: string
  name: string
  avatar: string
  memberCount: number
  groupType: string
}

export interface ProfileChange {
  userID: string
  nick: string
  avatar: string
  signature: string
  gender: string
  location: string
}
export type UserProfile = ProfileChange

export interface UserStatus {
  userID: string
  statusType: number
  onlineDevices: string[]
}

export interface GroupMember {
  userID: string
  nick: string
  nameCard: string
  avatar: string
  role: string
  muteTime: number
}

export interface NormalizeContext {
  loginUserId: string
  /** Realtime channels held now: their conversations are never shown. */
  heldChannelIds?: ReadonlySet<string>
}

export interface ListOptions {
  keepTyping: boolean
  keepSilentDeleted: boolean
}
