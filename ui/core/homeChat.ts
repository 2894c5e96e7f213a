// The chat calls the home frame makes: its own profile and the profile update, user statuses, the
// joined groups, the conversation list rebuild and the start-up prefetch. They go through this one
// port; until the chat views connect their operations, every call answers empty (and the profile
// update refuses, as without a chat session).

export interface UserStatus {
  userId: string
  statusType: number
  devices: string[]
}

export interface ChatProfileUpdate {
  nick?: string
  avatar?: string
  selfSignature?: string
  gender?: number
  birthday?: number | string
  location?: string
}

export interface StartupProgress {
  /** The prefetch of the latest messages started for `total` conversations. */
  onMessagesPhase(total: number): void
  onProgress(loaded: number): void
}

export interface HomeChatPort {
  isLoggedIn(): boolean
  getMyProfile(): Promise<Record<string, unknown> | null>
  updateMyProfile(update: ChatProfileUpdate): Promise<void>
  getUserStatus(ids: string[]): Promise<UserStatus[]>
  subscribeUserStatus(ids: string[]): Promise<void>
  unsubscribeUserStatus(ids: string[] | null): Promise<void>
  getGroupList(): Promise<unknown[]>
  /** Rows the status refresh asks about: the one-to-one peers and the friends. */
  statusCandidateIds(): string[]
  rebuildConversationList(): Promise<void>
  /** Loads the first conversation page and prefetches the latest messages; answers when done. */
  runStartup(progress: StartupProgress): Promise<void>
  /** Object URLs of media this page made, and the release of those no longer shown. */
  hasTrackedObjectUrls(): boolean
  objectUrlsInUse(): string[]
  releaseUnreferencedObjectUrls(inUse: Set<string>): void
}

const emptyPort: HomeChatPort = {
  isLoggedIn: () => false,
  getMyProfile: async () => null,
  updateMyProfile: async () => {
    throw new Error('IM未登录，请先在主窗口完成登录')
  },
  getUserStatus: async () => [],
  subscribeUserStatus: async () => {},
  unsubscribeUserStatus: async () => {},
  getGroupList: async () => [],
  statusCandidateIds: () => [],
  rebuildConversationList: async () => {},
  runStartup: async () => {},
  hasTrackedObjectUrls: () => false,
  objectUrlsInUse: () => [],
  releaseUnreferencedObjectUrls: () => {},
}

let port: HomeChatPort = emptyPort

export function homeChat(): HomeChatPort {
  return port
}

/** The chat views put their operations in place (any they leave out keep answering empty). */
export function connectHomeChat(partial: Partial<HomeChatPort>): void {
  port = { ...port, ...partial }
}

export function resetHomeChatForTests(): void {
  port = emptyPort
}
