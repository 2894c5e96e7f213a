// The flat records the rest of the interface sees of the chat SDK's messages, conversations and
// groups, and the normalisers that read every shape the SDK hands out (live events, history pages,
// stored last messages, server-format records, merged-forward entries).

import {
  type AnyRecord,
  asRecord,
  countOf,
  fieldOf,
  firstCount,
  firstNumber,
  firstText,
  firstTextOf,
  isRecord,
  mergedSource,
  nullableNumber,
  parseJsonRecord,
  payloadText,
  stringList,
  textOf,
  toBoolean,
} from './fields'
import {
  type MiniProgramPayload,
  type UserCardPayload,
  isTypingStatusCustomData,
  resolveCustomMessageDisplay,
} from './customMessage'
import {
  elementTypeOf,
  isOwnMessage,
  resolveChatMessageText,
  resolveConversationPreviewBody,
  tipOperationType,
  tipSourceOf,
} from './previewText'
import { diagnose } from './diagnostics'
import { saysGroupCreated } from './textRules'

export const SYSTEM_CONVERSATION_ID = '@TIM#SYSTEM'

export interface ChatMessage {
  messageID: string
  conversationID: string
  kind: 'c2c' | 'group'
  isSelf: boolean
  from: string
  to: string
  userID: string
  groupID: string
  type: string
  flow: 'out' | 'in'
  status: string
  timestampMs: number
  sequence: number
  previewText: string
  text: string
  customData: string
  localCustomData: string
  cloudCustomData: string
  translatedText: string
  avatar: string
  nick: string
  nameCard: string
  imageUrl: string
  imagePreviewUrl: string
  imageWidth: number
  imageHeight: number
  fileName: string
  fileUrl: string
  fileSize: number
  soundUrl: string
  soundSecond: number
  videoUrl: string
  videoSecond: number
  videoSnapshotUrl: string
  videoSnapshotWidth: number
  videoSnapshotHeight: number
  locationDescription: string
  locationLatitude: number | null
  locationLongitude: number | null
  relayAbstractList: string[]
  stickerSource: string
  stickerLocalKey: string
  stickerPackId: string
  stickerAssetId: string
  stickerUrl: string
  stickerHash: string
  userCard: UserCardPayload | null
  miniProgram: MiniProgramPayload | null
  needReadReceipt: boolean
  isPeerRead: boolean
  isEdited: boolean
  isRevoked: boolean
  isSilentDeleted: boolean
  /** Typing signal of the peer (kept in received batches, left out of history pages). */
  isTypingSignal: boolean
  sdkMessage: unknown
  rawMessage: AnyRecord
}

export type AtInfoType = 'at-me' | 'at-all' | 'at-all-at-me'
export interface AtInfo {
  type: AtInfoType
  sequence: number
}

export interface ChatConversation {
  id: string
  kind: 'c2c' | 'group'
  userId?: string
  title: string
  preview: string
  previewBody: string
  unread: number
  pinned: boolean
  muted: boolean
  avatar: string
  members?: number
  sortTimeMs: number
  atInfoList: AtInfo[]
  atMe: boolean
  atAll: boolean
  atInfoSynced: boolean
  lastMessageType: string
  lastMessageStatus: string
  lastMessageIsSelf: boolean
  lastMessagePeerRead: boolean
  lastMessageIsRevoked: boolean
  lastMessageIsSilentDeleted: boolean
  lastMessageSenderId: string
  lastMessageSenderNick: string
  lastMessageSenderNameCard: string
  lastMessageFriendRemark: string
  lastMessageIsWeakSignal: boolean
  draftText: string
  /** The SDK's group type of a group conversation ("" for one-to-one). */
  groupType: string
}

export interface GroupProfile {
  groupID: string
  name: string
  avatar: string
  groupType: string
  memberCount: number
  role: string
  joinOption: string
  inviteOption: string
  notice: string
  introduction: string
  muteAllMembers: boolean
  selfMuteTime: number
  selfNameCard: string
  customInfo: Record<string, string>
  groupAttributes: Record<string, string>
}

export interface GroupSummary {
  groupID: string
  name: string
  avatar: string
  memberCount: number
  groupType: string
}

export interface ProfileChange {
  userID: string
  nick: string
  avatar: string
  signature: string
  gender: string
  location: string
}
export type UserProfile = ProfileChange

export interface UserStatus {
  userID: string
  statusType: number
  onlineDevices: string[]
}

