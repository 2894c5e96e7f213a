// Sending every kind of message: text with mentions, media, custom elements, gifts, typing signals
// and favourites. Each send checks its input before anything else, hands the created message to the
// caller at once (status "unSend", with the local picture of a media file) and answers the sent
// record.

import {
  BRENVO_MINI_PROGRAM_MESSAGE_TYPE,
  BRENVO_STICKER_MESSAGE_TYPE,
  BRENVO_USER_CARD_MESSAGE_TYPE,
  buildBrenvoMiniProgramData,
  buildBrenvoStickerData,
  buildBrenvoUserCardData,
  buildTypingStatusData,
} from '../customMessage'
import { asRecord, isRecord, parseJsonRecord, textOf } from '../fields'
import { prepareFileMessageAsset, prepareImageMessageAsset, prepareVideoMessageAsset } from '../mediaSources'
import type { ChatMessage } from '../records'
import { normalizeChatMessage } from '../messageRecord'
import type { ChatSdkInstance } from '../sdk'
import { targetOfConversationId } from './conversations'
import { answerOf, fail, type ImHost, labelled, method, requireInstance } from './host'
import type {
  AudioSendInput,
  FavoriteRecord,
  FileSendInput,
  GiftSendInput,
  ImageSendInput,
  MiniProgramSendInput,
  SendOptions,
  SendTarget,
  StickerSendInput,
  TextSendInput,
  TypingStatusInput,
  UserCardSendInput,
  VideoSendInput,
  VoiceAsset,
} from './types'

type AnyRecord = Record<string, unknown>
type MediaFacts = { localUrl: string; apply: (record: ChatMessage, localWins: boolean) => void; sdk?: (copy: AnyRecord) => void }

const FAILED_STATUSES = new Set(['fail', 'failed', 'error'])

/** Text as sent: line breaks of any platform as LF, outer blanks trimmed. */
export function normalizeOutgoingText(text: unknown): string {
  return String(text ?? '').replace(/\r\n/g, '\n').trim()
}

/** Whether an SDK send answer reports a failure by its status word. */
export function answerSaysFailed(answer: unknown): boolean {
  const data = asRecord(answerOf(answer))
  const status = textOf(data.status) || textOf(asRecord(data.message).status)
  return FAILED_STATUSES.has(status.toLowerCase())
}

/** The sent message in an SDK send answer: its `message`, else the answer's record, else null. */
export function sentRecordOf(answer: unknown): AnyRecord | null {
  const data = answerOf(answer)
  if (isRecord(data) && isRecord(data.message)) return data.message
  if (isRecord(data) && ('ID' in data || 'payload' in data)) return data
  return null
}

/** A shallow copy of an SDK message that keeps its prototype (the real SDK's messages are class objects). */
export function shallowCopy(message: AnyRecord): AnyRecord {
  const copy = Object.assign(Object.create(Object.getPrototypeOf(message) as object | null) as AnyRecord, message)
  if (isRecord(message.payload)) copy.payload = { ...message.payload }
  return copy
}

function put<K extends keyof ChatMessage>(record: ChatMessage, key: K, local: ChatMessage[K], localWins: boolean): void {
  const sdk = record[key]
  const empty = (v: unknown) => v === '' || v === 0 || v === null || v === undefined
  record[key] = localWins ? (empty(local) ? sdk : local) : empty(sdk) ? local : sdk
}

function imageFacts(asset: ImageSendInput['asset']): MediaFacts {
  const localUrl = textOf(asset.localImageUrl)
  return {
    localUrl,
    apply: (record, localWins) => {
      const sdkPreview = record.imagePreviewUrl || record.imageUrl
      put(record, 'imageUrl', localUrl, localWins)
      record.imagePreviewUrl = localWins ? localUrl || sdkPreview : sdkPreview || localUrl
      put(record, 'imageWidth', Number(asset.imageWidth) || 0, localWins)
      put(record, 'imageHeight', Number(asset.imageHeight) || 0, localWins)
      put(record, 'fileName', textOf(asset.fileName), localWins)
      put(record, 'fileSize', Number(asset.fileSize) || 0, localWins)
    },
  }
}

