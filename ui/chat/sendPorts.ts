// What the send pipeline works with: the open conversation and what the user sends, the chat state it
// keeps in step (the host), the chat service's send operations, the media pickers and the gift port.

import type { ChatMessage, ImService, PickedSource, PreparedFileAsset, PreparedImageAsset, PreparedVideoAsset, VideoSource } from '@/im'
import type { GiftItem, GiftPayment } from './giftDeliveries'

export interface OpenConversation {
  id: string
  kind: 'c2c' | 'group'
  userId?: string
  title?: string
}

export interface TextSendPayload {
  text: string
  atUserList?: string[]
  atAll?: boolean
  quickPhrase?: boolean
}

export interface StickerPick {
  source?: 'favorite' | 'store'
  packId?: string
  assetId: string
  url: string
  hash?: string
}

export interface AttachmentPayload {
  attachments: { kind: 'image' | 'video' | 'file'; file: File }[]
  text?: TextSendPayload | null
}

/** What the pipeline needs of the home view's chat state. */
export interface SendHost {
  conversation(): OpenConversation | null
  selfUserId(): string
  selfName(): string
  selfAvatar(): string
  allowAdminActions(): boolean
  needReadReceipt(conversation: OpenConversation): boolean
  isOfficialConversation(conversation: OpenConversation): boolean
  replyTarget(): ChatMessage | null
  setReplyTarget(message: ChatMessage | null): void
  clearComposer(): void
  append(conversationId: string, message: ChatMessage): void
  /** Puts `message` where the message `oldId` is; appends it when that one is not cached. */
  replace(conversationId: string, oldId: string, message: ChatMessage): void
  patch(conversationId: string, messageId: string, patch: Partial<ChatMessage>): void
  remove(conversationId: string, messageId: string): void
  find(conversationId: string, messageId: string): ChatMessage | null
}

export type SendOps = Pick<
  ImService,
  | 'sendTextMessage'
  | 'sendStickerMessage'
  | 'sendImageMessage'
  | 'sendVideoMessage'
  | 'sendFileMessage'
  | 'sendAudioMessage'
  | 'sendGiftMessage'
  | 'sendTypingStatusMessage'
  | 'resendMessage'
  | 'findMessage'
>

export interface MediaPort {
  pickImageMessageSource(): Promise<PickedSource | null>
  pickVideoMessageSource(): Promise<VideoSource | null>
  pickFileMessageSource(): Promise<PickedSource | null>
  prepareImageMessageAsset(source: { file: File; sourcePath?: string }): Promise<PreparedImageAsset>
  prepareVideoMessageAsset(source: { file: File; sourcePath?: string }): Promise<PreparedVideoAsset>
  prepareFileMessageAsset(source: { file: File; sourcePath?: string }): PreparedFileAsset
  imageSourceFromFile(file: File, index?: number): PickedSource
  isVideoMessageFile(file: File): boolean
  createTrackedObjectUrl(blob: Blob): string
}

export interface GiftReceiver {
  imUserId: string
  displayName: string
}

export interface GiftPickerRequest {
  receiverName: string
  pending: { gift: GiftItem; result: GiftPayment } | null
  send(gift: GiftItem, fundPassword: string): Promise<GiftPayment>
  deliver(gift: GiftItem, result: GiftPayment): Promise<void>
}

interface GiftSendInput {
  giftId: string
  receiverImUserId: string
  scene: 'c2c' | 'group'
  conversationId: string
  groupId?: string
  requestId: string
  fundPassword: string
}

export interface GiftPort {
  pickGiftReceiver(groupId: string, selfUserId: string): Promise<GiftReceiver | null>
  openGiftPicker(request: GiftPickerRequest): Promise<{ delivered: boolean; gift: GiftItem; result: GiftPayment } | null>
  send(input: GiftSendInput): Promise<GiftPayment>
}

interface Notifier {
  error(text: string): void
  warning(text: string): void
  info(text: string): void
}

export interface SendPipelineDeps {
  host: SendHost
  ops: () => SendOps
  media: MediaPort
  gifts?: GiftPort | null
  notify: Notifier
  now?: () => number
  sleep?: (ms: number) => Promise<void>
}
