// The program's own chat messages: a JSON envelope {type, ver, data} in the data of a custom
// element, its payloads, the vendor's typing and calling conventions, and how any custom element
// is displayed. Everything here is pure and never throws.

import { type AnyRecord, asRecord, firstText, isRecord, parseJsonRecord, textOf, toBoolean } from './fields'
import { groupCreatedOrDismissedNote, sanitizePreviewText } from './textRules'
import { formatCents, intCents } from '@/core/money'

export const BRENVO_CUSTOM_MESSAGE_VERSION = 1
export const BRENVO_USER_CARD_MESSAGE_TYPE = 'bv_card'
export const BRENVO_STICKER_MESSAGE_TYPE = 'bv_sticker'
export const BRENVO_MINI_PROGRAM_MESSAGE_TYPE = 'bv_mini_program'
export const TYPING_STATUS_BUSINESS_ID = 'user_typing_status'
export const HALL_SIGNAL_SCHEMA = 'velmora.hall.signal.v1'
export const REALTIME_SIGNAL_SCHEMAS: ReadonlySet<string> = new Set([HALL_SIGNAL_SCHEMA])

export interface BrenvoCustomMessage<T = AnyRecord> {
  type: string
  ver: number
  data: T
}

/** `ver` as an integer: numbers truncated, texts parsed base 10, anything else 0. */
export function envelopeVersion(value: unknown): number {
  if (typeof value === 'number') return Number.isFinite(value) ? Math.trunc(value) : 0
  if (typeof value === 'string') {
    const n = Number.parseInt(value.trim(), 10)
    return Number.isFinite(n) ? n : 0
  }
  return 0
}

/** The envelope of a custom element's data when it is one of ours (type "bv_…", version 1). */
export function readBrenvoEnvelope(text: unknown, expectedType?: string): BrenvoCustomMessage | null {
  const record = typeof text === 'string' ? parseJsonRecord(requoteStickerIds(text)) : null
  if (!record) return null
  const type = typeof record.type === 'string' ? record.type.trim() : ''
  if (!type.startsWith('bv_')) return null
  if (expectedType !== undefined && type !== expectedType) return null
  if (envelopeVersion(record.ver) !== BRENVO_CUSTOM_MESSAGE_VERSION) return null
  return { type, ver: BRENVO_CUSTOM_MESSAGE_VERSION, data: asRecord(record.data) }
}

/** The JSON text of one of our custom messages: {type, ver 1, data}. */
export function envelopeText(type: string, data: AnyRecord): string {
  return JSON.stringify({ type, ver: BRENVO_CUSTOM_MESSAGE_VERSION, data })
}

// ---- User card ----

export interface UserCardProviderInput {
  imUserId?: string
  providerNo?: string
  skillText?: string
  rating?: string | number
  completedOrderCount?: number
}

export interface UserCardInput {
  userId: string
  nickname: string
  avatar?: string
  bio?: string
  provider?: UserCardProviderInput | null
}

export interface UserCardPayload {
  userId: string
  nickname: string
  avatar: string
  bio?: string
  provider?: boolean
  imUserId?: string
  providerNo?: string
  skillText?: string
  rating?: string
  completedOrderCount?: number
}

export function buildBrenvoUserCardData(input: UserCardInput): string {
  const data: AnyRecord = {
    userId: textOf(input.userId),
    nickname: String(input.nickname ?? ''),
    avatar: String(input.avatar ?? ''),
  }
  if (input.bio) data.bio = input.bio
  const provider = input.provider
  if (provider) {
    data.provider = true
    if (textOf(provider.imUserId)) data.imUserId = textOf(provider.imUserId)
    if (textOf(provider.providerNo)) data.providerNo = textOf(provider.providerNo)
    if (textOf(provider.skillText)) data.skillText = textOf(provider.skillText)
    if (textOf(provider.rating)) data.rating = textOf(provider.rating)
    const count = Number(provider.completedOrderCount)
    if (Number.isFinite(count) && count > 0) data.completedOrderCount = count
  }
  return envelopeText(BRENVO_USER_CARD_MESSAGE_TYPE, data)
}

