// The chat SDK double: a module with the real package's shape (`create`, `EVENT`, `TYPES`) whose
// instances keep the SDK's local behaviour (message creation, event listeners, the cache behind
// `findMessage` and the total unread count) and hand everything else to the chat world through a
// transport: directly in memory, or over WebSocket from a browser page.

import type { SdkAnswer } from '../../ui/im/sdk/types'
import { EVENT, TYPES, VERSION } from './constants'

type Json = Record<string, unknown>

export type { SdkAnswer }

export interface ChatTransport {
  call(method: string, args: unknown[]): Promise<SdkAnswer>
  /** Receives the world's events for this instance. */
  setEventSink(sink: (event: string, data: unknown) => void): void
  /** Methods the world does not offer right now; the instance drops them once known. */
  onDroppedMethods(listener: (methods: string[]) => void): void
  /** Uploads a media file's bytes; answers the http URL the peers load it from. */
  upload(file: Blob, name: string, contentType: string, onProgress: (percent: number) => void): Promise<string>
  close(): void
}

/** A media file waiting for its message to be sent. */
interface PendingUpload {
  file: Blob
  name: string
  type: string
  onProgress: (percent: number) => void
}

/** Errors of the double look like the SDK's: an Error with a numeric `code`. */
export class ChatSdkError extends Error {
  readonly code: number
  readonly data: unknown
  constructor(code: number, message: string, data?: unknown) {
    super(message)
    this.name = 'ChatSdkError'
    this.code = code
    this.data = data
  }
}

/** Methods the world answers; the instance forwards them unchanged. */
export const REMOTE_METHODS = [
  'login', 'logout',
  'sendMessage', 'resendMessage', 'revokeMessage', 'modifyMessage', 'deleteMessage', 'getMessageList',
  'downloadMergerMessage', 'translateText', 'convertVoiceToText', 'setMessageRead', 'sendMessageReadReceipt',
  'getMessageReadReceiptList', 'getGroupMessageReadMemberList',
  'getConversationList', 'getConversationProfile', 'setConversationDraft', 'pinConversation', 'setMessageRemindType',
  'deleteConversation', 'clearHistoryMessage',
  'getMyProfile', 'getUserProfile', 'getFriendProfile', 'updateMyProfile', 'getUserStatus', 'subscribeUserStatus',
  'unsubscribeUserStatus',
  'createGroup', 'getGroupList', 'getGroupProfile', 'searchGroupByID', 'getGroupAttributes', 'getGroupOnlineMemberCount',
  'getGroupMemberList', 'getGroupMemberProfile', 'updateGroupProfile', 'joinGroup', 'quitGroup', 'dismissGroup',
  'changeGroupOwner', 'addGroupMember', 'deleteGroupMember', 'setGroupMemberRole', 'setGroupMemberMuteTime',
  'setGroupMemberNameCard', 'getGroupApplicationList', 'handleGroupApplication',
  'searchCloudMessages', 'searchCloudUsers', 'searchCloudGroups', 'searchCloudGroupMembers',
] as const

/** Methods answered by the instance itself. */
export const LOCAL_METHODS = [
  'on', 'off', 'setLogLevel', 'registerPlugin', 'isReady', 'getLoginUser', 'destroy',
  'createTextMessage', 'createTextAtMessage', 'createImageMessage', 'createAudioMessage', 'createVideoMessage',
  'createCustomMessage', 'createFaceMessage', 'createFileMessage', 'createLocationMessage', 'createMergerMessage',
  'createForwardMessage', 'findMessage', 'getTotalUnreadMessageCount',
] as const

type Listener = (event: { name: string; data: unknown }) => void

function plain<T>(value: T): T {
  return value === undefined ? value : (JSON.parse(JSON.stringify(value)) as T)
}

interface PickedFile {
  name: string
  size: number
  type: string
  url: string
  blob: Blob | null
  /** Milliseconds, when the caller put a voice duration on the file. */
  duration: number
}

