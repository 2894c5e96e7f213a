// A conversation of the list, read from the SDK's conversation records: title, avatar, preview of
// the last message, unread count, mentions, pin and mute. The system conversation and realtime
// channels are never shown.

import { type AnyRecord, asRecord, countOf, firstNumber, firstText, isRecord, mergedSource, textOf, toBoolean } from './fields'
import { isTypingStatusCustomData } from './customMessage'
import { resolveCustomMessageDisplay } from './customDisplay'
import { elementTypeOf, resolveConversationPreviewBody } from './previewText'
import { diagnose } from './diagnostics'
import { type AtInfo, type AtInfoType, type ChatConversation, type NormalizeContext, SYSTEM_CONVERSATION_ID } from './records'
import { isMarkedRevoked, isSilentlyDeleted } from './messageFlags'
import { customDataOf } from './messageRecord'

function isSystemConversation(conversation: AnyRecord, id: string): boolean {
  if (textOf(conversation.type) === SYSTEM_CONVERSATION_ID) return true
  if (firstText(conversation, ['userID', 'userId']) === SYSTEM_CONVERSATION_ID) return true
  const lower = id.toLowerCase()
  return lower === '@tim#system' || lower === 'c2c@tim#system' || lower === 'c2c_@tim#system'
}

function atInfoOf(conversation: AnyRecord): { list: AtInfo[]; synced: boolean } {
  const raw = conversation.groupAtInfoList
  if (!Array.isArray(raw)) return { list: [], synced: false }
  const list: AtInfo[] = []
  for (const entry of raw.filter(isRecord)) {
    const types = new Set<number>()
    if (Array.isArray(entry.atTypeArray)) {
      for (const t of entry.atTypeArray) if (typeof t === 'number' && t > 0) types.add(t)
    }
    if (!types.size && typeof entry.atType === 'number') types.add(entry.atType)
    const me = types.has(1) || types.has(3)
    const all = types.has(2) || types.has(3)
    if (!me && !all) continue
    let sequence = 0
    for (const key of ['messageSequence', 'sequence', 'seq', '__sequence']) {
      if (typeof entry[key] === 'number' && Number.isFinite(entry[key])) {
        sequence = entry[key] as number
        break
      }
    }
    list.push({ type: me && all ? 'at-all-at-me' : me ? 'at-me' : 'at-all', sequence })
  }
  const rank: Record<AtInfoType, number> = { 'at-all-at-me': 0, 'at-me': 1, 'at-all': 2 }
  list.sort((a, b) => (a.sequence > 0 && b.sequence > 0 && a.sequence !== b.sequence ? a.sequence - b.sequence : rank[a.type] - rank[b.type]))
  return { list, synced: true }
}

function toMs(value: number): number {
  return value < 1e12 ? value * 1000 : value
}

