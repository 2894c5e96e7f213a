// The marketplace's demo world: four games (one without zones), about thirty providers with packages,
// badges, covers of every kind, reviews, rankings, favourites and the header statistics. Built by code
// from small tables so that the same seed comes back after every reset. Pictures are the stand-in's own
// generated SVGs (see pictures.ts) or the app's preset covers.
import type { StandinState } from '../state'

export interface SeedGame {
  id: string
  gameCode: string
  gameName: string
  themeColor: string
  zones: { id: string; zoneCode: string; zoneName: string; sort: number }[]
}

export const GAMES: SeedGame[] = [
  {
    id: '101',
    gameCode: 'starfall',
    gameName: '星陨战场',
    themeColor: '#7C3AED',
    zones: [
      { id: '1011', zoneCode: 'qq', zoneName: 'QQ区', sort: 1 },
      { id: '1012', zoneCode: 'wx', zoneName: '微信区', sort: 2 },
      { id: '1013', zoneCode: 'ios', zoneName: '苹果区', sort: 3 },
    ],
  },
  {
    id: '102',
    gameCode: 'mistvale',
    gameName: '雾谷传说',
    themeColor: '#0891B2',
    zones: [
      { id: '1021', zoneCode: 'south', zoneName: '南方大区', sort: 1 },
      { id: '1022', zoneCode: 'north', zoneName: '北方大区', sort: 2 },
    ],
  },
  {
    id: '103',
    gameCode: 'ironlane',
    gameName: '钢铁车道',
    themeColor: '#D97706',
    zones: [
      { id: '1031', zoneCode: 'asia', zoneName: '亚服', sort: 1 },
      { id: '1032', zoneCode: 'global', zoneName: '国际服', sort: 2 },
    ],
  },
  { id: '104', gameCode: 'pocketfarm', gameName: '口袋农场', themeColor: '#059669', zones: [] },
]

const NAMES = [
  '夜航星', '青柠', '阿尔法', '白桃乌龙', '北辰', '糖糖', '老K', '小鹿', '沐风', '七七', '疾风剑客', '橘子',
  '南栀', '墨白', '奶盖', '星野', '暴躁兔', '清歌', '阿木', '云朵', '铁头', '苏打', '月半', '凌霄', '小葵',
  '黑猫警长', '星河', '布丁', '<b>粗体</b>大神',
]

const PRESETS = ['neon', 'sakura', 'arena', 'starrail', 'cyber', 'snow', 'ocean', 'rain', 'pixel', 'gold']
const STORAGE_IDS: Record<string, string> = {
  neon: '2064607111729684481',
  sakura: '2064607142125805570',
  arena: '2064607143199547393',
  starrail: '2064607143388291074',
  cyber: '2064607143606394882',
  snow: '2064607144009048066',
  ocean: '2064607144537530370',
  rain: '2064607145267339265',
  pixel: '2064607146122977281',
  gold: '2064607146458521602',
}

const RANKS = ['黄金', '铂金', '钻石', '星耀', '王者']
const TAGS = ['声音好听', '技术流', '耐心教学', '带飞', '幽默', '夜猫子', '萌新友好', '不骂人']
const BADGE_TABLE = [
  { badgeCode: 'gold', badgeName: '金牌大神', userDescription: '平台金牌认证，历史评价优秀。' },
  { badgeCode: 'fun', badgeName: '娱乐担当', userDescription: '' },
  { badgeCode: 'rank', badgeName: '段位认证', userDescription: '' },
  { badgeCode: 'platform', badgeName: '平台认证', userDescription: '' },
  { badgeCode: 'avatar', badgeName: '头像认证', userDescription: '' },
  { badgeCode: 'night', badgeName: '夜间守护', userDescription: '深夜也在线的大神。' },
]

export type Row = Record<string, unknown>

