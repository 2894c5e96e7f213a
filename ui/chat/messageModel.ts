// The vocabulary of the message view: which display kind a message has, what its custom payload
// says, where the links of a text are, and how sizes, durations and times read. Pure functions over
// `ChatMessage`; nothing here talks to the network, and nothing throws.

import * as linkify from 'linkifyjs'
import { AppConfig } from '../core/runtimeConfig'
import { splitDefaultEmojiText, isRecord, parseJsonRecord, parseRedPacketSeal, type DefaultEmojiRun, type AnyRecord, type ChatMessage, type RedPacketSeal } from '@/im'
import { formatBeanCents, intCents } from '@/core/money'
import { type BusinessCard, GROUP_DISMISSED_EVENT, parseBrenvoBusinessCard, parseGroupNotice } from '@/wallet'
import { emojiAssetCache } from './emoji/emojiAssetCache'
import { decimalText } from '@/core/decimalText'

export type MessageDisplayKind =
  | 'system'
  | 'image'
  | 'video'
  | 'audio'
  | 'file'
  | 'relay'
  | 'sticker'
  | 'user-card'
  | 'mini-program'
  | 'business-card'
  | 'wallet-app-guide'
  | 'text'
  | 'custom-fallback'

export interface RichTextSegment {
  type: 'text' | 'link'
  text: string
  highlighted: boolean
  href?: string
  linkKind?: LinkKind
}

export type LinkKind = 'url' | 'email' | 'phone'

export interface DetectedLink {
  start: number
  end: number
  value: string
  href: string
  kind: LinkKind
}

export interface LinkCard {
  href: string
  host: string
  title: string
  description: string
  favicon: string
}

/** The fields the rules read; the stand-in and tests may hand partial records. */
export type MessageLike = Partial<ChatMessage>

function text(value: unknown): string {
  return typeof value === 'string' ? value : value === null || value === undefined ? '' : String(value)
}

function trimmed(value: unknown): string {
  return text(value).trim()
}

// ---- Custom payload ----

interface Payload {
  type: string
  data: AnyRecord
}

function payloadOf(message: MessageLike): Payload | null {
  const raw = trimmed(message.customData)
  if (!raw.startsWith('{')) return null
  const parsed = parseJsonRecord(raw)
  if (!parsed) return null
  const data = isRecord(parsed.data) ? parsed.data : parsed
  return { type: trimmed(parsed.type).toLowerCase(), data }
}

function isCustom(message: MessageLike): boolean {
  return message.type === 'TIMCustomElem'
}

// ---- Business cards and group notices ----

const cardMemo = new WeakMap<object, BusinessCard | null>()

export function businessCardOf(message: MessageLike): BusinessCard | null {
  if (!message || !isCustom(message)) return null
  if (cardMemo.has(message)) return cardMemo.get(message) ?? null
  let card: BusinessCard | null = null
  try {
    card = parseBrenvoBusinessCard(text(message.customData))
  } catch {
    card = null
  }
  cardMemo.set(message, card)
  return card
}

export function isGroupNoticeMessage(message: MessageLike): boolean {
  return isCustom(message) && parseGroupNotice(text(message.customData)) !== null
}

export function isGroupDismissedNotice(message: MessageLike): boolean {
  if (!isCustom(message)) return false
  return parseGroupNotice(text(message.customData))?.event === GROUP_DISMISSED_EVENT
}

export function groupTipKind(message: MessageLike): 'tip' | 'notice' | 'none' {
  if (message.type === 'TIMGroupTipElem') return 'tip'
  if (message.type === 'TIMGroupSystemNoticeElem') return 'notice'
  return 'none'
}

// ---- Wallet messages ----

const RED_PACKET_TYPES = new Set(['bv_red_packet', 'red_packet', 'redpacket', 'hongbao'])

export function isRedPacketMessage(message: MessageLike): boolean {
  if (!isCustom(message)) return false
  const payload = payloadOf(message)
  if (payload && RED_PACKET_TYPES.has(payload.type)) return true
  const raw = trimmed(message.customData).toLowerCase()
  if (!raw) return false
  return ['red_packet', 'redpacket', 'hongbao', '红包'].some((word) => raw.includes(word))
}

