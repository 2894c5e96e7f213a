// The chat world: one in-memory model of the chat service (users, sessions, conversations,
// messages, groups, receipts, profiles and online status) behind the chat SDK double. Unit tests use
// it in memory; the stand-in serves it over WebSocket so that several pages chat with each other.
//
// Calls answer like the SDK does: `{code: 0, data}` on success, a rejected `WorldError` with the
// service's numeric code otherwise.

import { EVENT, TYPES } from './constants'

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

interface Member {
  userID: string
  role: 'Owner' | 'Admin' | 'Member'
  nameCard: string
  muteUntil: number
  joinTime: number
}

interface Application {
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
interface Stored {
  msg: Json
  key: string
  readBy: Set<string>
  hiddenFor: Set<string>
}

interface ConvState {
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

type Handler = (session: WorldSession, args: unknown[]) => unknown

const REVOKE_LIMIT_MS = 120_000
const CALL_LOG_LIMIT = 5000
const PAGE_SIZE = 15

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
function simplified(entry: unknown): Json {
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
function showText(view: Json): string {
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
const BULK_PICTURE = Uint8Array.from(
  atob('iVBORw0KGgoAAAANSUhEUgAAAAIAAAACCAIAAAD91JpzAAAAFklEQVR4nGNwav3yew8rw+89rE6tXwAxGAbv7jlFiAAAAABJRU5ErkJggg=='),
  (c) => c.charCodeAt(0),
)

/** The world's translation: fixed, so that tests can name the answer. */
export function translationOf(text: string, targetLanguage: string): string {
  return `[${targetLanguage}] ${text}`
}

export class ChatWorld {
  readonly users = new Map<string, WorldUser>()
  readonly groups = new Map<string, WorldGroup>()
  private readonly sessions = new Set<WorldSession>()
  private readonly messages = new Map<string, Stored[]>()
  private readonly byId = new Map<string, Stored>()
  private readonly convState = new Map<string, Map<string, ConvState>>()
  private readonly expiredSigs = new Map<string, Set<string>>()
  private readonly statusSubscribers = new Map<string, Set<string>>()
  private readonly failures = new Map<string, { code: number; message: string; skip: number }[]>()
  private readonly dropped = new Set<string>()
  private readonly callLog: { userId: string | null; method: string; args: unknown[] }[] = []
  private readonly files = new Map<string, WorldFile>()
  private readonly mergers = new Map<string, unknown[]>()
  private readonly transcripts = new Map<string, string>()
  private nextSessionId = 1
  private seq = 1
  private nextFileId = 1
  private readonly now: () => number
  private readonly onEvent?: ChatWorldOptions['onEvent']
  private readonly fileBase: () => string
  /** How long an upload takes before its URL is answered (tests of the sending state set it). */
  uploadDelayMs = 0
  /** While set, the status calls answer every user in `failureUserList` as a plan without the feature does. */
  statusUnsupported = false

  constructor(options: ChatWorldOptions = {}) {
    this.now = options.now ?? (() => Date.now())
    this.onEvent = options.onEvent
    this.fileBase = options.fileBase ?? (() => 'http://127.0.0.1:18080')
    this.seed = options.seed
  }

  private readonly seed?: (world: ChatWorld) => void
  private seedPending = true

  /** Puts the seed in when it is due (every call and control does this first). */
  ensureSeeded(): void {
    if (!this.seedPending) return
    this.seedPending = false
    this.seed?.(this)
  }

  /** Forgets everything but the open sessions (which stay connected, as pages do across a reset). */
  clear(): void {
    this.users.clear()
    this.groups.clear()
    this.messages.clear()
    this.byId.clear()
    this.convState.clear()
    this.expiredSigs.clear()
    this.statusSubscribers.clear()
    this.failures.clear()
    this.dropped.clear()
    this.callLog.splice(0)
    this.files.clear()
    this.mergers.clear()
    this.transcripts.clear()
    this.uploadDelayMs = 0
    this.statusUnsupported = false
    this.seedPending = true
  }

  // ---- Files ----

  /** Keeps a file and answers the http URL it is served under. */
  storeFile(bytes: Uint8Array, name: string, contentType: string): string {
    const id = `f${this.nextFileId++}${Math.floor(Math.random() * 1e6).toString(36)}`
    const clean = [...String(name || 'file')].map((c) => (c.charCodeAt(0) < 32 || '\\/:*?"<>|'.includes(c) ? '_' : c)).join('')
    this.files.set(id, { id, name: clean, contentType: contentType || 'application/octet-stream', bytes })
    return `${this.fileBase()}${WORLD_FILE_PATH}/${id}/${encodeURIComponent(clean)}`
  }

  /** Every stored file, oldest first (tests read what the page uploaded). */
  listFiles(): WorldFile[] {
    return [...this.files.values()]
  }

  /** A stored file by the id in its URL. */
  file(id: string): WorldFile | undefined {
    this.ensureSeeded()
    return this.files.get(id)
  }

  /** Stores an upload after the world's upload delay, reporting progress from 0 to 1. */
  async upload(bytes: Uint8Array, name: string, contentType: string, onProgress?: (p: number) => void): Promise<string> {
    onProgress?.(0)
    if (this.uploadDelayMs > 0) {
      await new Promise((r) => setTimeout(r, this.uploadDelayMs / 2))
      onProgress?.(0.5)
      await new Promise((r) => setTimeout(r, this.uploadDelayMs / 2))
    }
    const url = this.storeFile(bytes, name, contentType)
    onProgress?.(1)
    return url
  }

  // ---- Sessions ----

  openSession(emit: (event: string, data: unknown) => void): WorldSession {
    const session: WorldSession = { id: this.nextSessionId++, userId: null, userSig: '', emit }
    this.sessions.add(session)
    return session
  }

  closeSession(session: WorldSession): void {
    const userId = session.userId
    session.userId = null
    this.sessions.delete(session)
    if (userId) this.statusChanged(userId)
  }

  /** Methods that the SDK double lacks right now. */
  droppedMethods(): string[] {
    return [...this.dropped]
  }

  /** Every call made so far (tests read it to count calls). */
  calls(method?: string): { userId: string | null; method: string; args: unknown[] }[] {
    return method ? this.callLog.filter((c) => c.method === method) : [...this.callLog]
  }

  async call(session: WorldSession, method: string, args: unknown[]): Promise<{ code: 0; data: unknown }> {
    this.ensureSeeded()
    this.callLog.push({ userId: session.userId, method, args })
    // A long session keeps the latest calls only.
    if (this.callLog.length > CALL_LOG_LIMIT) this.callLog.splice(0, this.callLog.length - CALL_LOG_LIMIT)
    if (this.dropped.has(method)) throw new WorldError(7013, `${method} is not supported`)
    const queue = this.failures.get(method)
    const head = queue?.[0]
    if (head && head.skip > 0) head.skip -= 1
    else if (head) {
      queue.shift()
      throw new WorldError(head.code, head.message)
    }
    const handler = this.handlers[method]
    if (!handler) throw new WorldError(7013, `${method} is not supported`)
    if (method !== 'login' && !session.userId) throw new WorldError(6014, 'not logged in')
    const data = await handler(session, args)
    return { code: 0, data: data ?? {} }
  }

  // ---- Control API for tests ----

  registerUser(profile: Partial<WorldUser> & { userID: string }): WorldUser {
    const existing = this.users.get(profile.userID)
    const user: WorldUser = {
      userID: profile.userID,
      nick: profile.nick ?? existing?.nick ?? '',
      avatar: profile.avatar ?? existing?.avatar ?? '',
      selfSignature: profile.selfSignature ?? existing?.selfSignature ?? '',
      gender: profile.gender ?? existing?.gender ?? TYPES.GENDER_UNKNOWN,
      location: profile.location ?? existing?.location ?? '',
    }
    this.users.set(user.userID, user)
    return user
  }

  /** Sends an event to every open session of a user (follow-list and blacklist changes of the platform). */
  notifyUser(userId: string, event: string, data: unknown): void {
    this.emitUser(userId, event, data)
  }

  /** A coming call of `method` fails with `code`: the next one, or the one after `skip` successful calls. */
  failNext(method: string, code: number, message = `${method} failed`, skip = 0): void {
    const queue = this.failures.get(method) ?? []
    queue.push({ code, message, skip: Math.max(0, Math.floor(skip) || 0) })
    this.failures.set(method, queue)
  }

  /** The SDK double stops offering `method` (instances created afterwards lack it). */
  dropMethod(method: string): void {
    this.dropped.add(method)
  }

  restoreMethod(method: string): void {
    this.dropped.delete(method)
  }

  /** The signature in use by `userId` expires: its sessions are told, and it no longer logs in. */
  expireSignature(userId: string): void {
    const expired = this.expiredSigs.get(userId) ?? new Set<string>()
    for (const s of this.sessionsOf(userId)) {
      expired.add(s.userSig)
      s.userId = null
      this.emitTo(s, EVENT.KICKED_OUT, { type: TYPES.KICKED_OUT_USERSIG_EXPIRED })
    }
    this.expiredSigs.set(userId, expired)
    this.statusChanged(userId)
  }

  /** Ends the sessions of `userId` as a sign-in elsewhere would. */
  kick(userId: string, type: string = TYPES.KICKED_OUT_MULT_ACCOUNT): void {
    for (const s of this.sessionsOf(userId)) {
      s.userId = null
      this.emitTo(s, EVENT.KICKED_OUT, { type })
    }
    this.statusChanged(userId)
  }

  /** Sends the SDK's ERROR event to the sessions of `userId`. */
  raiseError(userId: string, code: number, message = 'error'): void {
    for (const s of this.sessionsOf(userId)) this.emitTo(s, EVENT.ERROR, { code, message })
  }

  /** Delivers a message as if `from` had sent it (the sender needs no session). */
  injectMessage(input: {
    from: string
    to?: string
    groupID?: string
    type?: string
    payload?: Json
    cloudCustomData?: string
    extra?: Json
  }): Json {
    this.ensureUser(input.from)
    const conversationType = input.groupID ? TYPES.CONV_GROUP : TYPES.CONV_C2C
    const to = input.groupID ?? input.to ?? ''
    const msg: Json = {
      ID: `inj-${this.seq}-${Math.floor(Math.random() * 1e9)}`,
      type: input.type ?? TYPES.MSG_TEXT,
      payload: input.payload ?? { text: '' },
      conversationType,
      conversationID: `${conversationType}${to}`,
      to,
      from: input.from,
      flow: 'out',
      cloudCustomData: input.cloudCustomData ?? '',
      random: Math.floor(Math.random() * 1e9),
      ...input.extra,
    }
    return this.store(msg, input.from)
  }

  /** A group system notice (join request, dismissal, ...) in the receiver's system conversation. */
  injectSystemNotice(userId: string, payload: Json): Json {
    const msg: Json = {
      ...MESSAGE_DEFAULTS,
      ID: `sys-${this.seq}-${Math.floor(Math.random() * 1e9)}`,
      type: TYPES.MSG_GRP_SYS_NOTICE,
      payload,
      conversationType: TYPES.CONV_SYSTEM,
      conversationID: TYPES.CONV_SYSTEM,
      to: userId,
      from: TYPES.CONV_SYSTEM,
      flow: 'in',
      time: Math.floor(this.now() / 1000),
      sequence: this.seq++,
      status: 'success',
    }
    for (const s of this.sessionsOf(userId)) this.emitTo(s, EVENT.MESSAGE_RECEIVED, [msg])
    return msg
  }

  /** A group tip from the service to every member (and to holders of a realtime channel). */
  injectGroupTip(groupID: string, payload: Json): Json {
    return this.groupTip(groupID, payload)
  }

  /** A message of the past (seeds, bulk history): stored by time, with no events and no unread count. */
  addHistory(input: {
    from: string
    to?: string
    groupID?: string
    type?: string
    payload?: Json
    timeMs: number
    cloudCustomData?: string
    atUserList?: string[]
    extra?: Json
  }): Json {
    this.ensureUser(input.from)
    if (!input.groupID && input.to) this.ensureUser(input.to)
    const conversationType = input.groupID ? TYPES.CONV_GROUP : TYPES.CONV_C2C
    const to = input.groupID ?? input.to ?? ''
    const msg: Json = {
      ID: `h-${this.seq}-${Math.floor(Math.random() * 1e9).toString(36)}`,
      type: input.type ?? TYPES.MSG_TEXT,
      payload: input.payload ?? { text: '' },
      conversationType,
      to,
      cloudCustomData: input.cloudCustomData ?? '',
      atUserList: input.atUserList ?? [],
      needReadReceipt: false,
      random: Math.floor(Math.random() * 1e9),
      ...input.extra,
    }
    return this.store(msg, input.from, undefined, { timeMs: input.timeMs, quiet: true })
  }

  /** Sets a user's own facts of a conversation (unread count, pin, remind type, draft). */
  setConversationState(userId: string, conversationID: string, facts: Partial<Pick<ConvState, 'unreadCount' | 'isPinned' | 'messageRemindType' | 'draftText'>>): void {
    Object.assign(this.state(userId, conversationID), facts)
    this.conversationsChanged(userId)
  }

  /** The stored messages of a conversation as `userId` sees them, oldest first. */
  messagesOf(userId: string, conversationID: string): Json[] {
    this.ensureSeeded()
    return (this.messages.get(this.keyFor(userId, conversationID)) ?? []).filter((s) => !s.hiddenFor.has(userId)).map((s) => this.viewOf(s, userId))
  }

  /** `count` one-to-one conversations of `userId` with new peers, one message each (lists of any length). */
  bulkConversations(userId: string, count: number, start = 1): string[] {
    const ids: string[] = []
    const base = this.now()
    for (let i = 0; i < count; i += 1) {
      const peer = `bulk_${start + i}`
      this.registerUser({ userID: peer, nick: `批量会话 ${start + i}` })
      this.addHistory({ from: peer, to: userId, payload: { text: `第 ${start + i} 个会话的消息` }, timeMs: base - (i + 1) * 60_000 })
      ids.push(`C2C${peer}`)
    }
    this.conversationsChanged(userId)
    return ids
  }

  /**
   * `count` older messages in a conversation of `userId`, alternating sides, a minute apart before the
   * oldest. `mixed` puts images, files and stickers among the texts.
   */
  bulkHistory(userId: string, conversationID: string, count: number, mixed = false): number {
    const existing = this.messages.get(this.keyFor(userId, conversationID)) ?? []
    const oldest = existing.length ? Number(existing[0].msg.time) * 1000 : this.now()
    const isGroup = conversationID.startsWith('GROUP')
    const target = isGroup ? conversationID.slice(5) : conversationID.slice(3)
    const others = isGroup ? [...this.group(target).members.keys()].filter((u) => u !== userId) : [target]
    for (let i = 0; i < count; i += 1) {
      const mine = i % 3 === 2
      const from = mine ? userId : others[i % Math.max(1, others.length)] ?? target
      const timeMs = oldest - (count - i) * 60_000
      const { type, payload } = mixed ? this.mixedContent(i) : { type: TYPES.MSG_TEXT, payload: { text: `历史消息 ${i + 1}` } }
      if (isGroup) this.addHistory({ from, groupID: target, type, payload, timeMs })
      else this.addHistory({ from, to: mine ? target : userId, type, payload, timeMs })
    }
    return count
  }

  private bulkPictureUrl = ''

  /** The i-th message of mixed bulk history: mostly texts (some with links), images, files and stickers. */
  private mixedContent(i: number): { type: string; payload: Json } {
    if (!this.bulkPictureUrl) this.bulkPictureUrl = this.storeFile(BULK_PICTURE, 'bulk.png', 'image/png')
    const url = this.bulkPictureUrl
    if (i % 10 === 3) {
      const entry = (type: number) => ({ type, sizeType: type, url, width: 2, height: 2, size: BULK_PICTURE.length })
      return { type: TYPES.MSG_IMAGE, payload: { uuid: `bulk-${i}`, imageFormat: 'image/png', imageInfoArray: [entry(0), entry(1), entry(2)] } }
    }
    if (i % 10 === 7) return { type: TYPES.MSG_FILE, payload: { uuid: `bulk-${i}`, fileName: `记录-${i + 1}.png`, fileSize: BULK_PICTURE.length, fileUrl: url, downloadFlag: 2 } }
    if (i % 25 === 11) {
      const data = JSON.stringify({ type: 'bv_sticker', ver: 1, data: { source: 'store', packId: 1001, assetId: 5, url, hash: '' } })
      return { type: TYPES.MSG_CUSTOM, payload: { data, description: '[表情]', extension: 'bv_sticker' } }
    }
    const text = i % 10 === 5 ? `第 ${i + 1} 条：攻略见 https://example.com/guide/${i + 1} [e:009]` : `历史消息 ${i + 1}`
    return { type: TYPES.MSG_TEXT, payload: { text } }
  }

  /** The sender revokes a message without a page of its own (its sessions are told too). */
  peerRevoke(messageID: string): Json {
    const s = this.stored({ ID: messageID })
    this.markRevoked(s, String(s.msg.from))
    return this.viewOf(s, String(s.msg.from))
  }

  /** A message of the seed's past that its sender took back (no events). */
  peerRevokeQuietly(messageID: string): void {
    const s = this.stored({ ID: messageID })
    s.msg.isRevoked = true
    s.msg.revoker = s.msg.from
  }

  /** The sender edits a text message without a page of its own. */
  peerEdit(messageID: string, text: string): Json {
    const s = this.stored({ ID: messageID })
    let custom: Json = {}
    try {
      const parsed = JSON.parse(String(s.msg.cloudCustomData || '{}')) as unknown
      if (parsed && typeof parsed === 'object' && !Array.isArray(parsed)) custom = parsed as Json
    } catch {
      custom = {}
    }
    custom.messageEdited = { edited: true, editTime: Math.floor(this.now() / 1000) }
    this.applyModify(s, { ...((s.msg.payload ?? {}) as Json), text }, JSON.stringify(custom))
    return this.viewOf(s, String(s.msg.from))
  }

  /** A typing signal from `from` to `to`, delivered to online sessions only and never stored. */
  typing(from: string, to: string, isTyping: boolean): void {
    this.ensureUser(from)
    const data = JSON.stringify({
      businessID: 'user_typing_status',
      typingStatus: isTyping ? 1 : 0,
      userAction: 14,
      version: 0,
      actionParam: isTyping ? 'EIMAMSG_InputStatus_Ing' : 'EIMAMSG_InputStatus_End',
    })
    const view: Json = {
      ...MESSAGE_DEFAULTS,
      ID: `typing-${this.seq++}`,
      type: TYPES.MSG_CUSTOM,
      payload: { data, description: '', extension: '' },
      conversationType: TYPES.CONV_C2C,
      conversationID: `C2C${from}`,
      to,
      from,
      flow: 'in',
      time: Math.floor(this.now() / 1000),
      status: 'success',
      isRevoked: false,
      nick: this.ensureUser(from).nick,
      avatar: this.ensureUser(from).avatar,
    }
    this.emitUser(to, EVENT.MESSAGE_RECEIVED, [view])
  }

  /** Members read a group message (or the peer a one-to-one one) without a page of their own. */
  readBy(messageID: string, userIds: string[]): Json {
    const s = this.stored({ ID: messageID })
    const sender = String(s.msg.from)
    for (const id of userIds) {
      if (id === sender) continue
      s.readBy.add(id)
    }
    if (s.msg.conversationType === TYPES.CONV_GROUP) {
      const info = (this.viewOf(s, sender).readReceiptInfo ?? {}) as Json
      this.emitUser(sender, EVENT.MESSAGE_READ_RECEIPT_RECEIVED, [
        { groupID: s.msg.to, messageID: s.msg.ID, readCount: info.readCount ?? 0, unreadCount: info.unreadCount ?? 0 },
      ])
    } else {
      this.emitUser(sender, EVENT.MESSAGE_READ_BY_PEER, [this.viewOf(s, sender)])
    }
    return this.viewOf(s, sender)
  }

  /** What voice-to-text answers for a voice message. */
  setTranscript(messageID: string, text: string): void {
    this.transcripts.set(messageID, text)
  }

  /** Mutes a member until `untilMs` (0 lifts it) without an administrator's page. */
  setMemberMute(groupID: string, userId: string, untilMs: number): void {
    this.member(this.group(groupID), userId).muteUntil = untilMs
  }

  /** Adds a member with a role (seeds and tests). */
  putMember(groupID: string, userId: string, role: 'Owner' | 'Admin' | 'Member' = 'Member', nameCard = ''): void {
    const g = this.group(groupID)
    this.addMember(g, userId, role)
    this.member(g, userId).nameCard = nameCard
    if (role === 'Owner') g.ownerID = userId
  }

  /** The platform makes a group for its owner with its members (the business registry's creation): the
   *  members learn of it by a join tip in the new conversation and a changed group list. */
  createGroupFor(ownerID: string, input: { groupID: string; name: string; type: string; avatar?: string; memberIds: string[] }): WorldGroup {
    if (this.groups.has(input.groupID)) throw new WorldError(10025, 'group id already used')
    const g = this.putGroup({ groupID: input.groupID, name: input.name, type: input.type, avatar: input.avatar ?? '', ownerID, joinOption: TYPES.JOIN_OPTIONS_NEED_PERMISSION })
    for (const id of input.memberIds) if (id && id !== ownerID) this.addMember(g, id)
    this.groupTip(g.groupID, { operationType: TYPES.GRP_TIP_MBR_JOIN, operatorID: ownerID, memberList: [...g.members.keys()].filter((id) => id !== ownerID).map((userID) => ({ userID, nick: this.users.get(userID)?.nick ?? '' })) })
    this.groupsChanged(g.members.keys())
    return g
  }

  /** Makes a group directly (seeds and tests); `ownerID` becomes its owner. */
  putGroup(input: Partial<Omit<WorldGroup, 'members' | 'applications' | 'attributes' | 'customInfo'>> & { groupID: string; ownerID: string }): WorldGroup {
    const g: WorldGroup = {
      name: input.groupID,
      avatar: '',
      type: TYPES.GRP_PUBLIC,
      introduction: '',
      notification: '',
      createTime: Math.floor(this.now() / 1000),
      muteAllMembers: false,
      joinOption: TYPES.JOIN_OPTIONS_FREE_ACCESS,
      inviteOption: TYPES.INVITE_OPTIONS_FREE_ACCESS,
      ...input,
      members: new Map(),
      applications: [],
      attributes: {},
      customInfo: {},
    }
    this.groups.set(g.groupID, g)
    this.addMember(g, input.ownerID, 'Owner')
    return g
  }

  // ---- Internals ----

  private keyFor(userId: string, conversationID: string): string {
    return conversationID.startsWith('GROUP') ? `group:${conversationID.slice(5)}` : this.c2cKey(userId, conversationID.slice(3))
  }

  private ensureUser(userId: string): WorldUser {
    return this.users.get(userId) ?? this.registerUser({ userID: userId, nick: userId })
  }

  private sessionsOf(userId: string): WorldSession[] {
    return [...this.sessions].filter((s) => s.userId === userId)
  }

  private emitTo(session: WorldSession, event: string, data: unknown): void {
    this.onEvent?.(session.id, event, data)
    try {
      session.emit(event, data)
    } catch {
      // A broken receiver must not stop delivery to the others.
    }
  }

  private emitUser(userId: string, event: string, data: unknown): void {
    for (const s of this.sessionsOf(userId)) this.emitTo(s, event, data)
  }

  private state(userId: string, conversationID: string): ConvState {
    let map = this.convState.get(userId)
    if (!map) {
      map = new Map()
      this.convState.set(userId, map)
    }
    let st = map.get(conversationID)
    if (!st) {
      st = { unreadCount: 0, isPinned: false, draftText: '', messageRemindType: TYPES.MSG_REMIND_ACPT_AND_NOTE, hidden: false }
      map.set(conversationID, st)
    }
    return st
  }

  private c2cKey(a: string, b: string): string {
    return a < b ? `c2c:${a}|${b}` : `c2c:${b}|${a}`
  }

  private keyOf(msg: Json): string {
    return msg.conversationType === TYPES.CONV_GROUP ? `group:${String(msg.to)}` : this.c2cKey(String(msg.from), String(msg.to))
  }

  private group(groupID: unknown): WorldGroup {
    const g = this.groups.get(String(groupID ?? ''))
    if (!g) throw new WorldError(10010, 'group does not exist or has been dismissed')
    return g
  }

  private member(g: WorldGroup, userId: string): Member {
    const m = g.members.get(userId)
    if (!m) throw new WorldError(10007, 'not a member of the group')
    return m
  }

  private requireAdmin(g: WorldGroup, userId: string): Member {
    const m = this.member(g, userId)
    if (m.role === 'Member') throw new WorldError(10007, 'no permission')
    return m
  }

  /** The message as `viewer` sees it. */
  private viewOf(stored: Stored, viewer: string): Json {
    const msg = stored.msg
    const own = msg.from === viewer
    const isGroup = msg.conversationType === TYPES.CONV_GROUP
    const peer = own ? String(msg.to) : String(msg.from)
    // Stored messages already hold every field (see `store`), so one clone makes the view: V8 copies
    // a single spread source quickly, two sources this wide a hundred times slower.
    const view: Json = { ...msg }
    view.conversationID = isGroup ? `GROUP${String(msg.to)}` : `C2C${peer}`
    view.flow = own ? 'out' : 'in'
    view.isPeerRead = own && !isGroup ? stored.readBy.has(peer) : false
    if (!isGroup && msg.needReadReceipt) view.readReceiptInfo = { isPeerRead: stored.readBy.has(own ? peer : viewer) }
    const sender = this.users.get(String(msg.from))
    if (sender) {
      view.nick = sender.nick
      view.avatar = sender.avatar
    }
    if (isGroup) {
      const g = this.groups.get(String(msg.to))
      view.nameCard = g?.members.get(String(msg.from))?.nameCard ?? ''
      if (msg.needReadReceipt) {
        const total = g ? g.members.size - 1 : 0
        const read = stored.readBy.size
        view.readReceiptInfo = { readCount: read, unreadCount: Math.max(0, total - read) }
      }
    }
    return view
  }

  private recipientsOf(msg: Json): string[] {
    if (msg.conversationType === TYPES.CONV_GROUP) {
      const g = this.groups.get(String(msg.to))
      return g ? [...g.members.keys()] : []
    }
    return [...new Set([String(msg.from), String(msg.to)])]
  }

  private store(input: Json, sender: string, sourceSession?: WorldSession, at: { timeMs?: number; quiet?: boolean } = {}): Json {
    const isGroup = input.conversationType === TYPES.CONV_GROUP
    if (isGroup) {
      const g = this.group(input.to)
      if (g.type !== TYPES.GRP_AVCHATROOM) {
        const m = this.member(g, sender)
        if (!at.quiet && (m.muteUntil > this.now() || (g.muteAllMembers && m.role === 'Member'))) {
          throw new WorldError(10017, 'forbidden to speak')
        }
      }
    } else if (!this.users.has(String(input.to))) {
      throw new WorldError(20003, 'invalid receiver account')
    }
    const msg: Json = Object.assign({}, MESSAGE_DEFAULTS, input, {
      from: sender,
      time: Math.floor((at.timeMs ?? this.now()) / 1000),
      sequence: this.seq++,
      status: 'success',
      isRevoked: false,
      isModified: at.quiet === true && input.isModified === true,
      conversationID: '',
      flow: 'out',
    })
    delete msg.onProgress
    msg.payload = wirePayload(msg.type, msg.payload)
    if (!msg.ID) msg.ID = `w-${String(msg.sequence)}-${Math.floor(Math.random() * 1e9)}`
    if (msg.type === TYPES.MSG_MERGER) msg.payload = this.keepMergedList((msg.payload ?? {}) as Json)
    const stored: Stored = { msg, key: this.keyOf(msg), readBy: new Set(), hiddenFor: new Set() }
    const list = this.messages.get(stored.key) ?? []
    // Older history (seeds, bulk history) goes in by time; new messages always come last.
    if (at.timeMs !== undefined && list.length && Number(list[list.length - 1].msg.time) > Number(msg.time)) {
      // After every message of the same second or earlier (binary search: bulk history is long).
      let low = 0
      let high = list.length
      while (low < high) {
        const mid = (low + high) >> 1
        if (Number(list[mid].msg.time) <= Number(msg.time)) low = mid + 1
        else high = mid
      }
      list.splice(low, 0, stored)
    } else {
      list.push(stored)
    }
    this.messages.set(stored.key, list)
    this.byId.set(String(msg.ID), stored)
    if (at.quiet) return this.viewOf(stored, sender)

    const group = isGroup ? this.groups.get(String(msg.to)) : undefined
    const isChannel = group?.type === TYPES.GRP_AVCHATROOM
    for (const userId of this.recipientsOf(msg)) {
      const view = this.viewOf(stored, userId)
      const st = this.state(userId, String(view.conversationID))
      st.hidden = false
      if (userId !== sender && !isChannel) st.unreadCount += 1
      for (const s of this.sessionsOf(userId)) {
        // The sending instance learns of its own message from the send answer, other devices of
        // the same account from the event.
        if (s === sourceSession) continue
        this.emitTo(s, EVENT.MESSAGE_RECEIVED, [view])
      }
      if (!isChannel) this.conversationsChanged(userId)
    }
    return this.viewOf(stored, sender)
  }

  /**
   * A merged forward travels without its messages, as the service keeps large ones: the receiver
   * gets a `downloadKey` and fetches them with `downloadMergerMessage`.
   */
  private keepMergedList(payload: Json): Json {
    const list = Array.isArray(payload.messageList) ? payload.messageList.map(simplified) : []
    if (!list.length) return payload
    const downloadKey = `merger-${this.seq}-${Math.floor(Math.random() * 1e9).toString(36)}`
    this.mergers.set(downloadKey, list)
    return { ...payload, messageList: [], downloadKey }
  }

  /** Like the SDK, the change event carries the whole conversation list, not only the changed rows. */
  private conversationsChanged(userId: string): void {
    if (!this.sessionsOf(userId).length) return
    this.emitUser(userId, EVENT.CONVERSATION_LIST_UPDATED, this.conversationsOf(userId))
    this.emitUser(userId, EVENT.TOTAL_UNREAD_MESSAGE_COUNT_UPDATED, this.totalUnread(userId))
  }

  private totalUnread(userId: string): number {
    // Conversations that do not notify (muted) stay out of the total, as the SDK counts it.
    let total = 0
    for (const c of this.conversationsOf(userId)) {
      if (c.messageRemindType === TYPES.MSG_REMIND_ACPT_AND_NOTE) total += Number(c.unreadCount) || 0
    }
    return total
  }

  /** The conversation's last message as `viewer` sees it (read from the store, without a full view). */
  private lastMessageOf(stored: Stored, viewer: string): Json {
    const m = stored.msg
    const isGroup = m.conversationType === TYPES.CONV_GROUP
    const sender = this.users.get(String(m.from))
    return {
      lastTime: m.time,
      lastSequence: m.sequence,
      fromAccount: m.from,
      type: m.type,
      payload: m.payload,
      cloudCustomData: m.cloudCustomData ?? '',
      isRevoked: m.isRevoked === true,
      isPeerRead: m.from === viewer && !isGroup ? stored.readBy.has(String(m.to)) : false,
      nick: sender?.nick ?? '',
      nameCard: isGroup ? this.groups.get(String(m.to))?.members.get(String(m.from))?.nameCard ?? '' : '',
      messageForShow: showText(m),
      revoker: m.revoker ?? '',
    }
  }

  conversationsOf(userId: string): Json[] {
    this.ensureSeeded()
    const out: Json[] = []
    for (const [key, list] of this.messages) {
      const isGroup = key.startsWith('group:')
      let conversationID: string
      let group: WorldGroup | undefined
      let peer = ''
      if (isGroup) {
        group = this.groups.get(key.slice(6))
        if (!group || !group.members.has(userId) || group.type === TYPES.GRP_AVCHATROOM) continue
        conversationID = `GROUP${group.groupID}`
      } else {
        const [a, b] = key.slice(4).split('|')
        if (a !== userId && b !== userId) continue
        peer = a === userId ? b : a
        conversationID = `C2C${peer}`
      }
      const st = this.state(userId, conversationID)
      if (st.hidden) continue
      let lastIndex = list.length - 1
      while (lastIndex >= 0 && list[lastIndex].hiddenFor.has(userId)) lastIndex -= 1
      if (lastIndex < 0) continue
      out.push({
        conversationID,
        type: isGroup ? TYPES.CONV_GROUP : TYPES.CONV_C2C,
        unreadCount: st.unreadCount,
        lastMessage: this.lastMessageOf(list[lastIndex], userId),
        groupAtInfoList: group ? this.atInfoOf(list.filter((m) => !m.hiddenFor.has(userId)), userId, st.unreadCount) : [],
        remark: '',
        isPinned: st.isPinned,
        messageRemindType: st.messageRemindType,
        markList: [],
        customData: '',
        conversationGroupList: [],
        draftText: st.draftText,
        groupProfile: group ? this.groupView(group, userId) : {},
        userProfile: group ? {} : { ...this.ensureUser(peer) },
      })
    }
    // Pinned conversations first, as the SDK orders them, then the newest.
    return out.sort(
      (x, y) =>
        Number(y.isPinned === true) - Number(x.isPinned === true) ||
        Number((y.lastMessage as Json).lastTime) - Number((x.lastMessage as Json).lastTime) ||
        Number((y.lastMessage as Json).lastSequence) - Number((x.lastMessage as Json).lastSequence),
    )
  }

  /** The mentions of `userId` among the unread messages of a group conversation. */
  private atInfoOf(visible: Stored[], userId: string, unread: number): Json[] {
    const out: Json[] = []
    if (unread <= 0) return out
    const incoming = visible.filter((s) => s.msg.from !== userId && !s.msg.isRevoked).slice(-unread)
    for (const s of incoming) {
      const at = Array.isArray(s.msg.atUserList) ? (s.msg.atUserList as unknown[]).map(String) : []
      const me = at.includes(userId)
      const all = at.includes(TYPES.MSG_AT_ALL)
      if (!me && !all) continue
      out.push({
        from: s.msg.from,
        groupID: s.msg.to,
        topicID: '',
        messageSequence: s.msg.sequence,
        atTypeArray: [me && all ? TYPES.CONV_AT_ALL_AT_ME : me ? TYPES.CONV_AT_ME : TYPES.CONV_AT_ALL],
      })
    }
    return out
  }

  private groupView(g: WorldGroup, viewer?: string): Json {
    const self = viewer ? g.members.get(viewer) : undefined
    return {
      groupID: g.groupID,
      name: g.name,
      avatar: g.avatar,
      type: g.type,
      introduction: g.introduction,
      notification: g.notification,
      ownerID: g.ownerID,
      createTime: g.createTime,
      memberCount: g.members.size,
      maxMemberCount: 2000,
      muteAllMembers: g.muteAllMembers,
      joinOption: g.joinOption,
      inviteOption: g.inviteOption,
      groupCustomField: Object.entries(g.customInfo).map(([key, value]) => ({ key, value })),
      selfInfo: self
        ? {
            role: self.role,
            nameCard: self.nameCard,
            joinTime: self.joinTime,
            muteTime: Math.max(0, Math.ceil((self.muteUntil - this.now()) / 1000)),
            messageRemindType: this.state(String(viewer), `GROUP${g.groupID}`).messageRemindType,
          }
        : {},
    }
  }

  private memberView(g: WorldGroup, m: Member): Json {
    const u = this.ensureUser(m.userID)
    return { userID: m.userID, nick: u.nick, avatar: u.avatar, role: m.role, nameCard: m.nameCard, joinTime: m.joinTime, muteUntil: Math.floor(m.muteUntil / 1000) }
  }

  /** Who did what a tip tells, as the tip carries it. */
  operatorInfo(operatorID: unknown): Json {
    const user = this.users.get(String(operatorID ?? ''))
    return { userID: String(operatorID ?? ''), nick: user?.nick ?? '', avatar: user?.avatar ?? '' }
  }

  private groupTip(groupID: string, payload: Json): Json {
    const g = this.group(groupID)
    const msg: Json = {
      ...MESSAGE_DEFAULTS,
      ID: `tip-${this.seq}`,
      type: TYPES.MSG_GRP_TIP,
      payload: { groupProfile: { groupID: g.groupID, name: g.name, type: g.type }, operatorInfo: this.operatorInfo(payload.operatorID), ...payload },
      conversationType: TYPES.CONV_GROUP,
      conversationID: `GROUP${groupID}`,
      to: groupID,
      from: String(payload.operatorID ?? '@TIM#SYSTEM'),
      time: Math.floor(this.now() / 1000),
      sequence: this.seq++,
      status: 'success',
    }
    const stored: Stored = { msg, key: `group:${groupID}`, readBy: new Set(), hiddenFor: new Set() }
    if (g.type !== TYPES.GRP_AVCHATROOM) {
      const list = this.messages.get(stored.key) ?? []
      list.push(stored)
      this.messages.set(stored.key, list)
    }
    for (const userId of g.members.keys()) {
      this.emitUser(userId, EVENT.MESSAGE_RECEIVED, [{ ...msg, flow: msg.from === userId ? 'out' : 'in' }])
    }
    return msg
  }

  private groupsChanged(userIds: Iterable<string>): void {
    for (const userId of userIds) {
      const list = [...this.groups.values()]
        .filter((g) => g.members.has(userId) && g.type !== TYPES.GRP_AVCHATROOM)
        .map((g) => this.groupView(g, userId))
      this.emitUser(userId, EVENT.GROUP_LIST_UPDATED, list)
    }
  }

  private statusChanged(userId: string): void {
    const online = this.sessionsOf(userId).length > 0
    const entry = { userID: userId, statusType: online ? TYPES.USER_STATUS_ONLINE : TYPES.USER_STATUS_OFFLINE, customStatus: '', onlineDevices: online ? ['Web'] : [] }
    for (const [subscriber, targets] of this.statusSubscribers) {
      if (targets.has(userId)) this.emitUser(subscriber, EVENT.USER_STATUS_UPDATED, [entry])
    }
  }

  private stored(message: unknown): Stored {
    const id = String((message as Json | null)?.ID ?? '')
    const s = this.byId.get(id)
    if (!s) throw new WorldError(20022, 'message does not exist')
    return s
  }

  private addMember(g: WorldGroup, userId: string, role: Member['role'] = 'Member'): void {
    this.ensureUser(userId)
    g.members.set(userId, { userID: userId, role, nameCard: '', muteUntil: 0, joinTime: Math.floor(this.now() / 1000) })
  }

  private applicationView(a: Application): Json {
    const u = this.ensureUser(a.applicant)
    const g = this.groups.get(a.groupID)
    return {
      applicant: a.applicant,
      applicantNick: u.nick,
      applicantAvatar: u.avatar,
      groupID: a.groupID,
      groupName: g?.name ?? '',
      applicationType: a.applicationType ?? 0,
      userID: '',
      note: a.note,
      addTime: a.addTime,
    }
  }

  private statusRefusals(ids: string[]): Json[] {
    return ids.map((userID) => ({ userID, code: 72001, message: STATUS_UNSUPPORTED_MESSAGE }))
  }

  /** Revokes a stored message and tells every party (all their devices but the one that asked). */
  private markRevoked(s: Stored, by: string, source?: WorldSession): void {
    s.msg.isRevoked = true
    s.msg.revoker = by
    const who = this.ensureUser(by)
    s.msg.revokerInfo = { userID: by, nick: who.nick, avatar: who.avatar }
    for (const userId of this.recipientsOf(s.msg)) {
      const view = this.viewOf(s, userId)
      for (const session of this.sessionsOf(userId)) if (session !== source) this.emitTo(session, EVENT.MESSAGE_REVOKED, [view])
      this.conversationsChanged(userId)
    }
  }

  /** Changes a stored message and tells every party (all their devices but the one that asked). */
  private applyModify(s: Stored, payload: unknown, cloudCustomData: unknown, source?: WorldSession): void {
    if (payload !== undefined && payload !== null) s.msg.payload = wirePayload(s.msg.type, payload)
    if (cloudCustomData !== undefined) s.msg.cloudCustomData = cloudCustomData
    s.msg.isModified = true
    for (const userId of this.recipientsOf(s.msg)) {
      const view = this.viewOf(s, userId)
      for (const session of this.sessionsOf(userId)) if (session !== source) this.emitTo(session, EVENT.MESSAGE_MODIFIED, [view])
      this.conversationsChanged(userId)
    }
  }

  private emptyConversation(userId: string, conversationID: string): Json | null {
    const st = this.state(userId, conversationID)
    const common = {
      conversationID,
      unreadCount: 0,
      lastMessage: {},
      groupAtInfoList: [],
      remark: '',
      isPinned: st.isPinned,
      messageRemindType: st.messageRemindType,
      markList: [],
      customData: '',
      conversationGroupList: [],
      draftText: st.draftText,
    }
    if (conversationID.startsWith('GROUP')) {
      const g = this.groups.get(conversationID.slice(5))
      if (!g || !g.members.has(userId)) return null
      return { ...common, type: TYPES.CONV_GROUP, groupProfile: this.groupView(g, userId), userProfile: {} }
    }
    if (conversationID.startsWith('C2C')) {
      const peer = this.users.get(conversationID.slice(3))
      if (!peer) return null
      return { ...common, type: TYPES.CONV_C2C, userProfile: { ...peer }, groupProfile: {} }
    }
    return null
  }

  private readonly handlers: Record<string, Handler> = {
    login: (session, [opts]) => {
      const o = (opts ?? {}) as Json
      const userID = String(o.userID ?? '').trim()
      const userSig = String(o.userSig ?? '').trim()
      if (!userID) throw new WorldError(60004, 'invalid userID')
      if (!userSig || this.expiredSigs.get(userID)?.has(userSig)) throw new WorldError(70001, 'userSig is expired')
      this.ensureUser(userID)
      // A second instance of the same account ends the first one.
      for (const other of this.sessionsOf(userID)) {
        if (other === session) continue
        other.userId = null
        this.emitTo(other, EVENT.KICKED_OUT, { type: TYPES.KICKED_OUT_MULT_ACCOUNT })
      }
      session.userId = userID
      session.userSig = userSig
      setTimeout(() => {
        if (session.userId !== userID) return
        this.emitTo(session, EVENT.SDK_READY, {})
        this.conversationsChanged(userID)
        this.statusChanged(userID)
      }, 0)
      return { repeatLogin: false }
    },
    logout: (session) => {
      const userId = session.userId
      session.userId = null
      this.emitTo(session, EVENT.SDK_NOT_READY, {})
      if (userId) this.statusChanged(userId)
      return {}
    },

    // Messages
    sendMessage: (session, [message, options]) => {
      const m = (message ?? {}) as Json
      const onlineOnly = ((options ?? {}) as Json).onlineUserOnly === true
      if (onlineOnly) {
        // Online-only messages (typing status) are delivered but never stored.
        const view = { ...m, from: session.userId, time: Math.floor(this.now() / 1000), status: 'success', flow: 'in', conversationID: m.conversationType === TYPES.CONV_GROUP ? m.conversationID : `C2C${String(session.userId)}` }
        const targets = m.conversationType === TYPES.CONV_GROUP ? this.recipientsOf(m) : [String(m.to)]
        for (const userId of targets) if (userId !== session.userId) this.emitUser(userId, EVENT.MESSAGE_RECEIVED, [view])
        return { message: { ...m, status: 'success' } }
      }
      return { message: this.store(m, String(session.userId), session) }
    },
    resendMessage: (session, [message]) => ({ message: this.store((message ?? {}) as Json, String(session.userId), session) }),
    revokeMessage: (session, [message]) => {
      const s = this.stored(message)
      const me = String(session.userId)
      if (s.msg.isRevoked) throw new WorldError(20023, 'message already revoked')
      if (s.msg.from !== me) {
        const g = s.msg.conversationType === TYPES.CONV_GROUP ? this.groups.get(String(s.msg.to)) : undefined
        if (!g || (g.members.get(me)?.role ?? 'Member') === 'Member') throw new WorldError(10007, 'no permission')
      } else if (this.now() - Number(s.msg.time) * 1000 > REVOKE_LIMIT_MS) {
        throw new WorldError(20016, 'revoke time limit exceeded')
      }
      this.markRevoked(s, me, session)
      return { message: this.viewOf(s, me) }
    },
    modifyMessage: (session, [message]) => {
      const m = (message ?? {}) as Json
      const s = this.stored(m)
      if (s.msg.isRevoked) throw new WorldError(20023, 'message already revoked')
      const me = String(session.userId)
      if (s.msg.from !== me) {
        // Only administrators change others' messages (the administrator's revoke is such a change).
        const g = s.msg.conversationType === TYPES.CONV_GROUP ? this.groups.get(String(s.msg.to)) : undefined
        if (!g || (g.members.get(me)?.role ?? 'Member') === 'Member') throw new WorldError(10007, 'no permission')
      }
      this.applyModify(s, m.payload, m.cloudCustomData, session)
      return { message: this.viewOf(s, me) }
    },
    deleteMessage: (session, [list]) => {
      const me = String(session.userId)
      const items = Array.isArray(list) ? list : []
      for (const m of items) this.stored(m).hiddenFor.add(me)
      return { messageList: items }
    },
    getMessageList: (session, [opts]) => {
      const o = (opts ?? {}) as Json
      const me = String(session.userId)
      const id = String(o.conversationID ?? '')
      const key = id.startsWith('GROUP') ? `group:${id.slice(5)}` : id.startsWith('C2C') ? this.c2cKey(me, id.slice(3)) : ''
      if (id.startsWith('GROUP') && !this.groups.get(id.slice(5))?.members.has(me)) throw new WorldError(10007, 'not a member')
      const all = (this.messages.get(key) ?? []).filter((s) => !s.hiddenFor.has(me))
      let end = all.length
      if (o.nextReqMessageID) {
        const at = all.findIndex((s) => s.msg.ID === o.nextReqMessageID)
        end = at >= 0 ? at : 0
      }
      const count = Math.min(Math.max(Number(o.count) || PAGE_SIZE, 1), PAGE_SIZE)
      const start = Math.max(0, end - count)
      const page = all.slice(start, end).map((s) => this.viewOf(s, me))
      return { messageList: page, nextReqMessageID: start > 0 ? String(all[start].msg.ID) : '', isCompleted: start === 0 }
    },
    downloadMergerMessage: (_session, [message]) => {
      // Answers the merged message with its messages filled in, as the SDK does after the download.
      const m = (message ?? {}) as Json
      const payload = (m.payload ?? {}) as Json
      const key = String(payload.downloadKey ?? '')
      if (!key) return { ...m, payload: { ...payload, messageList: Array.isArray(payload.messageList) ? payload.messageList : [] } }
      const list = this.mergers.get(key)
      if (!list) throw new WorldError(20022, 'merged messages not found')
      return { ...m, payload: { ...payload, messageList: list } }
    },
    translateText: (_session, [opts]) => {
      // A fixed rule, so that tests know the answer: the target language in brackets before the text.
      const o = (opts ?? {}) as Json
      const list = Array.isArray(o.sourceTextList) ? o.sourceTextList.map(String) : []
      const target = String(o.targetLanguage ?? 'zh') || 'zh'
      return { translatedTextList: list.map((t) => translationOf(t, target)) }
    },
    convertVoiceToText: (_session, [opts]) => {
      const message = ((opts ?? {}) as Json).message as Json | undefined
      const id = String(message?.ID ?? '')
      const known = this.transcripts.get(id)
      if (known !== undefined) return { result: known }
      const stored = this.byId.get(id)
      const payload = ((stored?.msg ?? message)?.payload ?? {}) as Json
      if ((stored?.msg ?? message)?.type !== TYPES.MSG_AUDIO) throw new WorldError(20001, 'not a voice message')
      return { result: `语音内容（${Math.max(1, Number(payload.second) || 1)}秒）` }
    },
    setMessageRead: (session, [opts]) => {
      const me = String(session.userId)
      const id = String(((opts ?? {}) as Json).conversationID ?? '')
      this.state(me, id).unreadCount = 0
      if (id.startsWith('C2C')) {
        const peer = id.slice(3)
        const newlyRead: Json[] = []
        for (const s of this.messages.get(this.c2cKey(me, peer)) ?? []) {
          if (s.msg.from === peer && !s.readBy.has(me)) {
            s.readBy.add(me)
            newlyRead.push(this.viewOf(s, peer))
          }
        }
        if (newlyRead.length) {
          this.emitUser(peer, EVENT.MESSAGE_READ_BY_PEER, newlyRead)
          this.conversationsChanged(peer)
        }
      }
      this.conversationsChanged(me)
      return {}
    },
    sendMessageReadReceipt: (session, [list]) => {
      const me = String(session.userId)
      for (const m of Array.isArray(list) ? list : []) {
        const s = this.stored(m)
        if (s.msg.from === me || s.readBy.has(me)) continue
        s.readBy.add(me)
        const sender = String(s.msg.from)
        if (s.msg.conversationType === TYPES.CONV_GROUP) {
          const info = this.viewOf(s, sender).readReceiptInfo as Json | undefined
          this.emitUser(sender, EVENT.MESSAGE_READ_RECEIPT_RECEIVED, [
            { groupID: s.msg.to, messageID: s.msg.ID, readCount: info?.readCount ?? 0, unreadCount: info?.unreadCount ?? 0 },
          ])
        } else {
          this.emitUser(sender, EVENT.MESSAGE_READ_BY_PEER, [this.viewOf(s, sender)])
          this.conversationsChanged(sender)
        }
      }
      return {}
    },
    getMessageReadReceiptList: (session, [list]) => ({
      messageList: (Array.isArray(list) ? list : []).map((m) => {
        const s = this.byId.get(String((m as Json)?.ID ?? ''))
        return s ? this.viewOf(s, String(session.userId)) : m
      }),
    }),
    getGroupMessageReadMemberList: (_session, [opts]) => {
      const o = (opts ?? {}) as Json
      const s = this.stored(o.message)
      const g = this.group(s.msg.to)
      const others = [...g.members.keys()].filter((u) => u !== s.msg.from)
      const wanted = Number(o.filter) === 1 ? others.filter((u) => !s.readBy.has(u)) : others.filter((u) => s.readBy.has(u))
      const start = Math.max(0, Number(o.cursor) || 0)
      const count = Math.min(Math.max(Number(o.count) || 100, 1), 100)
      const ids = wanted.slice(start, start + count)
      const done = start + count >= wanted.length
      return {
        messageID: s.msg.ID,
        readUserIDList: Number(o.filter) === 1 ? [] : ids,
        unreadUserIDList: Number(o.filter) === 1 ? ids : [],
        cursor: done ? '' : String(start + count),
        isCompleted: done,
      }
    },

    // Conversations
    getConversationList: (session, [opts]) => {
      const all = this.conversationsOf(String(session.userId))
      const o = (opts && typeof opts === 'object' && !Array.isArray(opts) ? opts : {}) as Json
      if (Array.isArray(opts)) {
        const ids = opts.map(String)
        return { conversationList: all.filter((c) => ids.includes(String(c.conversationID))), isSyncCompleted: true }
      }
      // Pages by cursor (the last conversation id of the previous page) and count.
      const cursor = String(o.nextReqMessageID ?? o.cursor ?? '')
      const start = cursor ? all.findIndex((c) => c.conversationID === cursor) + 1 : 0
      const count = Number(o.count) > 0 ? Math.floor(Number(o.count)) : all.length
      const page = all.slice(start, start + count)
      const finished = start + count >= all.length
      return {
        conversationList: page,
        isSyncCompleted: true,
        nextReqMessageID: finished || !page.length ? '' : String(page[page.length - 1].conversationID),
        isFinished: finished,
      }
    },
    getConversationProfile: (session, [arg]) => {
      const me = String(session.userId)
      const id = String(typeof arg === 'string' ? arg : ((arg ?? {}) as Json).conversationID ?? '')
      const c = this.conversationsOf(me).find((x) => x.conversationID === id)
      if (c) return { conversation: c }
      // A conversation without messages yet (a chat opened from a profile) still has a profile.
      const empty = this.emptyConversation(me, id)
      if (!empty) throw new WorldError(6017, 'conversation does not exist')
      return { conversation: empty }
    },
    setConversationDraft: (session, [opts]) => {
      const o = (opts ?? {}) as Json
      const me = String(session.userId)
      this.state(me, String(o.conversationID)).draftText = String(o.draftText ?? '')
      this.conversationsChanged(me)
      return {}
    },
    pinConversation: (session, [opts]) => {
      const o = (opts ?? {}) as Json
      this.state(String(session.userId), String(o.conversationID)).isPinned = o.isPinned === true
      this.conversationsChanged(String(session.userId))
      return {}
    },
    setMessageRemindType: (session, [opts]) => {
      const o = (opts ?? {}) as Json
      const me = String(session.userId)
      const ids = o.groupID ? [`GROUP${String(o.groupID)}`] : (Array.isArray(o.userIDList) ? o.userIDList : []).map((u) => `C2C${String(u)}`)
      for (const id of ids) this.state(me, id).messageRemindType = String(o.messageRemindType ?? '')
      this.conversationsChanged(me)
      return {}
    },
    deleteConversation: (session, [opts]) => {
      const me = String(session.userId)
      const ids = typeof opts === 'string' ? [opts] : (((opts ?? {}) as Json).conversationIDList as string[] | undefined) ?? []
      for (const id of ids) {
        const st = this.state(me, id)
        st.hidden = true
        st.unreadCount = 0
      }
      this.emitUser(me, EVENT.CONVERSATION_LIST_UPDATED, this.conversationsOf(me))
      this.emitUser(me, EVENT.TOTAL_UNREAD_MESSAGE_COUNT_UPDATED, this.totalUnread(me))
      return { conversationIDList: ids }
    },
    clearHistoryMessage: (session, [id]) => {
      const me = String(session.userId)
      const cid = String(id ?? '')
      const key = cid.startsWith('GROUP') ? `group:${cid.slice(5)}` : this.c2cKey(me, cid.slice(3))
      for (const s of this.messages.get(key) ?? []) s.hiddenFor.add(me)
      this.state(me, cid).unreadCount = 0
      this.conversationsChanged(me)
      return {}
    },

    // Profiles and status
    getMyProfile: (session) => ({ ...this.ensureUser(String(session.userId)) }),
    getUserProfile: (_session, [opts]) => {
      const ids = (((opts ?? {}) as Json).userIDList as unknown[] | undefined) ?? []
      return ids.map(String).filter((id) => this.users.has(id)).map((id) => ({ ...this.users.get(id) }))
    },
    getFriendProfile: (_session, [opts]) => {
      const ids = ((((opts ?? {}) as Json).userIDList as unknown[] | undefined) ?? []).map(String)
      return { friendList: [], failureUserIDList: ids.map((userID) => ({ userID, code: 30001, message: 'not a friend' })) }
    },
    updateMyProfile: (session, [opts]) => {
      const me = String(session.userId)
      const o = (opts ?? {}) as Json
      const user = this.ensureUser(me)
      for (const key of ['nick', 'avatar', 'selfSignature', 'gender', 'location'] as const) {
        if (typeof o[key] === 'string') user[key] = o[key] as string
      }
      this.emitUser(me, EVENT.PROFILE_UPDATED, [{ ...user }])
      return { ...user }
    },
    getUserStatus: (_session, [opts]) => {
      const ids = ((((opts ?? {}) as Json).userIDList as unknown[] | undefined) ?? []).map(String)
      if (this.statusUnsupported) return { successUserList: [], failureUserList: this.statusRefusals(ids) }
      return {
        successUserList: ids.map((userID) => {
          const online = this.sessionsOf(userID).length > 0
          return { userID, statusType: online ? TYPES.USER_STATUS_ONLINE : TYPES.USER_STATUS_OFFLINE, customStatus: '', onlineDevices: online ? ['Web'] : [] }
        }),
        failureUserList: [],
      }
    },
    subscribeUserStatus: (session, [opts]) => {
      const ids = ((((opts ?? {}) as Json).userIDList as unknown[] | undefined) ?? []).map(String)
      if (this.statusUnsupported) return { failureUserList: this.statusRefusals(ids) }
      const set = this.statusSubscribers.get(String(session.userId)) ?? new Set<string>()
      for (const id of ids) set.add(id)
      this.statusSubscribers.set(String(session.userId), set)
      return { failureUserList: [] }
    },
    unsubscribeUserStatus: (session, [opts]) => {
      const ids = (((opts ?? {}) as Json).userIDList as unknown[] | undefined)?.map(String)
      if (this.statusUnsupported) return { failureUserList: this.statusRefusals(ids ?? []) }
      const set = this.statusSubscribers.get(String(session.userId))
      if (set) for (const id of ids ?? [...set]) set.delete(id)
      return { failureUserList: [] }
    },

    // Groups
    createGroup: (session, [opts]) => {
      const o = (opts ?? {}) as Json
      const me = String(session.userId)
      const groupID = String(o.groupID ?? '') || `@TGS#${this.seq++}`
      if (this.groups.has(groupID)) throw new WorldError(10025, 'group id already used')
      const g: WorldGroup = {
        groupID,
        name: String(o.name ?? groupID),
        avatar: String(o.avatar ?? ''),
        type: String(o.type ?? TYPES.GRP_WORK),
        introduction: String(o.introduction ?? ''),
        notification: String(o.notification ?? ''),
        ownerID: me,
        createTime: Math.floor(this.now() / 1000),
        muteAllMembers: false,
        joinOption: String(o.joinOption ?? TYPES.JOIN_OPTIONS_NEED_PERMISSION),
        inviteOption: String(o.inviteOption ?? TYPES.INVITE_OPTIONS_FREE_ACCESS),
        members: new Map(),
        applications: [],
        attributes: {},
        customInfo: {},
      }
      this.groups.set(groupID, g)
      this.addMember(g, me, 'Owner')
      for (const m of Array.isArray(o.memberList) ? o.memberList : []) {
        const id = String((m as Json)?.userID ?? '')
        if (id && id !== me) this.addMember(g, id)
      }
      this.groupsChanged(g.members.keys())
      return { group: this.groupView(g, me) }
    },
    getGroupList: (session) => ({
      groupList: [...this.groups.values()]
        .filter((g) => g.members.has(String(session.userId)) && g.type !== TYPES.GRP_AVCHATROOM)
        .map((g) => this.groupView(g, String(session.userId))),
    }),
    getGroupProfile: (session, [opts]) => {
      const g = this.group(((opts ?? {}) as Json).groupID)
      return { group: this.groupView(g, String(session.userId)) }
    },
    searchGroupByID: (_session, [id]) => ({ group: this.groupView(this.group(id)) }),
    getGroupAttributes: (_session, [opts]) => {
      const o = (opts ?? {}) as Json
      const g = this.group(o.groupID)
      const keys = Array.isArray(o.keyList) && o.keyList.length ? (o.keyList as string[]) : Object.keys(g.attributes)
      return { groupAttributes: Object.fromEntries(keys.filter((k) => k in g.attributes).map((k) => [k, g.attributes[k]])) }
    },
    getGroupOnlineMemberCount: (_session, [id]) => {
      const g = this.group(id)
      return { memberCount: [...g.members.keys()].filter((u) => this.sessionsOf(u).length > 0).length }
    },
    getGroupMemberList: (session, [opts]) => {
      const o = (opts ?? {}) as Json
      const g = this.group(o.groupID)
      this.member(g, String(session.userId))
      const all = [...g.members.values()]
      const offset = Math.max(0, Number(o.offset) || 0)
      const count = Math.min(Math.max(Number(o.count) || 15, 1), 100)
      const page = all.slice(offset, offset + count).map((m) => this.memberView(g, m))
      return { memberList: page, offset: offset + count < all.length ? offset + count : 0 }
    },
    getGroupMemberProfile: (_session, [opts]) => {
      const o = (opts ?? {}) as Json
      const g = this.group(o.groupID)
      const ids = ((o.userIDList as unknown[] | undefined) ?? []).map(String)
      return { memberList: ids.map((id) => g.members.get(id)).filter((m): m is Member => !!m).map((m) => this.memberView(g, m)) }
    },
    updateGroupProfile: (session, [opts]) => {
      const o = (opts ?? {}) as Json
      const g = this.group(o.groupID)
      const me = String(session.userId)
      this.requireAdmin(g, me)
      const changes: Json[] = []
      const set = <K extends keyof WorldGroup>(key: K, field: string, label: number, value: unknown) => {
        if (value === undefined) return
        ;(g as unknown as Json)[key] = value
        changes.push({ type: label, value: typeof value === 'boolean' ? '' : String(value), boolValue: value === true })
        void field
      }
      set('name', 'name', 3, o.name === undefined ? undefined : String(o.name))
      set('avatar', 'avatar', 1, o.avatar === undefined ? undefined : String(o.avatar))
      set('introduction', 'introduction', 2, o.introduction === undefined ? undefined : String(o.introduction))
      set('notification', 'notification', 4, o.notification === undefined ? undefined : String(o.notification))
      set('muteAllMembers', 'muteAllMembers', 6, o.muteAllMembers === undefined ? undefined : o.muteAllMembers === true)
      set('joinOption', 'joinOption', 8, o.joinOption === undefined ? undefined : String(o.joinOption))
      if (o.inviteOption !== undefined) g.inviteOption = String(o.inviteOption)
      if (Array.isArray(o.groupCustomField)) {
        for (const field of o.groupCustomField as Json[]) {
          const key = String(field?.key ?? '').trim()
          if (key) g.customInfo[key] = String(field?.value ?? '')
        }
        changes.push({ type: 0, value: '' })
      }
      if (changes.length) this.groupTip(g.groupID, { operationType: TYPES.GRP_TIP_GRP_PROFILE_UPDATED, operatorID: me, groupChangeInfoList: changes })
      this.groupsChanged(g.members.keys())
      return { group: this.groupView(g, me) }
    },
    joinGroup: (session, [opts]) => {
      const o = (opts ?? {}) as Json
      const me = String(session.userId)
      const g = this.group(o.groupID)
      if (g.members.has(me)) return { status: TYPES.JOIN_STATUS_ALREADY_IN_GROUP, group: this.groupView(g, me) }
      if (g.type === TYPES.GRP_AVCHATROOM || g.joinOption === TYPES.JOIN_OPTIONS_FREE_ACCESS) {
        this.addMember(g, me)
        if (g.type !== TYPES.GRP_AVCHATROOM) {
          this.groupTip(g.groupID, { operationType: TYPES.GRP_TIP_MBR_JOIN, operatorID: me, userIDList: [me], memberList: [{ userID: me, nick: this.ensureUser(me).nick }] })
          this.groupsChanged([me])
        }
        return { status: TYPES.JOIN_STATUS_SUCCESS, group: this.groupView(g, me) }
      }
      if (g.joinOption === TYPES.JOIN_OPTIONS_DISABLE_APPLY) throw new WorldError(10007, 'group does not allow applications')
      const application: Application = { applicant: me, groupID: g.groupID, note: String(o.applyMessage ?? ''), addTime: Math.floor(this.now() / 1000) }
      g.applications = g.applications.filter((a) => a.applicant !== me).concat(application)
      for (const m of g.members.values()) {
        if (m.role === 'Member') continue
        this.injectSystemNotice(m.userID, {
          operationType: 1,
          operatorID: me,
          groupProfile: { groupID: g.groupID, name: g.name, type: g.type },
          handleMessage: application.note,
        })
      }
      return { status: TYPES.JOIN_STATUS_WAIT_APPROVAL }
    },
    quitGroup: (session, [id]) => {
      const g = this.group(id)
      const me = String(session.userId)
      const m = this.member(g, me)
      if (m.role === 'Owner' && g.type !== TYPES.GRP_AVCHATROOM) throw new WorldError(10009, 'the owner cannot quit')
      if (g.type !== TYPES.GRP_AVCHATROOM) this.groupTip(g.groupID, { operationType: TYPES.GRP_TIP_MBR_QUIT, operatorID: me })
      g.members.delete(me)
      this.groupsChanged([me])
      return { groupID: g.groupID }
    },
    dismissGroup: (session, [id]) => {
      const g = this.group(id)
      const me = String(session.userId)
      if (this.member(g, me).role !== 'Owner') throw new WorldError(10007, 'only the owner may dismiss')
      const members = [...g.members.keys()]
      this.groups.delete(g.groupID)
      for (const userId of members) {
        this.injectSystemNotice(userId, { operationType: 5, operatorID: me, groupProfile: { groupID: g.groupID, name: g.name, type: g.type } })
      }
      this.groupsChanged(members)
      return { groupID: g.groupID }
    },
    changeGroupOwner: (session, [opts]) => {
      const o = (opts ?? {}) as Json
      const g = this.group(o.groupID)
      const me = String(session.userId)
      const owner = this.member(g, me)
      if (owner.role !== 'Owner') throw new WorldError(10007, 'only the owner may transfer')
      const next = this.member(g, String(o.newOwnerID))
      owner.role = 'Member'
      next.role = 'Owner'
      g.ownerID = next.userID
      this.groupTip(g.groupID, { operationType: TYPES.GRP_TIP_GRP_PROFILE_UPDATED, operatorID: me, groupChangeInfoList: [{ type: 5, value: next.userID }] })
      return { group: this.groupView(g, me) }
    },
    addGroupMember: (session, [opts]) => {
      const o = (opts ?? {}) as Json
      const g = this.group(o.groupID)
      const me = String(session.userId)
      this.member(g, me)
      const ids = ((o.userIDList as unknown[] | undefined) ?? []).map(String)
      const existed = ids.filter((id) => g.members.has(id))
      const added = ids.filter((id) => !g.members.has(id))
      if (!added.length && existed.length) throw new WorldError(10013, 'already be a member')
      for (const id of added) this.addMember(g, id)
      if (added.length) {
        this.groupTip(g.groupID, { operationType: TYPES.GRP_TIP_MBR_JOIN, operatorID: me, userIDList: added, memberList: added.map((id) => ({ userID: id, nick: this.ensureUser(id).nick })) })
        this.groupsChanged(added)
      }
      return { successUserIDList: added, failureUserIDList: [], existedUserIDList: existed, group: this.groupView(g, me) }
    },
    deleteGroupMember: (session, [opts]) => {
      const o = (opts ?? {}) as Json
      const g = this.group(o.groupID)
      const me = String(session.userId)
      this.requireAdmin(g, me)
      const ids = ((o.userIDList as unknown[] | undefined) ?? []).map(String).filter((id) => g.members.has(id) && id !== g.ownerID)
      this.groupTip(g.groupID, { operationType: TYPES.GRP_TIP_MBR_KICKED_OUT, operatorID: me, userIDList: ids, memberList: ids.map((id) => ({ userID: id, nick: this.ensureUser(id).nick })) })
      for (const id of ids) g.members.delete(id)
      this.groupsChanged(ids)
      return { group: this.groupView(g, me), userIDList: ids }
    },
    setGroupMemberRole: (session, [opts]) => {
      const o = (opts ?? {}) as Json
      const g = this.group(o.groupID)
      const me = String(session.userId)
      if (this.member(g, me).role !== 'Owner') throw new WorldError(10007, 'only the owner may set admins')
      const target = this.member(g, String(o.userID))
      const role = String(o.role) === 'Admin' ? 'Admin' : 'Member'
      target.role = role
      this.groupTip(g.groupID, {
        operationType: role === 'Admin' ? TYPES.GRP_TIP_MBR_SET_ADMIN : TYPES.GRP_TIP_MBR_CANCELED_ADMIN,
        operatorID: me,
        userIDList: [target.userID],
        memberList: [{ userID: target.userID, nick: this.ensureUser(target.userID).nick }],
      })
      return { group: this.groupView(g, me) }
    },
    setGroupMemberMuteTime: (session, [opts]) => {
      const o = (opts ?? {}) as Json
      const g = this.group(o.groupID)
      const me = String(session.userId)
      this.requireAdmin(g, me)
      const target = this.member(g, String(o.userID))
      const seconds = Math.max(0, Number(o.muteTime) || 0)
      target.muteUntil = seconds > 0 ? this.now() + seconds * 1000 : 0
      this.groupTip(g.groupID, {
        operationType: TYPES.GRP_TIP_MBR_PROFILE_UPDATED,
        operatorID: me,
        userIDList: [target.userID],
        memberList: [{ userID: target.userID, nick: this.ensureUser(target.userID).nick, muteTime: seconds }],
      })
      return { group: this.groupView(g, me), member: this.memberView(g, target) }
    },
    setGroupMemberNameCard: (session, [opts]) => {
      const o = (opts ?? {}) as Json
      const g = this.group(o.groupID)
      const me = String(session.userId)
      const targetId = String(o.userID ?? me)
      if (targetId !== me) this.requireAdmin(g, me)
      this.member(g, targetId).nameCard = String(o.nameCard ?? '')
      return { group: this.groupView(g, me) }
    },
    getGroupApplicationList: (session) => {
      const me = String(session.userId)
      const list: Json[] = []
      for (const g of this.groups.values()) {
        if ((g.members.get(me)?.role ?? 'Member') === 'Member') continue
        list.push(...g.applications.map((a) => this.applicationView(a)))
      }
      return { applicationList: list }
    },
    handleGroupApplication: (session, [opts]) => {
      const o = (opts ?? {}) as Json
      const app = (o.application ?? {}) as Json
      const g = this.group(app.groupID)
      const me = String(session.userId)
      this.requireAdmin(g, me)
      const applicant = String(app.applicant ?? '')
      const pending = g.applications.find((a) => a.applicant === applicant)
      if (!pending) throw new WorldError(10024, 'application already handled')
      g.applications = g.applications.filter((a) => a !== pending)
      const agreed = String(o.handleAction) === 'Agree'
      if (agreed) {
        this.addMember(g, applicant)
        this.groupTip(g.groupID, { operationType: TYPES.GRP_TIP_MBR_JOIN, operatorID: applicant, userIDList: [applicant], memberList: [{ userID: applicant, nick: this.ensureUser(applicant).nick }] })
        this.groupsChanged([applicant])
      }
      // The applicant learns the answer from a system notice (2 approved, 3 refused).
      this.injectSystemNotice(applicant, {
        operationType: agreed ? 2 : 3,
        operatorID: me,
        groupProfile: { groupID: g.groupID, name: g.name, type: g.type },
        handleMessage: String(o.handleMessage ?? ''),
      })
      return { group: this.groupView(g, me) }
    },

    // Cloud search
    searchCloudMessages: (session, [opts]) => {
      const o = (opts ?? {}) as Json
      const me = String(session.userId)
      const words = ((o.keywordList as unknown[] | undefined) ?? []).map((w) => String(w).toLowerCase()).filter(Boolean)
      const results: Json[] = []
      for (const c of this.conversationsOf(me)) {
        if (o.conversationID && c.conversationID !== o.conversationID) continue
        const id = String(c.conversationID)
        const key = id.startsWith('GROUP') ? `group:${id.slice(5)}` : this.c2cKey(me, id.slice(3))
        const hits = (this.messages.get(key) ?? []).filter((s) => {
          if (s.hiddenFor.has(me) || s.msg.isRevoked) return false
          const payload = (s.msg.payload ?? {}) as Json
          const text = `${String(payload.text ?? '')}\n${String(payload.fileName ?? '')}\n${String(payload.description ?? '')}`.toLowerCase()
          return words.some((w) => text.includes(w))
        })
        if (hits.length) results.push({ conversationID: id, messageCount: hits.length, messageList: hits.reverse().map((s) => this.viewOf(s, me)) })
      }
      // Pages of conversations: the cursor is the position of the next one.
      const start = Math.max(0, Number(o.cursor) || 0)
      const count = Math.min(Math.max(Number(o.count) || 20, 1), 100)
      const page = results.slice(start, start + count)
      const next = start + count < results.length ? String(start + count) : ''
      return { totalCount: results.reduce((n, r) => n + Number(r.messageCount), 0), searchResultList: page, cursor: next }
    },
    searchCloudUsers: (_session, [opts]) => {
      const words = ((((opts ?? {}) as Json).keywordList as unknown[] | undefined) ?? []).map((w) => String(w).toLowerCase())
      const list = [...this.users.values()].filter((u) => words.some((w) => w && (u.userID.toLowerCase().includes(w) || u.nick.toLowerCase().includes(w))))
      return { totalCount: list.length, searchResultList: list.map((u) => ({ ...u })), cursor: '' }
    },
    searchCloudGroups: (_session, [opts]) => {
      const words = ((((opts ?? {}) as Json).keywordList as unknown[] | undefined) ?? []).map((w) => String(w).toLowerCase())
      const list = [...this.groups.values()].filter(
        (g) => g.type !== TYPES.GRP_AVCHATROOM && words.some((w) => w && (g.groupID.toLowerCase().includes(w) || g.name.toLowerCase().includes(w))),
      )
      return { totalCount: list.length, searchResultList: list.map((g) => this.groupView(g)), cursor: '' }
    },
    searchCloudGroupMembers: (_session, [opts]) => {
      const o = (opts ?? {}) as Json
      const words = ((o.keywordList as unknown[] | undefined) ?? []).map((w) => String(w).toLowerCase())
      const groupIDs = Array.isArray(o.groupIDList) && o.groupIDList.length ? (o.groupIDList as string[]) : [...this.groups.keys()]
      const results: Json[] = []
      for (const id of groupIDs) {
        const g = this.groups.get(String(id))
        if (!g) continue
        const members = [...g.members.values()].filter((m) => {
          const u = this.ensureUser(m.userID)
          return words.some((w) => w && (m.userID.toLowerCase().includes(w) || u.nick.toLowerCase().includes(w) || m.nameCard.toLowerCase().includes(w)))
        })
        if (members.length) results.push({ groupID: g.groupID, memberCount: members.length, memberList: members.map((m) => this.memberView(g, m)) })
      }
      return { totalCount: results.reduce((n, r) => n + Number(r.memberCount), 0), searchResultList: results, cursor: '' }
    },
  }

  /** Methods the world answers (the SDK double exposes exactly these plus its local ones). */
  remoteMethods(): string[] {
    return Object.keys(this.handlers)
  }
}