export function parseBrenvoUserCardData(text: unknown): UserCardPayload | null {
  const envelope = readBrenvoEnvelope(text, BRENVO_USER_CARD_MESSAGE_TYPE)
  if (!envelope) return null
  const d = envelope.data
  const userId = firstText(d, ['userId', 'userID'])
  const nickname = firstText(d, ['nickname', 'nickName', 'nick'])
  if (!userId && !nickname) return null
  const card: UserCardPayload = { userId, nickname, avatar: firstText(d, ['avatar']) }
  const bio = firstText(d, ['bio'])
  if (bio) card.bio = bio
  if (toBoolean(d.provider)) {
    card.provider = true
    for (const key of ['imUserId', 'providerNo', 'skillText', 'rating'] as const) {
      const v = firstText(d, [key])
      if (v) card[key] = v
    }
    const count = Number(d.completedOrderCount)
    if (Number.isFinite(count) && count > 0) card.completedOrderCount = count
  }
  return card
}

// ---- Sticker ----

export type StickerSource = 'default' | 'favorite' | 'store'
const STICKER_SOURCES: ReadonlySet<string> = new Set(['default', 'favorite', 'store'])

export interface StickerPayload {
  source: StickerSource
  localKey?: string
  packId?: string
  assetId: string
  url: string
  hash: string
}

export interface StickerInput {
  source: StickerSource
  localKey?: string
  packId?: string | number
  assetId: string | number
  url?: string
  hash?: string
}

const UNQUOTE_IDS = /"(packId|assetId)":"(\d+)"/g
const REQUOTE_IDS = /"(packId|assetId)"(\s*):(\s*)(\d+)(?=\s*[,}\]])/g

// The display rules requote the same data text several times in a row: the last answer is kept.
let lastRequoted = { text: '', value: '' }

/** Bare digit ids are put back in quotes before parsing, so that long ids keep every digit. */
export function requoteStickerIds(text: string): string {
  if (!text.includes('Id')) return text
  if (lastRequoted.text === text) return lastRequoted.value
  const value = text.replace(REQUOTE_IDS, '"$1"$2:$3"$4"')
  lastRequoted = { text, value }
  return value
}

export function buildBrenvoStickerData(input: StickerInput): string {
  const data: AnyRecord = { source: input.source }
  if (textOf(input.localKey)) data.localKey = textOf(input.localKey)
  if (textOf(input.packId)) data.packId = textOf(input.packId)
  data.assetId = textOf(input.assetId)
  data.url = textOf(input.url)
  data.hash = textOf(input.hash)
  return envelopeText(BRENVO_STICKER_MESSAGE_TYPE, data).replace(UNQUOTE_IDS, '"$1":$2')
}

function stickerFrom(d: AnyRecord): StickerPayload | null {
  const source = firstText(d, ['source'])
  if (!STICKER_SOURCES.has(source)) return null
  const sticker: StickerPayload = {
    source: source as StickerSource,
    assetId: firstText(d, ['assetId', 'asset_id']),
    url: firstText(d, ['url']),
    hash: firstText(d, ['hash']),
  }
  const localKey = firstText(d, ['localKey', 'local_key'])
  if (localKey) sticker.localKey = localKey
  const packId = firstText(d, ['packId', 'pack_id'])
  if (packId) sticker.packId = packId
  return sticker
}

export function parseBrenvoStickerData(text: unknown): StickerPayload | null {
  const envelope = readBrenvoEnvelope(text, BRENVO_STICKER_MESSAGE_TYPE)
  return envelope ? stickerFrom(envelope.data) : null
}

// ---- Mini program ----

export interface MiniProgramPayload {
  title: string
  icon: string
  description: string
  entryType: 'web' | 'app'
  url?: string
  appId?: string
  extra?: Record<string, string>
}

export interface MiniProgramInput {
  title: string
  icon: string
  description: string
  entryType: 'web' | 'app'
  url?: string
  appId?: string
  extra?: Record<string, unknown>
}

function extraMap(value: unknown): Record<string, string> | undefined {
  if (!isRecord(value)) return undefined
  const out: Record<string, string> = {}
  for (const [k, v] of Object.entries(value)) {
    const key = k.trim()
    const text = textOf(v)
    if (key && text) out[key] = text
  }
  return Object.keys(out).length ? out : undefined
}