function fileOf(payload: Json): PickedFile {
  let file: unknown = payload.file
  const input = file as { files?: ArrayLike<unknown> } | null
  if (input && typeof input === 'object' && 'files' in input && input.files) file = input.files[0]
  const f = (file ?? {}) as { name?: string; size?: number; type?: string; duration?: number }
  const blob = typeof Blob !== 'undefined' && file instanceof Blob ? file : null
  let url = ''
  try {
    if (blob && typeof URL.createObjectURL === 'function') url = URL.createObjectURL(blob)
  } catch {
    url = ''
  }
  return { name: String(f.name ?? 'file'), size: Number(f.size ?? 0), type: String(f.type ?? ''), url, blob, duration: Number(f.duration) || 0 }
}

function noProgress(): void {}

interface VideoFacts {
  width: number
  height: number
  seconds: number
  poster: Blob | null
}

/**
 * Size, length and a poster frame of a video, read in a page as the SDK does before its upload; null
 * where the runtime cannot play it (tests in Node, unknown formats) or within five seconds.
 */
async function videoFacts(blob: Blob): Promise<VideoFacts | null> {
  if (typeof document === 'undefined' || typeof URL.createObjectURL !== 'function') return null
  const video = document.createElement('video')
  // Test DOMs play nothing (and their clocks may stand still): only a runtime that can play it tries.
  if (typeof video.canPlayType !== 'function' || !video.canPlayType(blob.type || 'video/mp4')) return null
  const url = URL.createObjectURL(blob)
  video.muted = true
  video.preload = 'auto'
  video.playsInline = true
  const waitFor = (event: string) =>
    new Promise<boolean>((resolve) => {
      const timer = setTimeout(() => resolve(false), 5000)
      video.addEventListener(event, () => (clearTimeout(timer), resolve(true)), { once: true })
      video.addEventListener('error', () => (clearTimeout(timer), resolve(false)), { once: true })
    })
  try {
    const loaded = waitFor('loadeddata')
    video.src = url
    if (!(await loaded)) return null
    const facts: VideoFacts = { width: video.videoWidth, height: video.videoHeight, seconds: Number.isFinite(video.duration) ? Math.max(1, Math.round(video.duration)) : 1, poster: null }
    if (facts.width > 0 && facts.height > 0) {
      const canvas = document.createElement('canvas')
      canvas.width = facts.width
      canvas.height = facts.height
      canvas.getContext('2d')?.drawImage(video, 0, 0, facts.width, facts.height)
      facts.poster = await new Promise<Blob | null>((resolve) => canvas.toBlob(resolve, 'image/jpeg', 0.8))
    }
    return facts
  } catch {
    return null
  } finally {
    video.removeAttribute('src')
    video.load()
    URL.revokeObjectURL(url)
  }
}

/** The natural size of an image, where the runtime can decode it (0 × 0 elsewhere). */
async function imageSize(blob: Blob): Promise<{ width: number; height: number }> {
  try {
    if (typeof createImageBitmap !== 'function') return { width: 0, height: 0 }
    const bitmap = await createImageBitmap(blob)
    const size = { width: bitmap.width, height: bitmap.height }
    bitmap.close()
    return size
  } catch {
    return { width: 0, height: 0 }
  }
}

export class ChatWorldInstance {
  readonly options: Json
  /** Local calls (log level, plug-ins) in order, for tests. */
  readonly localCalls: { method: string; args: unknown[] }[] = []
  private readonly transport: ChatTransport
  private readonly listeners = new Map<string, Set<Listener>>()
  private readonly cache = new Map<string, Json>()
  private readonly uploads = new Map<string, PendingUpload>()
  private loginUser = ''
  private ready = false
  private totalUnread = 0
  private clientSequence = 1
  // Assigned in the constructor as own properties, so that a dropped method can be deleted.
  declare on: (event: string, listener: Listener) => void
  declare off: (event: string, listener: Listener) => void
  declare login: (options: { userID: string; userSig: string }) => Promise<SdkAnswer>
  declare logout: () => Promise<SdkAnswer>
  declare setLogLevel: (level: number) => void
  declare registerPlugin: (plugins: Record<string, unknown>) => void;
  [method: string]: unknown

  constructor(options: Json, transport: ChatTransport) {
    this.options = options
    this.transport = transport
    transport.setEventSink((event, data) => this.dispatch(event, data))
    for (const method of REMOTE_METHODS) {
      this[method] = (...args: unknown[]) => this.remote(method, args)
    }
    this.login = (opts: unknown) => this.remoteLogin(opts)
    this.sendMessage = (message: Json, opts?: unknown) => this.send('sendMessage', message, opts)
    this.resendMessage = (message: Json) => this.send('resendMessage', message)
    for (const method of LOCAL_METHODS) {
      const fn = (this as unknown as Record<string, (...a: unknown[]) => unknown>)[`_${method}`]
      this[method] = (...args: unknown[]) => fn.apply(this, args)
    }
    transport.onDroppedMethods((methods) => {
      for (const m of methods) delete this[m]
    })
  }