function voiceFacts(asset: VoiceAsset): MediaFacts {
  const localUrl = textOf(asset.localAudioUrl)
  return {
    localUrl,
    apply: (record, localWins) => {
      put(record, 'soundUrl', localUrl, localWins)
      put(record, 'soundSecond', Math.max(1, Number(asset.durationSeconds) || 0), localWins)
      record.soundSecond = Math.max(1, record.soundSecond)
    },
  }
}

function fileFacts(asset: FileSendInput['asset']): MediaFacts {
  return {
    localUrl: '',
    apply: (record, localWins) => {
      put(record, 'fileName', textOf(asset.fileName), localWins)
      put(record, 'fileSize', Number(asset.fileSize) || 0, localWins)
    },
  }
}

function videoFacts(asset: VideoSendInput['asset']): MediaFacts {
  const localUrl = textOf(asset.localVideoUrl)
  const seconds = Math.max(1, Number(asset.durationSeconds) || 0)
  const width = Number(asset.snapshotWidth || asset.videoWidth) || 0
  const height = Number(asset.snapshotHeight || asset.videoHeight) || 0
  const snapshotUrl = textOf(asset.snapshotUrl)
  return {
    localUrl,
    apply: (record, localWins) => {
      put(record, 'fileName', textOf(asset.fileName), localWins)
      put(record, 'fileSize', Number(asset.fileSize) || 0, localWins)
      put(record, 'videoUrl', localUrl, localWins)
      put(record, 'videoSecond', seconds, localWins)
      put(record, 'videoSnapshotUrl', snapshotUrl, localWins)
      put(record, 'videoSnapshotWidth', width, localWins)
      put(record, 'videoSnapshotHeight', height, localWins)
    },
    sdk: (copy) => {
      const payload = asRecord(copy.payload)
      const fill = (key: string, value: unknown) => {
        if (payload[key] === undefined || payload[key] === null || payload[key] === '' || payload[key] === 0) payload[key] = value
      }
      fill('fileName', asset.fileName)
      fill('name', asset.fileName)
      fill('fileSize', asset.fileSize)
      fill('size', asset.fileSize)
      fill('videoUrl', localUrl)
      fill('url', localUrl)
      fill('duration', seconds)
      fill('videoSecond', seconds)
      fill('snapshotUrl', snapshotUrl)
      fill('localSnapshotUrl', snapshotUrl)
      fill('snapshotPath', snapshotUrl)
      fill('snapshotWidth', width)
      fill('snapshotHeight', height)
      fill('width', width)
      fill('height', height)
      fill('type', asset.extension || 'mp4')
      if (!isRecord(payload.snapshot)) payload.snapshot = { url: snapshotUrl, width, height }
      copy.payload = payload
      if (!textOf(copy.type)) copy.type = 'TIMVideoFileElem'
      const local = parseJsonRecord(copy.localCustomData) ?? {}
      const meta = {
        fileName: asset.fileName,
        fileSize: asset.fileSize,
        mimeType: asset.mimeType,
        extension: asset.extension,
        durationSeconds: seconds,
        videoUrl: localUrl,
        videoWidth: asset.videoWidth,
        videoHeight: asset.videoHeight,
        snapshotUrl,
        snapshotWidth: width,
        snapshotHeight: height,
      }
      local.bvVideoMessageMeta = { ...asRecord(local.bvVideoMessageMeta), ...meta }
      copy.localCustomData = JSON.stringify(local)
    },
  }
}

interface SendSpec {
  input: SendTarget & SendOptions
  create: string
  payload: AnyRecord
  /** What is sent, as the failure texts name it ("图片"). */
  what: string
  /** The failure when the SDK lacks the call, where it names the kind otherwise than `what`. */
  missingCall?: string
  media?: MediaFacts
  /** Whether the cloud custom data of the options is sent (gifts carry none). */
  cloud?: boolean
  /** Chooses the create call and payload once the SDK instance is known (text mentions). */
  build?: (tim: ChatSdkInstance) => { create: string; payload: AnyRecord }
}

