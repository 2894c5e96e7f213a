// Reading provider records from the server's answers, and the small rules the cards, the profile and
// the favourites share: covers, badges, service types, rank ribbons, the accept badge and the response
// time text.
import { asObject, bool, int, nullableInt, objects, serverTime, strings, text, upper } from '@/core/envelope'
import { decimalText } from '@/core/decimalText'
import { yuanCents } from '@/core/money'
import type {
  FavoriteProvider,
  FilterBadge,
  OrderPolicy,
  ProviderBadge,
  ProviderListDisplay,
  ProviderPackage,
  ProviderReview,
  PublicProvider,
  RankCredential,
  RankEntry,
} from './types'

type Plain = Record<string, unknown>

// ---- Covers ----

export interface ProviderCoverPreset {
  id: string
  name: string
  /** The id under which the server stores the same picture; kept as text (19 digits exceed a double). */
  storageId: string
}

export const PROVIDER_COVER_PRESETS: readonly ProviderCoverPreset[] = Object.freeze([
  { id: 'default', name: '默认', storageId: '' },
  { id: 'neon', name: '霓虹', storageId: '2064607111729684481' },
  { id: 'sakura', name: '樱庭', storageId: '2064607142125805570' },
  { id: 'arena', name: '赛场', storageId: '2064607143199547393' },
  { id: 'starrail', name: '星轨', storageId: '2064607143388291074' },
  { id: 'cyber', name: '电路', storageId: '2064607143606394882' },
  { id: 'snow', name: '雪峰', storageId: '2064607144009048066' },
  { id: 'ocean', name: '深海', storageId: '2064607144537530370' },
  { id: 'rain', name: '夜雨', storageId: '2064607145267339265' },
  { id: 'pixel', name: '像素', storageId: '2064607146122977281' },
  { id: 'gold', name: '金殿', storageId: '2064607146458521602' },
])

export function presetCoverUrl(id: string): string {
  return `/provider_covers/${id}.svg`
}

/** A preset other than "default" wins, then a cover URL, then the preset stored under the storage id. */
export function resolveProviderCover(presetId: unknown, coverUrl: unknown, storageId: unknown): string {
  const preset = text(presetId)
  if (preset && preset !== 'default' && PROVIDER_COVER_PRESETS.some((entry) => entry.id === preset)) return presetCoverUrl(preset)
  const url = text(coverUrl)
  if (url) return url
  const stored = text(storageId)
  const match = stored ? PROVIDER_COVER_PRESETS.find((entry) => entry.storageId === stored) : undefined
  return presetCoverUrl(match?.id ?? 'default')
}

// ---- Pictures and colours from the server ----

/** Only http(s) pictures (and the app's own root-relative covers) reach an img element. */
export function safePictureUrl(value: unknown): string {
  const url = text(value)
  if (!url) return ''
  if (url.startsWith('/') && !url.startsWith('//')) return url
  return /^https?:\/\//i.test(url) ? url : ''
}

const HEX6 = /^[0-9a-f]{6}$/i
const HEX8 = /^[0-9a-f]{8}$/i

/**
 * A server colour as "#rrggbb", or "" for anything else (so only a plain colour ever reaches a style):
 * one leading "#" and then one "0x" are dropped; eight digits carry the alpha first, which is left out.
 */
export function normalizeHexColor(value: unknown): string {
  let color = text(value)
  if (color.startsWith('#')) color = color.slice(1)
  if (color.toLowerCase().startsWith('0x')) color = color.slice(2)
  if (HEX6.test(color)) return `#${color}`
  if (HEX8.test(color)) return `#${color.slice(2)}`
  return ''
}

// ---- Readers ----

function nullableDecimal(value: unknown): number | null {
  if (typeof value === 'number') return Number.isFinite(value) ? value : null
  if (typeof value !== 'string' || !value.trim()) return null
  const parsed = Number(value.trim())
  return Number.isFinite(parsed) ? parsed : null
}

function readPackage(item: Plain): ProviderPackage {
  return {
    packageTemplateId: text(item.packageTemplateId),
    authorizationId: text(item.authorizationId),
    packageName: text(item.packageName),
    description: text(item.description),
    priceCents: yuanCents(item.price),
    durationMinutes: int(item.durationMinutes),
    serviceSpec: text(item.serviceSpec),
    gameId: text(item.gameId),
    serviceType: upper(item.serviceType),
    groupId: text(item.groupId),
    groupName: text(item.groupName),
    zoneIds: strings(item.zoneIds),
  }
}

function readCredential(item: Plain): RankCredential {
  return { gameId: text(item.gameId), serviceType: upper(item.serviceType), rankCode: text(item.rankCode), rankLabel: text(item.rankLabel) }
}

function readBadge(item: Plain): ProviderBadge {
  return {
    code: text(item.badgeCode).toLowerCase(),
    badgeName: text(item.badgeName),
    iconUrl: safePictureUrl(item.iconUrl),
    credentialLabel: text(item.credentialLabel),
    userSummary: text(item.userSummary),
    userDescription: text(item.userDescription),
    obtainDescription: text(item.obtainDescription),
    worn: item.worn === true,
    rankCredentials: objects(item.rankCredentials, readCredential),
  }
}