  // ---- Remote calls ----

  private async remote(method: string, args: unknown[]): Promise<SdkAnswer> {
    try {
      const answer = await this.transport.call(method, plain(args))
      this.remember(answer.data)
      return answer
    } catch (error) {
      const e = error as { code?: number; message?: string }
      throw new ChatSdkError(Number(e.code ?? -1), String(e.message ?? error))
    }
  }

  private async remoteLogin(opts: unknown): Promise<SdkAnswer> {
    const answer = await this.remote('login', [opts])
    this.loginUser = String((opts as Json | null)?.userID ?? '')
    return answer
  }

  private async send(method: string, message: Json, opts?: unknown): Promise<SdkAnswer> {
    message.status = 'unSend'
    try {
      await this.uploadMedia(message)
      const answer = await this.remote(method, opts === undefined ? [message] : [message, opts])
      const sent = ((answer.data ?? {}) as Json).message as Json | undefined
      if (sent) {
        // The SDK updates its own message object: the payload object stays, with the service's fields on it.
        const payload = message.payload
        Object.assign(message, sent)
        if (payload && typeof payload === 'object' && sent.payload && typeof sent.payload === 'object') message.payload = Object.assign(payload, sent.payload)
      }
      this.cache.set(String(message.ID), message)
      return { code: 0, data: { message } }
    } catch (error) {
      message.status = 'fail'
      const e = error as ChatSdkError
      throw new ChatSdkError(e.code, e.message, { message })
    }
  }

  /**
   * Media bytes go up before the message: the payload then carries the http URLs the peers load,
   * as the SDK's upload does. A failed upload fails the send and keeps the file for a resend.
   */
  private async uploadMedia(message: Json): Promise<void> {
    const id = String(message.ID)
    const pending = this.uploads.get(id)
    if (!pending) return
    const url = await this.transport.upload(pending.file, pending.name, pending.type, pending.onProgress)
    this.uploads.delete(id)
    // The message's own payload object is updated, as the SDK's upload does.
    if (!message.payload || typeof message.payload !== 'object') message.payload = {}
    const payload = message.payload as Json
    if (message.type === TYPES.MSG_IMAGE) {
      const { width, height } = await imageSize(pending.file)
      const entries = Array.isArray(payload.imageInfoArray) ? (payload.imageInfoArray as Json[]) : []
      payload.imageInfoArray = entries.map((e) => ({ ...e, url, width: width || e.width, height: height || e.height }))
    } else if (message.type === TYPES.MSG_AUDIO) {
      payload.url = url
    } else if (message.type === TYPES.MSG_VIDEO) {
      payload.videoUrl = url
      // The poster goes up as a picture of its own; a local (blob:) snapshot never leaves the page.
      const facts = await videoFacts(pending.file)
      let snapshotUrl = ''
      if (facts?.poster) snapshotUrl = await this.transport.upload(facts.poster, `${pending.name}.jpg`, 'image/jpeg', noProgress)
      payload.snapshotUrl = snapshotUrl
      payload.thumbUrl = snapshotUrl
      payload.snapshotWidth = facts?.width ?? 0
      payload.snapshotHeight = facts?.height ?? 0
      payload.thumbWidth = facts?.width ?? 0
      payload.thumbHeight = facts?.height ?? 0
      if (facts) payload.videoSecond = facts.seconds
    } else if (message.type === TYPES.MSG_FILE) {
      payload.fileUrl = url
    }
  }

  /** Messages the instance has seen can be found again by id, as the SDK's cache allows. */
  private remember(data: unknown): void {
    if (data && typeof data === 'object' && !Array.isArray(data) && this.isMessage(data as Json)) {
      this.rememberOne(data as Json)
      return
    }
    const visit = (value: unknown, depth: number) => {
      if (!value || typeof value !== 'object' || depth > 3) return
      if (Array.isArray(value)) {
        for (const v of value) visit(v, depth + 1)
        return
      }
      const record = value as Json
      if (this.isMessage(record)) {
        this.rememberOne(record)
        return
      }
      for (const key of ['message', 'messageList']) if (key in record) visit(record[key], depth + 1)
    }
    visit(data, 0)
  }