export function isTransferMessage(message: MessageLike): boolean {
  if (!isCustom(message)) return false
  const payload = payloadOf(message)
  if (payload && (payload.type === 'bv_transfer' || payload.type === 'transfer')) return true
  const raw = trimmed(message.customData).toLowerCase()
  return raw.includes('bv_transfer') || raw.includes('"transfer"')
}

export function isWalletTipMessage(message: MessageLike): boolean {
  return isCustom(message) && payloadOf(message)?.type === 'bv_wallet_tip'
}

export function isWalletAppMessage(message: MessageLike): boolean {
  return isRedPacketMessage(message) || isTransferMessage(message)
}

export function isWalletOrGiftMessage(message: MessageLike): boolean {
  return isWalletAppMessage(message) || isWalletTipMessage(message) || businessCardOf(message)?.kind === 'gift'
}

// ---- Other custom payloads ----

const GROUP_LIFECYCLE = /(群聊|群组|社群).*(创建|解散)|(创建群组|创建社群|解散群聊|解散群组|解散社群)/

export function isGroupLifecycleTip(message: MessageLike): boolean {
  if (!isCustom(message)) return false
  if (trimmed(message.customData) === 'group_create') return true
  return GROUP_LIFECYCLE.test(`${trimmed(message.previewText)} ${trimmed(message.text)}`)
}

const VOTE_TYPE = /"type"\s*:\s*"(bv_)?(vote|poll)"/
const VOTE_KEY = /"(voteid|pollid|vote_id|poll_id)"\s*:/

export function isVoteMessage(message: MessageLike): boolean {
  if (!isCustom(message)) return false
  const raw = trimmed(message.customData).toLowerCase()
  if (!raw) return false
  return VOTE_TYPE.test(raw) || VOTE_KEY.test(raw) || raw.includes('投票')
}

export function messageTranslatedText(message: MessageLike): string {
  const direct = trimmed(message.translatedText)
  if (direct) return direct
  const sources = [message.localCustomData, (message.sdkMessage as AnyRecord | undefined)?.localCustomData, (message.rawMessage as AnyRecord | undefined)?.localCustomData]
  const local = sources.find((value) => value !== undefined && value !== null && value !== '')
  const parsed = typeof local === 'string' ? parseJsonRecord(local.trim()) : isRecord(local) ? local : null
  return parsed && typeof parsed.translatedText === 'string' ? parsed.translatedText.trim() : ''
}

// ---- Display kind ----

const CALL_RECORD = /^\[(?:语音|视频)?通话\]$/

export function messageDisplayKind(message: MessageLike): MessageDisplayKind {
  if (!message) return 'text'
  const type = text(message.type)
  if (message.isRevoked || isGroupNoticeMessage(message) || type === 'TIMGroupTipElem' || type === 'TIMGroupSystemNoticeElem') return 'system'
  if (type === 'TIMImageElem' && trimmed(message.imageUrl)) return 'image'
  if (type === 'TIMVideoFileElem' && (trimmed(message.videoUrl) || trimmed(message.videoSnapshotUrl))) return 'video'
  if (type === 'TIMSoundElem' && trimmed(message.soundUrl)) return 'audio'
  if (type === 'TIMFileElem' && (trimmed(message.fileName) || trimmed(message.fileUrl))) return 'file'
  if (type === 'TIMRelayElem') return 'relay'
  if (type === 'TIMCustomElem') {
    if (trimmed(message.stickerUrl) || trimmed(message.stickerAssetId) || trimmed(message.stickerLocalKey)) return 'sticker'
    if (message.userCard) return 'user-card'
    if (message.miniProgram) return 'mini-program'
    if (businessCardOf(message)) return 'business-card'
    if (isWalletAppMessage(message)) return 'wallet-app-guide'
    if (CALL_RECORD.test(text(message.text)) || isGroupLifecycleTip(message)) return 'text'
    return 'custom-fallback'
  }
  return 'text'
}

export function isSystemDisplayMessage(message: MessageLike): boolean {
  return messageDisplayKind(message) === 'system'
}

export function messageEmojiSegments(message: MessageLike): DefaultEmojiRun[] {
  return splitDefaultEmojiText(text(message.text) || text(message.previewText))
}

// ---- Highlight and rich text ----

export interface HighlightSegment {
  text: string
  highlighted: boolean
}