export interface GroupMember {
  userID: string
  nick: string
  nameCard: string
  avatar: string
  role: string
  muteTime: number
}

export interface NormalizeContext {
  loginUserId: string
  /** Realtime channels held now: their conversations are never shown. */
  heldChannelIds?: ReadonlySet<string>
}

export interface ListOptions {
  keepTyping: boolean
  keepSilentDeleted: boolean
}

// ---- Custom data flags ----

export function isMarkedRevoked(message: AnyRecord, source: AnyRecord): boolean {
  for (const r of [message, source]) {
    if (fieldOf(r, 'isRevoked') === true) return true
    if (
      Number(fieldOf(r, 'isPlaceMessage')) === 2 ||
      Number(fieldOf(r, 'msgFlagBits')) === 8 ||
      Number(fieldOf(r, 'lastMessageFlag')) === 8
    ) {
      return true
    }
    const cloud = parseJsonRecord(textOf(fieldOf(r, 'cloudCustomData')))
    if (cloud && toBoolean(cloud.isRevoke)) return true
  }
  return false
}

function isStandaloneRevoke(message: AnyRecord, source: AnyRecord, type: string): boolean {
  if (type) return false
  const payload = source.payload
  if (isRecord(payload) ? Object.keys(payload).length > 0 : payload !== undefined && payload !== null && payload !== '') return false
  const revoker = firstTextOf([message, source], ['revoker', 'revokerAccount', 'revokerUserID'])
  if (!revoker || firstCount(message, ['sequence', 'seq', 'lastSequence']) <= 0) return false
  return ['revoker', 'revokerInfo', 'revokeReason'].some((k) => k in message)
}

export function isSilentlyDeleted(cloudCustomData: string, localCustomData: string): boolean {
  const cloud = parseJsonRecord(cloudCustomData)
  if (cloud) return toBoolean(cloud.brenvoSilentDelete) || textOf(cloud.brenvoAction) === 'brenvo_silent_delete'
  const lower = `${cloudCustomData}\n${localCustomData}`.toLowerCase()
  return lower.includes('"brenvosilentdelete":true') || lower.includes('"brenvoaction":"brenvo_silent_delete"')
}

export function isEditedFlag(cloudCustomData: string): boolean {
  const cloud = parseJsonRecord(cloudCustomData)
  if (!cloud) return false
  const edited = cloud.messageEdited
  return edited === true || (isRecord(edited) && edited.edited === true)
}

// ---- Message id ----

/** 32-bit FNV-1a over UTF-16 code units, lower-case hexadecimal. */
export function fnv1a(text: string): string {
  let hash = 2166136261
  for (let i = 0; i < text.length; i++) {
    hash ^= text.charCodeAt(i)
    hash = Math.imul(hash, 16777619)
  }
  return (hash >>> 0).toString(16)
}

function stableJson(value: unknown, depth = 0): string {
  if (depth > 4) return ''
  if (Array.isArray(value)) return `[${value.map((v) => stableJson(v, depth + 1)).join(',')}]`
  if (isRecord(value)) {
    return `{${Object.keys(value)
      .sort()
      .map((k) => `${JSON.stringify(k)}:${stableJson(value[k], depth + 1)}`)
      .join(',')}}`
  }
  if (typeof value === 'string' || typeof value === 'number' || typeof value === 'boolean') return JSON.stringify(value)
  return 'null'
}

const SENDER_KEYS = ['from', 'fromAccount', 'sender', 'userID', 'userId']

function customSignalId(conversationID: string, dataText: string, message: AnyRecord, source: AnyRecord): string {
  const outer = parseJsonRecord(dataText) ?? {}
  const inner = parseJsonRecord(outer.data) ?? {}
  const innerData = asRecord(inner.data)
  const invite = firstText(outer, ['inviteID', 'inviteId', 'invite_id']) || firstText(inner, ['inviteID', 'inviteId', 'invite_id'])
  const actionRaw = outer.actionType
  const action = typeof actionRaw === 'number' ? Math.trunc(actionRaw) : /^\s*-?\d+\s*$/.test(textOf(actionRaw)) ? Number(textOf(actionRaw)) : 0
  const cmd = firstText(innerData, ['cmd'])
  const group = firstText(outer, ['groupID', 'groupId'])
  const inviter = firstText(innerData, ['inviter']) || firstText(outer, ['inviter'])
  const sender = firstTextOf([message, source], SENDER_KEYS)
  if (invite || action > 0 || cmd || group || inviter) {
    const parts = [conversationID, 'custom-signal', invite || 'no-invite']
    if (action > 0) parts.push(`action:${action}`)
    if (cmd) parts.push(`cmd:${cmd}`)
    if (group) parts.push(`group:${group}`)
    if (inviter) parts.push(`inviter:${inviter}`)
    if (sender) parts.push(`sender:${sender}`)
    return parts.filter((p) => p !== '').join(':')
  }
  return [conversationID, 'custom-raw', sender || 'unknown', `h${fnv1a(dataText)}`].join(':')
}

