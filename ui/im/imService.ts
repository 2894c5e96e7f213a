// The one facade of the interface over the cloud chat service: the SDK instance and its session
// (login, readiness, renewal of an expired signature, the end of a session signed in elsewhere), the
// SDK events turned into records for the callbacks and listener sets, and the realtime channels.
// Nothing here throws from an event handler, from login or from a query.

import { registerAccountSessionServices } from '@/core/accountSession'
import { IM_KICKED_EVENT } from '@/core/events'
import { StorageKeys } from '@/core/storage'
import { imDeps } from './deps'
import { asRecord, isRecord, mergedSource, textOf } from './fields'
import {
  type ChatConversation,
  type ChatMessage,
  type GroupSummary,
  type ProfileChange,
  type UserStatus,
  EVENT_LIST_OPTIONS,
  normalizeChatMessages,
  normalizeConversations,
  normalizeGroupSummary,
  normalizeProfileChange,
  normalizeUserStatus,
} from './records'
import { GROUP_TIP_RELOAD_TYPES, tipOperationType, tipSourceOf } from './previewText'
import { notifyRealtimeReconnected, takeRealtimeTraffic } from './realtime'
import { type ChatSdkInstance, type ChatSdkModule, chatSdkLoaders, sdkData, sdkMethod } from './sdk'
import { diagnose } from './diagnostics'
import { groupKinds } from './groupKinds'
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
import type { GroupMember, GroupProfile, UserProfile } from './records'

export const KICKED_ELSEWHERE_REASON = '你的账号已在其他设备登录，当前设备已下线'
export const RENEWAL_FAILED_REASON = '登录凭据已过期且无法刷新，请重新登录'
export const LOGIN_READY_WAIT_MS = 5000
/** Seconds between renewal retries: the first four, then every later one. */
export const RENEWAL_RETRY_DELAYS_S = [5, 15, 30, 60] as const
export const RENEWAL_RETRY_LATER_S = 120

const SIGNATURE_EXPIRED_KICK = 'userSigExpired'
const RENEWAL_ERROR_CODES = new Set([70001, 70002])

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

/** Sends one trace line to the host log; failures (also outside the desktop shell) are ignored. */
export function emitImDebugLog(scope: string, fields: Record<string, unknown> = {}): void {
  try {
    void imDeps()
      .debugLog(JSON.stringify({ scope, ...fields }))
      .catch(() => {})
  } catch {
    // Tracing is best effort.
  }
}

function errorText(error: unknown): string {
  if (error instanceof Error) return error.message
  if (isRecord(error) && typeof error.message === 'string') return error.message
  return String(error)
}

function batchOf(event: unknown): unknown[] {
  const data = asRecord(event).data
  if (Array.isArray(data)) return data
  if (isRecord(data)) {
    if (Array.isArray(data.dataList)) return data.dataList
    if (Array.isArray(data.messageList)) return data.messageList
    return [data]
  }
  return []
}

function listOf(event: unknown): unknown[] {
  const data = asRecord(event).data
  if (Array.isArray(data)) return data
  if (isRecord(data)) {
    for (const key of ['list', 'dataList', 'conversationList', 'groupList', 'profileList', 'userStatusList']) {
      if (Array.isArray(data[key])) return data[key] as unknown[]
    }
  }
  return []
}

export class ImService {
  private sdkModule: ChatSdkModule | null = null
  private tim: ChatSdkInstance | null = null
  private uploadPluginRegistered = false
  private eventsBound = false
  private initialized = false
  private loggedIn = false
  private sdkReady = false
  private sdkReadyPromise: Promise<void> | null = null
  private sdkReadyResolvers: (() => void)[] = []
  private loginUserId = ''
  private renewingUserSig: Promise<void> | null = null
  private userSigRetryTimer: ReturnType<typeof setTimeout> | null = null
  private userSigRetryAttempt = 0
  /** Bumped by logout, so that a renewal that settles afterwards does not log in again. */
  private sessionEpoch = 0

