// Inputs and answers of the IM service's conversation, message, group, profile and search operations.

import type { StickerInput, UserCardInput, MiniProgramInput } from '../customMessage'
import type { ChatConversation, ChatMessage, GroupMember } from '../records'
import type { PreparedFileAsset, PreparedImageAsset, PreparedVideoAsset } from '../mediaSources'

export type ConversationKind = 'c2c' | 'group'

/** Where a message goes: the group id comes from the conversation id; a peer from `userID` or it. */
export interface SendTarget {
  conversationID: string
  kind: ConversationKind
  userID?: string
}

export interface SendOptions {
  needReadReceipt?: boolean
  cloudCustomData?: string
  /** Receives the created message (status "unSend") before the send ends. */
  onCreated?: (message: ChatMessage) => void
}

export interface TextSendInput extends SendTarget, SendOptions {
  text: string
  atUserList?: string[]
  atAll?: boolean
}
export interface ImageSendInput extends SendTarget, SendOptions {
  asset: PreparedImageAsset
  inputElement?: HTMLInputElement | null
}
export interface VideoSendInput extends SendTarget, SendOptions {
  asset: PreparedVideoAsset
}
export interface AudioSendInput extends SendTarget, SendOptions {
  asset: VoiceAsset
}
export interface FileSendInput extends SendTarget, SendOptions {
  asset: PreparedFileAsset
  inputElement?: HTMLInputElement | null
}
export interface StickerSendInput extends SendTarget, SendOptions {
  payload: StickerInput
}
export interface UserCardSendInput extends SendTarget, SendOptions {
  payload: UserCardInput
}
export interface MiniProgramSendInput extends SendTarget, SendOptions {
  payload: MiniProgramInput
}
export interface GiftSendInput extends SendTarget, SendOptions {
  customElemData: string
  summary?: string
}
export interface TypingStatusInput {
  conversationID: string
  userID?: string
  isTyping: boolean
}

/** A recorded voice clip ready for the SDK's voice message. */
export interface VoiceAsset {
  file: File
  sdkPayloadFile: File
  fileName: string
  fileSize: number
  mimeType: string
  extension: string
  durationMs: number
  durationSeconds: number
  localAudioUrl: string
}

export interface ConversationPage {
  list: ChatConversation[]
  nextCursor: string
  finished: boolean
}

export interface MessagePage {
  ok: boolean
  list: ChatMessage[]
  nextCursor: string
  finished: boolean
}

export interface FileDownloadSource {
  url: string
  fileName: string
  fileSize: number
}

export interface MuteTarget {
  conversationId: string
  kind: ConversationKind
  userId?: string
}

/** A saved favourite as the favourites view holds it. */
export interface FavoriteRecord {
  elemType: number
  textContent?: string
  summary?: string
  locationDesc?: string
  mediaUrl?: string
  originMediaUrl?: string
  fileName?: string
  duration?: number
}

/** The read-status facts the receipt sender asks of the chat view. */
export interface ReadReceiptContext {
  isReadStatusEnabled(): boolean
  isLoggedIn?(): boolean
  loginUserId?(): string
  currentConversationId?(): string
  /** The SDK objects of the messages on screen. */
  getMessages(): unknown[]
}

export interface SearchPage<T> {
  list: T[]
  nextCursor: string
  finished: boolean
  totalCount: number
  cloudEnabled: boolean
  unavailableReason: string
}

export interface CloudUser {
  userID: string
  nick: string
  avatar: string
  gender: string
  birthday: number
  selfSignature: string
}

export interface CloudGroup {
  groupID: string
  name: string
  avatar: string
  type: string
  memberCount: number
  introduction: string
  ownerID: string
}

export interface CloudMessageGroup {
  conversationID: string
  messageCount: number
  messageList: ChatMessage[]
}

export interface GroupMemberPage {
  list: GroupMember[]
  nextSeq: string
  finished: boolean
}

export interface GroupInfo {
  groupID: string
  name: string
  avatar: string
  memberCount: number
  joinOption: string
}

export interface GroupApplication {
  groupID: string
  groupName: string
  applicant: string
  applicantNick: string
  applicantAvatar: string
  requestMsg: string
  applicationType: number
  addTime: number
  rawApplication: unknown
}

export interface ReadCounts {
  readCount: number
  unreadCount: number
}

export interface GroupReadMember {
  userId: string
  name: string
  avatar: string
}

export interface GroupReadMemberPage {
  items: GroupReadMember[]
  cursor: string
  finished: boolean
}

export interface GroupProfileChanges {
  groupID: string
  name?: string
  avatar?: string
  muteAllMembers?: boolean
  joinOption?: string
  inviteOption?: string
  notification?: string
  introduction?: string
  customInfo?: Record<string, string>
}

export type JoinGroupResult = 'pending' | 'already' | 'joined'

/** The signed-in user's own chat profile. */
export interface MyChatProfile {
  userId: string
  nick: string
  avatar: string
  /** 0 unknown, 1 male, 2 female. */
  gender: number
  signature: string
  birthday: string
  location: string
}

export interface MyProfileUpdate {
  nick?: string
  avatar?: string
  selfSignature?: string
  gender?: number
  birthday?: number | string | null
  location?: string
}