function stableMessageId(message: AnyRecord, source: AnyRecord, conversationID: string, type: string, dataText: string): string {
  const own = firstText(message, ['ID', 'msgID', 'id']) || firstText(source, ['ID', 'msgID', 'id'])
  if (own) return own
  const sequence = firstCount(message, ['sequence', 'seq', 'lastSequence']) || firstCount(source, ['sequence', 'seq', 'lastSequence'])
  if (sequence > 0) return `${conversationID}:seq:${sequence}`
  const clientSequence = firstCount(message, ['clientSequence']) || firstCount(source, ['clientSequence'])
  if (clientSequence > 0) return `${conversationID}:client-seq:${clientSequence}`
  const random = firstCount(message, ['random']) || firstCount(source, ['random'])
  const time = firstCount(message, ['time', 'clientTime', 'timestamp']) || firstCount(source, ['time', 'clientTime', 'timestamp'])
  if (random > 0 || time > 0) {
    const payload = asRecord(source.payload)
    const op = firstText(payload, ['operationType', 'opType', 'tipsType', 'groupTipsType']) || 'op'
    const parts = [conversationID, type || 'message', op]
    if (random > 0) parts.push(`random:${random}`)
    if (time > 0) parts.push(`time:${time}`)
    return parts.filter((p) => p !== '').join(':')
  }
  if (type === 'TIMCustomElem') return customSignalId(conversationID, dataText, message, source)
  // Nothing identifies the message: a fingerprint of its content keeps the id the same every time
  // the same message is read (an event and a history page must agree).
  const sender = firstTextOf([message, source], SENDER_KEYS)
  return [conversationID, type || 'message', `fp-${fnv1a(`${sender}\n${stableJson(source.payload)}\n${dataText}`)}`].join(':')
}

// ---- Media ----

const IMAGE_URL_KEYS = ['localUrl', 'url', 'imageUrl', 'downloadUrl']
const IMAGE_WIDTH_KEYS = ['width', 'imageWidth']
const IMAGE_HEIGHT_KEYS = ['height', 'imageHeight']
const NO_IMAGE_ENTRIES: ReadonlyMap<number, AnyRecord> = new Map()

/** The first entry of each size type of an image's info list. */
function imageEntriesByType(list: unknown): ReadonlyMap<number, AnyRecord> {
  if (!Array.isArray(list) || list.length === 0) return NO_IMAGE_ENTRIES
  const byType = new Map<number, AnyRecord>()
  for (const record of list) {
    if (!isRecord(record)) continue
    const type = Number(record.type)
    if (!byType.has(type)) byType.set(type, record)
  }
  return byType
}

function imageUrlOf(record: AnyRecord | undefined): string {
  return record ? firstText(record, IMAGE_URL_KEYS) : ''
}

function firstSize(records: readonly (AnyRecord | undefined)[], keys: readonly string[]): number {
  for (const record of records) {
    const n = record ? firstNumber(record, keys) : 0
    if (n > 0) return n
  }
  return 0
}