/**
 * What the SDK uploads: the browser's input when it still holds the prepared file, else the prepared
 * file. A photo re-encoded while preparing is no longer the input's file, and sending the input would
 * upload the large original instead of the picture the sender saw.
 */
export function uploadSourceOf(input: HTMLInputElement | null | undefined, file: File | undefined): HTMLInputElement | File | undefined {
  if (!input) return file
  if (!file) return input
  return input.files?.[0] === file ? input : file
}

export class SendOps {
  constructor(private readonly host: ImHost) {}

  private conversationType(kind: SendTarget['kind']): string {
    return kind === 'group' ? this.host.sdkType('CONV_GROUP', 'GROUP') : this.host.sdkType('CONV_C2C', 'C2C')
  }

  private sdkTargetOf(target: SendTarget): string {
    const to = targetOfConversationId(target.conversationID, target.kind, target.kind === 'group' ? '' : target.userID)
    if (!to) fail(target.kind === 'group' ? '群ID缺失' : '用户ID缺失')
    return to
  }

  /** The record for the view: built on a copy carrying the local media facts. */
  private recordOf(sdkMessage: AnyRecord, media: MediaFacts | undefined): ChatMessage | null {
    const copy = media ? shallowCopy(sdkMessage) : sdkMessage
    media?.sdk?.(copy)
    const record = normalizeChatMessage(copy, this.host.normalizeContext())
    if (!record) return null
    if (media) {
      media.apply(record, media.localUrl.startsWith('blob:'))
      record.rawMessage = { ...record.rawMessage }
    }
    return record
  }

  private async run(spec: SendSpec): Promise<ChatMessage> {
    const label = `发送${spec.what}失败`
    try {
      const tim = await requireInstance(this.host)
      const to = this.sdkTargetOf(spec.input)
      if (spec.build) Object.assign(spec, spec.build(tim))
      const create = method<(options: AnyRecord) => unknown>(tim, spec.create)
      const send = method<(message: unknown, options?: AnyRecord) => Promise<unknown>>(tim, 'sendMessage')
      if (!create || !send) fail(spec.missingCall ?? `当前IM SDK不支持发送${spec.what}消息`)
      const options: AnyRecord = {
        to,
        conversationType: this.conversationType(spec.input.kind),
        payload: spec.payload,
        needReadReceipt: spec.input.needReadReceipt === true,
      }
      const cloud = textOf(spec.input.cloudCustomData)
      if (spec.cloud !== false && cloud) options.cloudCustomData = spec.input.cloudCustomData
      if (spec.media) options.onProgress = () => {}
      const created = create(options)
      if (!isRecord(created)) fail(`${label}：${spec.create} 返回空实例`)
      const early = this.recordOf(created, spec.media)
      if (early && spec.input.onCreated) {
        try {
          spec.input.onCreated({ ...early, status: 'unSend' })
        } catch (error) {
          console.warn('[imService] onCreated failed', error)
        }
      }
      const answer = await send(created)
      if (answerSaysFailed(answer)) fail(`${label}：消息发送失败`)
      const sent = sentRecordOf(answer) ?? created
      const record = this.recordOf(sent, spec.media)
      if (!record) fail(`${spec.what}发送成功但解析失败`)
      return record
    } catch (error) {
      throw labelled(error, label)
    }
  }

  private checkTarget(target: SendTarget): void {
    if (!textOf(target?.conversationID)) fail('会话ID缺失')
  }