  private onConversationsChanged: Fn<[ChatConversation[]]> = null
  private onConversationSyncCompleted: Fn = null
  private onSelfProfileUpdated: Fn = null
  private onProfilesUpdated: Fn<[ProfileChange[]]> = null
  private onUserStatusUpdated: Fn<[UserStatus[]]> = null
  private onGroupListUpdated: Fn<[GroupSummary[]]> = null
  private onFollowListUpdated: Fn<[FollowListChange]> = null
  private onBlacklistUpdated: Fn<[{ userIDs: string[] }]> = null
  private onTotalUnreadChanged: Fn<[number]> = null
  private onMessageReceived: Fn<[ChatMessage[]]> = null
  private onMessageUpdated: Fn<[ChatMessage[]]> = null

  private readonly selfProfileUpdatedListeners = new Set<() => void>()
  private readonly groupListUpdatedListeners = new Set<(groups: GroupSummary[]) => void>()
  private readonly groupTipChangedListeners = new Set<(groupID: string, type: number) => void>()
  private readonly groupReadReceiptListeners = new Set<(receipts: GroupReadReceipt[]) => void>()
  private readonly groupApplicationListeners = new Set<() => void>()

  private readonly realtimeChannelRefs = new Map<string, number>()
  private readonly realtimeChannelIds = new Set<string>()

