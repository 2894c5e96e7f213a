// A chat message as the interface sees it, read from every shape the SDK hands out: live events,
// history pages, server-format records and merged-forward entries.

import {
  type AnyRecord,
  asRecord,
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
import { type MiniProgramPayload, type UserCardPayload, isTypingStatusCustomData } from './customMessage'
import { resolveCustomMessageDisplay } from './customDisplay'
import { elementTypeOf, resolveChatMessageText, resolveConversationPreviewBody, tipOperationType, tipSourceOf } from './previewText'
import { saysGroupCreated } from './textRules'
import type { ChatMessage, ListOptions, NormalizeContext } from './records'
import { isEditedFlag, isMarkedRevoked, isSilentlyDeleted, isStandaloneRevoke } from './messageFlags'
import { stableMessageId } from './messageId'
import { imageFields, videoMetaOf } from './messageMedia'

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

export function customDataOf(message: AnyRecord, payload: AnyRecord): string {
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
