// A chat pane context for mounting the pane's parts on their own (component tests, bench pages): its
// fields are reactive values to replace (shallowly, as a page of messages is replaced), and each action
// records how it was asked before it runs what the caller gave for it.
import { markRaw, shallowReactive } from 'vue'
import type { ChatPaneActions, ChatPaneContext } from './chatPaneContext'

type Fields = { -readonly [K in Exclude<keyof ChatPaneContext, 'act'>]: ChatPaneContext[K] }

export interface TestChatPane extends Fields {
  readonly act: ChatPaneActions
  /** The arguments of each time the action was asked, oldest first. */
  asked(action: keyof ChatPaneActions): unknown[][]
}

export function chatPaneForTests(fields: Partial<Fields> = {}, actions: Partial<ChatPaneActions> = {}): TestChatPane {
  const calls = new Map<string, unknown[][]>()
  const act = new Proxy(actions as ChatPaneActions, {
    get: (target, name: string) => (...args: unknown[]) => {
      calls.set(name, [...(calls.get(name) ?? []), args])
      return (target[name as keyof ChatPaneActions] as ((...values: unknown[]) => void) | undefined)?.(...args)
    },
  })
  const pane = shallowReactive<Fields>({
    conversation: null,
    messages: [],
    loadingMessages: false,
    loadingMoreMessages: false,
    loadMoreFailed: false,
    messageHistoryFinished: false,
    focusedMessageId: '',
    searchJumpLocating: false,
    atTip: null,
    jumpFirstUnreadVisible: false,
    jumpFirstUnreadLoading: false,
    jumpFirstUnreadCount: 0,
    unreadDividerMessageId: '',
    selfName: '',
    selfAvatar: '',
    isOfficialAccount: false,
    isOfficialSender: () => false,
    following: false,
    isCare: false,
    isBlocked: false,
    allowAdminActions: false,
    groupMemberStates: {},
    canTranslateMessages: false,
    showOnlineStatus: true,
    showReadStatus: true,
    showSelfAvatar: false,
    friends: [],
    groupSidebarOpen: false,
    draft: '',
    sendShortcut: 'Enter',
    replyMessage: null,
    lockReason: '',
    consultationSummary: '',
    consultationLoaded: false,
    orderButtons: false,
    voiceState: 'text',
    voiceDurationSeconds: 0,
    ...fields,
  })
  return Object.assign(pane, { act: markRaw(act), asked: (action: keyof ChatPaneActions) => calls.get(action) ?? [] }) as TestChatPane
}