  private isMessage(record: Json): boolean {
    return typeof record.ID === 'string' && typeof record.type === 'string' && 'payload' in record
  }

  /** A known message object is updated in place (as the SDK's store does), a new one kept. */
  private rememberOne(record: Json): void {
    const known = this.cache.get(String(record.ID))
    if (known && known !== record) Object.assign(known, record)
    else this.cache.set(String(record.ID), record)
  }

  private dispatch(event: string, data: unknown): void {
    if (event === EVENT.SDK_READY) this.ready = true
    if (event === EVENT.SDK_NOT_READY || event === EVENT.KICKED_OUT) this.ready = false
    if (event === EVENT.TOTAL_UNREAD_MESSAGE_COUNT_UPDATED && typeof data === 'number') this.totalUnread = Math.max(0, data)
    if (event === EVENT.MESSAGE_RECEIVED || event === EVENT.MESSAGE_MODIFIED || event === EVENT.MESSAGE_REVOKED) this.remember(data)
    for (const listener of [...(this.listeners.get(event) ?? [])]) {
      try {
        listener({ name: event, data })
      } catch (error) {
        console.error('[chat-world] listener failed', error)
      }
    }
  }

  // ---- Local methods ----

  _on(event: string, listener: Listener): void {
    const set = this.listeners.get(event) ?? new Set<Listener>()
    set.add(listener)
    this.listeners.set(event, set)
  }

  _off(event: string, listener: Listener): void {
    this.listeners.get(event)?.delete(listener)
  }

  _setLogLevel(level: number): void {
    this.localCalls.push({ method: 'setLogLevel', args: [level] })
  }

  _registerPlugin(plugins: Json): void {
    this.localCalls.push({ method: 'registerPlugin', args: [plugins] })
  }

  _isReady(): boolean {
    return this.ready
  }

  _getLoginUser(): string {
    return this.loginUser
  }

  async _destroy(): Promise<SdkAnswer> {
    this.transport.close()
    this.listeners.clear()
    return { code: 0, data: {} }
  }

  _findMessage(messageID: string): Json | null {
    return this.cache.get(String(messageID)) ?? null
  }

  _getTotalUnreadMessageCount(): number {
    return this.totalUnread
  }

  private base(options: Json, type: string, payload: Json): Json {
    const o = options ?? {}
    const conversationType = String(o.conversationType ?? TYPES.CONV_C2C)
    const to = String(o.to ?? '')
    const random = Math.floor(Math.random() * 4294967295)
    const clientSequence = this.clientSequence++
    const message: Json = {
      ID: `${this.loginUser}-${Date.now()}-${clientSequence}-${random}`,
      type,
      payload,
      conversationID: `${conversationType}${to}`,
      conversationType,
      to,
      from: this.loginUser,
      flow: 'out',
      time: Math.floor(Date.now() / 1000),
      clientTime: Math.floor(Date.now() / 1000),
      status: 'unSend',
      isRevoked: false,
      priority: String(o.priority ?? TYPES.MSG_PRIORITY_NORMAL),
      nick: '',
      avatar: '',
      isPeerRead: false,
      nameCard: '',
      atUserList: [],
      cloudCustomData: String(o.cloudCustomData ?? ''),
      isDeleted: false,
      isModified: false,
      needReadReceipt: o.needReadReceipt === true,
      readReceiptInfo: {},
      isBroadcastMessage: false,
      isSupportExtension: o.isSupportExtension === true,
      revoker: '',
      revokerInfo: { userID: '', nick: '', avatar: '' },
      revokeReason: '',
      hasRiskContent: false,
      sequence: 0,
      random,
      clientSequence,
    }
    return message
  }

  _createTextMessage(options: Json): Json {
    const p = (options?.payload ?? {}) as Json
    return this.base(options, TYPES.MSG_TEXT, { text: String(p.text ?? '') })
  }

  _createTextAtMessage(options: Json): Json {
    const p = (options?.payload ?? {}) as Json
    const atUserList = Array.isArray(p.atUserList) ? p.atUserList.map(String) : []
    const message = this.base(options, TYPES.MSG_TEXT, { text: String(p.text ?? ''), atUserList })
    message.atUserList = atUserList
    return message
  }

