// The SDK's events turned into records for the callbacks and listeners, and into session changes
// (ready, not ready, kicked, signature expired). A handler that fails is logged and never reaches
// the SDK.

import { asRecord, isRecord, mergedSource, textOf } from './fields'
import type { GroupSummary, NormalizeContext, ProfileChange, UserStatus } from './records'
import { EVENT_LIST_OPTIONS, normalizeChatMessages } from './messageRecord'
import { normalizeConversations } from './conversationRecord'
import { normalizeGroupSummary, normalizeProfileChange, normalizeUserStatus } from './profileRecords'
import { GROUP_TIP_RELOAD_TYPES, tipOperationType, tipSourceOf } from './previewText'
import { takeRealtimeTraffic } from './realtime'
import { type ChatSdkInstance, type ChatSdkModule, sdkData, sdkMethod } from './sdk'
import { diagnose } from './diagnostics'
import { groupKinds } from './groupKinds'
import type { FollowListChange, GroupReadReceipt, ImEmit } from './listeners'
import type { RealtimeChannels } from './realtimeChannels'
import { type ImSession, KICKED_ELSEWHERE_REASON } from './session'

type Handler = (ctx: SdkEventContext, event: unknown) => void

const SIGNATURE_EXPIRED_KICK = 'userSigExpired'
const RENEWAL_ERROR_CODES = new Set([70001, 70002])

export interface SdkEventContext {
  session: ImSession
  channels: RealtimeChannels
  emit: ImEmit
  normalizeContext(): NormalizeContext
  notifyGroupProfileUpdated(groupID: string): void
}

/** The messages of an event: its data as a list, a batch inside it, or the one record it is. */
export function batchOf(event: unknown): unknown[] {
  const data = asRecord(event).data
  if (Array.isArray(data)) return data
  if (isRecord(data)) {
    if (Array.isArray(data.dataList)) return data.dataList
    if (Array.isArray(data.messageList)) return data.messageList
    return [data]
  }
  return []
}

/** The entries of a list event, under whichever key the SDK version uses. */
export function listOf(event: unknown): unknown[] {
  const data = asRecord(event).data
  if (Array.isArray(data)) return data
  if (isRecord(data)) {
    for (const key of ['list', 'dataList', 'conversationList', 'groupList', 'profileList', 'userStatusList']) {
      if (Array.isArray(data[key])) return data[key] as unknown[]
    }
  }
  return []
}

function unreadCountOf(candidates: unknown[]): number {
  const present = candidates.find((v) => v !== undefined && v !== null)
  const n = Math.floor(Number(present))
  return Number.isFinite(n) && n > 0 ? n : 0
}

/** The SDK's total unread count; 0 when it cannot tell. */
export async function readTotalUnreadCount(tim: ChatSdkInstance | null): Promise<number> {
  try {
    const get = sdkMethod(tim, 'getTotalUnreadMessageCount')
    if (!get) return 0
    const value: unknown = await get()
    const data = sdkData(value)
    const inner = asRecord(data)
    const scalar = (v: unknown) => (typeof v === 'number' || (typeof v === 'string' && v.trim() !== '') ? v : undefined)
    return unreadCountOf([scalar(value), asRecord(value).totalUnreadCount, asRecord(value).unreadCount, scalar(data), inner.totalUnreadCount, inner.unreadCount])
  } catch {
    return 0
  }
}

function handleTotalUnread(ctx: SdkEventContext, event: unknown): void {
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
  if (candidates.every((v) => v === undefined || v === null)) {
    void readTotalUnreadCount(ctx.session.tim).then((count) => ctx.emit('totalUnreadChanged', count))
    return
  }
  ctx.emit('totalUnreadChanged', unreadCountOf(candidates))
}

function handleConversations(ctx: SdkEventContext, event: unknown): void {
  const list = normalizeConversations(listOf(event), ctx.normalizeContext())
  for (const c of list) if (c.kind === 'group') groupKinds.remember(c.id.replace(/^GROUP/, ''), c.groupType)
  ctx.emit('conversationsChanged', list)
  const e = asRecord(event)
  if (e.isSyncCompleted === true || asRecord(e.data).isSyncCompleted === true) ctx.emit('conversationSyncCompleted')
}