export function buildBrenvoMiniProgramData(input: MiniProgramInput): string {
  const data: AnyRecord = {
    title: textOf(input.title),
    icon: textOf(input.icon),
    description: textOf(input.description),
    entryType: input.entryType === 'app' ? 'app' : 'web',
  }
  if (textOf(input.url)) data.url = textOf(input.url)
  if (textOf(input.appId)) data.appId = textOf(input.appId)
  const extra = extraMap(input.extra)
  if (extra) data.extra = extra
  return envelopeText(BRENVO_MINI_PROGRAM_MESSAGE_TYPE, data)
}

export function parseBrenvoMiniProgramData(text: unknown): MiniProgramPayload | null {
  const envelope = readBrenvoEnvelope(text, BRENVO_MINI_PROGRAM_MESSAGE_TYPE)
  if (!envelope) return null
  const d = envelope.data
  const entryType = firstText(d, ['entryType']).toLowerCase() === 'app' ? 'app' : 'web'
  const url = firstText(d, ['url'])
  const appId = firstText(d, ['appId'])
  if (entryType === 'web' && !url) return null
  if (entryType === 'app' && !appId) return null
  const mini: MiniProgramPayload = {
    title: firstText(d, ['title']),
    icon: firstText(d, ['icon']),
    description: firstText(d, ['description']),
    entryType,
  }
  if (url) mini.url = url
  if (appId) mini.appId = appId
  const extra = extraMap(d.extra)
  if (extra) mini.extra = extra
  return mini
}

// ---- Typing status (the vendor's convention, not an envelope) ----

export function buildTypingStatusData(input: { isTyping: boolean }): string {
  return JSON.stringify({
    businessID: TYPING_STATUS_BUSINESS_ID,
    typingStatus: input.isTyping ? 1 : 0,
    userAction: 14,
    version: 0,
    actionParam: input.isTyping ? 'EIMAMSG_InputStatus_Ing' : 'EIMAMSG_InputStatus_End',
  })
}

export function isTypingStatusCustomData(text: unknown): boolean {
  if (typeof text !== 'string' || !text.includes(TYPING_STATUS_BUSINESS_ID)) return false
  const t = text.trim()
  try {
    const parsed: unknown = JSON.parse(t)
    return isRecord(parsed) && parsed.businessID === TYPING_STATUS_BUSINESS_ID
  } catch {
    return true
  }
}

// ---- Wallet messages and the red-packet seal ----

export interface RedPacketSeal {
  type: 'default' | 'text' | 'sticker' | 'avatar'
  text: string
  sticker?: StickerPayload
  avatarUrl: string
}

export const DEFAULT_RED_PACKET_SEAL: Readonly<RedPacketSeal> = Object.freeze({
  type: 'default',
  text: '福',
  avatarUrl: '',
})

function firstChar(text: string): string {
  const first = Array.from(text)[0]
  return first ?? ''
}

export function parseRedPacketSeal(payload: unknown): RedPacketSeal {
  const d = isRecord(payload) ? payload : (parseJsonRecord(payload) ?? {})
  const type = firstText(d, ['sealType', 'seal_type']) || 'default'
  if (type === 'text') {
    return { type: 'text', text: firstChar(firstText(d, ['sealText', 'seal_text'])) || '福', avatarUrl: '' }
  }
  if (type === 'sticker') {
    const raw = d.sealSticker ?? d.seal_sticker ?? d.sealStickerJson ?? d.seal_sticker_json
    const record = isRecord(raw) ? raw : typeof raw === 'string' ? parseJsonRecord(requoteStickerIds(raw)) : null
    const sticker = record ? stickerFrom(record) : null
    if (sticker) return { type: 'sticker', text: '福', sticker, avatarUrl: '' }
  }
  if (type === 'avatar') {
    const url = firstText(d, ['sealAvatarUrl', 'seal_avatar_url'])
    if (url) return { type: 'avatar', text: '福', avatarUrl: url }
  }
  return { ...DEFAULT_RED_PACKET_SEAL }
}

