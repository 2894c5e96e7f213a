// The provider's own console as the desk reads it: profile, service authorizations, shop, packages,
// contracts and HR advisor, plus the membership entitlement that bounds what the provider may serve.
// Every reader takes whatever the server sent and yields the documented defaults for missing fields, so
// the views never meet undefined.
import { asObject, int, objects, serverTime, strings, text, upper } from '@/core/envelope'

type Plain = Record<string, unknown>

export type AcceptStatusChoice = 'INSTANT' | 'BUSY' | 'BOOKABLE'

export interface ProviderProfile {
  providerNo: string
  publicUserId: string
  primaryGameId: string | null
  displayGameIds: string[]
  displayName: string
  introduction: string
  skillText: string
  skillImageOssIds: string[]
  skillImageUrls: string[]
  status: string
  version: number
  acceptStatus: AcceptStatusChoice
  orderFull: boolean
  disableReason: string
  homeListVisible: boolean
}

export interface ProviderAuthorization {
  id: string
  gameId: string
  gameName: string
  gameIconUrl: string
  serviceType: string
  status: string
  decisionReason: string
  zoneIds: string[]
  zoneNames: string[]
}

export interface ShopMedia {
  ossId: string
  url: string
}

export interface ProviderShop {
  shopName: string
  announcement: string
  tags: string[]
  tagColors: string[]
  coverAssetId: string
  coverUrl: string
  coverOssId: string | null
  coverAvatarVerified: boolean
  media: ShopMedia[]
  status: string
  rejectReason: string
  version: number
}

export interface ProviderPackage {
  id: string
  authorizationId: string
  packageName: string
  description: string
  /** Decimal yuan as the server sent it; turned into cents only where it is shown or summed. */
  price: number | string
  durationMinutes: number
  serviceSpec: string
  status: string
  rejectReason: string
  listed: boolean
  closed: boolean
  vipLocked: boolean
  groupId: string
  groupName: string
  minVipLevel: number
  minVipLevelName: string
  zoneIds: string[]
}

export interface ContractScope {
  gameId: string
  gameName: string
  gameIconUrl: string
  serviceType: string
  status: string
  zoneNames: string[]
}

export interface ContractSummary {
  contractNo: string
  status: string
  startTime: Date | null
  endTime: Date | null
  effective: boolean
  expiring: boolean
  expired: boolean
  renewalPending: boolean
  renewalStatus: string
  renewalContractNo: string
  depositStatus: string
  canRequestRenewal: boolean
  scopes: ContractScope[]
}

export interface HrAdvisor {
  publicUserId: string
  nickname: string
  imUserId: string
  avatar: string
}

export interface ProviderConsole {
  profile: ProviderProfile | null
  authorizations: ProviderAuthorization[]
  shop: ProviderShop | null
  packages: ProviderPackage[]
  contract: ContractSummary | null
  contracts: ContractSummary[]
  currentHr: HrAdvisor | null
}

export interface EntitlementGrace {
  id: string
  targetMaxGames: number
  targetMaxServicesPerGame: number
  version: number
  graceEndTime: Date | null
}

export interface ProviderEntitlement {
  vipActive: boolean
  levelName: string
  maxGames: number
  maxServicesPerGame: number
  maxActiveOrders: number
  usedGames: number
  usedDirections: number
  blockedByMembership: boolean
  grace: EntitlementGrace | null
}

export interface BadgeWallEntry {
  id: string
  badgeCode: string
  name: string
  iconUrl: string
  themeColor: string
  summary: string
  earned: boolean
  pending: boolean
  sort: number
}

export interface CertifiedAvatarImage {
  ossId: string
  url: string
}

const exactlyTrue = (value: unknown): boolean => value === true

/** The lenient yes: true, 1 and the texts "1", "true", "yes", "y" in any case. */
export function lenientYes(value: unknown): boolean {
  if (value === true || value === 1) return true
  return typeof value === 'string' && ['1', 'true', 'yes', 'y'].includes(value.trim().toLowerCase())
}

