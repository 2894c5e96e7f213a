// The one facade of the interface over the cloud chat service. The session (login, readiness,
// renewal, its end) lives in `session.ts`, the SDK events in `sdkEvents.ts`, their listeners in
// `listeners.ts`, the realtime channels in `realtimeChannels.ts`, and the operations in `ops/`; this
// class ties them to one instance and offers them under one name.
// Nothing here throws from an event handler, from login or from a query.

import { registerAccountSessionServices } from '@/core/accountSession'
import { ImSession } from './session'
import { bindSdkEvents, readTotalUnreadCount } from './sdkEvents'
import { ImListeners } from './listeners'
import { RealtimeChannels } from './realtimeChannels'
import type { ChatConversation, ChatMessage, GroupMember, GroupProfile, GroupSummary, UserProfile, UserStatus } from './records'
import type { ChatSdkInstance } from './sdk'
import type { ImHost } from './ops/host'
import { ConversationOps } from './ops/conversations'
import { SendOps } from './ops/sends'
import { ChangeOps } from './ops/changes'
import { ReceiptOps } from './ops/receipts'
import { GroupOps } from './ops/groups'
import { ProfileOps } from './ops/profiles'
import { SearchOps } from './ops/search'
import type {
  AudioSendInput,
  CloudGroup,
  CloudMessageGroup,
  CloudUser,
  ConversationPage,
  FavoriteRecord,
  FileDownloadSource,
  FileSendInput,
  GiftSendInput,
  GroupApplication,
  GroupInfo,
  GroupMemberPage,
  GroupProfileChanges,
  GroupReadMemberPage,
  ImageSendInput,
  JoinGroupResult,
  MessagePage,
  MiniProgramSendInput,
  MuteTarget,
  MyChatProfile,
  MyProfileUpdate,
  ReadCounts,
  ReadReceiptContext,
  SearchPage,
  SendOptions,
  SendTarget,
  StickerSendInput,
  TextSendInput,
  TypingStatusInput,
  UserCardSendInput,
  VideoSendInput,
} from './ops/types'

// The start-up flow reads the kicked text here: it loads the service alone, not the whole chat layer.
export { KICKED_ELSEWHERE_REASON } from './session'

export class ImService extends ImListeners {
  private readonly session: ImSession = new ImSession((tim, sdkModule) =>
    bindSdkEvents(tim, sdkModule, {
      session: this.session,
      channels: this.channels,
      emit: this.emit,
      normalizeContext: () => this.normalizeContext(),
      notifyGroupProfileUpdated: (groupID) => this.notifyGroupProfileUpdated(groupID),
    }),
  )
  private readonly channels = new RealtimeChannels(this.session)

  /** What the operation modules may use of this service. */
  private readonly host: ImHost = {
    tim: () => this.session.tim,
    isInitialized: () => this.session.isInitialized,
    isLoggedIn: () => this.session.isLoggedIn,
    loginUserId: () => this.session.loginUserId,
    ensureInitialized: async () => this.session.isInitialized || (await this.session.init()),
    sdkType: (name, fallback) => this.session.sdkType(name, fallback),
    normalizeContext: () => this.normalizeContext(),
    notifyGroupApplications: () => this.notifyGroupApplications(),
  }
  private readonly conversations = new ConversationOps(this.host)
  private readonly sends = new SendOps(this.host)
  private readonly changes = new ChangeOps(this.host)
  private readonly profiles = new ProfileOps(this.host)
  private readonly receipts = new ReceiptOps(this.host, this.profiles)
  private readonly groups = new GroupOps(this.host, this.profiles)
  private readonly search = new SearchOps(this.host, this.groups)

  private normalizeContext() {
    return { loginUserId: this.session.loginUserId, heldChannelIds: new Set(this.channels.held()) }
  }

  // ---- State ----

  get isLoggedIn(): boolean {
    return this.session.isLoggedIn
  }

  getLoginUserId(): string {
    return this.session.loginUserId
  }

  getTimInstance(): ChatSdkInstance | null {
    return this.session.tim
  }

