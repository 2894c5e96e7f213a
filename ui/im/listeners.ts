// Who hears about chat changes: one callback per kind for the store that owns it (conversations,
// profiles, unread count, messages), and listener sets for the views that come and go (group lists,
// group tips, group read receipts, group applications). A failing listener never stops the others.

import type { ChatConversation, ChatMessage, GroupSummary, ProfileChange, UserStatus } from './records'

export interface FollowListChange {
  kind: 'followers' | 'following' | 'mutual'
  userIDs: string[]
  isAdd: boolean
}

export interface GroupReadReceipt {
  groupID: string
  messageID: string
  readCount: number
  unreadCount: number
}

type Fn<A extends unknown[] = []> = ((...args: A) => void) | null

/** What the SDK event translation reports, with the arguments each kind carries. */
export interface ImEvents {
  conversationsChanged: [ChatConversation[]]
  conversationSyncCompleted: []
  selfProfileUpdated: []
  profilesUpdated: [ProfileChange[]]
  userStatusUpdated: [UserStatus[]]
  groupListUpdated: [GroupSummary[]]
  groupTipChanged: [groupID: string, type: number]
  groupReadReceipts: [GroupReadReceipt[]]
  groupApplicationsChanged: []
  followListUpdated: [FollowListChange]
  blacklistUpdated: [{ userIDs: string[] }]
  totalUnreadChanged: [number]
  messagesReceived: [ChatMessage[]]
  messagesUpdated: [ChatMessage[]]
}

export type ImEmit = <K extends keyof ImEvents>(kind: K, ...args: ImEvents[K]) => void

type Listener<K extends keyof ImEvents> = (...args: ImEvents[K]) => void

function safely(fn: () => void): void {
  try {
    fn()
  } catch (error) {
    console.warn('[im] listener failed', error)
  }
}

function each<K extends keyof ImEvents>(listeners: Set<Listener<K>> | undefined, args: ImEvents[K]): void {
  for (const listener of [...(listeners ?? [])]) safely(() => listener(...args))
}

export class ImListeners {
  /** One callback per kind, set by the store that owns that kind. */
  private readonly callbacks: { [K in keyof ImEvents]?: Fn<ImEvents[K]> } = {}
  /** Listener sets for the views that come and go. */
  private readonly sets = {
    selfProfileUpdated: new Set<Listener<'selfProfileUpdated'>>(),
    groupListUpdated: new Set<Listener<'groupListUpdated'>>(),
    groupTipChanged: new Set<Listener<'groupTipChanged'>>(),
    groupReadReceipts: new Set<Listener<'groupReadReceipts'>>(),
    groupApplicationsChanged: new Set<Listener<'groupApplicationsChanged'>>(),
  }

  /** The single way in for the SDK event translation: the callback first (it may throw), then the listeners. */
  protected readonly emit: ImEmit = (kind, ...args) => {
    this.callbacks[kind]?.(...args)
    each((this.sets as { [K in typeof kind]?: Set<Listener<K>> })[kind], args)
  }

  setOnConversationsChangedCallback(cb: Fn<[ChatConversation[]]>): void {
    this.callbacks.conversationsChanged = cb
  }
  setOnConversationSyncCompletedCallback(cb: Fn): void {
    this.callbacks.conversationSyncCompleted = cb
  }
  setOnSelfProfileUpdatedCallback(cb: Fn): void {
    this.callbacks.selfProfileUpdated = cb
  }
  setOnProfilesUpdatedCallback(cb: Fn<[ProfileChange[]]>): void {
    this.callbacks.profilesUpdated = cb
  }
  setOnUserStatusUpdatedCallback(cb: Fn<[UserStatus[]]>): void {
    this.callbacks.userStatusUpdated = cb
  }
  setOnGroupListUpdatedCallback(cb: Fn<[GroupSummary[]]>): void {
    this.callbacks.groupListUpdated = cb
  }
  setOnFollowListUpdatedCallback(cb: Fn<[FollowListChange]>): void {
    this.callbacks.followListUpdated = cb
  }
  setOnBlacklistUpdatedCallback(cb: Fn<[{ userIDs: string[] }]>): void {
    this.callbacks.blacklistUpdated = cb
  }
  setOnTotalUnreadChangedCallback(cb: Fn<[number]>): void {
    this.callbacks.totalUnreadChanged = cb
  }
  setOnMessageReceivedCallback(cb: Fn<[ChatMessage[]]>): void {
    this.callbacks.messagesReceived = cb
  }
  setOnMessageUpdatedCallback(cb: Fn<[ChatMessage[]]>): void {
    this.callbacks.messagesUpdated = cb
  }

  addOnSelfProfileUpdatedListener(listener: () => void): void {
    this.sets.selfProfileUpdated.add(listener)
  }
  removeOnSelfProfileUpdatedListener(listener: () => void): void {
    this.sets.selfProfileUpdated.delete(listener)
  }
  addOnGroupListUpdatedListener(listener: (groups: GroupSummary[]) => void): void {
    this.sets.groupListUpdated.add(listener)
  }
  removeOnGroupListUpdatedListener(listener: (groups: GroupSummary[]) => void): void {
    this.sets.groupListUpdated.delete(listener)
  }
  addOnGroupTipChangedListener(listener: (groupID: string, type: number) => void): void {
    this.sets.groupTipChanged.add(listener)
  }
  removeOnGroupTipChangedListener(listener: (groupID: string, type: number) => void): void {
    this.sets.groupTipChanged.delete(listener)
  }
  onGroupReadReceipt(listener: (receipts: GroupReadReceipt[]) => void): () => void {
    this.sets.groupReadReceipts.add(listener)
    return () => this.sets.groupReadReceipts.delete(listener)
  }
  onGroupApplicationChanged(listener: () => void): () => void {
    this.sets.groupApplicationsChanged.add(listener)
    return () => this.sets.groupApplicationsChanged.delete(listener)
  }

  notifyGroupApplications(): void {
    this.emit('groupApplicationsChanged')
  }

  /** A group's profile changed: the views showing it reload (the group list store is not told). */
  notifyGroupProfileUpdated(groupID: string): void {
    const id = String(groupID ?? '').trim()
    if (!id) return
    each(this.sets.groupTipChanged, [id, 0])
    each(this.sets.groupListUpdated, [[{ groupID: id, name: '', avatar: '', memberCount: 0, groupType: '' }]])
  }
}
