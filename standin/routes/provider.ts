// The provider's own business side: the console ("/app/provider/me") with its writes, the contracts with
// renewal, the deposits with pay orders and refunds, and the badge wall's lists. Demo 2 is the seeded
// provider. Writes that carry a version are refused when it is stale; renewal requests and refunds replay
// their first answer for a request id that already succeeded (through the shared ledger); deposit pay
// orders stay pending until the wallet's `pay-order` control marks them paid or closed.
import { ApiPath } from '../../ui/core/apiPath'
import { Reply, fail, ok, type RouteContext, type StandinApi } from '../api'
import { incomeAccount, ledgerOf, OUTSIDE, yuanText } from '../ledger'
import type { StandinState, StandinUser } from '../state'
import { serverTime } from './wallet'

type Row = Record<string, unknown>

const DAY = 24 * 3600 * 1000
const PROVIDER_PHONE = '13800000002'
const ADVISOR_PHONE = '13800000001'

export interface DepositScope {
  gameName: string
  serviceType: string
  requiredCents: number
  heldCents: number
  forfeitedCents: number
}

export interface DepositRecord {
  contractNo: string
  userId: string
  scopes: DepositScope[]
  ledger: Row[]
  refund: Row | null
  payDeadline: number | null
}

interface Contract {
  contractNo: string
  previousContractNo: string
  contractType: string
  status: string
  startAt: number
  endAt: number
  scopes: Row[]
  depositStatus: string
  renewalContractId: string
  staffAttachmentUrls: string[]
  applicantOssIds: string[]
  applicantUrls: string[]
  version: number
  id: string
  rejectReason: string
}

interface ProviderWorld {
  userId: string
  profile: Row
  authorizations: Row[]
  shop: Row
  packages: Row[]
  contracts: Contract[]
  deposits: Map<string, DepositRecord>
  grace: Row | null
  payMode: 'qr' | 'page' | 'none'
  depositOrders: Map<string, { contractNo: string; excessCents: number; appliedCents: number }>
  advisor: Row | null
  badgeCatalogue: Row[]
  myBadges: Row[]
  badgeApplications: Row[]
  sequence: number
}

