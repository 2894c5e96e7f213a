// The chat world's records and wire shapes: users, groups, stored messages, per-user conversation
// state, the message defaults the SDK fills in, and the fields each message type carries on the wire.
import type { ChatWorld } from './world'
import { TYPES } from './constants'

export type Json = Record<string, unknown>

export class WorldError extends Error {
  readonly code: number
  constructor(code: number, message: string) {
    super(message)
    this.name = 'WorldError'
    this.code = code
  }
}

export interface WorldUser {
  userID: string
  nick: string
  avatar: string
  selfSignature: string
  gender: string
  location: string
}

export interface Member {
  userID: string
  role: 'Owner' | 'Admin' | 'Member'
  nameCard: string
  muteUntil: number
  joinTime: number
}

export interface Application {
  applicant: string
  groupID: string
  note: string
  addTime: number
  /** 2 when a member invited the applicant; absent for a plain request. */
  applicationType?: number
}

export interface WorldGroup {
  groupID: string
  name: string
  avatar: string
  type: string
  introduction: string
  notification: string
  ownerID: string
  createTime: number
  muteAllMembers: boolean
  joinOption: string
  inviteOption: string
  members: Map<string, Member>
  applications: Application[]
  attributes: Record<string, string>
  customInfo: Record<string, string>
}

/** A stored message: the sender's view, with per-reader state kept beside it. */
export interface Stored {
  msg: Json
  key: string
  readBy: Set<string>
  hiddenFor: Set<string>
}

export interface ConvState {
  unreadCount: number
  isPinned: boolean
  draftText: string
  messageRemindType: string
  hidden: boolean
}

/** One connected SDK instance. */
export interface WorldSession {
  readonly id: number
  userId: string | null
  userSig: string
  emit(event: string, data: unknown): void
}

export type Handler = (session: WorldSession, args: unknown[]) => unknown

export const REVOKE_LIMIT_MS = 120_000
export const CALL_LOG_LIMIT = 5000
export const PAGE_SIZE = 15

export interface ChatWorldOptions {
  /** Clock in milliseconds (tests pass a fake one). */
  now?: () => number
  /** Called for every event before it reaches a session (debugging and tests). */
  onEvent?: (sessionId: number, event: string, data: unknown) => void
  /** The http origin under which stored files are served (the stand-in's own address). */
  fileBase?: () => string
  /**
   * Demo data put in before the first use and again after every `clear` (lazily, so that the file
   * URLs it makes carry the address the stand-in listens on).
   */
  seed?: (world: ChatWorld) => void
}

/** A file the world keeps: uploaded media and the seed's own pictures. */
export interface WorldFile {
  id: string
  name: string
  contentType: string
  bytes: Uint8Array
}

/** Where stored files are served, below the file base. */
export const WORLD_FILE_PATH = '/standin-files/chat'

/** What the status calls of a chat plan without the online-status feature answer per user. */
export const STATUS_UNSUPPORTED_MESSAGE = '套餐包不支持该接口的使用，请升级到旗舰版套餐'

/** Fields every message object of the SDK carries; stored messages get those they lack. */
export const MESSAGE_DEFAULTS: Readonly<Json> = {
  priority: TYPES.MSG_PRIORITY_NORMAL,
  nick: '',
  avatar: '',
  isPeerRead: false,
  nameCard: '',
  atUserList: [],
  cloudCustomData: '',
  isDeleted: false,
  isModified: false,
  needReadReceipt: false,
  readReceiptInfo: {},
  isBroadcastMessage: false,
  isSupportExtension: false,
  revoker: '',
  revokerInfo: { userID: '', nick: '', avatar: '' },
  revokeReason: '',
  hasRiskContent: false,
}

/**
 * The form merged messages keep on the service (the package's simplified message): the sender,
 * the time and the elements, without the conversation facts of the original.
 */
