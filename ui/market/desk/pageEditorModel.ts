// The four cards of the provider page editor as plain state: how each starts from the console, whether
// it has changes, and which cards take the console's values again after a reload.
import { normalizeHexColor, SHOP_TAG_COLORS } from '../providerRecords'
import type { ProviderConsole, ShopMedia } from './providerConsole'

export const PAGE_MEDIA_LIMIT = 9
export const SKILL_IMAGE_LIMIT = 20
export const ANNOUNCEMENT_LIMIT = 30
export const SKILL_TEXT_LIMIT = 120
export const TAG_LIMIT = 8
export const TAG_LENGTH = 12
export const DISPLAY_GAME_LIMIT = 3
export const TAG_PALETTE: readonly string[] = SHOP_TAG_COLORS

export type CardKey = 'page' | 'skill' | 'tags' | 'games'

export interface PageCard {
  coverAssetId: string
  coverOssId: string | null
  coverUrl: string
  media: ShopMedia[]
  announcement: string
}

export interface SkillPicture {
  ossId: string
  url: string
  preview?: string
  progress?: number
  uploading?: boolean
  error?: string
}

export interface SkillCard {
  text: string
  pictures: SkillPicture[]
}

export interface TagsCard {
  tags: string[]
  colors: string[]
}

export interface GamesCard {
  chosen: string[]
}

export interface EditorCards {
  page: PageCard
  skill: SkillCard
  tags: TagsCard
  games: GamesCard
}

const LIVE = ['PENDING', 'ACTIVE', 'SUSPENDED']

export function pageCardOf(data: ProviderConsole): PageCard {
  const shop = data.shop
  const coverAssetId = shop?.coverAssetId || (!shop?.coverOssId && !shop?.coverUrl ? 'default' : '')
  const preset = coverAssetId !== ''
  return {
    coverAssetId,
    coverOssId: preset ? null : (shop?.coverOssId ?? null),
    coverUrl: preset ? '' : (shop?.coverUrl ?? ''),
    media: (shop?.media ?? []).map((item) => ({ ...item })),
    announcement: shop?.announcement ?? '',
  }
}

export function skillCardOf(data: ProviderConsole): SkillCard {
  const profile = data.profile
  const ids = profile?.skillImageOssIds ?? []
  const urls = profile?.skillImageUrls ?? []
  return { text: profile?.skillText ?? '', pictures: ids.map((ossId, i) => ({ ossId, url: urls[i] ?? '' })).filter((p) => p.ossId !== '') }
}

export function tagsCardOf(data: ProviderConsole): TagsCard {
  const tags = [...(data.shop?.tags ?? [])]
  // Server colours reach styles only as plain hex colours; anything else takes the palette's.
  const colors = tags.map((_tag, i) => normalizeHexColor(data.shop?.tagColors[i]) || TAG_PALETTE[i % TAG_PALETTE.length])
  return { tags, colors }
}

/** The candidate games: those of live authorizations, each once, in authorization order. */
export function candidateGames(data: ProviderConsole): { gameId: string; gameName: string; gameIconUrl: string; active: boolean }[] {
  const out: { gameId: string; gameName: string; gameIconUrl: string; active: boolean }[] = []
  for (const a of data.authorizations) {
    if (!LIVE.includes(a.status)) continue
    const known = out.find((game) => game.gameId === a.gameId)
    if (known) known.active ||= a.status === 'ACTIVE'
    else out.push({ gameId: a.gameId, gameName: a.gameName, gameIconUrl: a.gameIconUrl, active: a.status === 'ACTIVE' })
  }
  return out
}

export function primaryGame(data: ProviderConsole): string | null {
  const primary = data.profile?.primaryGameId
  if (primary && primary !== '0') return primary
  return data.authorizations.find((a) => LIVE.includes(a.status))?.gameId ?? null
}

export function gamesCardOf(data: ProviderConsole): GamesCard {
  const candidates = candidateGames(data).map((game) => game.gameId)
  const chosen = (data.profile?.displayGameIds ?? []).filter((id) => candidates.includes(id)).slice(0, DISPLAY_GAME_LIMIT)
  if (chosen.length > 0) return { chosen }
  const primary = data.profile?.primaryGameId
  return { chosen: primary && candidates.includes(primary) ? [primary] : [] }
}

export function cardsOf(data: ProviderConsole): EditorCards {
  return { page: pageCardOf(data), skill: skillCardOf(data), tags: tagsCardOf(data), games: gamesCardOf(data) }
}

const ids = (list: readonly { ossId: string }[]) => list.map((item) => item.ossId).join('\n')

export function changedCards(cards: EditorCards, data: ProviderConsole): Record<CardKey, boolean> {
  const start = cardsOf(data)
  return {
    page:
      cards.page.coverAssetId !== start.page.coverAssetId ||
      (cards.page.coverOssId ?? '') !== (start.page.coverOssId ?? '') ||
      cards.page.announcement.trim() !== start.page.announcement.trim() ||
      ids(cards.page.media) !== ids(start.page.media),
    skill: cards.skill.text.trim() !== start.skill.text.trim() || ids(cards.skill.pictures) !== ids(start.skill.pictures),
    tags: cards.tags.tags.join('') !== start.tags.tags.join('') || cards.tags.colors.join(',') !== start.tags.colors.join(','),
    games: cards.games.chosen.join(',') !== start.games.chosen.join(','),
  }
}

/**
 * After a reload: each card takes the new console's values when it is the card just saved or when it had
 * no changes against the console it was started from; a card with unsaved changes keeps them.
 */
export function reloadCards(cards: EditorCards, before: ProviderConsole, after: ProviderConsole, saved: CardKey | null): EditorCards {
  const changed = changedCards(cards, before)
  const fresh = cardsOf(after)
  const take = (key: CardKey) => key === saved || !changed[key]
  return {
    page: take('page') ? fresh.page : cards.page,
    skill: take('skill') ? fresh.skill : cards.skill,
    tags: take('tags') ? fresh.tags : cards.tags,
    games: take('games') ? fresh.games : cards.games,
  }
}

/** Adding a tag: the warning, or the new card; an existing tag only clears the input. */
export function addTag(card: TagsCard, input: string, random: () => number = Math.random): { card: TagsCard; warning: string; clear: boolean } {
  const tag = input.trim()
  if (!tag) return { card, warning: '', clear: false }
  if ([...tag].length > TAG_LENGTH) return { card, warning: '单个标签不能超过 12 个字', clear: false }
  if (card.tags.includes(tag)) return { card, warning: '', clear: true }
  if (card.tags.length >= TAG_LIMIT) return { card, warning: '主页标签最多添加 8 个', clear: false }
  const last = card.colors[card.colors.length - 1]
  const palette = TAG_PALETTE.filter((color) => color !== last)
  const color = palette[Math.floor(random() * palette.length) % palette.length]
  return { card: { tags: [...card.tags, tag], colors: [...card.colors, color] }, warning: '', clear: true }
}

/** How many of the chosen files fit, and the warning when some do not. */
export function roomFor(count: number, present: number, limit: number, warning: string): { take: number; warning: string } {
  const room = Math.max(0, limit - present)
  return { take: Math.min(room, count), warning: count > room ? warning : '' }
}