function seedWorld(state: StandinState): ProviderWorld | null {
  const user = state.users.find((u) => u.phone === PROVIDER_PHONE)
  if (!user) return null
  const advisor = state.users.find((u) => u.phone === ADVISOR_PHONE)
  const now = Date.now()
  const scope = (gameId: string, gameName: string, serviceType: string, zoneNames: string[]) => ({
    gameId,
    gameName,
    gameIconUrl: '',
    themeColor: gameId === '101' ? '#7C3AED' : '0xFF0891B2',
    serviceType,
    status: 'ACTIVE',
    zoneNames,
  })
  const c1Scopes = [scope('101', '星陨战场', 'COMPANION', ['QQ区', '微信区']), scope('101', '星陨战场', 'COACHING', ['QQ区']), scope('102', '雾谷传说', 'COMPANION', [])]
  const pkg = (id: string, authorizationId: string, packageName: string, price: string | number, extra: Row = {}): Row => ({
    id,
    authorizationId,
    packageName,
    description: '',
    price,
    durationMinutes: 60,
    serviceSpec: '1 小时',
    status: 'ACTIVE',
    rejectReason: '',
    listed: true,
    closed: false,
    vipLocked: false,
    groupId: 'G1',
    groupName: '日常陪玩',
    minVipLevel: 0,
    minVipLevelName: '',
    zoneIds: ['1011', '1012'],
    ...extra,
  })
  return {
    userId: user.id,
    profile: {
      providerNo: 'P100002',
      publicUserId: user.publicUserId,
      primaryGameId: '101',
      displayGameIds: ['101'],
      displayName: '演示大神',
      introduction: '星陨战场陪玩与教学，周末全天在线',
      skillText: '擅长打野与指挥',
      skillImageOssIds: [],
      skillImageUrls: [],
      status: 'ACTIVE',
      version: 3,
      acceptStatus: 'BOOKABLE',
      orderFull: false,
      disableReason: '',
      homeListVisible: 1,
    },
    authorizations: [
      { id: '5001', gameId: '101', gameName: '星陨战场', gameIconUrl: '', serviceType: 'COMPANION', status: 'ACTIVE', decisionReason: '', zoneIds: ['1011', '1012'], zoneNames: ['QQ区', '微信区'] },
      { id: '5002', gameId: '101', gameName: '星陨战场', gameIconUrl: '', serviceType: 'COACHING', status: 'ACTIVE', decisionReason: '', zoneIds: ['1011'], zoneNames: ['QQ区'] },
      { id: '5003', gameId: '102', gameName: '雾谷传说', gameIconUrl: '', serviceType: 'COMPANION', status: 'PENDING', decisionReason: '资料审核中', zoneIds: [], zoneNames: [] },
    ],
    shop: {
      shopName: '演示大神的店',
      announcement: '今晚 10 点前可接单',
      tags: ['技术流', '耐心'],
      tagColors: ['#7C3AED', '#2563EB'],
      coverAssetId: 'neon',
      coverUrl: '',
      coverOssId: null,
      coverAvatarVerified: false,
      media: [],
      status: 'PUBLISHED',
      rejectReason: '',
      version: 2,
    },
    packages: [
      pkg('9001', '5001', '娱乐陪玩 1 小时', '20.00'),
      pkg('9002', '5001', '通宵陪玩 5 小时', '88.50', { groupId: 'G2', groupName: '长时套餐', zoneIds: ['1012'] }),
      pkg('9003', '5001', '至尊陪玩', '199.00', { groupId: 'G2', groupName: '长时套餐', vipLocked: true, listed: false, minVipLevel: 3, minVipLevelName: '' }),
      pkg('9004', '5001', '语音陪聊', '15', { listed: false, zoneIds: [] }),
      pkg('9005', '5002', '上分教学 3 局', '45.00', { groupId: '', groupName: '', zoneIds: ['1011'] }),
      pkg('9006', '5002', '复盘讲解', '30.00', { groupId: '', groupName: '', zoneIds: ['1011'] }),
      pkg('9007', '5002', '新手入门课', '19.99', { groupId: '', groupName: '', closed: true, listed: false, zoneIds: ['1011'] }),
      pkg('9008', '5003', '雾谷陪玩', '25.00', { groupId: 'G3', groupName: '雾谷', zoneIds: ['1021', '1022'] }),
    ],
    contracts: [
      {
        contractNo: 'C1',
        previousContractNo: 'C0',
        contractType: 'RENEWAL',
        status: 'ACTIVE',
        startAt: now - 345 * DAY,
        endAt: now + 20 * DAY,
        scopes: c1Scopes,
        depositStatus: 'INSUFFICIENT',
        renewalContractId: '',
        staffAttachmentUrls: ['/standin-files/contracts/C1-staff.png', '/standin-files/contracts/%E5%90%88%E5%90%8C%E6%AD%A3%E6%9C%AC.pdf?x=1'],
        applicantOssIds: [],
        applicantUrls: ['/standin-files/contracts/C1-mine.jpg'],
        version: 1,
        id: '701',
        rejectReason: '',
      },
      {
        contractNo: 'C0',
        previousContractNo: '',
        contractType: 'INITIAL',
        status: 'EXPIRED',
        startAt: now - 730 * DAY,
        endAt: now - 345 * DAY,
        scopes: [c1Scopes[0]],
        depositStatus: 'SUFFICIENT',
        renewalContractId: '',
        staffAttachmentUrls: [],
        applicantOssIds: [],
        applicantUrls: [],
        version: 4,
        id: '700',
        rejectReason: '',
      },
    ],
    deposits: new Map([
      [
        'C1',
        {
          contractNo: 'C1',
          userId: user.id,
          // Gaps: 30.50 still to pay, none, and a 20.00 surplus (held above required).
          scopes: [
            { gameName: '星陨战场', serviceType: 'COMPANION', requiredCents: 50000, heldCents: 46950, forfeitedCents: 0 },
            { gameName: '星陨战场', serviceType: 'COACHING', requiredCents: 30000, heldCents: 30000, forfeitedCents: 0 },
            { gameName: '雾谷传说', serviceType: 'COMPANION', requiredCents: 20000, heldCents: 22000, forfeitedCents: 0 },
          ],
          ledger: [
            { ledgerNo: 'DL1', gameName: '星陨战场', serviceType: 'COMPANION', entryType: 'PAY', changeAmount: '500.00', reason: '', createTime: serverTime(now - 340 * DAY) },
            { ledgerNo: 'DL2', gameName: '星陨战场', serviceType: 'COMPANION', entryType: 'PENALTY', changeAmount: '-30.50', reason: '超时未开始服务<被投诉>', createTime: serverTime(now - 20 * DAY) },
          ],
          refund: null,
          payDeadline: now + 7 * DAY,
        },
      ],
      ['C0', { contractNo: 'C0', userId: user.id, scopes: [], ledger: [], refund: null, payDeadline: null }],
    ]),
    grace: null,
    payMode: 'qr',
    depositOrders: new Map(),
    advisor: advisor ? { publicUserId: advisor.publicUserId, nickname: '人事顾问小周', imUserId: advisor.imUserId, avatar: '' } : null,
    badgeCatalogue: [
      { id: '301', badgeCode: 'avatar', badgeName: '头像本人认证', shortName: '头像本人', themeColor: '#2563EB', userSummary: '头像为本人', sort: 1, groupType: 'IDENTITY', acquisitionMode: 'APPLY', applicationEnabled: true, evidenceMinCount: 1, evidenceMaxCount: 3, obtainDescription: '上传清晰的本人正脸照片，审核通过后点亮。' },
      { id: '302', badgeCode: 'gold', badgeName: '金牌大神', themeColor: '#D97706', userSummary: '历史评价优秀', sort: 2, groupType: 'SKILL', acquisitionMode: 'AUTO', earnedMessage: '感谢你持续的优质服务' },
      { id: '303', badgeCode: 'night', badgeName: '夜间守护', themeColor: '#4F46E5', userDescription: '深夜也在线', sort: 3, groupType: 'OTHER', acquisitionMode: 'APPLY', applicationEnabled: true },
      { id: '304', badgeCode: 'coach', badgeName: '金牌教练', themeColor: '#059669', requiresServiceType: 'COACHING', sort: 4, groupType: 'SKILL', acquisitionMode: 'MANUAL' },
      {
        id: '305', badgeCode: 'rank', badgeName: '段位认证', themeColor: '80FF0000', userSummary: '认证你的游戏段位', sort: 5, groupType: 'SKILL', acquisitionMode: 'HYBRID', applicationEnabled: true,
        evidenceMinCount: 1, evidenceMaxCount: 3, validityType: 'DAYS', validityDays: 180, obtainDescription: '提交段位截图，审核通过后点亮。',
        applicationSchema: JSON.stringify({
          fields: [
            { key: 'gameId', label: '游戏', type: 'SELECT', required: true, options: [{ value: '101', label: '星陨战场' }, { value: '102', label: '雾谷传说' }] },
            { key: 'rankCode', label: '段位', type: 'SELECT', required: true, dependsOn: 'gameId', options: [{ value: 'S-STAR', label: '星耀', parentValue: '101' }, { value: 'S-KING', label: '王者', parentValue: '101' }, { value: 'M-MIST', label: '雾隐大师', parentValue: '102' }] },
            { key: 'nickname', label: '游戏昵称', required: true, placeholder: '与截图一致的游戏昵称', maxLength: 20 },
            { key: 'remark', label: '补充说明', type: 'TEXTAREA', maxLength: 200 },
          ],
        }),
      },
      { id: '306', badgeCode: 'escort', badgeName: '金牌陪玩', themeColor: '#EC4899', requiresServiceType: 'COMPANION', sort: 6, groupType: 'SKILL', acquisitionMode: 'APPLY', applicationEnabled: true, userSummary: '陪玩服务认证', evidenceMaxCount: 2 },
    ],
    myBadges: [{ userBadgeId: '3101', badgeId: '302', status: 'ACTIVE', obtainedTime: serverTime(now - 30 * DAY) }],
    badgeApplications: [
      { id: '3201', badgeId: '301', badgeCode: 'avatar', status: 'APPROVED', evidenceOssIds: ['2064607111729684481', '0'], evidenceUrls: ['/standin-files/contracts/avatar-1.png', '/standin-files/contracts/avatar-2.png'] },
      { id: '3202', badgeId: '303', badgeCode: 'night', status: 'PENDING', evidenceOssIds: [], evidenceUrls: [] },
    ],
    sequence: 0,
  }
}