// Two numbering schemes of the size types exist: 0 original, 1 large, 2 thumbnail; or 1 original,
// 2 large, 3 and 4 thumbnails. A list holding type 0 uses the first.
function imageFields(payload: AnyRecord) {
  const byType = imageEntriesByType(payload.imageInfoArray)
  const original = asRecord(payload.originalImageInfo)
  const zeroScheme = byType.has(0)
  const full = byType.get(zeroScheme ? 0 : 1)
  const large = byType.get(zeroScheme ? 1 : 2)
  const thumb = zeroScheme ? byType.get(2) : (byType.get(4) ?? byType.get(3))
  let imageUrl = imageUrlOf(thumb) || imageUrlOf(full) || imageUrlOf(large)
  let imagePreviewUrl = imageUrlOf(full) || imageUrlOf(thumb) || imageUrlOf(large)
  if (!imageUrl && !imagePreviewUrl) {
    imageUrl = imagePreviewUrl = firstText(original, IMAGE_URL_KEYS) || firstText(payload, IMAGE_URL_KEYS)
  }
  // Dimensions come from the thumbnail first, then the original and large entries, then the
  // original image info and the payload itself.
  const sized = zeroScheme
    ? [byType.get(2), byType.get(0), byType.get(1), original, payload]
    : [byType.get(4), byType.get(3), byType.get(1), byType.get(2), original, payload]
  return {
    imageUrl,
    imagePreviewUrl,
    imageWidth: firstSize(sized, IMAGE_WIDTH_KEYS),
    imageHeight: firstSize(sized, IMAGE_HEIGHT_KEYS),
  }
}

interface VideoMeta {
  fileName: string
  fileSize: number
  durationSeconds: number
  videoUrl: string
  snapshotUrl: string
  snapshotWidth: number
  snapshotHeight: number
}

function videoMetaOf(local: AnyRecord | null): VideoMeta | null {
  const stored = local ? fieldOf(local, 'bvVideoMessageMeta') : null
  const m = isRecord(stored) ? stored : null
  if (!m) return null
  const meta: VideoMeta = {
    fileName: firstText(m, ['fileName', 'name']),
    fileSize: firstNumber(m, ['fileSize', 'size']),
    durationSeconds: firstNumber(m, ['durationSeconds', 'duration', 'second', 'videoSecond']),
    videoUrl: firstText(m, ['videoUrl', 'localVideoUrl', 'url']),
    snapshotUrl: firstText(m, ['snapshotUrl', 'localSnapshotUrl', 'coverUrl']),
    snapshotWidth: firstNumber(m, ['snapshotWidth', 'width']),
    snapshotHeight: firstNumber(m, ['snapshotHeight', 'height']),
  }
  if (!meta.fileName && !meta.videoUrl && !meta.snapshotUrl && !meta.durationSeconds && !meta.fileSize) return null
  return meta
}

// ---- ChatMessage ----

function conversationIdOf(message: AnyRecord, source: AnyRecord, own: boolean): string {
  const id = firstTextOf([message, source], ['conversationID', 'conversationId'])
  if (id) return id
  const group = firstTextOf([message, source], ['groupID', 'groupId'])
  if (group) return `GROUP${group}`
  const user = firstTextOf([message, source], ['userID', 'userId'])
  if (user) return `C2C${user}`
  // Without a user id the peer is the receiver of an own message and the sender of any other.
  const peer = own ? firstText(message, ['to']) : firstTextOf([message, source], ['from', 'fromAccount', 'sender'])
  const fallback = peer || firstText(message, ['to'])
  return fallback ? `C2C${fallback}` : ''
}

function customDataOf(message: AnyRecord, payload: AnyRecord): string {
  return payloadText(fieldOf(payload, 'data')) ||
    payloadText(fieldOf(payload, 'extension')) ||
    payloadText(fieldOf(payload, 'text')) ||
    payloadText(fieldOf(message, 'data'))
}

/**
 * A tip saying that a group was created is dropped (the custom created-tip shows instead). Profile
 * and member changes are never dropped by their wording: a group renamed to a name containing those
 * words keeps its rename tip.
 */
function hidesAsGroupCreated(message: AnyRecord, source: AnyRecord, text: string): boolean {
  if (!saysGroupCreated(text)) return false
  const operation = tipOperationType(tipSourceOf(message, source))
  return operation !== 6 && operation !== 7
}