export function normalizeConversation(raw: unknown, ctx: NormalizeContext): ChatConversation | null {
  if (!isRecord(raw)) return null
  const c = raw
  const id = firstText(c, ['conversationID', 'conversationId'])
  if (!id || isSystemConversation(c, id)) return null
  const userProfile = asRecord(c.userProfile)
  const groupProfile = asRecord(c.groupProfile)
  const groupType = firstText(groupProfile, ['type', 'groupType'])
  if (groupType === 'AVChatRoom') return null
  if (id.startsWith('GROUP') && ctx.heldChannelIds?.has(id.slice(5))) return null
  const sdkType = textOf(c.type)
  const kind: 'c2c' | 'group' = sdkType.includes('GROUP') || /^group/i.test(id) ? 'group' : 'c2c'
  const last = isRecord(c.lastMessage) ? c.lastMessage : null
  const lastSource = last ? mergedSource(last) : {}
  const userId =
    firstText(userProfile, ['userID']) ||
    firstText(c, ['userID', 'userId']) ||
    (id.startsWith('C2C@') ? id.slice(4) : id.startsWith('C2C') ? id.slice(3) : '')
  const title =
    (last ? firstText(last, ['friendRemark']) : '') ||
    firstText(c, ['remark']) ||
    firstText(userProfile, ['nick', 'nickName']) ||
    firstText(groupProfile, ['name', 'groupName']) ||
    firstText(c, ['showName', 'conversationName']) ||
    userId ||
    (kind === 'group' ? '群聊' : '会话')

  let preview = ''
  let lastIsRevoked = false
  let lastIsSilentDeleted = false
  let lastIsWeak = false
  let lastIsSelf = false
  let senderId = ''
  if (last) {
    senderId = firstText(last, ['fromAccount', 'sender', 'from', 'userID', 'userId'])
    lastIsRevoked = isMarkedRevoked(last, lastSource)
    const cloud = textOf(last.cloudCustomData) || textOf(lastSource.cloudCustomData)
    const local = textOf(last.localCustomData) || textOf(lastSource.localCustomData)
    lastIsSilentDeleted = isSilentlyDeleted(cloud, local)
    const type = elementTypeOf(last, lastSource)
    if (type === 'TIMGroupTipElem' || type === 'TIMGroupSystemNoticeElem') diagnose('tip-snapshot', 'conversation snapshot ends with a system tip', { id, last }, 3, id)
    const payload = asRecord(lastSource.payload)
    const ctxPreview = { message: last, source: lastSource, loginUserId: ctx.loginUserId, kind, isRevoked: lastIsRevoked }
    if (type === 'TIMCustomElem') {
      const data = customDataOf(last, payload)
      lastIsWeak = isTypingStatusCustomData(data)
      const shown = resolveCustomMessageDisplay({
        data,
        description: textOf(payload.description),
        extension: textOf(payload.extension),
        message: last,
        source: lastSource,
        loginUserId: ctx.loginUserId,
      })
      preview = resolveConversationPreviewBody({ ...ctxPreview, customPreview: shown.previewText })
    } else {
      preview = resolveConversationPreviewBody(ctxPreview)
    }
    lastIsSelf =
      senderId && ctx.loginUserId
        ? senderId === ctx.loginUserId
        : textOf(last.flow) === 'out' || toBoolean(last.isSelf) || toBoolean(last.isFromSelf) || toBoolean(last.isMe)
  }

  const remindType = c.messageRemindType ?? c.message_remind_type
  const muted =
    remindType !== undefined && remindType !== null && remindType !== ''
      ? textOf(remindType) !== 'AcceptAndNotify'
      : c.recvOpt !== undefined && Number(c.recvOpt) !== 0
  const memberCount = firstNumber(groupProfile, ['memberCount']) || firstNumber(c, ['groupMemberCount'])
  const sortTime =
    (last ? firstNumber(last, ['lastTime', 'lastTimeStamp', 'time']) : 0) || firstNumber(c, ['lastMessageTimestamp', 'orderkey'])
  const avatar =
    firstText(userProfile, ['avatar', 'avatarUrl', 'faceUrl']) ||
    firstText(groupProfile, ['avatar', 'faceUrl']) ||
    (Array.from(title)[0] ?? '').toUpperCase()
  const at = atInfoOf(c)
  const readInfo = asRecord(last?.readReceiptInfo)

  const conversation: ChatConversation = {
    id,
    kind,
    title,
    preview,
    previewBody: preview,
    unread: countOf(c.unreadCount),
    pinned: c.isPinned === true,
    muted,
    avatar,
    sortTimeMs: sortTime > 0 ? toMs(sortTime) : Date.now(),
    atInfoList: at.list,
    atMe: at.list.some((a) => a.type !== 'at-all'),
    atAll: at.list.some((a) => a.type !== 'at-me'),
    atInfoSynced: at.synced,
    lastMessageType: last ? textOf(last.type) : '',
    lastMessageStatus: last ? textOf(last.status) : '',
    lastMessageIsSelf: lastIsSelf,
    lastMessagePeerRead: toBoolean(last?.isPeerRead ?? readInfo.isPeerRead),
    lastMessageIsRevoked: lastIsRevoked,
    lastMessageIsSilentDeleted: lastIsSilentDeleted,
    lastMessageSenderId: senderId,
    lastMessageSenderNick: last ? firstText(last, ['nick', 'nickName', 'senderNick']) : '',
    lastMessageSenderNameCard: last ? firstText(last, ['nameCard', 'senderNameCard']) : '',
    lastMessageFriendRemark: (last ? firstText(last, ['friendRemark']) : '') || firstText(c, ['remark']),
    lastMessageIsWeakSignal: lastIsWeak,
    draftText: typeof c.draftText === 'string' ? c.draftText : '',
    groupType: kind === 'group' ? groupType : '',
  }
  if (userId) conversation.userId = userId
  if (memberCount > 0) conversation.members = memberCount
  return conversation
}

export function normalizeConversations(list: unknown, ctx: NormalizeContext): ChatConversation[] {
  if (!Array.isArray(list)) return []
  const out: ChatConversation[] = []
  for (const raw of list) {
    try {
      const c = normalizeConversation(raw, ctx)
      if (c) out.push(c)
    } catch {
      // A malformed entry is left out; the rest of the list still shows.
    }
  }
  return out
}