export function highlightSegments(source: string, keyword: string): HighlightSegment[] {
  const value = text(source)
  const needle = trimmed(keyword)
  if (!value || !needle) return [{ text: value, highlighted: false }]
  const lowerValue = value.toLowerCase()
  const lowerNeedle = needle.toLowerCase()
  const out: HighlightSegment[] = []
  let from = 0
  for (;;) {
    const at = lowerValue.indexOf(lowerNeedle, from)
    if (at < 0) break
    if (at > from) out.push({ text: value.slice(from, at), highlighted: false })
    out.push({ text: value.slice(at, at + needle.length), highlighted: true })
    from = at + needle.length
  }
  if (from < value.length) out.push({ text: value.slice(from), highlighted: false })
  return out
}

export function richTextSegments(source: string, keyword: string): RichTextSegment[] {
  const value = text(source)
  if (!value) return []
  const out: RichTextSegment[] = []
  let from = 0
  const pushText = (stretch: string): void => {
    if (!stretch) return
    for (const part of highlightSegments(stretch, keyword)) out.push({ type: 'text', text: part.text, highlighted: part.highlighted })
  }
  for (const link of detectLinks(value)) {
    if (link.start < from) continue
    pushText(value.slice(from, link.start))
    out.push({ type: 'link', text: link.value, highlighted: false, href: link.href, linkKind: link.kind })
    from = link.end
  }
  pushText(value.slice(from))
  return out
}

export function messageMatchesKeyword(message: MessageLike, keyword: string): boolean {
  const needle = trimmed(keyword).toLowerCase()
  if (!needle) return false
  const body = trimmed(message.text) ? text(message.text) : text(message.previewText)
  return body.trim().toLowerCase().includes(needle)
}

// ---- Links ----

const URL_IN_TOKEN = /(?:https?:\/\/|www\.)[^\s<>"'，。！？、；：（）()【】[\]{}]+/i
const TRAILING = /[),.!?]+$/
const LABEL = /^[a-z0-9-]+$/i
const TOP_LABEL = /^([a-z]{2,}|xn--[a-z0-9-]{2,})$/i
const PHONE = /(?:\+?\d[\d\s\-()]{6,}\d)/g
const PHONE_WHOLE = /^(?:\+?\d[\d\s\-()]{6,}\d)$/
const DATE_YMD = /^(?:19|20)\d{2}[-/.年](?:0?[1-9]|1[0-2])[-/.月](?:0?[1-9]|[12]\d|3[01])(?:日)?(?:\s+(?:[01]?\d|2[0-3])(?::[0-5]\d){0,2})?$/
const DATE_MDY = /^(?:0?[1-9]|1[0-2])[-/.](?:0?[1-9]|[12]\d|3[01])[-/.](?:19|20)?\d{2}(?:\s+(?:[01]?\d|2[0-3])(?::[0-5]\d){0,2})?$/

function urlHref(candidate: string): string | null {
  const isWww = /^www\./i.test(candidate)
  const href = isWww ? `https://${candidate}` : candidate
  let host: string
  try {
    host = new URL(href).hostname.toLowerCase()
  } catch {
    return null
  }
  if (!host.includes('.')) return null
  const labels = host.split('.')
  if (labels.length < 2 || labels.some((label) => !label || !LABEL.test(label))) return null
  if (isWww && labels.length < 3) return null
  if (!TOP_LABEL.test(labels[labels.length - 1])) return null
  return href
}

interface FoundToken {
  type: string
  value: string
  href: string
  start: number
}

function tokensOf(source: string): FoundToken[] {
  try {
    return linkify.find(source).map((token) => ({ type: token.type, value: token.value, href: token.href, start: token.start }))
  } catch {
    return []
  }
}

// A bubble asks for the links of its text several times (the pieces, the first link, the whole-link
// test) and again each time a scrolled list mounts it; the tokenizer pass is kept per text for the
// most recent texts. The answers are frozen because they are shared.
const LINK_CACHE_LIMIT = 2000
const linkCache = new Map<string, readonly DetectedLink[]>()

export function detectLinks(source: string): readonly DetectedLink[] {
  const value = text(source)
  if (!value.trim()) return []
  const known = linkCache.get(value)
  if (known) return known
  const links = Object.freeze(scanLinks(value).map((link) => Object.freeze(link)))
  if (linkCache.size >= LINK_CACHE_LIMIT) linkCache.delete(linkCache.keys().next().value as string)
  linkCache.set(value, links)
  return links
}