export function resolveRedPacketSealDisplayText(seal: RedPacketSeal | null | undefined): string {
  if (seal && seal.type === 'text') return firstChar(seal.text) || '福'
  return '福'
}

function walletText(record: AnyRecord, loginUserId: string): string | null {
  const type = textOf(record.type)
  const d = isRecord(record.data) ? record.data : record
  if (type === 'bv_red_packet') {
    const greeting = firstText(d, ['greeting'])
    return greeting ? `[红包] ${greeting}` : '[红包]'
  }
  if (type === 'bv_transfer') {
    const remark = firstText(d, ['remark'])
    return `[转账] ${formatCents(intCents(d.amountCents))} 金豆${remark ? ` · ${remark}` : ''}`
  }
  if (type === 'bv_wallet_tip') {
    const owner = firstText(d, ['ownerNickname']) || '好友'
    const actor = firstText(d, ['actorNickname']) || '好友'
    const me = loginUserId.trim()
    const meIsOwner = me !== '' && firstText(d, ['ownerImUserId']) === me
    const meIsActor = me !== '' && firstText(d, ['actorImUserId']) === me
    switch (firstText(d, ['tipKind'])) {
      case 'red_packet_claimed':
        if (meIsOwner) return `${actor} 领取了你的红包`
        if (meIsActor) return `你领取了${owner}的红包`
        return `${actor} 领取了${owner}的红包`
      case 'transfer_accepted':
        return meIsActor ? '你已收款' : `${actor} 已收款`
      case 'transfer_rejected':
        return meIsActor ? '你已退回' : `${actor} 已退回`
      default:
        return '钱包消息'
    }
  }
  return null
}

// ---- Calls of the vendor's calling kit ----

const CALL_LABELS: Record<number, string> = { 1: '[语音通话]', 2: '[视频通话]' }
const callLabel = (type: number) => CALL_LABELS[type] ?? '[通话]'

function intOf(value: unknown): number {
  const n = typeof value === 'string' ? Number.parseInt(value, 10) : Number(value)
  return Number.isFinite(n) ? Math.trunc(n) : 0
}

function innerRecord(outer: AnyRecord): AnyRecord | null {
  return isRecord(outer.data) ? outer.data : parseJsonRecord(outer.data)
}

function businessIdOf(record: AnyRecord): string {
  return firstText(record, ['businessID', 'businessId'])
}

/**
 * The summary of a call record, "" for call signalling that shows nothing, or null when the data is
 * no call record at all.
 */
export function resolveCallSummary(dataText: string, message: AnyRecord = {}, source: AnyRecord = {}): string | null {
  const outer = parseJsonRecord(dataText)
  if (!outer) return null
  const inner = innerRecord(outer)
  const business = inner ? businessIdOf(inner) : ''
  const callKit = business === 'av_call' || business === 'rtc_call'
  // Signalling of the calling kit (invitation, answer, hang-up) also carries businessID 1; it is
  // read by its inner call record below so that only the end of a call is shown, once.
  if (businessIdOf(outer) === '1' && !callKit) {
    const media = isRecord(outer.data) ? outer.data : outer
    return callLabel(intOf(media.mediaType ?? media.callMediaType ?? media.callType ?? media.type))
  }
  if (!inner || !callKit) return null
  const excluded = (r: AnyRecord) => toBoolean(r.isExcludedFromLastMessage) && toBoolean(r.isExcludedFromUnreadCount)
  if (excluded(message) || excluded(source)) return ''
  const action = intOf(outer.actionType)
  const callEnd = intOf(inner.call_end)
  const inGroup = firstText(outer, ['groupID']) !== ''
  const ending = inGroup
    ? action === 1 && !('call_end' in inner)
    : (action === 1 && callEnd > 0) || action === 2 || action === 4 || action === 5
  if (!ending) return ''
  let media = intOf(inner.call_type)
  if (media === 0) {
    const cmd = textOf(asRecord(inner.data).cmd)
    if (cmd === 'audioCall' || cmd === 'switchToAudio') media = 1
    else if (cmd === 'videoCall') media = 2
  }
  return callLabel(media)
}

