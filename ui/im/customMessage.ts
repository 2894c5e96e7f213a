// The program's own chat messages: a JSON envelope {type, ver, data} in the data of a custom
// element, its payloads, the vendor's typing convention, the elements the service writes and the
// realtime signals. How any custom element is displayed is customDisplay's. Everything here is pure
// and never throws, except the resolver of business texts the areas put in place.

import { type AnyRecord, asRecord, firstText, isRecord, parseJsonRecord, textOf, toBoolean } from './fields'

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

/** A sticker from the fields of a record (a sticker message's data, a red packet's seal). */
export function stickerFrom(d: AnyRecord): StickerPayload | null {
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

/** What a sender gives: the card's fields, with extra values of any kind (sent as text). */
export interface MiniProgramInput extends Omit<MiniProgramPayload, 'extra'> {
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

// ---- Business texts ----

/** Business texts (group notices, business cards) are read by the wallet and order areas. */
export type BusinessTextResolver = (dataText: string) => string | null
let businessTextResolver: BusinessTextResolver | null = null
export function setBusinessTextResolver(resolver: BusinessTextResolver | null): void {
  businessTextResolver = resolver
}

/** The business text of a custom element's data, when the areas know its kind. */
export function businessTextOf(dataText: string): string | null {
  return businessTextResolver?.(dataText) ?? null
}