export function normalizeChatMessage(raw: unknown, ctx: NormalizeContext): ChatMessage | null {
  if (!isRecord(raw)) return null
  const message = raw
  const source = mergedSource(message)
  const payload = asRecord(source.payload)
  const loginUserId = ctx.loginUserId
  const sender = firstText(message, ['from', 'fromAccount', 'sender']) || firstText(source, ['from'])
  const isSelf =
    fieldOf(message, 'isSelf') === true ||
    textOf(fieldOf(message, 'isSelf')) === 'true' ||
    textOf(fieldOf(message, 'flow')) === 'out' ||
    (sender !== '' && loginUserId !== '' && sender === loginUserId)
  const conversationID = conversationIdOf(message, source, isSelf)
  if (!conversationID) return null
  const kind: 'c2c' | 'group' = conversationID.toUpperCase().startsWith('GROUP') ? 'group' : 'c2c'
  const type = elementTypeOf(message, source)
  const customData = customDataOf(message, payload)
  const cloudCustomData = textOf(fieldOf(message, 'cloudCustomData')) || textOf(fieldOf(source, 'cloudCustomData'))
  const localCustomData = textOf(fieldOf(message, 'localCustomData')) || textOf(fieldOf(source, 'localCustomData'))
  const local = parseJsonRecord(localCustomData)
  const standaloneRevoke = isStandaloneRevoke(message, source, type)
  const isRevoked = standaloneRevoke || isMarkedRevoked(message, source)

  const ctxPreview = { message, source, loginUserId, kind, isRevoked }
  let previewText: string
  let text: string
  let userCard: UserCardPayload | null = null
  let miniProgram: MiniProgramPayload | null = null
  let sticker = null
  if (type === 'TIMCustomElem') {
    const shown = resolveCustomMessageDisplay({
      data: customData,
      description: textOf(payload.description),
      extension: textOf(payload.extension),
      message,
      source,
      loginUserId,
    })
    if (shown.excludeFromHistory) return null
    previewText = shown.previewText
    text = shown.text
    userCard = shown.userCard
    miniProgram = shown.miniProgram
    sticker = shown.sticker
  } else {
    previewText = resolveConversationPreviewBody(ctxPreview)
    text = resolveChatMessageText(ctxPreview, previewText)
    if ((type === 'TIMGroupTipElem' || type === 'TIMGroupSystemNoticeElem') && hidesAsGroupCreated(message, source, `${previewText} ${text}`)) {
      return null
    }
  }

  const video = videoMetaOf(local)
  const image = imageFields(payload)
  const snapshot = asRecord(fieldOf(payload, 'snapshot'))
  const time = firstNumber(message, ['time']) || firstNumber(source, ['time'])
  const groupID = firstTextOf([message, source], ['groupID', 'groupId'])
  let userID = firstTextOf([message, source], ['userID', 'userId'])
  if (kind === 'c2c' && !userID) userID = isSelf ? textOf(fieldOf(message, 'to')) : sender
  const readInfo = asRecord(fieldOf(message, 'readReceiptInfo') ?? fieldOf(source, 'readReceiptInfo'))

  return {
    messageID: stableMessageId(message, source, conversationID, type, customData),
    conversationID,
    kind,
    isSelf,
    from: sender,
    to: textOf(fieldOf(message, 'to')) || textOf(fieldOf(source, 'to')),
    userID,
    groupID,
    type,
    flow: isSelf ? 'out' : 'in',
    status: textOf(fieldOf(message, 'status')) || 'success',
    timestampMs: time > 0 ? time * 1000 : Date.now(),
    sequence: firstCount(message, ['sequence', 'seq', 'lastSequence']) || firstCount(source, ['sequence', 'seq', 'lastSequence']),
    previewText,
    text,
    customData,
    localCustomData,
    cloudCustomData,
    translatedText: local ? textOf(fieldOf(local, 'translatedText')) : '',
    avatar: firstTextOf([message, source], ['avatar']),
    nick: firstTextOf([message, source], ['nick']),
    nameCard: firstTextOf([message, source], ['nameCard']),
    imageUrl: image.imageUrl,
    imagePreviewUrl: image.imagePreviewUrl,
    imageWidth: image.imageWidth,
    imageHeight: image.imageHeight,
    fileName: firstText(payload, ['fileName', 'filename', 'name']) || (video?.fileName ?? ''),
    fileUrl: firstText(payload, ['fileUrl', 'remoteFileUrl', 'path', 'url', 'downloadUrl']),
    fileSize: firstNumber(payload, ['fileSize', 'size']) || (video?.fileSize ?? 0),
    soundUrl: firstText(payload, ['url', 'downloadUrl', 'soundUrl']),
    soundSecond: firstNumber(payload, ['second', 'duration', 'soundSecond']),
    videoUrl: firstText(payload, ['videoUrl', 'url', 'downloadUrl']) || (video?.videoUrl ?? ''),
    videoSecond: firstNumber(payload, ['duration', 'second', 'videoSecond']) || (video?.durationSeconds ?? 0),
    videoSnapshotUrl:
      firstText(snapshot, ['url', 'downloadUrl', 'imageUrl']) ||
      firstText(payload, ['snapshotUrl', 'snapshotURL', 'coverUrl', 'localSnapshotUrl', 'snapshotPath']) ||
      (video?.snapshotUrl ?? ''),
    videoSnapshotWidth: firstNumber(payload, ['snapshotWidth', 'width']) || (video?.snapshotWidth ?? 0),
    videoSnapshotHeight: firstNumber(payload, ['snapshotHeight', 'height']) || (video?.snapshotHeight ?? 0),
    locationDescription: firstText(payload, ['description', 'desc']),
    locationLatitude: nullableNumber(payload, ['latitude', 'lat']),
    locationLongitude: nullableNumber(payload, ['longitude', 'lng', 'lon']),
    relayAbstractList: stringList(fieldOf(payload, 'abstractList') ?? fieldOf(payload, 'messageAbstractList')),
    stickerSource: sticker?.source ?? '',
    stickerLocalKey: sticker?.localKey ?? '',
    stickerPackId: sticker?.packId ?? '',
    stickerAssetId: sticker?.assetId ?? '',
    stickerUrl: sticker?.url ?? '',
    stickerHash: sticker?.hash ?? '',
    userCard,
    miniProgram,
    needReadReceipt: fieldOf(message, 'needReadReceipt') === true,
    isPeerRead: toBoolean(fieldOf(message, 'isPeerRead') ?? fieldOf(readInfo, 'isPeerRead')),
    isEdited: isEditedFlag(cloudCustomData),
    isRevoked,
    isSilentDeleted: isSilentlyDeleted(cloudCustomData, localCustomData),
    isTypingSignal: type === 'TIMCustomElem' && isTypingStatusCustomData(customData),
    sdkMessage: raw,
    rawMessage: source,
  }
}