  private mentionsOf(input: TextSendInput, tim: ChatSdkInstance | null): string[] {
    if (input.kind !== 'group') return []
    const ids = new Set<string>()
    for (const id of Array.isArray(input.atUserList) ? input.atUserList : []) {
      const t = textOf(id)
      if (t) ids.add(t)
    }
    if (input.atAll === true) ids.add(this.host.sdkType('MSG_AT_ALL', '@ALL') || '@ALL')
    return ids.size && method(tim, 'createTextAtMessage') ? [...ids] : []
  }

  async sendTextMessage(input: TextSendInput): Promise<ChatMessage> {
    this.checkTarget(input)
    const text = normalizeOutgoingText(input.text)
    if (!text) fail('消息内容不能为空')
    return this.run({
      input,
      create: 'createTextMessage',
      payload: { text },
      build: (tim) => {
        const atUserList = this.mentionsOf(input, tim)
        return atUserList.length ? { create: 'createTextAtMessage', payload: { text, atUserList } } : { create: 'createTextMessage', payload: { text } }
      },
      what: '消息',
      missingCall: '当前IM SDK不支持发送文本消息',
    })
  }

  async sendImageMessage(input: ImageSendInput): Promise<ChatMessage> {
    this.checkTarget(input)
    if (!input.asset?.file && !input.inputElement) fail('图片文件缺失')
    return this.run({
      input,
      create: 'createImageMessage',
      payload: { file: uploadSourceOf(input.inputElement, input.asset?.file) },
      what: '图片',
      media: imageFacts(input.asset ?? ({} as ImageSendInput['asset'])),
    })
  }

  async sendVideoMessage(input: VideoSendInput): Promise<ChatMessage> {
    this.checkTarget(input)
    if (!input.asset?.file) fail('视频文件缺失')
    return this.run({
      input,
      create: 'createVideoMessage',
      payload: { file: input.asset.file },
      what: '视频',
      media: videoFacts(input.asset),
    })
  }

  async sendAudioMessage(input: AudioSendInput): Promise<ChatMessage> {
    this.checkTarget(input)
    if (!input.asset?.sdkPayloadFile && !input.asset?.file) fail('语音文件缺失')
    return this.run({
      input,
      create: 'createAudioMessage',
      payload: { file: input.asset.sdkPayloadFile ?? input.asset.file },
      what: '语音',
      media: voiceFacts(input.asset),
    })
  }

  async sendFileMessage(input: FileSendInput): Promise<ChatMessage> {
    this.checkTarget(input)
    if (!input.asset?.file && !input.inputElement) fail('文件缺失')
    return this.run({
      input,
      create: 'createFileMessage',
      payload: { file: uploadSourceOf(input.inputElement, input.asset?.file) },
      what: '文件',
      media: fileFacts(input.asset ?? ({} as FileSendInput['asset'])),
    })
  }

  async sendStickerMessage(input: StickerSendInput): Promise<ChatMessage> {
    this.checkTarget(input)
    if (!input.payload || !textOf(input.payload.source)) fail('表情消息内容不能为空')
    return this.run({
      input,
      create: 'createCustomMessage',
      payload: { data: buildBrenvoStickerData(input.payload), description: '[表情]', extension: BRENVO_STICKER_MESSAGE_TYPE },
      what: '表情',
    })
  }

  async sendUserCardMessage(input: UserCardSendInput): Promise<ChatMessage> {
    this.checkTarget(input)
    const card = input.payload ?? { userId: '', nickname: '' }
    const name = textOf(card.nickname) || textOf(card.userId) || '名片'
    return this.run({
      input,
      create: 'createCustomMessage',
      payload: {
        data: buildBrenvoUserCardData(card),
        description: `${card.provider ? '[大神卡] ' : '[名片] '}${name}`,
        extension: BRENVO_USER_CARD_MESSAGE_TYPE,
      },
      what: '名片',
    })
  }

  async sendMiniProgramMessage(input: MiniProgramSendInput): Promise<ChatMessage> {
    this.checkTarget(input)
    const program = input.payload
    return this.run({
      input,
      create: 'createCustomMessage',
      payload: {
        data: buildBrenvoMiniProgramData(program),
        description: `[小程序] ${textOf(program?.title) || '小程序'}`,
        extension: BRENVO_MINI_PROGRAM_MESSAGE_TYPE,
      },
      what: '小程序',
    })
  }