function mediaOf(shop: Plain): string[] {
  if (Array.isArray(shop.media)) return objects(shop.media, (item) => safePictureUrl(item.url)).filter(Boolean)
  return strings(shop.mediaUrls).map(safePictureUrl).filter(Boolean)
}

/** A provider row; throws when the row has no public user id, so that callers can skip it. */
export function readPublicProvider(row: Plain): PublicProvider {
  const publicUserId = text(row.publicUserId)
  if (!publicUserId) throw new Error('provider row without a public user id')
  const shop = asObject(row.shop) ?? {}
  return {
    publicUserId,
    providerNo: text(row.providerNo),
    primaryGameId: text(row.primaryGameId),
    displayGameIds: strings(row.displayGameIds),
    displayName: text(row.displayName),
    introduction: text(row.introduction),
    skillText: text(row.skillText),
    skillImageUrls: strings(row.skillImageUrls).map(safePictureUrl).filter(Boolean),
    avatarUrl: safePictureUrl(row.avatarUrl),
    gender: upper(row.gender),
    acceptStatus: upper(row.acceptStatus),
    orderFull: bool(row.orderFull),
    completedOrderCount: int(row.completedOrderCount),
    reviewCount: int(row.reviewCount),
    averageRating: nullableDecimal(row.averageRating),
    positiveRate: nullableDecimal(row.positiveRate),
    averageResponseSeconds: nullableInt(row.averageResponseSeconds),
    shopName: text(shop.shopName),
    announcement: text(shop.announcement),
    shopTags: strings(shop.tags),
    shopTagColors: Array.isArray(shop.tagColors) ? shop.tagColors.map((color) => text(color)) : [],
    coverUrl: safePictureUrl(resolveProviderCover(shop.coverAssetId, shop.coverUrl, shop.coverOssId)),
    coverAvatarVerified: bool(shop.coverAvatarVerified),
    mediaUrls: mediaOf(shop),
    packages: objects(row.packages, readPackage),
    badges: objects(row.badges, readBadge),
    favorited: bool(row.favorited),
    imUserId: text(row.imUserId),
  }
}

/** The rows a normaliser accepts; rows it rejects are skipped. */
export function readProviderRows(rows: unknown): PublicProvider[] {
  if (!Array.isArray(rows)) return []
  const out: PublicProvider[] = []
  for (const row of rows) {
    const obj = asObject(row)
    if (!obj) continue
    try {
      out.push(readPublicProvider(obj))
    } catch {
      // A row without its key cannot be opened or favourited: leave it out.
    }
  }
  return out
}

export function readFavoriteProvider(row: Plain): FavoriteProvider {
  const inner = asObject(row.provider)
  let provider: PublicProvider | null = null
  if (inner) {
    try {
      provider = readPublicProvider(inner)
    } catch {
      provider = null
    }
  }
  return {
    id: text(row.id),
    publicUserId: text(row.publicUserId),
    available: row.available === true,
    displayName: text(row.displayName),
    avatarUrl: safePictureUrl(row.avatarUrl),
    unavailableReason: text(row.unavailableReason),
    provider,
  }
}

export function readFilterBadge(row: Plain): FilterBadge {
  return { code: text(row.badgeCode).toLowerCase(), badgeName: text(row.badgeName), iconUrl: safePictureUrl(row.iconUrl) }
}

export const EMPTY_LIST_DISPLAY: Readonly<ProviderListDisplay> = Object.freeze({ certifiedCount: '--', averageRating: '--', completedCount: '--', completionRate: '--' })

export function readListDisplay(raw: unknown): ProviderListDisplay {
  const obj = asObject(raw) ?? {}
  const field = (key: string) => text(obj[key]) || '--'
  return { certifiedCount: field('certifiedCount'), averageRating: field('averageRating'), completedCount: field('completedCount'), completionRate: field('completionRate') }
}

export const DEFAULT_ORDER_POLICY: Readonly<OrderPolicy> = Object.freeze({
  acceptTimeoutHours: 24,
  autoConfirmHours: 72,
  reviewTimeoutDays: 7,
  payTimeoutHours: 24,
  homeSelfService: true,
  hallTimeoutMinutes: 60,
})

export function readOrderPolicy(raw: unknown): OrderPolicy {
  const obj = asObject(raw) ?? {}
  const positive = (key: keyof OrderPolicy) => {
    const value = nullableInt(obj[key])
    return value !== null && value > 0 ? value : (DEFAULT_ORDER_POLICY[key] as number)
  }
  return {
    acceptTimeoutHours: positive('acceptTimeoutHours'),
    autoConfirmHours: positive('autoConfirmHours'),
    reviewTimeoutDays: positive('reviewTimeoutDays'),
    payTimeoutHours: positive('payTimeoutHours'),
    homeSelfService: obj.homeSelfService === true,
    hallTimeoutMinutes: positive('hallTimeoutMinutes'),
  }
}

export function readProviderReview(row: Plain): ProviderReview {
  return {
    reviewerName: text(row.reviewerName),
    reviewerAvatarUrl: safePictureUrl(row.reviewerAvatarUrl),
    rating: int(row.rating),
    content: text(row.content),
    reviewTime: serverTime(row.reviewTime),
  }
}