function handleProfiles(ctx: SdkEventContext, event: unknown): void {
  const list = listOf(event)
    .map(normalizeProfileChange)
    .filter((p): p is ProfileChange => p !== null)
  if (list.length) ctx.emit('profilesUpdated', list)
  if (!list.length || list.some((p) => p.userID === ctx.session.loginUserId)) ctx.emit('selfProfileUpdated')
}

function handleUserStatus(ctx: SdkEventContext, event: unknown): void {
  const list = listOf(event)
    .map(normalizeUserStatus)
    .filter((s): s is UserStatus => s !== null)
  if (list.length) ctx.emit('userStatusUpdated', list)
}

function handleGroupList(ctx: SdkEventContext, event: unknown): void {
  const list = listOf(event)
    .map(normalizeGroupSummary)
    .filter((g): g is GroupSummary => g !== null)
  for (const g of list) groupKinds.remember(g.groupID, g.groupType)
  ctx.emit('groupListUpdated', list)
}

/** The group whose attributes changed, wherever the SDK version puts its id. */
export function attributesGroupId(event: unknown): string {
  const data = asRecord(asRecord(event).data)
  const nested = isRecord(data.group) ? data.group : asRecord(data.groupInfo)
  return textOf(data.groupID) || textOf(data.groupId) || textOf(nested.groupID) || textOf(nested.groupId)
}

function followHandler(kind: FollowListChange['kind']): Handler {
  return (ctx, event) => {
    const data = asRecord(asRecord(event).data)
    const userIDs = (Array.isArray(data.userInfoList) ? data.userInfoList : [])
      .map((u) => textOf(asRecord(u).userID))
      .filter((id) => id !== '')
    if (userIDs.length) ctx.emit('followListUpdated', { kind, userIDs, isAdd: data.isAdd === true })
  }
}

/** The users now on the blacklist: plain ids or records, under whichever key the SDK uses. */
export function blacklistIdsOf(event: unknown): string[] {
  const data = asRecord(event).data
  const inner = asRecord(data)
  const list = Array.isArray(data) ? data : Array.isArray(inner.list) ? inner.list : Array.isArray(inner.userIDList) ? inner.userIDList : []
  const ids = new Set<string>()
  for (const entry of list) {
    const id = typeof entry === 'string' ? entry.trim() : textOf(asRecord(entry).userID) || textOf(asRecord(entry).userId) || textOf(asRecord(entry).to)
    if (id) ids.add(id)
  }
  return [...ids]
}

function fireGroupTips(ctx: SdkEventContext, batch: unknown[]): void {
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
    ctx.emit('groupTipChanged', groupID, type)
  }
}

function handleMessageReceived(ctx: SdkEventContext, event: unknown): void {
  const batch = takeRealtimeTraffic(batchOf(event), ctx.channels.everHeld)
  if (!batch.length) return
  fireGroupTips(ctx, batch)
  const hasSystemNotice = batch.some((raw) => isRecord(raw) && (textOf(mergedSource(raw).type) || textOf(raw.type)) === 'TIMGroupSystemNoticeElem')
  if (hasSystemNotice) ctx.emit('groupApplicationsChanged')
  const list = normalizeChatMessages(batch, ctx.normalizeContext(), EVENT_LIST_OPTIONS)
  const revokeLike = list.filter((m) => m.isRevoked)
  if (revokeLike.length) diagnose('payload-dump', 'revoke-like received payload', revokeLike.map((m) => m.sdkMessage), 3)
  if (list.length) ctx.emit('messagesReceived', list)
}

function reportUpdated(ctx: SdkEventContext, batch: unknown[]): void {
  const list = normalizeChatMessages(batch, ctx.normalizeContext(), EVENT_LIST_OPTIONS)
  if (list.length) ctx.emit('messagesUpdated', list)
}

function handleMessageModified(ctx: SdkEventContext, event: unknown): void {
  const batch = batchOf(event)
  diagnose('payload-dump', 'modified payload', batch, 3)
  fireGroupTips(ctx, batch)
  reportUpdated(ctx, batch)
}

function handleMessageRevoked(ctx: SdkEventContext, event: unknown): void {
  const batch = batchOf(event)
  diagnose('payload-dump', 'revoked payload', batch, 3)
  reportUpdated(ctx, batch)
}