function textOf(value: unknown): string {
  return value === null || value === undefined ? '' : String(value).trim()
}

function bodyOf(ctx: RouteContext): Row {
  return ctx.body && typeof ctx.body === 'object' ? (ctx.body as Row) : {}
}

function gapCents(scope: DepositScope): number {
  return scope.requiredCents - scope.heldCents
}

export function depositDueCents(deposit: DepositRecord): number {
  return deposit.scopes.reduce((sum, scope) => sum + Math.max(0, gapCents(scope)), 0)
}

export function depositAnswer(deposit: DepositRecord, contract: { depositStatus?: string } | undefined, withHistory = true): Row {
  const required = deposit.scopes.reduce((sum, s) => sum + s.requiredCents, 0)
  const paid = deposit.scopes.reduce((sum, s) => sum + Math.max(0, s.heldCents), 0)
  const forfeited = deposit.scopes.reduce((sum, s) => sum + s.forfeitedCents, 0)
  const due = depositDueCents(deposit)
  const refundOpen = deposit.refund !== null && ['PENDING', 'PROCESSING'].includes(String(deposit.refund.status))
  const answer: Row = {
    contractNo: deposit.contractNo,
    status: due > 0 ? 'INSUFFICIENT' : (contract?.depositStatus ?? 'SUFFICIENT'),
    requiredAmount: yuanText(required),
    paidAmount: yuanText(paid),
    forfeitedAmount: yuanText(forfeited),
    refundableAmount: due > 0 ? '0.00' : yuanText(paid),
    canPay: due > 0,
    canApplyRefund: due <= 0 && paid > 0 && !refundOpen && deposit.contractNo !== 'C1',
    payDeadline: deposit.payDeadline ? serverTime(deposit.payDeadline) : null,
    refundBlockReason: due > 0 ? '保证金未缴足，暂不能申请退还' : refundOpen ? '退款申请处理中' : deposit.contractNo === 'C1' ? '合同生效期间不能申请退还' : '',
    scopes: deposit.scopes.map((s) => ({
      gameName: s.gameName,
      serviceType: s.serviceType,
      requiredAmount: yuanText(s.requiredCents),
      heldAmount: yuanText(s.heldCents),
      gapAmount: yuanText(gapCents(s)),
      forfeitedAmount: yuanText(s.forfeitedCents),
      status: gapCents(s) > 0 ? 'INSUFFICIENT' : 'SUFFICIENT',
    })),
  }
  if (withHistory) {
    answer.ledger = deposit.ledger
    answer.refund = deposit.refund
  }
  return answer
}

/** Books a paid deposit order: the part still needed fills the gaps, the rest goes to the income account. */
export function bookDepositPayment(state: StandinState, deposit: DepositRecord, amountCents: number, excessCents: number, orderNo: string): { appliedCents: number; excessCents: number } {
  const ledger = ledgerOf(state)
  // The control says how much of the payment was no longer needed; the rest fills the gaps.
  const excess = Math.max(0, excessCents)
  const applied = Math.max(0, amountCents - excess)
  if (applied > 0) ledger.move(OUTSIDE, `deposit:${deposit.contractNo}`, applied, { bizType: 'provider_deposit_pay', bizId: orderNo, remark: '缴纳保证金' })
  if (excess > 0) ledger.move(OUTSIDE, incomeAccount(deposit.userId), excess, { bizType: 'provider_deposit_excess', bizId: orderNo, remark: '保证金多付退回' })
  let rest = applied
  for (const scope of deposit.scopes) {
    const gap = Math.max(0, gapCents(scope))
    const take = Math.min(gap, rest)
    if (take > 0) {
      scope.heldCents += take
      rest -= take
      deposit.ledger.push({ ledgerNo: `DL${orderNo}${scope.serviceType}`, gameName: scope.gameName, serviceType: scope.serviceType, entryType: 'TOP_UP', changeAmount: yuanText(take), reason: '', createTime: serverTime(Date.now()) })
    }
  }
  return { appliedCents: applied, excessCents: excess }
}