export interface MarketSeed {
  games: SeedGame[]
  providers: Row[]
  reviews: Map<string, Row[]>
  favorites: Map<string, string[]>
  listDisplay: Row
  policy: Row
  filterBadges: Row[]
}

function pad(n: number): string {
  return String(n).padStart(3, '0')
}

function packagesFor(index: number): Row[] {
  const game = GAMES[index % GAMES.length]
  const second = GAMES[(index + 1) % GAMES.length]
  const zones = game.zones.map((zone) => zone.id)
  const out: Row[] = []
  const companion = index % 3 !== 2
  const coaching = index % 3 !== 1
  if (companion) {
    out.push({ packageTemplateId: `T${pad(index)}1`, authorizationId: `A${pad(index)}-${game.id}-COMPANION`, packageName: '娱乐陪玩 1 小时', description: '轻松开黑，语音互动', price: 20 + (index % 5) * 5, durationMinutes: 60, gameId: game.id, serviceType: 'COMPANION', groupId: 'G1', groupName: '日常陪玩', zoneIds: zones.slice(0, 2) })
    out.push({ packageTemplateId: `T${pad(index)}2`, authorizationId: `A${pad(index)}-${game.id}-COMPANION`, packageName: '通宵陪玩 5 小时', description: '夜猫子专属', price: 88 + index, durationMinutes: 300, gameId: game.id, serviceType: 'COMPANION', groupId: 'G2', groupName: '长时套餐', zoneIds: zones.slice(1) })
  }
  if (coaching) {
    out.push({ packageTemplateId: `T${pad(index)}3`, authorizationId: `A${pad(index)}-${game.id}-COACHING`, packageName: '上分教学 3 局', description: '复盘讲解', price: 45 + (index % 4) * 10, durationMinutes: 90, gameId: game.id, serviceType: 'COACHING', groupId: '', groupName: '', zoneIds: zones })
    if (index % 4 === 0) out.push({ packageTemplateId: `T${pad(index)}4`, authorizationId: `A${pad(index)}-${second.id}-COACHING`, packageName: '新手入门课', description: '', price: 30, durationMinutes: 60, gameId: second.id, serviceType: 'COACHING', groupId: '', groupName: '', zoneIds: second.zones.map((zone) => zone.id).slice(0, 1) })
  }
  return out
}

function badgesFor(index: number): Row[] {
  const picked = BADGE_TABLE.filter((_badge, at) => (index + at) % 3 === 0 || at === 3)
  const game = GAMES[index % GAMES.length]
  return picked.map((badge) => ({
    ...badge,
    iconUrl: '',
    // Every fifth provider wears its badges, the others leave the choice to the card.
    worn: index % 5 === 0 && badge.badgeCode !== 'platform',
    rankCredentials: badge.badgeCode === 'rank' || badge.badgeCode === 'gold' ? [{ gameId: game.id, serviceType: 'COACHING', rankCode: `R${index % 5}`, rankLabel: `${game.gameName} · ${RANKS[index % RANKS.length]}` }] : [],
  }))
}

function shopFor(index: number, origin: string): Row {
  const tags = [TAGS[index % TAGS.length], TAGS[(index + 3) % TAGS.length]]
  const shop: Row = {
    shopName: `${NAMES[index % NAMES.length]}的小店`,
    announcement: index % 4 === 0 ? '接单时间 19:00 - 02:00，下单前可先聊一聊。' : '',
    tags,
    tagColors: index % 2 === 0 ? ['#2563EB', 'red;x'] : [],
    coverAvatarVerified: index % 3 === 0,
    media: index % 6 === 0 ? [{ url: `${origin}/standin-market/pictures/media-${index % 3}.svg` }] : [],
  }
  // Covers come three ways: a preset id, a URL, and a bare storage id of a preset.
  const preset = PRESETS[index % PRESETS.length]
  if (index % 3 === 0) shop.coverAssetId = preset
  else if (index % 3 === 1) shop.coverUrl = `${origin}/standin-market/pictures/cover-${index % 4}.svg`
  else shop.coverOssId = STORAGE_IDS[preset]
  return shop
}