  /** The SDK's total unread count; 0 when it cannot tell. */
  getTotalUnreadCount(): Promise<number> {
    return readTotalUnreadCount(this.session.tim)
  }

  // ---- Session ----

  init(): Promise<boolean> {
    return this.session.init()
  }

  login(userId: string, userSig: string): Promise<boolean> {
    return this.session.login(userId, userSig)
  }

  logout(): Promise<void> {
    this.receipts.clearReadReceiptState()
    return this.session.logout()
  }

  // ---- Conversations ----

  getConversationList(options: { cursor?: string; count?: number } = {}): Promise<ConversationPage> {
    return this.conversations.getConversationList(options)
  }
  getMessageList(conversationID: string, cursor = '', _count?: number): Promise<MessagePage> {
    return this.conversations.getMessageList(conversationID, cursor)
  }
  findMessage(messageID: string): ChatMessage | null {
    return this.conversations.findMessage(messageID)
  }
  findMessageInConversation(conversationID: string, messageID: string, options: { maxPages?: number } = {}): Promise<ChatMessage | null> {
    return this.conversations.findMessageInConversation(conversationID, messageID, options)
  }
  getConversation(conversationID: string): Promise<ChatConversation | null> {
    return this.conversations.getConversation(conversationID)
  }
  markConversationAsRead(conversationID: string): Promise<void> {
    return this.conversations.markConversationAsRead(conversationID)
  }
  resolveFileDownloadSource(message: ChatMessage): Promise<FileDownloadSource> {
    return this.conversations.resolveFileDownloadSource(message)
  }
  getConversationDraft(conversationID: string): Promise<string> {
    return this.conversations.getConversationDraft(conversationID)
  }
  setConversationDraft(conversationID: string, draftText: string): Promise<void> {
    return this.conversations.setConversationDraft(conversationID, draftText)
  }
  pinConversation(conversationID: string, isPinned: boolean): Promise<void> {
    return this.conversations.pinConversation(conversationID, isPinned)
  }
  setConversationMuted(target: MuteTarget, muted: boolean): Promise<void> {
    return this.conversations.setConversationMuted(target, muted)
  }
  deleteConversation(conversationID: string): Promise<void> {
    return this.conversations.deleteConversation(conversationID)
  }
  clearHistoryMessage(conversationID: string): Promise<void> {
    return this.conversations.clearHistoryMessage(conversationID)
  }

  // ---- Sends ----

  sendTextMessage(input: TextSendInput): Promise<ChatMessage> {
    return this.sends.sendTextMessage(input)
  }
  sendImageMessage(input: ImageSendInput): Promise<ChatMessage> {
    return this.sends.sendImageMessage(input)
  }
  sendVideoMessage(input: VideoSendInput): Promise<ChatMessage> {
    return this.sends.sendVideoMessage(input)
  }
  sendAudioMessage(input: AudioSendInput): Promise<ChatMessage> {
    return this.sends.sendAudioMessage(input)
  }
  sendFileMessage(input: FileSendInput): Promise<ChatMessage> {
    return this.sends.sendFileMessage(input)
  }
  sendStickerMessage(input: StickerSendInput): Promise<ChatMessage> {
    return this.sends.sendStickerMessage(input)
  }
  sendUserCardMessage(input: UserCardSendInput): Promise<ChatMessage> {
    return this.sends.sendUserCardMessage(input)
  }
  sendMiniProgramMessage(input: MiniProgramSendInput): Promise<ChatMessage> {
    return this.sends.sendMiniProgramMessage(input)
  }
  sendGiftMessage(input: GiftSendInput): Promise<ChatMessage> {
    return this.sends.sendGiftMessage(input)
  }
  sendTypingStatusMessage(input: TypingStatusInput): Promise<void> {
    return this.sends.sendTypingStatusMessage(input)
  }
  sendFavoriteMessage(favorite: FavoriteRecord, target: SendTarget, options: Pick<SendOptions, 'needReadReceipt' | 'onCreated'> = {}): Promise<ChatMessage> {
    return this.sends.sendFavoriteMessage(favorite, target, options)
  }

  // ---- Message changes ----