  async sendGiftMessage(input: GiftSendInput): Promise<ChatMessage> {
    this.checkTarget(input)
    if (!textOf(input.customElemData)) fail('礼物消息内容不能为空')
    return this.run({
      input,
      create: 'createCustomMessage',
      payload: { data: input.customElemData, description: textOf(input.summary) || '[礼物]' },
      what: '礼物',
      cloud: false,
    })
  }

  /** Tells an online peer that the user is typing; never throws and stores nothing. */
  async sendTypingStatusMessage(input: TypingStatusInput): Promise<void> {
    try {
      const to = targetOfConversationId(input?.conversationID ?? '', 'c2c', input?.userID)
      const tim = this.host.tim()
      if (!to || !tim || !this.host.isInitialized()) return
      const create = method<(o: AnyRecord) => unknown>(tim, 'createCustomMessage')
      const send = method<(m: unknown, o: AnyRecord) => Promise<unknown>>(tim, 'sendMessage')
      if (!create || !send) return
      const message = create({
        to,
        conversationType: this.host.sdkType('CONV_C2C', 'C2C'),
        payload: { data: buildTypingStatusData({ isTyping: input.isTyping === true }), description: '', extension: '' },
      })
      if (message) await send(message, { onlineUserOnly: true })
    } catch {
      // A lost typing signal only delays the peer's hint.
    }
  }

  async sendFavoriteMessage(
    favorite: FavoriteRecord,
    target: SendTarget,
    options: Pick<SendOptions, 'needReadReceipt' | 'onCreated'> = {},
  ): Promise<ChatMessage> {
    const base = { ...target, needReadReceipt: options.needReadReceipt, onCreated: options.onCreated }
    const type = Number(favorite?.elemType)
    if (type === 1) {
      const text = textOf(favorite.textContent) || textOf(favorite.summary)
      if (!text) fail('当前收藏暂无可转发文本')
      return this.sendTextMessage({ ...base, text })
    }
    if (type === 7) {
      const description = textOf(favorite.locationDesc) || textOf(favorite.summary)
      if (!description) fail('当前收藏缺少位置描述')
      return this.sendTextMessage({ ...base, text: `[位置] ${description}` })
    }
    const media: Record<number, { missing: string; base: string; ext: string }> = {
      3: { missing: '当前收藏图片不可转发', base: 'favorite-image', ext: 'jpg' },
      5: { missing: '当前收藏视频不可转发', base: 'favorite-video', ext: 'mp4' },
      4: { missing: '当前收藏语音不可转发', base: 'favorite-audio', ext: 'm4a' },
      6: { missing: '当前收藏文件不可转发', base: 'favorite-file', ext: 'dat' },
    }
    const kind = media[type]
    if (!kind) fail('暂不支持转发该收藏类型')
    const url = textOf(favorite.mediaUrl) || textOf(favorite.originMediaUrl)
    if (!url) fail(kind.missing)
    const file = await downloadIntoFile(url, { fileName: favorite.fileName, base: kind.base, extension: kind.ext })
    if (type === 3) return this.sendImageMessage({ ...base, asset: await prepareImageMessageAsset({ file }) })
    if (type === 5) return this.sendVideoMessage({ ...base, asset: await prepareVideoMessageAsset({ file }) })
    if (type === 4) return this.sendAudioMessage({ ...base, asset: createVoiceAsset(file, Number(favorite.duration) || 0) })
    return this.sendFileMessage({ ...base, asset: prepareFileMessageAsset({ file }) })
  }
}

// ---- Downloads of favourites ----