export function buildSeed(state: StandinState, origin: string): MarketSeed {
  const providers: Row[] = []
  const demo2 = state.users.find((user) => user.phone === '13800000002')
  for (let index = 0; index < 30; index += 1) {
    const game = GAMES[index % GAMES.length]
    const isDemo2 = index === 3 && demo2
    const publicUserId = isDemo2 ? demo2.publicUserId : `MP${pad(index + 1)}`
    providers.push({
      publicUserId,
      providerNo: `NO${pad(index + 1)}`,
      primaryGameId: game.id,
      displayGameIds: index % 7 === 0 ? [game.id, GAMES[(index + 1) % GAMES.length].id] : [],
      displayName: isDemo2 ? demo2.nickname : NAMES[index % NAMES.length],
      introduction: '专注陪玩与教学，好评如潮。',
      skillText: index % 2 === 0 ? `${game.gameName}全位置精通，擅长指挥与复盘。` : '<script>alert(1)</script> 耐心带新人',
      skillImageUrls: index % 5 === 0 ? [`${origin}/standin-market/pictures/media-1.svg`] : [],
      avatarUrl: `${origin}/standin-market/avatars/${index}.svg`,
      gender: index % 2 === 0 ? 'female' : 'male',
      acceptStatus: ['instant', 'busy', 'bookable'][index % 3],
      orderFull: index === 8,
      completedOrderCount: 500 - index * 13,
      reviewCount: index === 0 ? 18 : index % 4,
      averageRating: index % 9 === 8 ? '' : (5 - (index % 10) * 0.08).toFixed(2),
      positiveRate: index % 9 === 8 ? null : 99 - (index % 10),
      averageResponseSeconds: [45, 90, 3599, 36000, null][index % 5],
      shop: shopFor(index, origin),
      packages: packagesFor(index),
      badges: badgesFor(index),
      imUserId: isDemo2 ? demo2.imUserId : `market-im-${index + 1}`,
    })
  }
  const reviews = new Map<string, Row[]>()
  const first = String(providers[0].publicUserId)
  reviews.set(
    first,
    Array.from({ length: 18 }, (_, at) => ({
      reviewerName: at === 2 ? '<i>斜体</i>用户' : `玩家${at + 1}`,
      reviewerAvatarUrl: '',
      rating: 5 - (at % 3 === 2 ? 1 : 0),
      content: at % 4 === 0 ? '技术很好，声音也好听，下次还来！' : '很耐心，带我上了两个段位。',
      reviewTime: `2026-12-${String(15 - (at % 14)).padStart(2, '0')} 20:1${at % 10}:00`,
    })),
  )
  for (const provider of providers.slice(1)) {
    const count = Number(provider.reviewCount)
    if (count > 0) reviews.set(String(provider.publicUserId), Array.from({ length: count }, (_, at) => ({ reviewerName: `玩家${at + 1}`, rating: 5, content: '好评', reviewTime: '2026-12-01 12:00:00' })))
  }
  return {
    games: GAMES,
    providers,
    reviews,
    favorites: new Map(),
    listDisplay: { certifiedCount: '1,286', averageRating: '4.9', completedCount: '36.8万', completionRate: '98.6%' },
    policy: { acceptTimeoutHours: 12, autoConfirmHours: 72, reviewTimeoutDays: 7, payTimeoutHours: 0, hallTimeoutMinutes: 60, homeSelfService: true },
    filterBadges: [
      { badgeCode: 'GOLD', badgeName: '金牌大神', iconUrl: '' },
      { badgeCode: 'fun', badgeName: '娱乐担当', iconUrl: '' },
      { badgeCode: 'night', badgeName: '夜间守护', iconUrl: '' },
      { badgeCode: 'platform', badgeName: '平台认证', iconUrl: '' },
    ],
  }
}