  resendMessage(message: ChatMessage): Promise<ChatMessage> {
    return this.changes.resendMessage(message)
  }
  revokeChatMessage(message: ChatMessage, options: { adminRevoked?: boolean } = {}): Promise<ChatMessage | null> {
    return this.changes.revokeChatMessage(message, options)
  }
  modifyTextMessage(message: ChatMessage, text: string): Promise<ChatMessage> {
    return this.changes.modifyTextMessage(message, text)
  }
  deleteChatMessages(messages: ChatMessage[]): Promise<void> {
    return this.changes.deleteChatMessages(messages)
  }
  forwardChatMessage(message: ChatMessage, target: SendTarget, options: { onCreated?: (m: ChatMessage) => void } = {}): Promise<ChatMessage> {
    return this.changes.forwardChatMessage(message, target, options)
  }
  downloadMergedChatMessages(message: ChatMessage): Promise<ChatMessage[]> {
    return this.changes.downloadMergedChatMessages(message)
  }
  translateText(text: string, targetLanguage = 'zh'): Promise<string> {
    return this.changes.translateText(text, targetLanguage)
  }
  convertVoiceToText(message: ChatMessage, language = 'zh'): Promise<string> {
    return this.changes.convertVoiceToText(message, language)
  }

  // ---- Read receipts ----

  scheduleSendReadReceipts(context: ReadReceiptContext, delayMs?: number): void {
    this.receipts.scheduleSendReadReceipts(context, delayMs)
  }
  forgetReadReceiptMessageId(id: string): void {
    this.receipts.forgetReadReceiptMessageId(id)
  }
  clearReadReceiptState(): void {
    this.receipts.clearReadReceiptState()
  }
  getGroupReadReceipts(messages: ChatMessage[]): Promise<Map<string, ReadCounts>> {
    return this.receipts.getGroupReadReceipts(messages)
  }
  getGroupReadMembers(message: ChatMessage, options: { read?: boolean; cursor?: string; count?: number } = {}): Promise<GroupReadMemberPage> {
    return this.receipts.getGroupReadMembers(message, options)
  }

  // ---- Groups ----

  getGroupList(): Promise<GroupSummary[]> {
    return this.groups.getGroupList()
  }
  getGroupProfile(groupID: string): Promise<GroupProfile | null> {
    return this.groups.getGroupProfile(groupID)
  }
  searchGroupByID(groupID: string): Promise<GroupProfile | null> {
    return this.groups.searchGroupByID(groupID)
  }
  getGroupsInfo(groupIDs: string[]): Promise<GroupInfo[]> {
    return this.groups.getGroupsInfo(groupIDs)
  }
  getGroupOnlineMemberCount(groupID: string): Promise<number | null> {
    return this.groups.getGroupOnlineMemberCount(groupID)
  }
  getGroupMemberList(groupID: string, count = 100, offset: number | string = 0): Promise<GroupMemberPage> {
    return this.groups.getGroupMemberList(groupID, count, offset)
  }
  getGroupMemberProfile(groupID: string, userID: string): Promise<GroupMember | null> {
    return this.groups.getGroupMemberProfile(groupID, userID)
  }
  getGroupMemberProfiles(groupID: string, userIDs: string[]): Promise<GroupMember[]> {
    return this.groups.getGroupMemberProfiles(groupID, userIDs)
  }
  getGroupApplications(): Promise<GroupApplication[]> {
    return this.groups.getGroupApplications()
  }
  muteGroupMember(groupID: string, userID: string, seconds: number): Promise<void> {
    return this.groups.muteGroupMember(groupID, userID, seconds)
  }
  setGroupMemberRole(groupID: string, userID: string, role: 'Admin' | 'Member'): Promise<void> {
    return this.groups.setGroupMemberRole(groupID, userID, role)
  }
  setGroupMemberNameCard(groupID: string, userID: string, nameCard: string): Promise<void> {
    return this.groups.setGroupMemberNameCard(groupID, userID, nameCard)
  }
  changeGroupOwner(groupID: string, newOwnerID: string): Promise<void> {
    return this.groups.changeGroupOwner(groupID, newOwnerID)
  }
  addGroupMembers(groupID: string, userIDs: string[]): Promise<void> {
    return this.groups.addGroupMembers(groupID, userIDs)
  }
  deleteGroupMembers(groupID: string, userIDs: string[]): Promise<void> {
    return this.groups.deleteGroupMembers(groupID, userIDs)
  }
  joinGroup(groupID: string, applyMessage = ''): Promise<JoinGroupResult> {
    return this.groups.joinGroup(groupID, applyMessage)
  }
  quitGroup(groupID: string): Promise<void> {
    return this.groups.quitGroup(groupID)
  }
  dismissGroup(groupID: string): Promise<void> {
    return this.groups.dismissGroup(groupID)
  }
  handleGroupApplication(application: GroupApplication, action: 'agree' | 'reject', message = ''): Promise<void> {
    return this.groups.handleGroupApplication(application, action, message)
  }
  updateGroupProfile(changes: GroupProfileChanges): Promise<void> {
    return this.groups.updateGroupProfile(changes)
  }