const MIME_TO_EXTENSION: [string[], string][] = [
  [['jpeg'], 'jpg'],
  [['png'], 'png'],
  [['webp'], 'webp'],
  [['gif'], 'gif'],
  [['bmp'], 'bmp'],
  [['mp4'], 'mp4'],
  [['quicktime'], 'mov'],
  [['webm'], 'webm'],
  [['ogg'], 'ogg'],
  [['mpeg'], 'mp3'],
  [['aac', 'x-m4a'], 'm4a'],
  [['wav'], 'wav'],
  [['pdf'], 'pdf'],
  [['json'], 'json'],
  [['zip'], 'zip'],
]

const EXTENSION_TO_MIME: Record<string, string> = {
  png: 'image/png', jpg: 'image/jpeg', jpeg: 'image/jpeg', webp: 'image/webp', gif: 'image/gif', bmp: 'image/bmp',
  mp4: 'video/mp4', mov: 'video/quicktime', webm: 'video/webm', ogg: 'audio/ogg', mp3: 'audio/mpeg', m4a: 'audio/mp4',
  wav: 'audio/wav', pdf: 'application/pdf', json: 'application/json', zip: 'application/zip',
}

/** The extension of a MIME type, first match in a fixed order ("" when none). */
export function extensionOfMime(mime: string): string {
  const m = String(mime ?? '').toLowerCase()
  if (!m) return ''
  for (const [words, ext] of MIME_TO_EXTENSION) if (words.some((w) => m.includes(w))) return ext
  return ''
}

function extensionOfName(name: string): string {
  const dot = name.lastIndexOf('.')
  return dot > 0 && dot < name.length - 1 ? name.slice(dot + 1).toLowerCase() : ''
}

const UNSAFE_NAME_CHARS = /[\\/:*?"<>|]/g
// eslint-disable-next-line no-control-regex
const CONTROL_CHARS = /[\u0000-\u001f\u007f]/g

export function cleanDownloadName(name: string): string {
  return name.replace(UNSAFE_NAME_CHARS, '_').replace(CONTROL_CHARS, '_')
}

/** Downloads a favourite's media into a file with a usable name and type. */
export async function downloadIntoFile(
  url: string,
  names: { fileName?: string; base: string; extension: string },
  fetcher: typeof fetch = fetch,
): Promise<File> {
  const address = textOf(url)
  if (!address) fail('下载资源失败：地址缺失')
  const response = await fetcher(address)
  if (!response.ok) fail(`下载资源失败：${response.status}`)
  const blob = await response.blob()
  let fromPath = ''
  try {
    const segments = new URL(address, 'http://localhost/').pathname.split('/')
    fromPath = decodeURIComponent(segments[segments.length - 1] ?? '')
  } catch {
    fromPath = ''
  }
  const headerType = (response.headers.get('content-type') ?? '').split(';')[0]!.trim()
  let name = cleanDownloadName(textOf(names.fileName) || fromPath.trim() || `${names.base}.${names.extension}`)
  const mimeGuess = headerType || blob.type
  if (!extensionOfName(name)) name = `${name}.${extensionOfMime(mimeGuess) || names.extension}`
  const mimeType = headerType || blob.type || EXTENSION_TO_MIME[extensionOfName(name)] || 'application/octet-stream'
  return new File([blob], name, { type: mimeType })
}

/** A voice asset of a recorded or downloaded clip (the SDK's voice message reads these fields). */
export function createVoiceAsset(file: File, durationSeconds: number): VoiceAsset {
  const seconds = Math.max(1, Math.round(Number(durationSeconds) || 0))
  const mimeType = file.type || 'audio/mp4'
  const url = URL.createObjectURL(file)
  const durationMs = seconds * 1000
  Object.assign(file, { duration: durationMs, fileSize: Math.max(1, file.size), uri: url, tempFilePath: url, fileName: file.name })
  return {
    file,
    sdkPayloadFile: file,
    fileName: file.name,
    fileSize: Math.max(1, file.size),
    mimeType,
    extension: extensionOfMime(mimeType) || 'm4a',
    durationMs,
    durationSeconds: seconds,
    localAudioUrl: url,
  }
}