const SIGNAL_KEYS = new Set(['inviteid', 'invite_id', 'actiontype', 'call_end', 'call_type', 'tsignaling'])
const SIGNAL_WORDS = new Set([
  'tsignaling', 'av_call', 'rtc_call', 'call_end', 'line_busy', 'audiocall', 'videocall', 'switchtoaudio', 'hangup',
])

function hasSignalKeys(record: AnyRecord | null): boolean {
  if (!record) return false
  for (const [key, value] of Object.entries(record)) {
    const k = key.toLowerCase()
    if (SIGNAL_KEYS.has(k)) return true
    if (k === 'businessid') {
      const v = textOf(value).toLowerCase()
      if (v === '1' || v === 'av_call' || v === 'rtc_call') return true
    }
    if (k === 'cmd' && SIGNAL_WORDS.has(textOf(value).toLowerCase())) return true
  }
  return false
}

/**
 * Calling-kit signalling (invitations, answers, hang-ups) that never becomes a message. Decided on
 * parsed keys: the program's own envelopes and cards may mention "hangup" or "videocall" in their
 * texts and must stay messages.
 */
export function isCallSignallingPayload(dataText: string, cloudCustomData = ''): boolean {
  if (readBrenvoEnvelope(dataText)) return false
  const outer = parseJsonRecord(dataText)
  if (outer) {
    if (typeof outer.type === 'string' && outer.type.startsWith('bv_')) return false
    if (hasSignalKeys(outer)) return true
    const inner = innerRecord(outer)
    if (hasSignalKeys(inner) || hasSignalKeys(inner && isRecord(inner.data) ? inner.data : null)) return true
  } else {
    const word = dataText.trim().toLowerCase()
    if (SIGNAL_WORDS.has(word)) return true
  }
  return hasSignalKeys(parseJsonRecord(cloudCustomData))
}

// ---- Group-created tips ----

function groupCreatedText(dataText: string): string | null {
  if (dataText === 'group_create') return '群聊创建成功！'
  const record = parseJsonRecord(dataText)
  if (!record || businessIdOf(record) !== 'group_create') return null
  const operator = firstText(record, ['opUser', 'operator', 'nickName', 'nick', 'name'])
  const content = firstText(record, ['content', 'text', 'description'])
  return sanitizePreviewText(`${operator}${content}`) || '群聊创建成功！'
}

// ---- Display of a custom element ----

/** Business texts (group notices, business cards) are read by the wallet and order areas. */
export type BusinessTextResolver = (dataText: string) => string | null
let businessTextResolver: BusinessTextResolver | null = null
export function setBusinessTextResolver(resolver: BusinessTextResolver | null): void {
  businessTextResolver = resolver
}

export interface CustomDisplayInput {
  data: string
  description?: string
  extension?: string
  message?: AnyRecord
  source?: AnyRecord
  loginUserId?: string
}

export interface CustomDisplay {
  previewText: string
  text: string
  excludeFromHistory: boolean
  sticker: StickerPayload | null
  userCard: UserCardPayload | null
  miniProgram: MiniProgramPayload | null
}

function display(text: string, extra: Partial<CustomDisplay> = {}): CustomDisplay {
  return { previewText: text, text, excludeFromHistory: false, sticker: null, userCard: null, miniProgram: null, ...extra }
}

const STICKERISH = /sticker|emoji|emoticon/i

function genericRecordText(record: AnyRecord): string | null {
  const type = textOf(record.type)
  const d = isRecord(record.data) ? record.data : record
  if (type === BRENVO_USER_CARD_MESSAGE_TYPE) {
    const name = firstText(d, ['nickname', 'nickName', 'nick', 'name', 'userId', 'userID', 'uid'])
    return name ? `[名片] ${name}` : '[名片]'
  }
  if (type === BRENVO_MINI_PROGRAM_MESSAGE_TYPE) {
    const title = firstText(d, ['title', 'name'])
    return title ? `[小程序] · ${title}` : '[小程序]'
  }
  if (type === BRENVO_STICKER_MESSAGE_TYPE) return '[表情]'
  const name = firstText(d, ['nickname', 'nickName', 'nick', 'name']) || firstText(d, ['userId', 'userID', 'uid'])
  if (name) return `[名片] ${name}`
  const title = firstText(d, ['title', 'name'])
  if (title && firstText(d, ['appid', 'appId', 'miniProgramId'])) return `[小程序] · ${title}`
  const kind = firstText(d, ['businessID', 'businessId', 'type'])
  if (kind && STICKERISH.test(kind)) return '[表情]'
  return null
}