export function normalizeChatMessages(list: unknown, ctx: NormalizeContext, options: ListOptions): ChatMessage[] {
  if (!Array.isArray(list)) return []
  const out: ChatMessage[] = []
  for (const raw of list) {
    let message: ChatMessage | null
    try {
      message = normalizeChatMessage(raw, ctx)
    } catch {
      message = null
    }
    if (!message) continue
    if (message.isTypingSignal && !options.keepTyping) continue
    if (message.isSilentDeleted && !options.keepSilentDeleted) continue
    out.push(message)
  }
  return out
}

/** Received, modified, revoked and read-by-peer batches keep both kinds; the home view decides. */
export const EVENT_LIST_OPTIONS: ListOptions = { keepTyping: true, keepSilentDeleted: true }
/** History pages and cloud search keep neither. */
export const HISTORY_LIST_OPTIONS: ListOptions = { keepTyping: false, keepSilentDeleted: false }

// ---- ChatConversation ----

export function isSystemConversation(conversation: AnyRecord, id: string): boolean {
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

// ---- Groups, profiles, status, members ----

function textMap(value: unknown): Record<string, string> {
  const out: Record<string, string> = {}
  if (isRecord(value)) for (const [k, v] of Object.entries(value)) out[k] = typeof v === 'string' ? v : textOf(v)
  return out
}

export function normalizeGroupProfile(raw: unknown, loginUserId = ''): GroupProfile | null {
  if (!isRecord(raw)) return null
  const g = isRecord(raw.group) ? { ...raw, ...raw.group } : raw
  const groupID = firstText(g, ['groupID', 'groupId'])
  if (!groupID) return null
  const self = asRecord(g.selfInfo)
  const customInfo = textMap(g.customInfo)
  if (Array.isArray(g.groupCustomField)) {
    for (const entry of g.groupCustomField.filter(isRecord)) {
      const key = firstText(entry, ['key', 'name'])
      if (key) customInfo[key] = typeof entry.value === 'string' ? entry.value : textOf(entry.value)
    }
  }
  void loginUserId
  return {
    groupID,
    name: firstText(g, ['name', 'groupName']) || groupID,
    avatar: firstText(g, ['avatar', 'faceUrl']),
    groupType: firstText(g, ['type', 'groupType']),
    memberCount: firstCount(g, ['memberCount', 'memberNum']),
    role: firstText(self, ['role']) || firstText(g, ['role', 'selfRole']),
    joinOption: firstText(g, ['joinOption']),
    inviteOption: firstText(g, ['inviteOption']),
    notice: firstText(g, ['notification', 'notice']),
    introduction: firstText(g, ['introduction']),
    muteAllMembers: toBoolean(g.muteAllMembers),
    selfMuteTime: firstCount(self, ['muteTime']),
    selfNameCard: firstText(self, ['nameCard']),
    customInfo,
    groupAttributes: textMap(g.groupAttributes),
  }
}

export function normalizeGroupSummary(raw: unknown): GroupSummary | null {
  if (!isRecord(raw)) return null
  const inner = isRecord(raw.groupProfile) ? raw.groupProfile : isRecord(raw.profile) ? raw.profile : {}
  const groupID = firstTextOf([raw, inner], ['groupID', 'groupId'])
  if (!groupID) return null
  return {
    groupID,
    name: firstTextOf([raw, inner], ['name', 'groupName']) || groupID,
    avatar: firstTextOf([raw, inner], ['avatar', 'faceUrl']),
    memberCount: firstCount(raw, ['memberCount', 'memberNum']) || firstCount(inner, ['memberCount', 'memberNum']),
    groupType: firstTextOf([raw, inner], ['type', 'groupType']),
  }
}

const LOCATION_KEYS = ['location', 'region', 'city', 'province']

export function normalizeProfileChange(raw: unknown): ProfileChange | null {
  if (!isRecord(raw)) return null
  const userID = firstText(raw, ['userID', 'userId'])
  if (!userID) return null
  return {
    userID,
    nick: firstText(raw, ['nick', 'nickName']),
    avatar: firstText(raw, ['avatar', 'avatarUrl', 'faceUrl']),
    signature: firstText(raw, ['selfSignature', 'signature']),
    gender: firstText(raw, ['gender']),
    location: firstText(raw, LOCATION_KEYS) || firstText(asRecord(raw.customInfo), LOCATION_KEYS),
  }
}

function profileTag(raw: AnyRecord, names: readonly string[]): string {
  if (!Array.isArray(raw.profileList)) return ''
  for (const name of names) {
    for (const entry of raw.profileList.filter(isRecord)) {
      if (textOf(entry.tag ?? entry.Tag).includes(name)) {
        const v = textOf(entry.value ?? entry.Value)
        if (v) return v
      }
    }
  }
  return ''
}

export function normalizeUserProfile(raw: unknown): UserProfile | null {
  if (!isRecord(raw)) return null
  const profile = isRecord(raw.profile) ? { ...raw.profile, ...raw } : raw
  const userID = firstText(profile, ['userID', 'userId', 'To_Account'])
  if (!userID) return null
  const custom = asRecord(profile.customInfo)
  return {
    userID,
    nick: firstText(profile, ['friendRemark', 'remark']) || firstText(profile, ['nick', 'nickName']) || profileTag(profile, ['Tag_Profile_IM_Nick']),
    avatar: firstText(profile, ['avatar', 'avatarUrl', 'faceUrl']) || profileTag(profile, ['Tag_Profile_IM_Image', 'Tag_Profile_IM_Avatar']),
    signature: firstText(profile, ['selfSignature', 'signature']) || profileTag(profile, ['Tag_Profile_IM_SelfSignature']),
    gender: firstText(profile, ['gender']) || profileTag(profile, ['Tag_Profile_IM_Gender']),
    location:
      firstText(profile, LOCATION_KEYS) || profileTag(profile, ['Tag_Profile_IM_Location']) || firstText(custom, LOCATION_KEYS),
  }
}

export function normalizeUserStatus(raw: unknown): UserStatus | null {
  if (!isRecord(raw)) return null
  const userID = firstText(raw, ['userID', 'userId'])
  if (!userID) return null
  const devices = raw.onlineDevices ?? raw.user_status_online_devices ?? raw.onlineDeviceList
  return { userID, statusType: Math.trunc(Number(raw.statusType) || 0), onlineDevices: stringList(devices) }
}

export function normalizeGroupMember(raw: unknown): GroupMember | null {
  if (!isRecord(raw)) return null
  const userID = firstText(raw, ['userID', 'userId'])
  if (!userID) return null
  return {
    userID,
    nick: firstText(raw, ['nick', 'nickName', 'nickname']),
    nameCard: firstText(raw, ['nameCard', 'cardName']),
    avatar: firstText(raw, ['avatar', 'faceUrl', 'faceURL', 'avatarUrl']),
    role: firstText(raw, ['role', 'memberRole']),
    muteTime: firstCount(raw, ['muteTime', 'shutupTime', 'muteUntil']),
  }
}

/** Whether an SDK message is own per the login user (used where no record is built). */
export { isOwnMessage }