/** Group read receipts with both ids, counts made whole and never negative. */
export function readReceiptsOf(event: unknown): GroupReadReceipt[] {
  const data = asRecord(event).data
  const receipts: GroupReadReceipt[] = []
  const count = (v: unknown) => Math.max(0, Math.floor(Number(v) || 0))
  for (const entry of Array.isArray(data) ? data : []) {
    const r = asRecord(entry)
    const groupID = textOf(r.groupID)
    const messageID = textOf(r.messageID) || textOf(r.ID)
    if (!groupID || !messageID) continue
    receipts.push({ groupID, messageID, readCount: count(r.readCount), unreadCount: count(r.unreadCount) })
  }
  return receipts
}

function handleKickedOut(ctx: SdkEventContext, event: unknown): void {
  const type = textOf(asRecord(asRecord(event).data).type)
  // The current SDK reports an expired signature as a kick of this type: renew, do not end.
  if (type === SIGNATURE_EXPIRED_KICK) {
    ctx.session.markLoggedOut()
    void ctx.session.renewUserSig()
    return
  }
  ctx.session.endSession(KICKED_ELSEWHERE_REASON)
}

function handleError(ctx: SdkEventContext, event: unknown): void {
  const code = Number(asRecord(asRecord(event).data).code)
  if (RENEWAL_ERROR_CODES.has(code)) void ctx.session.renewUserSig()
}

const HANDLERS: [string, Handler][] = [
  [
    'SDK_READY',
    (ctx) => {
      ctx.session.markReady()
      void ctx.channels.rejoin()
    },
  ],
  ['SDK_NOT_READY', (ctx) => ctx.session.markLoggedOut()],
  ['CONVERSATION_LIST_UPDATED', handleConversations],
  ['TOTAL_UNREAD_MESSAGE_COUNT_UPDATED', handleTotalUnread],
  ['PROFILE_UPDATED', handleProfiles],
  ['USER_STATUS_UPDATED', handleUserStatus],
  ['GROUP_LIST_UPDATED', handleGroupList],
  ['GROUP_ATTRIBUTES_UPDATED', (ctx, e) => ctx.notifyGroupProfileUpdated(attributesGroupId(e))],
  ['GROUP_APPLICATION_LIST_UPDATED', (ctx) => ctx.emit('groupApplicationsChanged')],
  ['MY_FOLLOWERS_LIST_UPDATED', followHandler('followers')],
  ['MY_FOLLOWING_LIST_UPDATED', followHandler('following')],
  ['MUTUAL_FOLLOWERS_LIST_UPDATED', followHandler('mutual')],
  ['BLACKLIST_UPDATED', (ctx, e) => ctx.emit('blacklistUpdated', { userIDs: blacklistIdsOf(e) })],
  ['MESSAGE_RECEIVED', handleMessageReceived],
  ['MESSAGE_MODIFIED', handleMessageModified],
  ['MESSAGE_REVOKED', handleMessageRevoked],
  ['MESSAGE_READ_BY_PEER', (ctx, e) => reportUpdated(ctx, batchOf(e))],
  [
    'MESSAGE_READ_RECEIPT_RECEIVED',
    (ctx, e) => {
      const receipts = readReceiptsOf(e)
      if (receipts.length) ctx.emit('groupReadReceipts', receipts)
    },
  ],
  ['KICKED_OUT', handleKickedOut],
  ['SIG_EXPIRED', (ctx) => void ctx.session.renewUserSig()],
  ['ERROR', handleError],
]

/** Listens to every event the loaded SDK names; events it lacks are skipped. */
export function bindSdkEvents(tim: ChatSdkInstance, sdkModule: ChatSdkModule, ctx: SdkEventContext): void {
  const events = sdkModule.EVENT ?? {}
  for (const [name, handler] of HANDLERS) {
    const eventName = events[name]
    if (!eventName) continue
    try {
      tim.on(eventName, (event: unknown) => {
        try {
          handler(ctx, event)
        } catch (error) {
          console.warn(`[im] ${name} handler failed`, error)
        }
      })
    } catch (error) {
      console.warn(`[im] could not listen for ${name}`, error)
    }
  }
}