export function resolveCustomMessageDisplay(input: CustomDisplayInput): CustomDisplay {
  const data = typeof input.data === 'string' ? input.data.trim() : ''
  const description = sanitizePreviewText(input.description ?? '')
  const extension = sanitizePreviewText(input.extension ?? '')
  const message = input.message ?? {}
  const source = input.source ?? message
  const cloud = textOf(message.cloudCustomData) || textOf(source.cloudCustomData)

  const call = resolveCallSummary(data, message, source)
  if (call !== null) return display(call, { excludeFromHistory: call === '' })
  if (isCallSignallingPayload(data, cloud)) return display('', { excludeFromHistory: true })

  const business = businessTextResolver?.(data)
  if (business) return display(business)

  const userCard = parseBrenvoUserCardData(data)
  if (userCard) {
    const name = userCard.nickname || userCard.userId
    return display(name ? `[名片] ${name}` : '[名片]', { userCard })
  }
  const miniProgram = parseBrenvoMiniProgramData(data)
  if (miniProgram) {
    return display(miniProgram.title ? `[小程序] · ${miniProgram.title}` : '[小程序]', { miniProgram })
  }
  const record = parseJsonRecord(requoteStickerIds(data))
  const wallet = record ? walletText(record, input.loginUserId ?? '') : null
  if (wallet) return display(wallet)
  const sticker = parseBrenvoStickerData(data)
  if (sticker) return display('[表情]', { sticker })
  const created = groupCreatedText(data)
  if (created) return display(created)
  if (record) {
    const generic = genericRecordText(record)
    if (generic) return display(generic)
  }
  if (STICKERISH.test(data)) return display('[表情]')
  const note = groupCreatedOrDismissedNote([message.messageForShow, input.description, input.extension])
  if (note) return display(note)
  if (description) return display(description)
  if (extension) return display(extension)
  const cleaned = sanitizePreviewText(data)
  return display(!cleaned || cleaned.startsWith('{') || cleaned.startsWith('[') ? '[自定义消息]' : cleaned)
}

// ---- Custom elements the service writes ----

export interface CustomElementSpec {
  data: string
  description: string
  extension: string
}

export function stickerElement(input: StickerInput): CustomElementSpec {
  return { data: buildBrenvoStickerData(input), description: '[表情]', extension: BRENVO_STICKER_MESSAGE_TYPE }
}

export function userCardElement(input: UserCardInput): CustomElementSpec {
  const name = textOf(input.nickname) || textOf(input.userId) || '名片'
  return {
    data: buildBrenvoUserCardData(input),
    description: `${input.provider ? '[大神卡] ' : '[名片] '}${name}`,
    extension: BRENVO_USER_CARD_MESSAGE_TYPE,
  }
}

export function miniProgramElement(input: MiniProgramInput): CustomElementSpec {
  return {
    data: buildBrenvoMiniProgramData(input),
    description: `[小程序] ${textOf(input.title) || '小程序'}`,
    extension: BRENVO_MINI_PROGRAM_MESSAGE_TYPE,
  }
}

export function typingElement(isTyping: boolean): CustomElementSpec {
  return { data: buildTypingStatusData({ isTyping }), description: '', extension: '' }
}

// ---- Realtime signals ----

export interface RealtimeSignal extends AnyRecord {
  schema: string
}

/** The signal in a custom element's data, or null when it carries no known schema. */
export function parseRealtimeSignal(dataText: unknown): RealtimeSignal | null {
  if (typeof dataText !== 'string' || !dataText.includes('"schema"')) return null
  const record = parseJsonRecord(dataText)
  if (!record || typeof record.schema !== 'string' || !REALTIME_SIGNAL_SCHEMAS.has(record.schema)) return null
  return record as RealtimeSignal
}
