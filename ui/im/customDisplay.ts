// How a custom element is displayed: our own messages (cards, stickers, mini programs), wallet
// messages and the red-packet seal, calls of the vendor's calling kit, group-created tips, business
// texts the areas resolve, and a generic reading of anything else. Everything here is pure and never
// throws.

import { type AnyRecord, asRecord, firstText, isRecord, parseJsonRecord, textOf, toBoolean } from './fields'
import { groupCreatedOrDismissedNote, sanitizePreviewText } from './textRules'
import { formatCents, intCents } from '@/core/money'
import {
  BRENVO_USER_CARD_MESSAGE_TYPE,
  BRENVO_STICKER_MESSAGE_TYPE,
  BRENVO_MINI_PROGRAM_MESSAGE_TYPE,
  readBrenvoEnvelope,
  type UserCardPayload,
  parseBrenvoUserCardData,
  type StickerPayload,
  requoteStickerIds,
  parseBrenvoStickerData,
  type MiniProgramPayload,
  parseBrenvoMiniProgramData,
  businessTextOf,
  stickerFrom,
} from './customMessage'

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

  const business = businessTextOf(data)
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