function scanLinks(value: string): DetectedLink[] {
  const links: DetectedLink[] = []
  for (const token of tokensOf(value)) {
    if (token.type === 'url') {
      const match = URL_IN_TOKEN.exec(token.value)
      if (!match) continue
      const cut = match[0].replace(TRAILING, '')
      if (!cut) continue
      const href = urlHref(cut)
      if (!href) continue
      const start = token.start + match.index
      links.push({ start, end: start + cut.length, value: cut, href, kind: 'url' })
    } else {
      const cut = token.value.trim().replace(TRAILING, '')
      if (!cut || !token.href) continue
      links.push({ start: token.start, end: token.start + cut.length, value: cut, href: token.href, kind: token.type === 'email' ? 'email' : 'url' })
    }
  }
  const taken = [...links]
  for (const match of value.matchAll(PHONE)) {
    const candidate = match[0].replace(TRAILING, '')
    if (!PHONE_WHOLE.test(candidate) || DATE_YMD.test(candidate) || DATE_MDY.test(candidate)) continue
    const digits = candidate.replace(/[^\d+]/g, '')
    if (!digits) continue
    const start = match.index
    const end = start + candidate.length
    if (taken.some((link) => start < link.end && link.start < end)) continue
    links.push({ start, end, value: candidate, href: `tel:${digits}`, kind: 'phone' })
  }
  return links.sort((a, b) => a.start - b.start)
}

export function firstUrlInText(source: string): string | null {
  if (!trimmed(source)) return null
  return detectLinks(text(source)).find((link) => link.kind === 'url')?.href ?? null
}

export function wholeTextUrl(source: string): string | null {
  const value = trimmed(source)
  if (!value) return null
  const links = detectLinks(value)
  if (links.length !== 1) return null
  const [link] = links
  return link.kind === 'url' && link.start === 0 && link.end === value.length ? link.href : null
}

function faviconFor(host: string): string {
  const base = AppConfig.faviconServiceUrl.replace(/\/+$/, '')
  if (!base) return ''
  return `${base}/s2/favicons?domain=${encodeURIComponent(host)}&sz=64`
}

function decoded(value: string): string {
  try {
    return decodeURIComponent(value)
  } catch {
    return value
  }
}

export function localLinkCard(href: string): LinkCard | null {
  const value = trimmed(href)
  if (!value) return null
  let url: URL
  try {
    url = new URL(value)
  } catch {
    return null
  }
  const fullHost = url.host
  const host = fullHost.replace(/^www\./i, '')
  const pathAndQuery = decoded(`${url.pathname}${url.search}`).trim()
  return {
    href: url.href,
    host,
    title: host || '网页链接',
    description: pathAndQuery && pathAndQuery !== '/' ? pathAndQuery : host || '点击打开链接',
    favicon: faviconFor(host || fullHost),
  }
}

// ---- Stickers ----

export function stickerDisplayUrl(message: MessageLike, resolved: Record<string, string> | Map<string, string>): string {
  const assetId = trimmed(message.stickerAssetId)
  if (assetId) {
    const local = resolved instanceof Map ? resolved.get(assetId) : resolved?.[assetId]
    if (local) return local
    if (emojiAssetCache.isSupported()) return ''
  }
  return trimmed(message.stickerUrl)
}

// ---- Formatting ----

const pad2 = (value: number): string => String(value).padStart(2, '0')

export function formatClockTime(ms: number): string {
  const date = new Date(Number(ms) || 0)
  return `${pad2(date.getHours())}:${pad2(date.getMinutes())}`
}

export function formatFileSize(bytes: number): string {
  const value = Number(bytes)
  if (!Number.isFinite(value) || value <= 0) return ''
  const KB = 1024
  const MB = KB * 1024
  const GB = MB * 1024
  if (value < KB) return `${Math.floor(value)} B`
  if (value < MB) return `${decimalText(value / KB, value >= 10 * KB ? 0 : 1)} KB`
  if (value < GB) return `${decimalText(value / MB, value >= 10 * MB ? 0 : 1)} MB`
  return `${decimalText(value / GB, 1)} GB`
}

export function formatDurationClock(seconds: number): string {
  const value = Math.max(0, Math.floor(Number(seconds) || 0))
  return `${pad2(Math.floor(value / 60))}:${pad2(value % 60)}`
}