  // ---- Profiles and status ----

  getMyProfile(): Promise<MyChatProfile | null> {
    return this.profiles.getMyProfile()
  }
  getMyProfileBasic(): Promise<{ userId: string; nick: string; avatar: string } | null> {
    return this.profiles.getMyProfileBasic()
  }
  updateMyProfile(update: MyProfileUpdate): Promise<void> {
    return this.profiles.updateMyProfile(update)
  }
  getUserProfiles(userIDs: string[]): Promise<UserProfile[]> {
    return this.profiles.getUserProfiles(userIDs)
  }
  getUserStatus(userIDs: string[]): Promise<Map<string, UserStatus>> {
    return this.profiles.getUserStatus(userIDs)
  }
  subscribeUserStatus(userIDs: string[]): Promise<void> {
    return this.profiles.subscribeUserStatus(userIDs)
  }
  unsubscribeUserStatus(userIDs: string[]): Promise<void> {
    return this.profiles.unsubscribeUserStatus(userIDs)
  }
  unsubscribeAllUserStatus(): Promise<void> {
    return this.profiles.unsubscribeAllUserStatus()
  }

  // ---- Search ----

  searchCloudUsers(keyword: string, count = 100, cursor = ''): Promise<SearchPage<CloudUser>> {
    return this.search.searchCloudUsers(keyword, count, cursor)
  }
  searchCloudGroups(keyword: string, count = 100, cursor = ''): Promise<SearchPage<CloudGroup>> {
    return this.search.searchCloudGroups(keyword, count, cursor)
  }
  searchCloudGroupMembers(groupID: string, keyword: string, count = 100, cursor = ''): Promise<SearchPage<GroupMember>> {
    return this.search.searchCloudGroupMembers(groupID, keyword, count, cursor)
  }
  searchCloudMessages(keyword: string, options: { conversationID?: string; count?: number; cursor?: string } = {}): Promise<SearchPage<CloudMessageGroup>> {
    return this.search.searchCloudMessages(keyword, options)
  }
  searchGroupMembers(groupID: string, keyword: string, count = 100, cursor: string | number = ''): Promise<SearchPage<GroupMember>> {
    return this.search.searchGroupMembers(groupID, keyword, count, cursor)
  }
  searchJoinedGroupMembers(groupIDs: string[], keyword: string): Promise<Map<string, string[]>> {
    return this.search.searchJoinedGroupMembers(groupIDs, keyword)
  }

  // ---- Realtime channels ----

  joinRealtimeChannel(groupId: string): Promise<boolean> {
    return this.channels.join(groupId)
  }

  leaveRealtimeChannel(groupId: string): Promise<void> {
    return this.channels.leave(groupId)
  }

  /** Channels held now (read by tests and by the conversation list). */
  heldRealtimeChannels(): string[] {
    return this.channels.held()
  }
}

export const imService = new ImService()

// The account switch of the front-end core reaches the chat session through these.
registerAccountSessionServices({
  imLogin: (imUserId, userSig) => imService.login(imUserId, userSig),
  imLogout: () => imService.logout(),
})