export function readRankEntry(row: Plain): RankEntry {
  return {
    rank: int(row.rank),
    publicUserId: text(row.publicUserId),
    displayName: text(row.displayName),
    avatarUrl: safePictureUrl(row.avatarUrl),
    valueText: text(row.valueText),
    primaryGameId: text(row.primaryGameId) || null,
  }
}

// ---- Card rules ----

export function displayGameIdsOf(provider: Pick<PublicProvider, 'displayGameIds' | 'primaryGameId'>): string[] {
  if (provider.displayGameIds.length > 0) return provider.displayGameIds
  return provider.primaryGameId ? [provider.primaryGameId] : []
}

const BADGE_PRIORITY: Record<string, number> = { gold: 0, fun: 1, rank: 2, platform: 8 }

/** Up to three badges: the worn ones when any is worn, else the highest in priority (stable). */
export function providerCardBadges(badges: readonly ProviderBadge[]): ProviderBadge[] {
  const shown = badges.filter((badge) => badge.code !== 'avatar')
  const worn = shown.filter((badge) => badge.worn)
  if (worn.length > 0) return worn.slice(0, 3)
  return shown
    .map((badge, index) => ({ badge, index, priority: BADGE_PRIORITY[badge.code] ?? 4 }))
    .sort((a, b) => a.priority - b.priority || a.index - b.index)
    .slice(0, 3)
    .map((entry) => entry.badge)
}

export function providerServiceTypes(provider: Pick<PublicProvider, 'packages'>): string[] {
  const seen: string[] = []
  for (const pkg of provider.packages) if (pkg.serviceType && !seen.includes(pkg.serviceType)) seen.push(pkg.serviceType)
  const first = ['COMPANION', 'COACHING'].filter((type) => seen.includes(type))
  return [...first, ...seen.filter((type) => !first.includes(type))]
}

export function primaryRankCredential(provider: Pick<PublicProvider, 'badges' | 'primaryGameId'>): RankCredential | null {
  const all = provider.badges.flatMap((badge) => badge.rankCredentials)
  if (!provider.primaryGameId) return all[0] ?? null
  return all.find((credential) => credential.gameId === provider.primaryGameId) ?? null
}

export function rankLabelSuffix(rankLabel: string): string {
  const at = rankLabel.lastIndexOf(' · ')
  return at < 0 ? rankLabel : rankLabel.slice(at + 3).trim()
}

export function rankRibbonText(credential: RankCredential, gameLabel?: string): string {
  return gameLabel ? `${gameLabel} · ${rankLabelSuffix(credential.rankLabel)}` : credential.rankLabel
}

export interface AcceptBadge {
  kind: 'busy' | 'instant' | 'bookable'
  text: string
  color: string
  tone: 'attention' | 'success' | 'active'
}

export function acceptBadge(provider: Pick<PublicProvider, 'orderFull' | 'acceptStatus'>): AcceptBadge {
  if (provider.orderFull || provider.acceptStatus === 'BUSY') return { kind: 'busy', text: '忙碌', color: '#F59E0B', tone: 'attention' }
  if (provider.acceptStatus === 'INSTANT') return { kind: 'instant', text: '秒接单', color: '#22C55E', tone: 'success' }
  return { kind: 'bookable', text: '可预约', color: '#38BDF8', tone: 'active' }
}

export function responseTimeText(seconds: number | null | undefined): string {
  if (seconds === null || seconds === undefined || !Number.isFinite(seconds)) return '--'
  if (seconds < 60) return `${seconds}秒`
  const minutes = Math.round(seconds / 60)
  if (minutes < 60) return `${minutes}分钟`
  const hours = seconds / 3600
  return `${hours < 10 ? decimalText(hours, 1) : decimalText(hours, 0)}小时`
}

export const SHOP_TAG_COLORS = ['#7C3AED', '#2563EB', '#DB2777', '#D97706', '#059669', '#0891B2', '#DC2626', '#4F46E5'] as const

export function shopTagColor(provider: Pick<PublicProvider, 'shopTagColors'>, index: number): string {
  const given = normalizeHexColor(provider.shopTagColors[index])
  return given || SHOP_TAG_COLORS[index % SHOP_TAG_COLORS.length]
}

/** The ease of the count-ups and the podium: 1 − (1 − t)³ over t in 0..1. */
export function easeOutCubic(t: number): number {
  const clamped = Math.min(1, Math.max(0, t))
  return 1 - (1 - clamped) ** 3
}

/**
 * A value text whose leading number counts up: the number times the progress, with as many decimals as
 * the number has, then the rest of the text. A text without a leading number stays as it is.
 */
export function countUpText(valueText: string, progress: number): string {
  const match = /^(\d+)(?:\.(\d+))?/.exec(valueText)
  if (!match) return valueText
  const decimals = match[2]?.length ?? 0
  const value = Number(match[0]) * Math.min(1, Math.max(0, progress))
  return `${decimalText(value, decimals)}${valueText.slice(match[0].length)}`
}