  /** What the operation modules may use of this service. */
  private readonly host: ImHost = {
    tim: () => this.tim,
    isInitialized: () => this.initialized,
    isLoggedIn: () => this.loggedIn,
    loginUserId: () => this.loginUserId,
    ensureInitialized: async () => this.initialized || (await this.init()),
    sdkType: (name, fallback) => this.sdkType(name, fallback),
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

  // ---- State ----

  get isInitialized(): boolean {
    return this.initialized
  }

  get isLoggedIn(): boolean {
    return this.loggedIn
  }

  getLoginUserId(): string {
    return this.loginUserId
  }

  getTimInstance(): ChatSdkInstance | null {
    return this.tim
  }

  /** Constants of the loaded SDK's `TYPES` table, with a fallback when it lacks the name. */
  sdkType<T extends string | number>(name: string, fallback: T): T {
    const value = this.sdkModule?.TYPES?.[name]
    return (value === undefined ? fallback : value) as T
  }

  isOnlineUserStatus(statusType: unknown): boolean {
    return Number(statusType) === Number(this.sdkType('USER_STATUS_ONLINE', 1))
  }

  // ---- Session ----

  async init(): Promise<boolean> {
    try {
      const appId = Number(imDeps().sdkAppId())
      if (!Number.isFinite(appId) || appId <= 0) {
        this.initialized = false
        return false
      }
      if (!this.sdkModule) this.sdkModule = await chatSdkLoaders().loadSdk()
      if (!this.tim) {
        this.tim = this.sdkModule.create({ SDKAppID: appId })
        this.tim?.setLogLevel(1)
      }
      if (!this.tim) return false
      await this.registerUploadPlugin()
      this.ensureReadyPromise()
      this.bindEvents()
      this.initialized = true
      return true
    } catch (error) {
      console.warn('[im] init failed', error)
      this.initialized = false
      return false
    }
  }

  private async registerUploadPlugin(): Promise<void> {
    if (this.uploadPluginRegistered || !this.tim) return
    try {
      const plugin = await chatSdkLoaders().loadUploadPlugin()
      this.tim.registerPlugin({ 'tim-upload-plugin': plugin })
      this.uploadPluginRegistered = true
    } catch (error) {
      // The next init tries again; chat without uploads still works.
      console.warn('[im] upload plug-in not registered', error)
    }
  }

  private ensureReadyPromise(): void {
    if (this.sdkReadyPromise || !this.sdkModule || !this.tim) return
    this.sdkReadyPromise = new Promise<void>((resolve) => {
      if (this.sdkReady) resolve()
      else this.sdkReadyResolvers.push(resolve)
    })
  }

  async waitForSdkReady(ms: number): Promise<void> {
    if (this.sdkReady) return
    const ready = this.sdkReadyPromise ?? new Promise<void>(() => {})
    let timer: ReturnType<typeof setTimeout> | undefined
    await Promise.race([ready, new Promise<void>((resolve) => (timer = setTimeout(resolve, ms)))])
    if (timer !== undefined) clearTimeout(timer)
  }

  async login(userId: string, userSig: string): Promise<boolean> {
    const id = String(userId ?? '').trim()
    const sig = String(userSig ?? '').trim()
    try {
      emitImDebugLog('im-service-login', { phase: 'start', userId: id, hasUserSig: sig !== '', initialized: this.initialized, hasTim: !!this.tim })
      if (!this.initialized) {
        const ok = await this.init()
        emitImDebugLog('im-service-login', { phase: 'init-result', userId: id, ok, initialized: this.initialized, hasTim: !!this.tim })
        if (!ok) return false
      }
      if (!id || !sig) {
        this.loggedIn = false
        emitImDebugLog('im-service-login', { phase: 'invalid-credential', userId: id, hasUserSig: sig !== '' })
        return false
      }
      if (!this.tim) return false
      await this.tim.login({ userID: id, userSig: sig })
      await this.waitForSdkReady(LOGIN_READY_WAIT_MS)
      this.loginUserId = id
      this.loggedIn = true
      emitImDebugLog('im-service-login', { phase: 'success', userId: id, initialized: this.initialized, hasTim: !!this.tim })
      return true
    } catch (error) {
      this.loginUserId = ''
      this.loggedIn = false
      emitImDebugLog('im-service-login', { phase: 'failed', userId: id, error: errorText(error) })
      return false
    }
  }

  async logout(): Promise<void> {
    this.sessionEpoch += 1
    this.receipts.clearReadReceiptState()
    this.cancelRenewalRetry()
    this.userSigRetryAttempt = 0
    try {
      if (this.tim) await this.tim.logout()
    } catch {
      // Logging out of a session the SDK already ended is fine.
    }
    this.loginUserId = ''
    this.loggedIn = false
  }

  // ---- Signature renewal ----

  /** Starts a renewal unless one is in flight (every trigger during one renewal shares it). */
  renewUserSig(): Promise<void> {
    if (!this.renewingUserSig) {
      this.renewingUserSig = this.renewOnce().finally(() => {
        this.renewingUserSig = null
      })
    }
    return this.renewingUserSig
  }

  private async renewOnce(): Promise<void> {
    const epoch = this.sessionEpoch
    let renewed: boolean
    try {
      renewed = await imDeps().renewSessionCredentials()
    } catch (error) {
      console.warn('[im] signature renewal failed, retrying later', errorText(error))
      this.scheduleRenewalRetry()
      return
    }
    if (epoch !== this.sessionEpoch) return
    this.userSigRetryAttempt = 0
    const sig = imDeps().storageGet(StorageKeys.userSig)
    const id = imDeps().storageGet(StorageKeys.imUserId) || this.loginUserId
    if (!renewed || !sig || !id || !this.tim) {
      this.endSession(RENEWAL_FAILED_REASON)
      return
    }
    try {
      await this.tim.login({ userID: id, userSig: sig })
    } catch (error) {
      console.warn('[im] re-login after renewal failed', errorText(error))
      this.endSession(RENEWAL_FAILED_REASON)
      return
    }
    if (epoch !== this.sessionEpoch) return
    // The session is usable again: read receipts, group applications and unread counts ask for it.
    this.loginUserId = id
    this.loggedIn = true
    emitImDebugLog('im-service-login', { phase: 'renewed', userId: id })
  }

  private cancelRenewalRetry(): void {
    if (this.userSigRetryTimer !== null) clearTimeout(this.userSigRetryTimer)
    this.userSigRetryTimer = null
  }

  private scheduleRenewalRetry(): void {
    this.cancelRenewalRetry()
    const delayS = RENEWAL_RETRY_DELAYS_S[this.userSigRetryAttempt] ?? RENEWAL_RETRY_LATER_S
    this.userSigRetryAttempt += 1
    this.userSigRetryTimer = setTimeout(() => {
      this.userSigRetryTimer = null
      if (!this.tim || !imDeps().storageGet(StorageKeys.refreshToken)) return
      if (!imDeps().isOnline()) {
        this.scheduleRenewalRetry()
        return
      }
      void this.renewUserSig()
    }, delayS * 1000)
  }

  private endSession(reason: string): void {
    this.loggedIn = false
    try {
      window.dispatchEvent(new CustomEvent(IM_KICKED_EVENT, { detail: { reason } }))
    } catch {
      // No window (a worker or a test without DOM): nobody to tell.
    }
  }

  // ---- Events ----

  private bindEvents(): void {
    if (this.eventsBound || !this.tim || !this.sdkModule) return
    const events = this.sdkModule.EVENT ?? {}
    const handlers: [string, (event: unknown) => void][] = [
      ['SDK_READY', () => this.handleReady()],
      ['SDK_NOT_READY', () => (this.loggedIn = false)],
      ['CONVERSATION_LIST_UPDATED', (e) => this.handleConversations(e)],
      ['TOTAL_UNREAD_MESSAGE_COUNT_UPDATED', (e) => this.handleTotalUnread(e)],
      ['PROFILE_UPDATED', (e) => this.handleProfiles(e)],
      ['USER_STATUS_UPDATED', (e) => this.handleUserStatus(e)],
      ['GROUP_LIST_UPDATED', (e) => this.handleGroupList(e)],
      ['GROUP_ATTRIBUTES_UPDATED', (e) => this.handleGroupAttributes(e)],
      ['GROUP_APPLICATION_LIST_UPDATED', () => this.notifyGroupApplications()],
      ['MY_FOLLOWERS_LIST_UPDATED', (e) => this.handleFollow('followers', e)],
      ['MY_FOLLOWING_LIST_UPDATED', (e) => this.handleFollow('following', e)],
      ['MUTUAL_FOLLOWERS_LIST_UPDATED', (e) => this.handleFollow('mutual', e)],
      ['BLACKLIST_UPDATED', (e) => this.handleBlacklist(e)],
      ['MESSAGE_RECEIVED', (e) => this.handleMessageReceived(e)],
      ['MESSAGE_MODIFIED', (e) => this.handleMessageModified(e)],
      ['MESSAGE_REVOKED', (e) => this.handleMessageRevoked(e)],
      ['MESSAGE_READ_BY_PEER', (e) => this.reportUpdated(batchOf(e))],
      ['MESSAGE_READ_RECEIPT_RECEIVED', (e) => this.handleReadReceipts(e)],
      ['KICKED_OUT', (e) => this.handleKickedOut(e)],
      ['SIG_EXPIRED', () => void this.renewUserSig()],
      ['ERROR', (e) => this.handleError(e)],
    ]
    for (const [name, handler] of handlers) {
      const eventName = events[name]
      if (!eventName) continue
      try {
        this.tim.on(eventName, (event: unknown) => {
          try {
            handler(event)
          } catch (error) {
            console.warn(`[im] ${name} handler failed`, error)
          }
        })
      } catch (error) {
        console.warn(`[im] could not listen for ${name}`, error)
      }
    }
    this.eventsBound = true
  }

  private handleReady(): void {
    this.sdkReady = true
    for (const resolve of this.sdkReadyResolvers.splice(0)) resolve()
    void this.rejoinRealtimeChannels()
  }

  private normalizeContext() {
    return { loginUserId: this.loginUserId, heldChannelIds: new Set(this.realtimeChannelRefs.keys()) }
  }

  private handleConversations(event: unknown): void {
    const list = normalizeConversations(listOf(event), this.normalizeContext())
    for (const c of list) if (c.kind === 'group') groupKinds.remember(c.id.replace(/^GROUP/, ''), c.groupType)
    this.onConversationsChanged?.(list)
    const e = asRecord(event)
    if (e.isSyncCompleted === true || asRecord(e.data).isSyncCompleted === true) this.onConversationSyncCompleted?.()
  }

  private handleTotalUnread(event: unknown): void {
    const e = asRecord(event)
    const data = e.data
    const inner = asRecord(data)
    const candidates: unknown[] = [
      e.totalUnreadCount,
      e.unreadCount,
      typeof data === 'number' || typeof data === 'string' ? data : undefined,
      inner.totalUnreadCount,
      inner.unreadCount,
    ]
    const present = candidates.find((v) => v !== undefined && v !== null)
    if (present === undefined) {
      void this.getTotalUnreadCount().then((count) => this.onTotalUnreadChanged?.(count))
      return
    }
    const n = Math.floor(Number(present))
    this.onTotalUnreadChanged?.(Number.isFinite(n) && n > 0 ? n : 0)
  }

  /** The SDK's total unread count; 0 when it cannot tell. */
  async getTotalUnreadCount(): Promise<number> {
    try {
      const get = sdkMethod(this.tim, 'getTotalUnreadMessageCount')
      if (!get) return 0
      const value: unknown = await get()
      const data = sdkData(value)
      const inner = asRecord(data)
      const scalar = (v: unknown) => (typeof v === 'number' || (typeof v === 'string' && v.trim() !== '') ? v : undefined)
      const raw = [scalar(value), asRecord(value).totalUnreadCount, asRecord(value).unreadCount, scalar(data), inner.totalUnreadCount, inner.unreadCount].find(
        (v) => v !== undefined && v !== null,
      )
      const n = Math.floor(Number(raw))
      return Number.isFinite(n) && n > 0 ? n : 0
    } catch {
      return 0
    }
  }

  private handleProfiles(event: unknown): void {
    const list = listOf(event)
      .map(normalizeProfileChange)
      .filter((p): p is ProfileChange => p !== null)
    if (list.length) this.onProfilesUpdated?.(list)
    if (!list.length || list.some((p) => p.userID === this.loginUserId)) {
      this.onSelfProfileUpdated?.()
      for (const listener of [...this.selfProfileUpdatedListeners]) this.safely(listener)
    }
  }

  private handleUserStatus(event: unknown): void {
    const list = listOf(event)
      .map(normalizeUserStatus)
      .filter((s): s is UserStatus => s !== null)
    if (list.length) this.onUserStatusUpdated?.(list)
  }

  private handleGroupList(event: unknown): void {
    const list = listOf(event)
      .map(normalizeGroupSummary)
      .filter((g): g is GroupSummary => g !== null)
    for (const g of list) groupKinds.remember(g.groupID, g.groupType)
    this.onGroupListUpdated?.(list)
    for (const listener of [...this.groupListUpdatedListeners]) this.safely(() => listener(list))
  }

  private handleGroupAttributes(event: unknown): void {
    const data = asRecord(asRecord(event).data)
    const nested = isRecord(data.group) ? data.group : asRecord(data.groupInfo)
    const groupID = textOf(data.groupID) || textOf(data.groupId) || textOf(nested.groupID) || textOf(nested.groupId)
    this.notifyGroupProfileUpdated(groupID)
  }

  private handleFollow(kind: FollowListChange['kind'], event: unknown): void {
    const data = asRecord(asRecord(event).data)
    const userIDs = (Array.isArray(data.userInfoList) ? data.userInfoList : [])
      .map((u) => textOf(asRecord(u).userID))
      .filter((id) => id !== '')
    if (!userIDs.length) return
    this.onFollowListUpdated?.({ kind, userIDs, isAdd: data.isAdd === true })
  }

  private handleBlacklist(event: unknown): void {
    const data = asRecord(event).data
    const inner = asRecord(data)
    const list = Array.isArray(data) ? data : Array.isArray(inner.list) ? inner.list : Array.isArray(inner.userIDList) ? inner.userIDList : []
    const ids = new Set<string>()
    for (const entry of list) {
      const id = typeof entry === 'string' ? entry.trim() : textOf(asRecord(entry).userID) || textOf(asRecord(entry).userId) || textOf(asRecord(entry).to)
      if (id) ids.add(id)
    }
    this.onBlacklistUpdated?.({ userIDs: [...ids] })
  }

  private fireGroupTips(batch: unknown[]): void {
    for (const raw of batch) {
      if (!isRecord(raw)) continue
      const source = mergedSource(raw)
      if ((textOf(source.type) || textOf(raw.type)) !== 'TIMGroupTipElem') continue
      const tip = tipSourceOf(raw, source)
      const type = tipOperationType(tip)
      if (!GROUP_TIP_RELOAD_TYPES.has(type)) continue
      const groupID =
        textOf(tip.groupID) || textOf(tip.groupId) || textOf(source.groupID) || textOf(source.groupId) ||
        textOf(raw.groupID) || textOf(raw.groupId) || textOf(asRecord(tip.groupProfile).groupID)
      if (!groupID) continue
      for (const listener of [...this.groupTipChangedListeners]) this.safely(() => listener(groupID, type))
    }
  }

  private handleMessageReceived(event: unknown): void {
    const batch = takeRealtimeTraffic(batchOf(event), this.realtimeChannelIds)
    if (!batch.length) return
    this.fireGroupTips(batch)
    const hasSystemNotice = batch.some((raw) => isRecord(raw) && (textOf(mergedSource(raw).type) || textOf(raw.type)) === 'TIMGroupSystemNoticeElem')
    if (hasSystemNotice) this.notifyGroupApplications()
    const list = normalizeChatMessages(batch, this.normalizeContext(), EVENT_LIST_OPTIONS)
    const revokeLike = list.filter((m) => m.isRevoked)
    if (revokeLike.length) diagnose('payload-dump', 'revoke-like received payload', revokeLike.map((m) => m.sdkMessage), 3)
    if (list.length) this.onMessageReceived?.(list)
  }

  private handleMessageModified(event: unknown): void {
    const batch = batchOf(event)
    diagnose('payload-dump', 'modified payload', batch, 3)
    this.fireGroupTips(batch)
    this.reportUpdated(batch)
  }

  private handleMessageRevoked(event: unknown): void {
    const batch = batchOf(event)
    diagnose('payload-dump', 'revoked payload', batch, 3)
    this.reportUpdated(batch)
  }

  private reportUpdated(batch: unknown[]): void {
    const list = normalizeChatMessages(batch, this.normalizeContext(), EVENT_LIST_OPTIONS)
    if (list.length) this.onMessageUpdated?.(list)
  }

  private handleReadReceipts(event: unknown): void {
    const data = asRecord(event).data
    const receipts: GroupReadReceipt[] = []
    for (const entry of Array.isArray(data) ? data : []) {
      const r = asRecord(entry)
      const groupID = textOf(r.groupID)
      const messageID = textOf(r.messageID) || textOf(r.ID)
      if (!groupID || !messageID) continue
      const count = (v: unknown) => Math.max(0, Math.floor(Number(v) || 0))
      receipts.push({ groupID, messageID, readCount: count(r.readCount), unreadCount: count(r.unreadCount) })
    }
    if (!receipts.length) return
    for (const listener of [...this.groupReadReceiptListeners]) this.safely(() => listener(receipts))
  }

  private handleKickedOut(event: unknown): void {
    const type = textOf(asRecord(asRecord(event).data).type)
    // The current SDK reports an expired signature as a kick of this type: renew, do not end.
    if (type === SIGNATURE_EXPIRED_KICK) {
      this.loggedIn = false
      void this.renewUserSig()
      return
    }
    this.endSession(KICKED_ELSEWHERE_REASON)
  }

  private handleError(event: unknown): void {
    const code = Number(asRecord(asRecord(event).data).code)
    if (RENEWAL_ERROR_CODES.has(code)) void this.renewUserSig()
  }

  private safely(fn: () => void): void {
    try {
      fn()
    } catch (error) {
      console.warn('[im] listener failed', error)
    }
  }

  // ---- Callbacks and listener sets ----

  setOnConversationsChangedCallback(cb: Fn<[ChatConversation[]]>): void {
    this.onConversationsChanged = cb
  }
  setOnConversationSyncCompletedCallback(cb: Fn): void {
    this.onConversationSyncCompleted = cb
  }
  setOnSelfProfileUpdatedCallback(cb: Fn): void {
    this.onSelfProfileUpdated = cb
  }
  setOnProfilesUpdatedCallback(cb: Fn<[ProfileChange[]]>): void {
    this.onProfilesUpdated = cb
  }
  setOnUserStatusUpdatedCallback(cb: Fn<[UserStatus[]]>): void {
    this.onUserStatusUpdated = cb
  }
  setOnGroupListUpdatedCallback(cb: Fn<[GroupSummary[]]>): void {
    this.onGroupListUpdated = cb
  }
  setOnFollowListUpdatedCallback(cb: Fn<[FollowListChange]>): void {
    this.onFollowListUpdated = cb
  }
  setOnBlacklistUpdatedCallback(cb: Fn<[{ userIDs: string[] }]>): void {
    this.onBlacklistUpdated = cb
  }
  setOnTotalUnreadChangedCallback(cb: Fn<[number]>): void {
    this.onTotalUnreadChanged = cb
  }
  setOnMessageReceivedCallback(cb: Fn<[ChatMessage[]]>): void {
    this.onMessageReceived = cb
  }
  setOnMessageUpdatedCallback(cb: Fn<[ChatMessage[]]>): void {
    this.onMessageUpdated = cb
  }

  addOnSelfProfileUpdatedListener(listener: () => void): void {
    this.selfProfileUpdatedListeners.add(listener)
  }
  removeOnSelfProfileUpdatedListener(listener: () => void): void {
    this.selfProfileUpdatedListeners.delete(listener)
  }
  addOnGroupListUpdatedListener(listener: (groups: GroupSummary[]) => void): void {
    this.groupListUpdatedListeners.add(listener)
  }
  removeOnGroupListUpdatedListener(listener: (groups: GroupSummary[]) => void): void {
    this.groupListUpdatedListeners.delete(listener)
  }
  addOnGroupTipChangedListener(listener: (groupID: string, type: number) => void): void {
    this.groupTipChangedListeners.add(listener)
  }
  removeOnGroupTipChangedListener(listener: (groupID: string, type: number) => void): void {
    this.groupTipChangedListeners.delete(listener)
  }
  onGroupReadReceipt(listener: (receipts: GroupReadReceipt[]) => void): () => void {
    this.groupReadReceiptListeners.add(listener)
    return () => this.groupReadReceiptListeners.delete(listener)
  }
  onGroupApplicationChanged(listener: () => void): () => void {
    this.groupApplicationListeners.add(listener)
    return () => this.groupApplicationListeners.delete(listener)
  }

  notifyGroupApplications(): void {
    for (const listener of [...this.groupApplicationListeners]) this.safely(listener)
  }

  notifyGroupProfileUpdated(groupID: string): void {
    const id = String(groupID ?? '').trim()
    if (!id) return
    for (const listener of [...this.groupTipChangedListeners]) this.safely(() => listener(id, 0))
    const summary: GroupSummary[] = [{ groupID: id, name: '', avatar: '', memberCount: 0, groupType: '' }]
    for (const listener of [...this.groupListUpdatedListeners]) this.safely(() => listener(summary))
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

  async joinRealtimeChannel(groupId: string): Promise<boolean> {
    const id = String(groupId ?? '').trim()
    if (!id) return false
    const holds = (this.realtimeChannelRefs.get(id) ?? 0) + 1
    this.realtimeChannelRefs.set(id, holds)
    this.realtimeChannelIds.add(id)
    if (holds > 1) return true
    const joined = await this.joinChannelGroup(id)
    if (!joined) {
      const left = (this.realtimeChannelRefs.get(id) ?? 1) - 1
      if (left > 0) this.realtimeChannelRefs.set(id, left)
      else this.realtimeChannelRefs.delete(id)
    }
    return joined
  }

  private async joinChannelGroup(id: string): Promise<boolean> {
    const join = sdkMethod(this.tim, 'joinGroup')
    if (!this.initialized || !this.tim || !this.sdkReady || !join) return false
    try {
      await join({ groupID: id, type: this.sdkType('GRP_AVCHATROOM', 'AVChatRoom') })
      return true
    } catch (error) {
      return Number(asRecord(error).code) === 10013
    }
  }

  async leaveRealtimeChannel(groupId: string): Promise<void> {
    const id = String(groupId ?? '').trim()
    const holds = this.realtimeChannelRefs.get(id)
    if (!id || !holds) return
    if (holds > 1) {
      this.realtimeChannelRefs.set(id, holds - 1)
      return
    }
    this.realtimeChannelRefs.delete(id)
    try {
      await sdkMethod(this.tim, 'quitGroup')?.(id)
    } catch {
      // Leaving a channel the service already dropped is fine.
    }
  }

  private async rejoinRealtimeChannels(): Promise<void> {
    const ids = [...this.realtimeChannelRefs.keys()]
    await Promise.allSettled(ids.map((id) => this.joinChannelGroup(id)))
    notifyRealtimeReconnected()
  }

  /** Channels held now (read by tests and by the conversation list). */
  heldRealtimeChannels(): string[] {
    return [...this.realtimeChannelRefs.keys()]
  }
}

export const imService = new ImService()

// The account switch of the front-end core reaches the chat session through these.
registerAccountSessionServices({
  imLogin: (imUserId, userSig) => imService.login(imUserId, userSig),
  imLogout: () => imService.logout(),
})
