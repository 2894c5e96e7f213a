// The card another chat receives when a community moment is shared: a "bv_moment" custom message with
// the moment's author, a cut of its text, its first picture and its game, and the preview line the
// conversation list shows for it.
import { envelopeText } from '@/im'

export const MOMENT_CARD_TYPE = 'bv_moment'

export interface MomentShareGame {
  id: string
  label: string
  iconUrl?: string
  themeColor?: string
}

export interface MomentShareCard {
  momentId: string
  authorName?: string
  authorAvatar?: string
  authorPublicId?: string
  content?: string
  mediaKind?: string
  coverUrl?: string
  mediaCount?: number
  locationName?: string
  createdAt?: number
  gameId?: string
  gameName?: string
  gameIconUrl?: string
  gameThemeColor?: string
}

/** Cuts a text to `max` code points, with "…" after a cut. */
export function cutText(value: string, max: number): string {
  const points = Array.from(value)
  return points.length > max ? `${points.slice(0, max).join('')}…` : value
}

/** A theme colour as eight lower-case hex digits, alpha first ("#RRGGBB" gets "ff"); else none. */
export function shareThemeColor(value: string | undefined): string {
  const hex = (value ?? '').trim().replace(/^#/, '')
  if (/^[0-9a-f]{6}$/i.test(hex)) return `ff${hex}`.toLowerCase()
  if (/^[0-9a-f]{8}$/i.test(hex)) return hex.toLowerCase()
  return ''
}

/** What a shared moment gives its card: the community's moment records carry these fields. */
export interface ShareableMoment {
  id: string
  content: string
  mediaKind: string
  mediaCount: number
  media: { url: string; coverUrl: string; kind?: string }[]
  userName?: string
  userAvatarUrl?: string
  userPublicId?: string
  locationName?: string
  createTime?: Date | null
  gameId?: string
}

export function momentShareCard(moment: ShareableMoment, game: MomentShareGame | null | undefined): MomentShareCard {
  const card: MomentShareCard = { momentId: String(moment.id ?? '').trim() }
  const put = <K extends keyof MomentShareCard>(key: K, value: MomentShareCard[K] | undefined) => {
    if (value !== undefined && (typeof value === 'string' ? value.trim() !== '' : typeof value === 'number' && value > 0)) card[key] = value
  }
  put('authorName', moment.userName?.trim())
  put('authorAvatar', moment.userAvatarUrl?.trim())
  put('authorPublicId', moment.userPublicId?.trim())
  put('content', cutText((moment.content ?? '').trim(), 80))
  put('mediaKind', moment.mediaKind?.trim())
  const media = moment.media ?? []
  const withCover = media.find((item) => item.coverUrl?.trim())
  put('coverUrl', withCover ? withCover.coverUrl.trim() : media[0]?.url?.trim())
  put('mediaCount', moment.mediaCount > 0 ? moment.mediaCount : media.length)
  put('locationName', moment.locationName?.trim())
  const time = moment.createTime instanceof Date ? moment.createTime.getTime() : Number.NaN
  if (Number.isFinite(time)) put('createdAt', Math.floor(time / 1000))
  put('gameId', game?.id?.trim() || moment.gameId?.trim())
  put('gameName', game?.label?.trim())
  put('gameIconUrl', game?.iconUrl?.trim())
  put('gameThemeColor', shareThemeColor(game?.themeColor))
  return card
}

/** The custom data text and the preview line of a shared moment. */
export function buildMomentShareCard(moment: ShareableMoment, game?: MomentShareGame | null): { data: string; summary: string } {
  const card = momentShareCard(moment, game)
  const author = card.authorName ?? ''
  let summary: string
  if (card.content) {
    const short = cutText(card.content, 24)
    summary = author ? `[社区动态] ${author}：${short}` : `[社区动态] ${short}`
  } else {
    summary = author ? `[社区动态] ${author}` : '[社区动态]'
  }
  return { data: envelopeText(MOMENT_CARD_TYPE, { ...card }), summary }
}
