// The messages the pipeline makes itself: the placeholder shown at once for a file, video or voice
// message, and the SDK's message merged with what only the placeholder knew. Also the small readers
// every send shares.

import type { ChatMessage } from '@/im'
import type { MediaPort, OpenConversation, SendHost } from './sendPorts'

export interface PlaceholderContext {
  host: SendHost
  media: MediaPort
  now(): number
}

export function errorText(error: unknown, fallback: string): string {
  if (error instanceof Error && error.message.trim()) return error.message
  if (typeof error === 'string' && error.trim()) return error
  return fallback
}

export function groupIdOf(conversation: OpenConversation): string {
  return conversation.id.replace(/^GROUP/i, '')
}

/** The server's name of a conversation: "group_" + group id, or "c2c_" + the peer. */
export function businessConversationId(conversation: OpenConversation, peer = conversation.userId ?? ''): string {
  return conversation.kind === 'group' ? `group_${groupIdOf(conversation)}` : `c2c_${peer}`
}

export function extensionOf(name: string): string {
  const dot = name.lastIndexOf('.')
  return dot > 0 && dot < name.length - 1 ? name.slice(dot + 1).toLowerCase() : ''
}

function randomSuffix(): string {
  return Math.random().toString(36).slice(2, 8).padEnd(6, '0')
}

/**
 * The message shown for a file, video or voice message while it is prepared and sent: own, "unSend",
 * with what is known locally (name, size, the local video or sound address).
 */
export function placeholderMessage(
  local: PlaceholderContext,
  conversation: OpenConversation,
  kind: 'file' | 'video' | 'audio',
  file: File,
  cloudCustomData: string | undefined,
  voice?: { url: string; seconds: number },
): ChatMessage {
  const { host, media } = local
  const time = local.now()
  const id = `local-${kind}-${time}-${randomSuffix()}`
  const type = kind === 'file' ? 'TIMFileElem' : kind === 'audio' ? 'TIMSoundElem' : 'TIMVideoFileElem'
  const fileName = file.name || (kind === 'file' ? `file-${time}` : kind === 'audio' ? `voice-${time}.wav` : `video-${time}.mp4`)
  const peer = conversation.kind === 'c2c' ? conversation.userId ?? '' : ''
  const groupID = conversation.kind === 'group' ? groupIdOf(conversation) : ''
  const videoUrl = kind === 'video' ? media.createTrackedObjectUrl(file) : ''
  const soundUrl = voice?.url ?? ''
  const soundSecond = voice?.seconds ?? 0
  const payload =
    kind === 'file'
      ? { fileName, fileSize: file.size, fileUrl: '' }
      : kind === 'audio'
        ? { url: soundUrl, soundUrl, second: soundSecond, duration: soundSecond, size: file.size, fileSize: file.size }
        : { videoUrl, videoSize: file.size, fileName }
  const raw = {
    ID: id,
    conversationID: conversation.id,
    type,
    flow: 'out',
    isSelf: true,
    status: 'unSend',
    time: Math.floor(time / 1000),
    from: host.selfUserId(),
    to: peer,
    userID: peer,
    groupID,
    cloudCustomData: cloudCustomData ?? '',
    payload,
  }
  return {
    messageID: id,
    conversationID: conversation.id,
    kind: conversation.kind,
    isSelf: true,
    from: host.selfUserId(),
    to: peer,
    userID: peer,
    groupID,
    type,
    flow: 'out',
    status: 'unSend',
    timestampMs: time,
    sequence: time,
    previewText: kind === 'file' ? '文件' : kind === 'audio' ? '语音' : '视频',
    text: '',
    customData: '',
    localCustomData: '',
    cloudCustomData: cloudCustomData ?? '',
    translatedText: '',
    avatar: host.selfAvatar(),
    nick: host.selfName(),
    nameCard: '',
    imageUrl: '',
    imagePreviewUrl: '',
    imageWidth: 0,
    imageHeight: 0,
    fileName,
    fileUrl: '',
    fileSize: file.size,
    soundUrl,
    soundSecond,
    videoUrl,
    videoSecond: 0,
    videoSnapshotUrl: '',
    videoSnapshotWidth: 0,
    videoSnapshotHeight: 0,
    locationDescription: '',
    locationLatitude: null,
    locationLongitude: null,
    relayAbstractList: [],
    stickerSource: '',
    stickerLocalKey: '',
    stickerPackId: '',
    stickerAssetId: '',
    stickerUrl: '',
    stickerHash: '',
    userCard: null,
    miniProgram: null,
    needReadReceipt: host.needReadReceipt(conversation),
    isPeerRead: false,
    isEdited: false,
    isRevoked: false,
    isSilentDeleted: false,
    isTypingSignal: false,
    sdkMessage: raw,
    rawMessage: raw,
  }
}

/** The SDK's message with the cached facts kept where the SDK's are empty. */
export function keepCached(cached: ChatMessage | null, next: ChatMessage): ChatMessage {
  if (!cached) return next
  const merged = { ...next }
  const keys: (keyof ChatMessage)[] = ['fileName', 'fileSize', 'fileUrl', 'soundUrl', 'soundSecond', 'videoSecond', 'videoSnapshotUrl', 'videoSnapshotWidth', 'videoSnapshotHeight', 'localCustomData']
  for (const key of keys) {
    if (!merged[key] && cached[key]) (merged as Record<string, unknown>)[key] = cached[key]
  }
  if (cached.videoUrl.startsWith('blob:') && !next.videoSnapshotUrl) merged.videoUrl = cached.videoUrl
  else if (!merged.videoUrl && cached.videoUrl) merged.videoUrl = cached.videoUrl
  return merged
}