/** An integer that is a number or a decimal text; 0 otherwise. */
function wholeNumber(value: unknown): number {
  if (typeof value === 'number') return Number.isFinite(value) ? Math.trunc(value) : 0
  if (typeof value === 'string' && /^\s*-?\d+\s*$/.test(value)) return Number.parseInt(value, 10)
  return 0
}

function readAcceptStatus(value: unknown): AcceptStatusChoice {
  const status = text(value)
  return status === 'INSTANT' || status === 'BUSY' ? status : 'BOOKABLE'
}

export function readProviderProfile(raw: Plain): ProviderProfile {
  const primary = text(raw.primaryGameId)
  return {
    providerNo: text(raw.providerNo),
    publicUserId: text(raw.publicUserId),
    primaryGameId: primary || null,
    displayGameIds: strings(raw.displayGameIds),
    displayName: text(raw.displayName),
    introduction: text(raw.introduction),
    skillText: text(raw.skillText),
    skillImageOssIds: Array.isArray(raw.skillImageOssIds) ? raw.skillImageOssIds.map((item) => text(item)) : [],
    skillImageUrls: Array.isArray(raw.skillImageUrls) ? raw.skillImageUrls.map((item) => text(item)) : [],
    status: upper(raw.status),
    version: int(raw.version),
    acceptStatus: readAcceptStatus(raw.acceptStatus),
    orderFull: exactlyTrue(raw.orderFull),
    disableReason: upper(raw.disableReason),
    homeListVisible: text(raw.homeListVisible) !== '0',
  }
}

export function readAuthorization(raw: Plain): ProviderAuthorization {
  return {
    id: text(raw.id),
    gameId: text(raw.gameId),
    gameName: text(raw.gameName),
    gameIconUrl: text(raw.gameIconUrl),
    serviceType: upper(raw.serviceType),
    status: upper(raw.status),
    decisionReason: text(raw.decisionReason),
    zoneIds: strings(raw.zoneIds),
    zoneNames: strings(raw.zoneNames),
  }
}

function readShopMedia(raw: Plain): ShopMedia[] {
  const list = Array.isArray(raw.media)
    ? objects(raw.media, (item) => ({ ossId: text(item.ossId), url: text(item.url) }))
    : strings(raw.mediaUrls).map((url) => ({ ossId: '', url }))
  return list.filter((item) => item.url !== '')
}

export function readProviderShop(raw: Plain): ProviderShop {
  const coverOssId = text(raw.coverOssId)
  return {
    shopName: text(raw.shopName),
    announcement: text(raw.announcement),
    tags: Array.isArray(raw.tags) ? raw.tags.map((item) => text(item)) : [],
    tagColors: Array.isArray(raw.tagColors) ? raw.tagColors.map((item) => text(item)) : [],
    coverAssetId: text(raw.coverAssetId),
    coverUrl: text(raw.coverUrl),
    coverOssId: coverOssId || null,
    coverAvatarVerified: exactlyTrue(raw.coverAvatarVerified),
    media: readShopMedia(raw),
    status: upper(raw.status),
    rejectReason: text(raw.rejectReason),
    version: int(raw.version),
  }
}

export function readProviderPackage(raw: Plain): ProviderPackage {
  return {
    id: text(raw.id ?? raw.packageTemplateId),
    authorizationId: text(raw.authorizationId),
    packageName: text(raw.packageName),
    description: text(raw.description),
    price: typeof raw.price === 'number' || typeof raw.price === 'string' ? raw.price : 0,
    durationMinutes: int(raw.durationMinutes),
    serviceSpec: text(raw.serviceSpec),
    status: upper(raw.status),
    rejectReason: text(raw.rejectReason),
    listed: exactlyTrue(raw.listed),
    closed: exactlyTrue(raw.closed),
    vipLocked: exactlyTrue(raw.vipLocked),
    groupId: text(raw.groupId),
    groupName: text(raw.groupName),
    minVipLevel: int(raw.minVipLevel),
    minVipLevelName: text(raw.minVipLevelName),
    zoneIds: strings(raw.zoneIds),
  }
}