export function register(api: StandinApi): void {
  const { state } = api
  let world = seedWorld(state)
  state.areas.set('provider', world)
  state.onReset('provider', () => {
    world = seedWorld(state)
    state.areas.set('provider', world)
  })

  const userOf = (ctx: RouteContext) => ctx.user as StandinUser
  /** The provider world of the caller, or null when the caller is not the seeded provider. */
  const mine = (ctx: RouteContext): ProviderWorld | null => (world && userOf(ctx).id === world.userId ? world : null)
  const notProvider = () => fail(500, '当前账号还不是大神')
  const stale = () => fail(409, '数据已被更新，请刷新后重试')
  const contractOf = (w: ProviderWorld, contractNo: string) => w.contracts.find((c) => c.contractNo === contractNo)
  const absolute = (ctx: RouteContext, url: string) => (url.startsWith('/') ? `${ctx.origin}${url}` : url)

  function summary(ctx: RouteContext, c: Contract): Row {
    const now = Date.now()
    const effective = c.status === 'ACTIVE' && c.startAt <= now && c.endAt > now
    const renewal = c.renewalContractId ? world?.contracts.find((r) => r.id === c.renewalContractId) : undefined
    return {
      contractNo: c.contractNo,
      status: c.status,
      startTime: serverTime(c.startAt),
      endTime: serverTime(c.endAt),
      effective,
      expiring: effective && c.endAt - now < 30 * DAY,
      expired: !effective && c.endAt <= now,
      renewalPending: Boolean(renewal && !['ACTIVE', 'CANCELLED'].includes(renewal.status)),
      renewalStatus: renewal?.status ?? '',
      renewalContractNo: renewal?.contractNo ?? '',
      depositStatus: c.depositStatus,
      canRequestRenewal: effective && !renewal && c.endAt - now < 30 * DAY,
      scopes: c.scopes.map((s) => ({ ...s, gameIconUrl: `${ctx.origin}/standin-market/games/${s.gameId}.svg` })),
    }
  }

  function consoleOf(ctx: RouteContext, w: ProviderWorld): Row {
    const contracts = w.contracts.filter((c) => c.contractType !== 'RENEWAL' || c.status !== 'REQUESTED')
    const current = contracts.find((c) => c.status === 'ACTIVE') ?? contracts[0]
    return {
      profile: w.profile,
      authorizations: w.authorizations.map((a) => ({ ...a, gameIconUrl: `${ctx.origin}/standin-market/games/${a.gameId}.svg` })),
      shop: w.shop,
      packages: w.packages,
      contract: current ? summary(ctx, current) : null,
      contracts: contracts.map((c) => summary(ctx, c)),
      currentHr: w.advisor,
    }
  }

  const auth = { auth: true }

  api.route('GET', ApiPath.appProviderMe, (ctx) => {
    const w = mine(ctx)
    return w ? ok(consoleOf(ctx, w)) : notProvider()
  }, auth)

  function profileWrite(path: string, apply: (w: ProviderWorld, input: Row) => Row | null) {
    api.route('PUT', path, (ctx) => {
      const w = mine(ctx)
      if (!w) return notProvider()
      const input = bodyOf(ctx)
      if (Number(input.version) !== w.profile.version) return stale()
      const refused = apply(w, input)
      if (refused) return refused
      w.profile.version = Number(w.profile.version) + 1
      return ok(null)
    }, auth)
  }

  const writable = (w: ProviderWorld) => w.profile.status === 'ACTIVE' && w.contracts.some((c) => c.status === 'ACTIVE' && c.endAt > Date.now())

  profileWrite(ApiPath.appProviderAcceptStatus, (w, input) => {
    if (!writable(w)) return fail(500, '合同到期，暂不能修改接单状态')
    const status = textOf(input.acceptStatus)
    if (!['INSTANT', 'BUSY', 'BOOKABLE'].includes(status)) return fail(400, '接单状态不正确')
    w.profile.acceptStatus = status
    return null
  })

  profileWrite(ApiPath.appProviderHomeListVisible, (w, input) => {
    if (typeof input.visible !== 'boolean') return fail(400, '展示状态不正确')
    w.profile.homeListVisible = input.visible ? 1 : '0'
    return null
  })

  profileWrite(`${ApiPath.appProviderPage}/skill`, (w, input) => {
    const skill = textOf(input.skillText)
    if ([...skill].length > 120) return fail(400, '技能文案不能超过 120 个字')
    const ids = Array.isArray(input.skillImageOssIds) ? input.skillImageOssIds.map(textOf) : []
    w.profile.skillText = skill
    w.profile.skillImageOssIds = ids
    w.profile.skillImageUrls = ids.map((id) => `/standin-files/oss/${id}`)
    return null
  })

  profileWrite(`${ApiPath.appProviderPage}/games`, (w, input) => {
    const ids = Array.isArray(input.gameIds) ? input.gameIds.map(textOf) : []
    if (ids.length < 1 || ids.length > 3) return fail(400, '展示游戏需选择 1 到 3 个')
    w.profile.displayGameIds = ids
    return null
  })

  api.route('PUT', ApiPath.appProviderPageTags, (ctx) => {
    const w = mine(ctx)
    if (!w) return notProvider()
    const input = bodyOf(ctx)
    if (Number(input.version) !== w.shop.version) return stale()
    const tags = Array.isArray(input.tags) ? input.tags.map(textOf) : []
    if (tags.length > 8 || tags.some((tag) => [...tag].length > 12)) return fail(400, '主页标签不符合要求')
    w.shop.tags = tags
    w.shop.tagColors = Array.isArray(input.tagColors) ? input.tagColors.map(textOf) : []
    w.shop.version = Number(w.shop.version) + 1
    return ok(null)
  }, auth)

  api.route('PUT', ApiPath.appProviderPage, (ctx) => {
    const w = mine(ctx)
    if (!w) return notProvider()
    const input = bodyOf(ctx)
    if (Number(input.profileVersion) !== w.profile.version || Number(input.shopVersion) !== w.shop.version) return stale()
    if ([...textOf(input.announcement)].length > 30) return fail(400, '公告不能超过 30 个字')
    const media = Array.isArray(input.mediaOssIds) ? input.mediaOssIds.map(textOf) : []
    const known = new Map((w.shop.media as Row[]).map((m) => [textOf(m.ossId), textOf(m.url)]))
    w.shop.announcement = textOf(input.announcement)
    w.shop.coverAssetId = textOf(input.coverAssetId)
    w.shop.coverOssId = textOf(input.coverOssId) || null
    w.shop.coverUrl = w.shop.coverOssId ? `/standin-files/oss/${w.shop.coverOssId}` : ''
    w.shop.media = media.map((id) => ({ ossId: id, url: known.get(id) || `/standin-files/oss/${id}` }))
    w.shop.status = 'PUBLISHED'
    w.shop.version = Number(w.shop.version) + 1
    w.profile.primaryGameId = textOf(input.primaryGameId)
    w.profile.version = Number(w.profile.version) + 1
    return ok(null)
  }, auth)

  api.route('PUT', ApiPath.appProviderPackagesListing, (ctx) => {
    const w = mine(ctx)
    if (!w) return notProvider()
    const input = bodyOf(ctx)
    const found = w.packages.find((p) => p.id === textOf(input.packageTemplateId) && p.authorizationId === textOf(input.authorizationId))
    if (!found) return fail(404, '套餐不存在')
    if (input.listed === true && found.vipLocked === true && found.closed !== true) return fail(4293, '权益等级不足')
    if (input.listed === true) {
      found.listed = true
      found.closed = false
    } else {
      found.listed = false
      found.closed = true
    }
    return ok(null)
  }, auth)

  api.route('PUT', ApiPath.appProviderServiceZones, (ctx) => {
    const w = mine(ctx)
    if (!w) return notProvider()
    const input = bodyOf(ctx)
    const authorization = w.authorizations.find((a) => a.id === textOf(input.authorizationId))
    if (!authorization) return fail(404, '服务授权不存在')
    const ids = Array.isArray(input.zoneIds) ? input.zoneIds.map(textOf).filter(Boolean) : []
    if (ids.length === 0) return fail(400, '至少选择一个区服')
    authorization.zoneIds = ids
    const names: Record<string, string> = { '1011': 'QQ区', '1012': '微信区', '1013': '苹果区', '1021': '南方大区', '1022': '北方大区', '1031': '亚服', '1032': '国际服' }
    authorization.zoneNames = ids.map((id) => names[id] ?? id)
    return ok(null)
  }, auth)

  // ---- Badges (the wall's three lists) ----

  api.route('GET', ApiPath.appBadges, () => ok(world?.badgeCatalogue ?? []), auth)
  api.route('GET', ApiPath.appBadgesMe, (ctx) => ok(mine(ctx)?.myBadges ?? []), auth)
  api.route('GET', ApiPath.appBadgesApplicationsMe, (ctx) => {
    const w = mine(ctx)
    return ok((w?.badgeApplications ?? []).map((a) => ({ ...a, evidenceUrls: (a.evidenceUrls as string[]).map((url) => absolute(ctx, url)) })))
  }, auth)

  // Applying, cancelling and wearing. An application keeps the body the client sent, so tests see what
  // the form submitted; the server refuses an application for a badge that already waits for review.
  api.route('POST', `${ApiPath.appBadges}/:id/apply`, (ctx) => {
    const w = mine(ctx)
    if (!w) return notProvider()
    const badge = w.badgeCatalogue.find((b) => b.id === ctx.params.id)
    if (!badge) return fail(404, '勋章不存在')
    const open = ['PENDING', 'APPLYING', 'REVIEWING', 'UNDER_REVIEW', 'SUBMITTED']
    if (w.badgeApplications.some((a) => a.badgeId === badge.id && open.includes(String(a.status)))) return fail(400, '该勋章已有审核中的申请')
    const input = bodyOf(ctx)
    const ids = Array.isArray(input.evidenceOssIds) ? input.evidenceOssIds.map(textOf).filter(Boolean) : []
    w.sequence += 1
    const id = String(3300 + w.sequence)
    w.badgeApplications.push({
      id,
      applicationNo: `BA${id}`,
      badgeId: badge.id,
      badgeCode: badge.badgeCode,
      badgeName: badge.badgeName,
      status: 'PENDING',
      version: 1,
      createTime: serverTime(Date.now()),
      evidenceOssIds: ids,
      evidenceUrls: [],
      request: input,
    })
    return ok(null)
  }, auth)

  api.route('PUT', `${ApiPath.appBadgesApplications}/:id/cancel`, (ctx) => {
    const w = mine(ctx)
    if (!w) return notProvider()
    const application = w.badgeApplications.find((a) => a.id === ctx.params.id)
    if (!application) return fail(404, '申请不存在')
    if (Number(bodyOf(ctx).version) !== Number(application.version ?? 0)) return stale()
    application.status = 'CANCELLED'
    application.version = Number(application.version ?? 0) + 1
    return ok(null)
  }, auth)

  api.route('PUT', `${ApiPath.appBadgesMe}/:userBadgeId/wear`, (ctx) => {
    const w = mine(ctx)
    if (!w) return notProvider()
    const own = w.myBadges.find((b) => b.userBadgeId === ctx.params.userBadgeId)
    if (!own) return fail(404, '勋章不存在')
    const worn = bodyOf(ctx).worn === true
    if (worn && !own.worn && w.myBadges.filter((b) => b.worn).length >= 3) return fail(400, '最多佩戴 3 个勋章')
    own.worn = worn
    own.version = Number(own.version ?? 0) + 1
    return ok(null)
  }, auth)

  // ---- Entitlement patch: the grace period the member area reports for the provider ----

  state.services.set('providerEntitlementPatch', (userId: string): Row | undefined => {
    if (!world || world.userId !== userId) return undefined
    return { provider: true, vipActive: true, maxGames: 2, maxServicesPerGame: 2, usedGames: 2, usedDirections: 3, grace: world.grace }
  })

  // ---- Contracts ----

  function archive(ctx: RouteContext, c: Contract): Row {
    const deposit = world?.deposits.get(c.contractNo)
    const d = deposit ? depositAnswer(deposit, c, false) : null
    const s = summary(ctx, c)
    return {
      contractNo: c.contractNo,
      previousContractNo: c.previousContractNo,
      contractType: c.contractType,
      status: c.status,
      startTime: serverTime(c.startAt),
      endTime: serverTime(c.endAt),
      staffAttachmentUrls: c.staffAttachmentUrls.map((url) => absolute(ctx, url)),
      applicantAttachmentUrls: c.applicantUrls.map((url) => absolute(ctx, url)),
      submittedTime: serverTime(c.startAt - 3 * DAY),
      reviewedTime: null,
      createTime: serverTime(c.startAt - 5 * DAY),
      rejectReason: c.rejectReason,
      terminateReason: '',
      scopes: s.scopes,
      depositStatus: c.depositStatus,
      depositRequiredAmount: d?.requiredAmount ?? '0',
      depositPaidAmount: d?.paidAmount ?? '0',
      depositForfeitedAmount: d?.forfeitedAmount ?? '0',
      depositRefundableAmount: d?.refundableAmount ?? '0',
      renewalPending: s.renewalPending,
      canRequestRenewal: s.canRequestRenewal,
      renewalStatus: s.renewalStatus,
      renewalContractNo: s.renewalContractNo,
    }
  }

  api.route('GET', ApiPath.appProviderContracts, (ctx) => {
    const w = mine(ctx)
    return w ? ok(w.contracts.map((c) => archive(ctx, c))) : ok([])
  }, auth)

  api.route('POST', ApiPath.appProviderContractRenewalRequest, (ctx) => {
    const w = mine(ctx)
    if (!w) return notProvider()
    const input = bodyOf(ctx)
    return ledgerOf(state).once(w.userId, textOf(input.requestId), input, () => {
      const contract = contractOf(w, textOf(input.contractNo))
      if (!contract) return { applied: false, answer: fail(404, '合同不存在') }
      if (!summary(ctx, contract).canRequestRenewal) return { applied: false, answer: fail(500, '当前合同暂不能申请续约') }
      w.sequence += 1
      const id = String(812 + w.sequence - 1)
      w.contracts.push({
        contractNo: `R${contract.contractNo}-${w.sequence}`,
        previousContractNo: contract.contractNo,
        contractType: 'RENEWAL',
        status: 'REQUESTED',
        startAt: contract.endAt,
        endAt: contract.endAt + 365 * DAY,
        scopes: contract.scopes,
        depositStatus: 'NOT_REQUIRED',
        renewalContractId: '',
        staffAttachmentUrls: [],
        applicantOssIds: [],
        applicantUrls: [],
        version: 0,
        id,
        rejectReason: '',
      })
      contract.renewalContractId = id
      return { applied: true, answer: ok({ contractId: id }) }
    })
  }, auth)

  const renewalOf = (w: ProviderWorld) => w.contracts.find((c) => c.contractType === 'RENEWAL' && c.id === w.contracts.find((x) => x.renewalContractId)?.renewalContractId)

  api.route('GET', ApiPath.appProviderContractRenewalSigning, (ctx) => {
    const w = mine(ctx)
    const r = w ? renewalOf(w) : undefined
    if (!r || r.status === 'CANCELLED') return ok(null)
    return ok({
      id: r.id,
      contractNo: r.contractNo,
      status: r.status,
      startTime: serverTime(r.startAt),
      endTime: serverTime(r.endAt),
      staffAttachmentUrls: r.staffAttachmentUrls.map((url) => absolute(ctx, url)),
      applicantAttachmentOssIds: r.applicantOssIds,
      applicantAttachmentUrls: r.applicantUrls.map((url) => absolute(ctx, url)),
      rejectReason: r.rejectReason,
      version: r.version,
    })
  }, auth)

  api.route('PUT', `${ApiPath.appProviderContractRenewal}/:id/applicant-copy`, (ctx) => {
    const w = mine(ctx)
    if (!w) return notProvider()
    const input = bodyOf(ctx)
    const r = w.contracts.find((c) => c.id === ctx.params.id && c.contractType === 'RENEWAL')
    if (!r) return fail(404, '续约合同不存在')
    if (Number(input.version) !== r.version) return stale()
    const ids = Array.isArray(input.attachmentOssIds) ? input.attachmentOssIds.map(textOf).filter(Boolean) : []
    if (ids.length === 0 || ids.length > 9) return fail(400, '合同副本数量不正确')
    r.applicantOssIds = ids
    r.applicantUrls = ids.map((id) => `/standin-files/oss/${id}`)
    r.version += 1
    return ok(null)
  }, auth)

  api.route('PUT', `${ApiPath.appProviderContractRenewal}/:id/withdraw`, (ctx) => {
    const w = mine(ctx)
    if (!w) return notProvider()
    const r = w.contracts.find((c) => c.id === ctx.params.id && c.contractType === 'RENEWAL')
    if (!r) return fail(404, '续约合同不存在')
    if (Number(bodyOf(ctx).version) !== r.version) return stale()
    r.status = 'CANCELLED'
    for (const c of w.contracts) if (c.renewalContractId === r.id) c.renewalContractId = ''
    w.contracts = w.contracts.filter((c) => c !== r)
    return ok(null)
  }, auth)

  // ---- Deposits ----

  api.route('GET', `${ApiPath.appProviderContracts}/:contractNo/deposit`, (ctx) => {
    const deposit = world?.deposits.get(ctx.params.contractNo)
    if (!deposit || deposit.userId !== userOf(ctx).id) return fail(404, '合同不存在')
    return ok(depositAnswer(deposit, world ? contractOf(world, ctx.params.contractNo) : undefined))
  }, auth)

  api.route('GET', ApiPath.appProviderDepositPayChannels, () => ok([{ code: 'wechat', name: '微信支付' }, { code: 'alipay', name: '支付宝' }, { name: '无编码通道' }]), auth)

  api.route('POST', `${ApiPath.appProviderContracts}/:contractNo/deposit/pay-orders`, (ctx) => {
    const user = userOf(ctx)
    const deposit = world?.deposits.get(ctx.params.contractNo)
    if (!world || !deposit || deposit.userId !== user.id) return fail(404, '合同不存在')
    const input = bodyOf(ctx)
    if (!user.fundPassword) return fail(500, '请先设置资金密码')
    if (textOf(input.fundPassword) !== user.fundPassword) return fail(500, '资金密码错误')
    const channel = textOf(input.payChannel)
    if (!['wechat', 'alipay'].includes(channel)) return fail(400, '不支持的支付方式')
    const due = depositDueCents(deposit)
    if (world.payMode === 'none' || due <= 0) return ok({ paymentRequired: false })
    const ledger = ledgerOf(state)
    const w = world
    // A retry under the same request id answers the pay order already made, never a second one.
    return ledger.once(user.id, textOf(input.requestId), { path: ctx.path, ...input }, () => {
      const orderNo = ledger.nextId('DP')
      const order = ledger.addPayOrder({
        orderNo,
        userId: user.id,
        kind: 'deposit',
        payChannel: channel,
        amountCents: due,
        qrCode: w.payMode === 'qr' ? `https://pay.orvane.test/qr/${orderNo}` : '',
        payPageUrl: w.payMode === 'page' ? `${ctx.origin}/standin-pay/deposit/${orderNo}` : '',
        onPaid: (paid) => {
          const record = w.depositOrders.get(paid.orderNo)
          if (!record) return
          const booked = bookDepositPayment(state, deposit, paid.amountCents, paid.excessCents ?? 0, paid.orderNo)
          record.appliedCents = booked.appliedCents
          record.excessCents = booked.excessCents
        },
      })
      w.depositOrders.set(orderNo, { contractNo: deposit.contractNo, excessCents: 0, appliedCents: 0 })
      return { applied: true, answer: ok({ paymentRequired: true, orderNo, payChannel: channel, amountCents: order.amountCents, qrCode: order.qrCode, payPageUrl: order.payPageUrl }) }
    })
  }, auth)

  api.route('GET', `${ApiPath.appProviderDepositPayOrders}/:orderNo`, (ctx) => {
    const order = ledgerOf(state).payOrders.get(ctx.params.orderNo)
    const record = world?.depositOrders.get(ctx.params.orderNo)
    if (!order || !record || order.userId !== userOf(ctx).id) return fail(404, '支付订单不存在')
    return ok({ orderNo: order.orderNo, payStatus: order.payStatus, appliedCents: record.appliedCents, excessCents: record.excessCents })
  }, auth)

  api.route('GET', '/standin-pay/deposit/:orderNo', (ctx) => {
    const order = ledgerOf(state).payOrders.get(ctx.params.orderNo)
    const body = order
      ? `<p style="font:14px sans-serif;text-align:center">演示支付页</p><div style="margin:auto;width:160px;height:160px;background:repeating-linear-gradient(45deg,#111 0 8px,#fff 8px 16px)"></div><p style="font:12px sans-serif;text-align:center">订单 ${order.orderNo}</p>`
      : '<p>订单不存在</p>'
    return new Reply(200, `<!doctype html><html lang="zh-CN"><meta charset="utf-8"><title>支付</title><body style="margin:0;overflow:hidden">${body}</body></html>`, { 'Content-Type': 'text/html;charset=utf-8' })
  })

  // The demo contract copies: a small drawn picture for picture names, a minimal PDF otherwise.
  api.route('GET', '/standin-files/contracts/:name', (ctx) => {
    const name = ctx.params.name.toLowerCase()
    if (/\.(png|jpe?g)$/.test(name)) {
      const svg = '<svg xmlns="http://www.w3.org/2000/svg" width="120" height="160"><rect width="120" height="160" fill="#f4f1ea"/><rect x="14" y="20" width="92" height="8" fill="#8b96a8"/><rect x="14" y="40" width="80" height="6" fill="#c4cad6"/><rect x="14" y="54" width="86" height="6" fill="#c4cad6"/><circle cx="90" cy="130" r="16" fill="none" stroke="#e45858" stroke-width="3"/></svg>'
      return new Reply(200, svg, { 'Content-Type': 'image/svg+xml' })
    }
    return new Reply(200, '%PDF-1.1\n%demo\n', { 'Content-Type': 'application/pdf' })
  })

  api.route('POST', `${ApiPath.appProviderContracts}/:contractNo/deposit/refund`, (ctx) => {
    const user = userOf(ctx)
    const deposit = world?.deposits.get(ctx.params.contractNo)
    if (!deposit || deposit.userId !== user.id) return fail(404, '合同不存在')
    const input = bodyOf(ctx)
    return ledgerOf(state).once(user.id, textOf(input.requestId), input, () => {
      const answer = depositAnswer(deposit, undefined)
      if (answer.canApplyRefund !== true) return { applied: false, answer: fail(500, textOf(answer.refundBlockReason) || '当前不能申请退还保证金') }
      deposit.refund = { refundNo: ledgerOf(state).nextId('RF'), requestedAmount: answer.paidAmount, approvedAmount: '0', status: 'PENDING', rejectReason: '', reason: textOf(input.reason) }
      return { applied: true, answer: ok(null) }
    })
  }, auth)

  // ---- Controls ----

  /** {variant: "normal" | "expired" | "disabled" | "companion-suspended", disableReason?, orderFull?}: the provider console's state. */
  api.control('provider-console', (input) => {
    if (!world) throw new Error('no provider seeded')
    const variant = textOf(input.variant) || 'normal'
    const c1 = contractOf(world, 'C1')
    if (c1 && variant === 'expired') {
      c1.status = 'EXPIRED'
      c1.endAt = Date.now() - DAY
    }
    // "companion-suspended": the platform pauses every COMPANION authorisation (badges that need it stop).
    if (variant === 'companion-suspended') for (const a of world.authorizations) if (a.serviceType === 'COMPANION') a.status = 'SUSPENDED'
    world.profile.status = variant === 'disabled' ? 'DISABLED' : 'ACTIVE'
    world.profile.disableReason = variant === 'disabled' ? textOf(input.disableReason) || 'QUALITY_VIOLATION' : ''
    if (typeof input.orderFull === 'boolean') world.profile.orderFull = input.orderFull
    return consoleOf({ origin: api.origin() } as RouteContext, world)
  })

  /** {targetMaxGames, targetMaxServicesPerGame} starts a grace period; {clear: true} ends it. */
  api.control('provider-grace', (input) => {
    if (!world) throw new Error('no provider seeded')
    world.grace = input.clear === true ? null : { id: '61', targetMaxGames: Number(input.targetMaxGames ?? 1), targetMaxServicesPerGame: Number(input.targetMaxServicesPerGame ?? 1), version: 1, graceEndTime: serverTime(Date.now() + 7 * DAY) }
    return world.grace
  })

  /** {mode: "qr" | "page" | "none"}: how the next deposit pay orders answer. */
  api.control('provider-deposit-mode', (input) => {
    if (!world) throw new Error('no provider seeded')
    const mode = textOf(input.mode)
    if (mode !== 'qr' && mode !== 'page' && mode !== 'none') throw new Error('mode must be qr, page or none')
    world.payMode = mode
    return mode
  })

  /** The badge applications as submitted (with the request body each one carried). */
  api.control('badge-applications', () => world?.badgeApplications ?? [])

  /** What the provider area holds: renewal contracts and refunds, for checks that nothing happened twice. */
  api.control('provider-state', () => ({
    contracts: world?.contracts.map((c) => ({ contractNo: c.contractNo, id: c.id, status: c.status, contractType: c.contractType })) ?? [],
    refunds: [...(world?.deposits.values() ?? [])].filter((d) => d.refund).map((d) => ({ contractNo: d.contractNo, refund: d.refund })),
    profile: world?.profile,
  }))
}
