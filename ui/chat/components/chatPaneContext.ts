// The open conversation as the parts of the chat pane see it: one context, provided where the chats tab
// opens a conversation and read by the pane, its header and its message list, instead of the same
// props and events handed down at every level. Its fields read the chat state as they are read (a
// component that reads them follows their changes); `act` holds what the parts ask of the chat.
import { inject, provide, type InjectionKey } from 'vue'
import type { AtInfo, ChatMessage } from '@/im'
import type { FriendLike } from '@/contacts'
import type { ConversationRow } from '../conversationRows'
import type { StickerPick } from '../emoji/panelTabs'
import type { MessageActionPayload } from '../messageActions'
import type { ShownState } from '../state/chatCore'
import type { GroupMemberState } from '../messageMenu'
import type { AttachmentPayload, TextSendPayload } from '../sendPorts'
import type { VoiceComposerState } from '../voiceComposer'

interface ProfileRequest {
  userId: string
  anchorEl: Element | null
  preferredPlacement: 'left' | 'right'
}

/** What the parts of the pane ask of the chat. */
export interface ChatPaneActions {
  loadOlder(): void
  returnLatest(): void
  jumpFirstUnread(): void
  /** Brings the message of a mention into view and drops the mention from the row. */
  jumpAt(tip: AtInfo): void
  messageAction(payload: MessageActionPayload): void
  /** Brings a quoted message into view. */
  locateReply(messageId: string): void
  openProfile(request: ProfileRequest): void
  conversationAction(payload: { action: string; conversationId: string }): void
  groupProfileUpdated(): void
  toggleMembers(): void
  search(): void
  setDraft(text: string): void
  cancelReply(): void
  sendText(payload: TextSendPayload): void
  sendAttachments(payload: AttachmentPayload): void
  sendSticker(pick: StickerPick): void
  typingStatusChange(status: { conversationId: string; userId: string; isTyping: boolean }): void
  openImage(): void
  openVideo(): void
  openFile(): void
  openGift(): void
  openConsultation(): void
  endConsultation(): void
  sendPackage(): void
  customOrder(): void
  openVoice(): void
  closeVoice(): void
  toggleVoiceRecording(): void
  sendVoice(): void
  rerecordVoice(): void
}

/** The open conversation: its row, the messages shown and their loading and jump states, and what the
 * user may do and write there. */
export interface ChatPaneContext extends Readonly<Omit<ShownState, 'nextCursor'>> {
  /** The open conversation's row; null while none is open. */
  readonly conversation: ConversationRow | null
  /** The @ of the open group that the list offers to jump to. */
  readonly atTip: AtInfo | null
  readonly selfName: string
  readonly selfAvatar: string
  readonly isOfficialAccount: boolean
  /** The user is one of the platform's official accounts (a group message of one carries the badge). */
  readonly isOfficialSender: (userId: string) => boolean
  readonly following: boolean
  readonly isCare: boolean
  readonly isBlocked: boolean
  readonly allowAdminActions: boolean
  readonly groupMemberStates: Record<string, GroupMemberState>
  readonly canTranslateMessages: boolean
  /** The user's settings: peers' online states, read states, and the own avatar beside own messages. */
  readonly showOnlineStatus: boolean
  readonly showReadStatus: boolean
  readonly showSelfAvatar: boolean
  readonly friends: FriendLike[]
  readonly groupSidebarOpen: boolean
  readonly draft: string
  readonly sendShortcut: string
  readonly replyMessage: ChatMessage | null
  /** Why nothing can be sent now; empty while sending is open. */
  readonly lockReason: string
  /** The summary of the consultation with the peer ("本次咨询已发 n 单 · …"); empty hides the strip. */
  readonly consultationSummary: string
  readonly consultationLoaded: boolean
  /** Whether "发套餐" and "自定义订单" are offered. */
  readonly orderButtons: boolean
  readonly voiceState: VoiceComposerState
  readonly voiceDurationSeconds: number
  readonly act: ChatPaneActions
}

const chatPaneKey: InjectionKey<ChatPaneContext> = Symbol('chat pane')

export function provideChatPane(context: ChatPaneContext): void {
  provide(chatPaneKey, context)
}

export function useChatPane(): ChatPaneContext {
  const context = inject(chatPaneKey, null)
  if (!context) throw new Error('The chat pane is used outside the chats tab')
  return context
}

/** The provide option of a mount that shows the pane's parts with the given context. */
export function chatPaneProvide(context: ChatPaneContext): Record<symbol, ChatPaneContext> {
  return { [chatPaneKey]: context }
}
