// Records of the marketplace's public side, as the normalisers build them from the server's answers.

export type AcceptStatus = 'INSTANT' | 'BUSY' | 'BOOKABLE'

export interface ProviderPackage {
  packageTemplateId: string
  authorizationId: string
  packageName: string
  description: string
  /** Whole cents of a yuan; one gold bean is one yuan. */
  priceCents: number
  durationMinutes: number
  serviceSpec: string
  gameId: string
  serviceType: string
  groupId: string
  groupName: string
  zoneIds: string[]
}

export interface RankCredential {
  gameId: string
  serviceType: string
  rankCode: string
  rankLabel: string
}

export interface ProviderBadge {
  code: string
  badgeName: string
  iconUrl: string
  credentialLabel: string
  userSummary: string
  userDescription: string
  obtainDescription: string
  worn: boolean
  rankCredentials: RankCredential[]
}

export interface PublicProvider {
  publicUserId: string
  providerNo: string
  primaryGameId: string
  displayGameIds: string[]
  displayName: string
  introduction: string
  skillText: string
  skillImageUrls: string[]
  avatarUrl: string
  gender: string
  acceptStatus: string
  orderFull: boolean
  completedOrderCount: number
  reviewCount: number
  averageRating: number | null
  positiveRate: number | null
  averageResponseSeconds: number | null
  shopName: string
  announcement: string
  shopTags: string[]
  shopTagColors: string[]
  coverUrl: string
  coverAvatarVerified: boolean
  mediaUrls: string[]
  packages: ProviderPackage[]
  badges: ProviderBadge[]
  favorited: boolean
  imUserId: string
}

export interface FavoriteProvider {
  id: string
  publicUserId: string
  available: boolean
  displayName: string
  avatarUrl: string
  unavailableReason: string
  provider: PublicProvider | null
}

export interface FilterBadge {
  code: string
  badgeName: string
  iconUrl: string
}

export interface ProviderListDisplay {
  certifiedCount: string
  averageRating: string
  completedCount: string
  completionRate: string
}

export interface OrderPolicy {
  acceptTimeoutHours: number
  autoConfirmHours: number
  reviewTimeoutDays: number
  payTimeoutHours: number
  homeSelfService: boolean
  hallTimeoutMinutes: number
}

export interface ProviderReview {
  reviewerName: string
  reviewerAvatarUrl: string
  rating: number
  content: string
  reviewTime: Date | null
}

export interface RankEntry {
  rank: number
  publicUserId: string
  displayName: string
  avatarUrl: string
  valueText: string
  primaryGameId: string | null
}

export type RankMetric = 'orders' | 'rating'
export type RankPeriod = 'day' | 'week' | 'month'

export interface ProviderPageQuery {
  pageNum: number
  pageSize?: number
  keyword?: string
  gameId?: string
  zoneId?: string
  serviceType?: string
  gender?: string
  badgeCode?: string
}