export function fileDisplayName(message: MessageLike): string {
  return trimmed(message.fileName) || trimmed(message.previewText) || '文件'
}

// ---- Relay ----

export function isRelayLike(message: MessageLike): boolean {
  if (message.type === 'TIMRelayElem' || messageDisplayKind(message) === 'relay') return true
  const preview = trimmed(message.previewText !== undefined ? message.previewText : message.text)
  return preview === '[聊天记录]' || preview === '聊天记录' || preview.includes('合并转发')
}

export function relayTitle(message: MessageLike): string {
  const isPlain = (value: string): boolean => !value || value === '[聊天记录]' || value === '聊天记录'
  const body = trimmed(message.text)
  if (!isPlain(body)) return body
  const preview = trimmed(message.previewText)
  if (!isPlain(preview)) return preview
  return '聊天记录'
}

// ---- Wallet fields ----

function walletPayload(message: MessageLike): Payload | null {
  return isCustom(message) ? payloadOf(message) : null
}

const field = (data: AnyRecord, key: string): string => trimmed(data[key])

/** The list and quote line of a wallet message as the viewer sees it ("" for anything else). */
export function walletMessagePreview(message: MessageLike, viewerId: string): string {
  const payload = walletPayload(message)
  if (!payload) return ''
  const data = payload.data
  const viewer = trimmed(viewerId)
  switch (payload.type) {
    case 'bv_red_packet': {
      const greeting = field(data, 'greeting')
      return greeting ? `[红包] ${greeting}` : '[红包]'
    }
    case 'bv_transfer': {
      const amount = formatBeanCents(intCents(data.amountCents))
      const remark = field(data, 'remark')
      return remark ? `[转账] ${amount} · ${remark}` : `[转账] ${amount}`
    }
    case 'bv_wallet_tip': {
      const kind = field(data, 'tipKind').toLowerCase()
      const ownerId = field(data, 'ownerImUserId')
      const actorId = field(data, 'actorImUserId')
      const owner = trimmed(data.ownerNickname ?? ownerId) || '好友'
      const actor = trimmed(data.actorNickname ?? actorId) || '好友'
      const isOwner = Boolean(viewer) && viewer === ownerId
      const isActor = Boolean(viewer) && viewer === actorId
      if (kind === 'red_packet_claimed') return isOwner ? `${actor} 领取了你的红包` : isActor ? `你领取了${owner}的红包` : `${actor} 领取了${owner}的红包`
      if (kind === 'transfer_accepted') return isActor ? '你已收款' : `${actor} 已收款`
      if (kind === 'transfer_rejected') return isActor ? '你已退回' : `${actor} 已退回`
      return '钱包消息'
    }
    default:
      return ''
  }
}

export function redPacketGreeting(message: MessageLike): string {
  const greeting = field(walletPayload(message)?.data ?? {}, 'greeting')
  if (greeting) return greeting
  const preview = trimmed(message.previewText !== undefined ? message.previewText : message.text)
  return preview || '恭喜发财，大吉大利'
}

export function redPacketStatusLabel(message: MessageLike): string {
  const status = (field(walletPayload(message)?.data ?? {}, 'status') || 'pending').toLowerCase()
  if (status === 'finished') return '红包已领完'
  if (status === 'expired' || status === 'refunded') return '红包已过期'
  return '领取红包'
}

export function walletAmountCents(message: MessageLike): number {
  const data = walletPayload(message)?.data ?? {}
  const value = intCents(data.amountCents ?? data.amount ?? 0)
  return value > 0 ? value : 0
}

export function transferRemark(message: MessageLike): string {
  return field(walletPayload(message)?.data ?? {}, 'remark')
}

export function transferStatusLabel(message: MessageLike): string {
  const status = (field(walletPayload(message)?.data ?? {}, 'status') || 'pending').toLowerCase()
  if (status === 'accepted') return '已收款'
  if (status === 'rejected' || status === 'expired' || status === 'refunded') return '已退回'
  return '待确认收款'
}

// ---- Red-packet seal ----

/** The seal drawn on a red packet, from the packet's payload (the default seal for anything else). */
export function redPacketSealOf(message: MessageLike): RedPacketSeal {
  return parseRedPacketSeal(walletPayload(message)?.data ?? {})
}