export function readContractScope(raw: Plain): ContractScope {
  return {
    gameId: text(raw.gameId),
    gameName: text(raw.gameName),
    gameIconUrl: text(raw.gameIconUrl),
    serviceType: upper(raw.serviceType),
    status: upper(raw.status),
    zoneNames: strings(raw.zoneNames),
  }
}

export function readContractSummary(raw: Plain): ContractSummary {
  return {
    contractNo: text(raw.contractNo),
    status: upper(raw.status),
    startTime: serverTime(raw.startTime),
    endTime: serverTime(raw.endTime),
    effective: exactlyTrue(raw.effective),
    expiring: exactlyTrue(raw.expiring),
    expired: exactlyTrue(raw.expired),
    renewalPending: exactlyTrue(raw.renewalPending),
    renewalStatus: upper(raw.renewalStatus),
    renewalContractNo: text(raw.renewalContractNo),
    depositStatus: upper(raw.depositStatus),
    canRequestRenewal: exactlyTrue(raw.canRequestRenewal),
    scopes: objects(raw.scopes, readContractScope),
  }
}

function readHr(raw: unknown): HrAdvisor | null {
  const record = asObject(raw)
  if (!record) return null
  return { publicUserId: text(record.publicUserId), nickname: text(record.nickname), imUserId: text(record.imUserId), avatar: text(record.avatar) }
}

export function readProviderConsole(raw: Plain): ProviderConsole {
  const profile = asObject(raw.profile)
  const shop = asObject(raw.shop)
  const contract = asObject(raw.contract)
  return {
    profile: profile ? readProviderProfile(profile) : null,
    authorizations: objects(raw.authorizations, readAuthorization),
    shop: shop ? readProviderShop(shop) : null,
    packages: objects(raw.packages, readProviderPackage),
    contract: contract ? readContractSummary(contract) : null,
    contracts: objects(raw.contracts, readContractSummary),
    currentHr: readHr(raw.currentHr),
  }
}

export const EMPTY_CONSOLE: Readonly<ProviderConsole> = Object.freeze({
  profile: null,
  authorizations: [],
  shop: null,
  packages: [],
  contract: null,
  contracts: [],
  currentHr: null,
})

export function readEntitlement(raw: Plain): ProviderEntitlement {
  const vipActive = lenientYes(raw.vipActive)
  const grace = asObject(raw.grace)
  return {
    vipActive,
    levelName: typeof raw.levelName === 'string' ? raw.levelName : text(raw.levelName),
    maxGames: wholeNumber(raw.maxGames),
    maxServicesPerGame: wholeNumber(raw.maxServicesPerGame),
    maxActiveOrders: wholeNumber(raw.maxActiveOrders),
    usedGames: wholeNumber(raw.usedGames),
    usedDirections: wholeNumber(raw.usedDirections),
    blockedByMembership: raw.memberRequired === true && raw.provider === true && !vipActive,
    grace: grace
      ? {
          id: text(grace.id),
          targetMaxGames: wholeNumber(grace.targetMaxGames),
          targetMaxServicesPerGame: wholeNumber(grace.targetMaxServicesPerGame),
          version: wholeNumber(grace.version),
          graceEndTime: serverTime(grace.graceEndTime),
        }
      : null,
  }
}

/** The approved evidence of the "avatar" badge applications, paired by position; empty or "0" ids skipped. */
export function certifiedAvatarImagesOf(applications: unknown): CertifiedAvatarImage[] {
  const out: CertifiedAvatarImage[] = []
  for (const application of objects(applications, (item) => item)) {
    if (text(application.badgeCode).toLowerCase() !== 'avatar' || upper(application.status) !== 'APPROVED') continue
    const ids = Array.isArray(application.evidenceOssIds) ? application.evidenceOssIds : []
    const urls = Array.isArray(application.evidenceUrls) ? application.evidenceUrls : []
    ids.forEach((rawId, index) => {
      const ossId = text(rawId)
      const url = text(urls[index])
      if (!ossId || ossId === '0' || !url) return
      out.push({ ossId, url })
    })
  }
  return out
}