export function simplified(entry: unknown): Json {
  const m = (entry ?? {}) as Json
  if (Array.isArray(m.messageBody)) return m
  return {
    ID: String(m.ID ?? ''),
    nick: String(m.nick ?? ''),
    avatar: String(m.avatar ?? ''),
    from: String(m.from ?? ''),
    messageBody: [{ type: m.type, payload: m.payload ?? {} }],
    time: Number(m.time) || 0,
    cloudCustomData: String(m.cloudCustomData ?? ''),
  }
}

const SHOW_TEXTS: Record<string, string> = {
  [TYPES.MSG_IMAGE]: '[图片]',
  [TYPES.MSG_AUDIO]: '[语音]',
  [TYPES.MSG_VIDEO]: '[视频]',
  [TYPES.MSG_FILE]: '[文件]',
  [TYPES.MSG_LOCATION]: '[位置]',
  [TYPES.MSG_FACE]: '[动画表情]',
  [TYPES.MSG_MERGER]: '[聊天记录]',
  [TYPES.MSG_GRP_TIP]: '[群提示消息]',
  [TYPES.MSG_GRP_SYS_NOTICE]: '[群系统通知]',
}

/** The SDK's short text of a last message. */
export function showText(view: Json): string {
  const payload = (view.payload ?? {}) as Json
  if (view.type === TYPES.MSG_TEXT) return String(payload.text ?? '')
  if (view.type === TYPES.MSG_CUSTOM) return String(payload.description ?? '') || '[自定义消息]'
  return SHOW_TEXTS[String(view.type)] ?? ''
}

/** The element fields that travel to the service, per element type (the SDK sends no others). */
const WIRE_FIELDS: Record<string, readonly string[]> = {
  [TYPES.MSG_TEXT]: ['text'],
  [TYPES.MSG_IMAGE]: ['uuid', 'imageFormat', 'imageInfoArray'],
  [TYPES.MSG_AUDIO]: ['uuid', 'url', 'size', 'second', 'downloadFlag'],
  [TYPES.MSG_VIDEO]: [
    'videoUUID', 'videoFormat', 'videoSecond', 'videoSize', 'videoUrl', 'videoDownloadFlag',
    'thumbUUID', 'thumbFormat', 'thumbWidth', 'thumbHeight', 'thumbSize', 'thumbUrl', 'thumbDownloadFlag',
    'snapshotUrl', 'snapshotWidth', 'snapshotHeight',
  ],
  [TYPES.MSG_FILE]: ['uuid', 'fileName', 'fileSize', 'fileUrl', 'downloadFlag'],
  [TYPES.MSG_CUSTOM]: ['data', 'description', 'extension'],
  [TYPES.MSG_FACE]: ['index', 'data'],
  [TYPES.MSG_LOCATION]: ['description', 'longitude', 'latitude'],
  [TYPES.MSG_MERGER]: ['messageList', 'title', 'abstractList', 'compatibleText', 'downloadKey', 'version'],
}

/**
 * The payload as the service keeps it: the element's own fields only, so that what a page added to
 * its message object (local previews, `blob:` URLs) never reaches the peers. A local URL left in a
 * media field is dropped too.
 */
export function wirePayload(type: unknown, payload: unknown): Json {
  const source = (payload && typeof payload === 'object' ? payload : {}) as Json
  const fields = WIRE_FIELDS[String(type)]
  if (!fields) return { ...source }
  const out: Json = {}
  for (const key of fields) {
    if (!(key in source)) continue
    const value = source[key]
    out[key] = typeof value === 'string' && value.startsWith('blob:') ? '' : value
  }
  return out
}

/** A 2 × 2 PNG for the pictures of bulk history. */
export const BULK_PICTURE = Uint8Array.from(
  atob('iVBORw0KGgoAAAANSUhEUgAAAAIAAAACCAIAAAD91JpzAAAAFklEQVR4nGNwav3yew8rw+89rE6tXwAxGAbv7jlFiAAAAABJRU5ErkJggg=='),
  (c) => c.charCodeAt(0),
)

/** The world's translation: fixed, so that tests can name the answer. */
export function translationOf(text: string, targetLanguage: string): string {
  return `[${targetLanguage}] ${text}`
}