  /** A media message keeps its file until it is sent; the create call never uploads. */
  private media(options: Json, type: string, payloadOf: (f: PickedFile, uuid: string) => Json): Json {
    const f = fileOf((options?.payload ?? {}) as Json)
    const uuid = `${type}-${this.loginUser}-${Date.now()}-${this.clientSequence}`
    const message = this.base(options, type, payloadOf(f, uuid))
    if (f.blob) {
      const onProgress = typeof options?.onProgress === 'function' ? (options.onProgress as (p: number) => void) : noProgress
      this.uploads.set(String(message.ID), { file: f.blob, name: f.name, type: f.type, onProgress })
    }
    return message
  }

  _createImageMessage(options: Json): Json {
    return this.media(options, TYPES.MSG_IMAGE, (f, uuid) => {
      const entry = (type: number) => ({ type, url: f.url, width: 0, height: 0, size: f.size, sizeType: type })
      return { uuid, imageFormat: f.type, imageInfoArray: [entry(0), entry(1), entry(2)] }
    })
  }

  _createAudioMessage(options: Json): Json {
    return this.media(options, TYPES.MSG_AUDIO, (f, uuid) => ({ uuid, url: f.url, size: f.size, second: Math.floor(f.duration / 1000), downloadFlag: 2 }))
  }

  _createVideoMessage(options: Json): Json {
    return this.media(options, TYPES.MSG_VIDEO, (f, uuid) => ({
      videoUUID: uuid,
      videoFormat: f.name.includes('.') ? f.name.slice(f.name.lastIndexOf('.') + 1).toLowerCase() : 'mp4',
      videoUrl: f.url,
      videoSize: f.size,
      videoSecond: 0,
      videoDownloadFlag: 2,
      thumbUrl: '',
      snapshotUrl: '',
      snapshotWidth: 0,
      snapshotHeight: 0,
    }))
  }

  _createFileMessage(options: Json): Json {
    return this.media(options, TYPES.MSG_FILE, (f, uuid) => ({ uuid, fileName: f.name, fileSize: f.size, fileUrl: f.url, downloadFlag: 2 }))
  }

  _createCustomMessage(options: Json): Json {
    const p = (options?.payload ?? {}) as Json
    return this.base(options, TYPES.MSG_CUSTOM, {
      data: String(p.data ?? ''),
      description: String(p.description ?? ''),
      extension: String(p.extension ?? ''),
    })
  }

  _createFaceMessage(options: Json): Json {
    const p = (options?.payload ?? {}) as Json
    return this.base(options, TYPES.MSG_FACE, { index: Number(p.index ?? 0), data: String(p.data ?? '') })
  }

  _createLocationMessage(options: Json): Json {
    const p = (options?.payload ?? {}) as Json
    return this.base(options, TYPES.MSG_LOCATION, {
      description: String(p.description ?? ''),
      longitude: Number(p.longitude ?? 0),
      latitude: Number(p.latitude ?? 0),
    })
  }

  _createMergerMessage(options: Json): Json {
    const p = (options?.payload ?? {}) as Json
    const list = Array.isArray(p.messageList) ? plain(p.messageList) : []
    return this.base(options, TYPES.MSG_MERGER, {
      messageList: list,
      title: String(p.title ?? ''),
      abstractList: Array.isArray(p.abstractList) ? p.abstractList.map(String) : [],
      compatibleText: String(p.compatibleText ?? ''),
    })
  }

  _createForwardMessage(options: Json): Json {
    const original = (options?.payload ?? {}) as Json
    return this.base(options, String(original.type ?? TYPES.MSG_TEXT), plain((original.payload ?? {}) as Json))
  }
}

export interface ChatSdkModuleShape {
  create(options: { SDKAppID: number } & Json): ChatWorldInstance
  EVENT: typeof EVENT
  TYPES: typeof TYPES
  VERSION: string
}

export function createChatWorldModule(makeTransport: (options: Json) => ChatTransport): ChatSdkModuleShape {
  return {
    create: (options) => new ChatWorldInstance({ ...options }, makeTransport(options)),
    EVENT,
    TYPES,
    VERSION,
  }
}
