// The HR workbench of the stand-in: the advisor's own record and automatic messages, provider applications
// in every status (applicants are the social demo users, so a started communication opens a chat they
// are known in), initial and renewal contracts, and the providers the advisor stays responsible for with
// their authorisations, shop, membership and contract archive. Only accounts holding HR_SERVICE get
// answers; others are refused with 403. Every account with the role sees the same seeded desk.
import { ApiPath } from '../../ui/core/apiPath'
import { fail, ok, page, type RouteContext, type StandinApi } from '../api'
import { GAMES } from '../market/seed'
import { readFixture, type StandinUser } from '../state'

type Plain = Record<string, unknown>

const MINUTE = 60_000
const HOUR = 60 * MINUTE
const DAY = 24 * HOUR
const WIRE_TIME = /^(\d{4}-\d{2}-\d{2})T(\d{2}:\d{2}:\d{2})\.000$/

/** The server's wall time (UTC+8) without a zone. */
function wall(at: number): string {
  return new Date(at + 8 * HOUR).toISOString().slice(0, 19).replace('T', ' ')
}

interface Person {
  id: string
  username: string
  nickname: string
}

interface Intent {
  id: string
  gameId: string
  serviceType: string
  zoneNames: string[]
  reviewStatus: string
  rejectReason: string | null
}

interface LogEntry {
  id: string
  actionType: string
  fromStatus: string
  toStatus: string
  operatorType: string
  content: string | null
  at: number
}

interface Application {
  id: string
  applicationNo: string
  applicant: Person
  status: string
  intents: Intent[]
  /** An older application names one game and service instead of intents. */
  single: { gameId: string; serviceType: string } | null
  submittedAt: number
  firstCommunicationAt: number | null
  depositDeadline: number | null
  rejectReason: string | null
  version: number
  logs: LogEntry[]
}

interface Contract {
  id: string
  applicationId: string
  contractNo: string
  contractType: 'INITIAL' | 'RENEWAL'
  status: string
  /** Zone-less wall times as the client wrote them ("2026-12-16T00:00:00.000") or seeded. */
  startTime: string
  endTime: string
  attachments: { ossId: string; url: string }[]
  applicantUrls: string[]
  rejectReason: string | null
  version: number
  createdAt: number
}

interface Relation {
  id: string
  provider: Person
  applicationId: string
  startedAt: number
  providerNo: string
  authorizations: { gameId: string; serviceType: string; status: string; suspensionSource: string | null; zoneNames: string[] }[]
  shop: { name: string; announcement: string; tags: string[]; status: string; cover: string } | null
  member: { vipLevel: number; vipActive: boolean; expireAt: number } | null
  archive: Plain[]
  renewalContractId: string | null
  openOrderCount: number
  openDisputeCount: number
}

interface Profile {
  workStatus: string
  version: number
  welcomeMode: string
  welcomeMessage: string | null
  offlineMode: string
  offlineMessage: string | null
}

interface HrArea {
  applications: Application[]
  contracts: Contract[]
  relations: Relation[]
  profiles: Map<string, Profile>
  sequence: number
}

const PLATFORM_WELCOME = '你好，我是你的入驻顾问，接下来由我协助你完成签约和开通，有问题随时问我～'
const PLATFORM_OFFLINE = '入驻顾问暂时离线，上线后会第一时间回复你。'
const LEVELS = [
  { vipLevel: 1, levelName: '白银大神' },
  { vipLevel: 2, levelName: '黄金大神' },
  { vipLevel: 3, levelName: '钻石大神' },
]

const gameOf = (gameId: string) => GAMES.find((game) => game.id === gameId)

function people(): Map<string, Person> {
  const fixture = readFixture<{ users: Person[] }>('social.json')
  return new Map(fixture.users.map((user) => [user.nickname, { id: user.id, username: user.username, nickname: user.nickname }]))
}

function seed(now: number): HrArea {
  const who = people()
  const person = (nickname: string): Person => {
    const found = who.get(nickname)
    if (!found) throw new Error(`unknown demo user ${nickname}`)
    return found
  }
  let logSequence = 0
  const log = (actionType: string, fromStatus: string, toStatus: string, at: number, content: string | null = null): LogEntry => {
    logSequence += 1
    return { id: String(90000 + logSequence), actionType, fromStatus, toStatus, operatorType: actionType.startsWith('AUTO') || actionType === 'SUBMIT' ? 'SYSTEM' : 'HR', content, at }
  }
  const intent = (id: number, gameId: string, serviceType: string, zoneNames: string[] = [], reviewStatus = 'PENDING', rejectReason: string | null = null): Intent => ({
    id: String(id),
    gameId,
    serviceType,
    zoneNames,
    reviewStatus,
    rejectReason,
  })
  // The way an application has come so far, as its log shows it.
  const path: [string, string, string][] = [
    ['SUBMIT', '', 'SUBMITTED'],
    ['AUTO_ASSIGN', 'SUBMITTED', 'ASSIGNED'],
    ['START_COMMUNICATION', 'ASSIGNED', 'COMMUNICATING'],
    ['CONTRACT_PENDING', 'COMMUNICATING', 'CONTRACT_PENDING'],
    ['SUBMIT_REVIEW', 'CONTRACT_PENDING', 'REVIEW_PENDING'],
    ['CONTRACT_VERIFIED', 'REVIEW_PENDING', 'DEPOSIT_PENDING'],
    ['APPROVE', 'DEPOSIT_PENDING', 'APPROVED'],
  ]
  let number = 0
  const application = (nickname: string, status: string, steps: number, ageHours: number, patch: Partial<Application> = {}): Application => {
    number += 1
    const submittedAt = now - ageHours * HOUR
    const logs = path.slice(0, steps).map(([action, from, to], index) => log(action, from, to, submittedAt + index * 37 * MINUTE))
    return {
      id: String(7000 + number),
      applicationNo: `RZ2026${String(1200 + number).padStart(6, '0')}`,
      applicant: person(nickname),
      status,
      intents: [],
      single: null,
      submittedAt,
      firstCommunicationAt: steps >= 3 ? submittedAt + 74 * MINUTE + 5_000 : null,
      depositDeadline: null,
      rejectReason: null,
      version: steps + 1,
      logs,
      ...patch,
    }
  }
  const applications: Application[] = [
    application('小鹿乱撞', 'ASSIGNED', 2, 5, { intents: [intent(1, '101', 'COMPANION', ['QQ区', '微信区']), intent(2, '101', 'COACHING', ['QQ区'])] }),
    application('糖不甩', 'ASSIGNED', 2, 9, { single: { gameId: '102', serviceType: 'COACHING' } }),
    application('大熊', 'COMMUNICATING', 3, 30, { intents: [intent(3, '103', 'COMPANION', ['亚服'])] }),
    application('橘子汽水', 'CONTRACT_PENDING', 4, 52, { intents: [intent(4, '101', 'COMPANION', ['苹果区']), intent(5, '102', 'COMPANION')] }),
    application('江河', 'REVIEW_PENDING', 5, 80, { intents: [intent(6, '102', 'COACHING', ['南方大区'])] }),
    application('林风', 'DEPOSIT_PENDING', 6, 120, { intents: [intent(7, '103', 'COACHING', [], 'APPROVED')], depositDeadline: now + 3 * DAY }),
    application('桃桃', 'CONTRACT_PENDING', 4, 96, { intents: [intent(8, '104', 'COMPANION', [], 'PENDING')] }),
    application('雪见', 'APPROVED', 7, 24 * 40, { intents: [intent(9, '101', 'COMPANION', ['QQ区'], 'APPROVED')] }),
    application('陈澈', 'PARTIALLY_APPROVED', 7, 24 * 60, { intents: [intent(10, '101', 'COACHING', [], 'APPROVED'), intent(11, '103', 'COACHING', [], 'REJECTED', '段位证明不清晰')] }),
    application('墨影', 'REJECTED', 2, 24 * 7, { intents: [intent(12, '102', 'COMPANION')], rejectReason: '资料与本人不符' }),
    application('代练刷单小王', 'CANCELLED', 2, 24 * 9, { single: { gameId: '101', serviceType: 'COACHING' } }),
    application('大熊', 'SUBMITTED', 1, 1, { intents: [intent(13, '104', 'COACHING')] }),
    application('糖不甩', 'WAITING_ASSIGNMENT', 1, 2, { intents: [intent(14, '103', 'COMPANION')] }),
  ]
  // Applications that were refused or withdrawn end with their own entry.
  const ended = (app: Application, action: string) => app.logs.push(log(action, 'ASSIGNED', app.status, app.submittedAt + 2 * HOUR, app.rejectReason))
  ended(applications[9], 'REJECT')
  ended(applications[10], 'CANCEL')

  const day = (offsetDays: number) => wall(now + offsetDays * DAY).slice(0, 10)
  const file = (name: string) => ({ ossId: `seed-${name}`, url: `/standin-files/contracts/${name}` })
  const contract = (app: Application, status: string, patch: Partial<Contract> = {}): Contract => ({
    id: String(8100 + Number(app.id) - 7000),
    applicationId: app.id,
    contractNo: `HT2026${app.id}`,
    contractType: 'INITIAL',
    status,
    startTime: `${day(-2)} 00:00:00`,
    endTime: `${day(363)} 23:59:59`,
    attachments: [file(`${app.id}-1.jpg`)],
    applicantUrls: [],
    rejectReason: null,
    version: 2,
    createdAt: app.submittedAt + 3 * HOUR,
    ...patch,
  })
  const contracts: Contract[] = [
    contract(applications[3], 'DRAFT', { attachments: [] }),
    contract(applications[4], 'PENDING_REVIEW', { attachments: [file('7005-1.jpg'), file('7005-2.pdf')], applicantUrls: ['/standin-files/contracts/7005-a.jpg'] }),
    contract(applications[5], 'DEPOSIT_PENDING', { applicantUrls: ['/standin-files/contracts/7006-a.jpg'] }),
    contract(applications[6], 'REJECTED', { rejectReason: '合同首页缺少双方签字', applicantUrls: ['/standin-files/contracts/7007-a.pdf'] }),
    contract(applications[7], 'ACTIVE', { startTime: `${day(-38)} 00:00:00`, endTime: `${day(327)} 23:59:59`, applicantUrls: ['/standin-files/contracts/7008-a.jpg'] }),
    contract(applications[7], 'REQUESTED', { id: '8190', contractNo: `HT2026R7008`, contractType: 'RENEWAL', startTime: `${day(328)} 00:00:00`, endTime: `${day(693)} 23:59:59`, attachments: [], version: 1 }),
  ]

  const archive = (entry: Contract, scopes: Plain[], deposit: Plain, extra: Plain = {}): Plain => ({
    contractNo: entry.contractNo,
    previousContractNo: null,
    contractType: entry.contractType,
    status: entry.status,
    startTime: entry.startTime,
    endTime: entry.endTime,
    staffAttachmentUrls: entry.attachments.map((a) => a.url),
    applicantAttachmentUrls: entry.applicantUrls,
    submittedTime: wall(entry.createdAt + HOUR),
    reviewedTime: wall(entry.createdAt + 5 * HOUR),
    rejectReason: null,
    terminateReason: null,
    scopes,
    createTime: wall(entry.createdAt),
    ...deposit,
    renewalPending: false,
    renewalStatus: null,
    canRequestRenewal: false,
    renewalContractNo: null,
    ...extra,
  })
  const scope = (gameId: string, serviceType: string, zoneNames: string[] = [], themeColor?: string) => {
    const game = gameOf(gameId)
    return { gameId, gameName: game?.gameName ?? '', gameIconUrl: `/standin-market/games/${gameId}.svg`, themeColor: themeColor ?? game?.themeColor ?? '', serviceType, status: 'ACTIVE', zoneNames }
  }
  const deposit = (required: string, paid: string, forfeited: string, refundable: string) => ({
    depositStatus: 'PAID',
    depositRequiredAmount: required,
    depositPaidAmount: paid,
    depositForfeitedAmount: forfeited,
    depositRefundableAmount: refundable,
  })
  const renewal = contracts[5]
  const relations: Relation[] = [
    {
      id: '9101',
      provider: applications[7].applicant,
      applicationId: applications[7].id,
      startedAt: now - 38 * DAY,
      providerNo: 'DS100231',
      authorizations: [
        { gameId: '101', serviceType: 'COMPANION', status: 'ACTIVE', suspensionSource: null, zoneNames: ['QQ区'] },
        { gameId: '102', serviceType: 'COMPANION', status: 'PENDING', suspensionSource: null, zoneNames: [] },
        { gameId: '103', serviceType: 'COACHING', status: 'SUSPENDED', suspensionSource: 'DEPOSIT_DEFICIENT', zoneNames: ['亚服'] },
      ],
      shop: { name: '雪见的小屋', announcement: '<b>新人</b>首单八折，晚上八点后在线', tags: ['声音温柔', '耐心'], status: 'PUBLISHED', cover: '/standin-market/pictures/cover3.svg' },
      member: { vipLevel: 1, vipActive: true, expireAt: now + 90 * DAY },
      archive: [
        archive(contracts[4], [scope('101', 'COMPANION', ['QQ区']), scope('103', 'COACHING', ['亚服'], '0xFFD97706')], deposit('500.00', '500.00', '50.00', '450.00'), {
          renewalPending: true,
          renewalStatus: 'REQUESTED',
          renewalContractNo: renewal.contractNo,
        }),
        archive(renewal, [scope('101', 'COMPANION', ['QQ区'])], { depositStatus: '' }, { previousContractNo: contracts[4].contractNo, submittedTime: '', reviewedTime: '' }),
      ],
      renewalContractId: renewal.id,
      openOrderCount: 2,
      openDisputeCount: 1,
    },
    {
      id: '9102',
      provider: applications[8].applicant,
      applicationId: applications[8].id,
      startedAt: now - 58 * DAY,
      providerNo: 'DS100187',
      authorizations: [
        { gameId: '101', serviceType: 'COACHING', status: 'ACTIVE', suspensionSource: null, zoneNames: [] },
        { gameId: '103', serviceType: 'COACHING', status: 'SUSPENDED', suspensionSource: 'QUALITY_VIOLATION', zoneNames: [] },
        { gameId: '102', serviceType: 'COACHING', status: 'SUSPENDED', suspensionSource: 'MEMBERSHIP', zoneNames: [] },
        { gameId: '104', serviceType: 'COMPANION', status: 'SUSPENDED', suspensionSource: null, zoneNames: [] },
      ],
      shop: null,
      member: { vipLevel: 2, vipActive: false, expireAt: now - 5 * DAY },
      archive: [
        archive(
          { ...contracts[4], contractNo: 'HT20267009', status: 'EXPIRED', startTime: `${day(-420)} 00:00:00`, endTime: `${day(-55)} 23:59:59`, attachments: [file('7009-1.pdf')], applicantUrls: [] },
          [scope('101', 'COACHING', [], 'red')],
          deposit('300.00', '300.00', '0.00', '300.00'),
        ),
        archive(
          { ...contracts[4], contractNo: 'HT20267010', contractType: 'RENEWAL', status: 'TERMINATED', startTime: `${day(-54)} 00:00:00`, endTime: `${day(310)} 23:59:59`, attachments: [], applicantUrls: [] },
          [scope('101', 'COACHING'), scope('103', 'COACHING'), scope('102', 'COACHING'), scope('104', 'COMPANION')],
          deposit('300.00', '300.00', '120.00', '-20.00'),
          { previousContractNo: 'HT20267009', terminateReason: '多次违规接单，平台终止合作' },
        ),
      ],
      renewalContractId: null,
      openOrderCount: 0,
      openDisputeCount: 0,
    },
  ]
  return { applications, contracts, relations, profiles: new Map(), sequence: 0 }
}

export function register(api: StandinApi): void {
  const { state } = api
  let area = seed(Date.now())
  state.areas.set('hr', area)
  state.onReset('hr', () => {
    area = seed(Date.now())
    state.areas.set('hr', area)
  })

  const holdsRole = (user: StandinUser) => {
    const home = state.areas.get('home') as { roles: Map<string, string[]> } | undefined
    return (home?.roles.get(user.id) ?? []).includes('HR_SERVICE')
  }
  const forbidden = () => fail(403, '没有人事工作台权限')
  const bodyOf = (ctx: RouteContext): Plain => (ctx.body && typeof ctx.body === 'object' ? (ctx.body as Plain) : {})
  const absolute = (ctx: RouteContext, url: string) => (url.startsWith('/') ? `${ctx.origin}${url}` : url)
  const avatarOf = (ctx: RouteContext, person: Person) => `${ctx.origin}/standin-social/avatar/${person.id}.svg`

  /** The handler runs only for HR staff. */
  const hr = (handler: (ctx: RouteContext, user: StandinUser) => unknown) => (ctx: RouteContext) => {
    const user = ctx.user as StandinUser
    return holdsRole(user) ? handler(ctx, user) : forbidden()
  }
  const route = (method: 'GET' | 'POST' | 'PUT', path: string, handler: (ctx: RouteContext, user: StandinUser) => unknown) => api.route(method, path, hr(handler), { auth: true })

  // ---- The advisor ----

  const profileOf = (user: StandinUser): Profile => {
    let profile = area.profiles.get(user.id)
    if (!profile) {
      profile = { workStatus: 'AVAILABLE', version: 1, welcomeMode: 'PLATFORM', welcomeMessage: null, offlineMode: 'PLATFORM', offlineMessage: null }
      area.profiles.set(user.id, profile)
    }
    return profile
  }
  const mine = () => area.applications.filter((app) => !['SUBMITTED', 'WAITING_ASSIGNMENT'].includes(app.status))
  const profileView = (user: StandinUser) => {
    const p = profileOf(user)
    return {
      id: `H${user.id.slice(-4)}`,
      staffNo: `HR${user.id.slice(-4)}`,
      publicUserId: user.publicUserId,
      nickname: user.nickname,
      avatar: user.avatar || null,
      workStatus: p.workStatus,
      version: p.version,
      activeTaskCount: mine().filter((app) => ['ASSIGNED', 'COMMUNICATING', 'CONTRACT_PENDING'].includes(app.status)).length,
      maxActiveTasks: 30,
      onboardingWelcomeMode: p.welcomeMode,
      onboardingWelcomeMessage: p.welcomeMessage,
      platformWelcomeMessage: PLATFORM_WELCOME,
      effectiveWelcomeMessage: p.welcomeMode === 'PERSONAL' && p.welcomeMessage ? p.welcomeMessage : PLATFORM_WELCOME,
      offlineReplyMode: p.offlineMode,
      offlineReplyMessage: p.offlineMessage,
      platformOfflineReply: PLATFORM_OFFLINE,
      effectiveOfflineReply: p.offlineMode === 'PERSONAL' && p.offlineMessage ? p.offlineMessage : PLATFORM_OFFLINE,
      scopes: [
        { gameId: '101', gameName: '星陨战场', serviceType: 'COMPANION' },
        { gameId: '102', gameName: '雾谷传说', serviceType: null },
        { gameId: null, gameName: null, serviceType: 'COACHING' },
      ],
    }
  }

  route('GET', ApiPath.staffHrMe, (_ctx, user) => ok(profileView(user)))

  route('GET', ApiPath.staffHrSummary, () => {
    const count = (status: string) => mine().filter((app) => app.status === status).length
    const samples = mine().filter((app) => app.firstCommunicationAt !== null)
    const average = samples.length === 0 ? null : Math.round(samples.reduce((sum, app) => sum + ((app.firstCommunicationAt ?? 0) - app.submittedAt) / 1000, 0) / samples.length)
    return ok({
      assignedCount: count('ASSIGNED'),
      communicatingCount: count('COMMUNICATING'),
      contractPendingCount: count('CONTRACT_PENDING'),
      reviewPendingCount: count('REVIEW_PENDING'),
      depositPendingCount: count('DEPOSIT_PENDING'),
      activeRelationCount: area.relations.length,
      averageFirstHandlingSeconds30d: average,
      firstHandlingSampleCount30d: samples.length,
    })
  })

  const update = (ctx: RouteContext, user: StandinUser, apply: (profile: Profile, body: Plain) => void) => {
    const body = bodyOf(ctx)
    const profile = profileOf(user)
    if (Number(body.version) !== profile.version) return fail(409, '资料已更新，请刷新后再试')
    apply(profile, body)
    profile.version += 1
    return ok(profileView(user))
  }
  const mode = (value: unknown) => (String(value ?? '').toUpperCase() === 'PERSONAL' ? 'PERSONAL' : 'PLATFORM')
  const message = (value: unknown) => String(value ?? '').trim().slice(0, 500) || null

  route('PUT', ApiPath.staffHrWorkStatus, (ctx, user) => update(ctx, user, (p, body) => {
    const status = String(body.workStatus ?? '').toUpperCase()
    if (['AVAILABLE', 'BUSY', 'OFFLINE'].includes(status)) p.workStatus = status
  }))
  route('PUT', ApiPath.staffHrWelcomeMessage, (ctx, user) => update(ctx, user, (p, body) => {
    p.welcomeMode = mode(body.mode)
    p.welcomeMessage = message(body.message)
  }))
  route('PUT', ApiPath.staffHrOfflineReply, (ctx, user) => update(ctx, user, (p, body) => {
    p.offlineMode = mode(body.mode)
    p.offlineMessage = message(body.message)
  }))

  // ---- Applications ----

  const initialOf = (app: Application) => area.contracts.find((c) => c.applicationId === app.id && c.contractType === 'INITIAL')
  const applicationView = (ctx: RouteContext, app: Application) => {
    const single = app.single ? gameOf(app.single.gameId) : undefined
    return {
      id: app.id,
      applicationNo: app.applicationNo,
      applicantPublicUserId: app.applicant.username,
      applicantNickname: app.applicant.nickname,
      applicantAvatar: avatarOf(ctx, app.applicant),
      intentGameId: app.single?.gameId ?? null,
      intentGameName: single?.gameName ?? null,
      intentServiceType: app.single?.serviceType ?? null,
      intents: app.intents.map((intent) => ({
        ...intent,
        gameName: gameOf(intent.gameId)?.gameName ?? '',
        gameIconOssId: null,
        gameIconUrl: `${ctx.origin}/standin-market/games/${intent.gameId}.svg`,
        zoneIds: [],
      })),
      maxGameCountSnapshot: 3,
      maxServicesPerGameSnapshot: 2,
      status: app.status,
      submittedTime: wall(app.submittedAt),
      firstCommunicationTime: app.firstCommunicationAt === null ? null : wall(app.firstCommunicationAt),
      submitToCommunicationSeconds: app.firstCommunicationAt === null ? null : Math.round((app.firstCommunicationAt - app.submittedAt) / 1000),
      lastStatusTime: wall(app.logs.at(-1)?.at ?? app.submittedAt),
      rejectReason: app.rejectReason,
      contractEffective: app.status === 'APPROVED' || app.status === 'PARTIALLY_APPROVED',
      hasInitialContract: initialOf(app) !== undefined,
      depositPayDeadline: app.depositDeadline === null ? null : wall(app.depositDeadline),
      version: app.version,
    }
  }
  const pageOf = (ctx: RouteContext, fallbackSize: number) => {
    const pageNum = Math.max(1, Number(ctx.query.get('pageNum') ?? 1) || 1)
    const pageSize = Math.min(100, Math.max(1, Number(ctx.query.get('pageSize') ?? fallbackSize) || fallbackSize))
    return <T>(rows: T[]) => page(rows.slice((pageNum - 1) * pageSize, pageNum * pageSize), rows.length)
  }
  const applicationOf = (ctx: RouteContext) => mine().find((app) => app.id === ctx.params.id)
  const notFound = () => fail(404, '入驻申请不存在或不在你的负责范围')

  route('GET', ApiPath.staffHrApplications, (ctx) => {
    const publicUserId = (ctx.query.get('publicUserId') ?? '').trim()
    const status = (ctx.query.get('status') ?? '').trim().toUpperCase()
    const rows = mine()
      .filter((app) => (!publicUserId || app.applicant.username === publicUserId) && (!status || app.status === status))
      .sort((a, b) => b.submittedAt - a.submittedAt)
    return pageOf(ctx, 20)(rows.map((app) => applicationView(ctx, app)))
  })

  route('GET', `${ApiPath.staffHrApplications}/:id`, (ctx) => {
    const app = applicationOf(ctx)
    return app ? ok(applicationView(ctx, app)) : notFound()
  })

  route('GET', `${ApiPath.staffHrApplications}/:id/logs`, (ctx) => {
    const app = applicationOf(ctx)
    if (!app) return notFound()
    const rows = [...app.logs].reverse().map(({ at, ...entry }) => ({ ...entry, createTime: wall(at) }))
    return pageOf(ctx, 100)(rows)
  })

  route('POST', `${ApiPath.staffHrApplications}/:id/actions`, (ctx) => {
    const app = applicationOf(ctx)
    if (!app) return notFound()
    const body = bodyOf(ctx)
    if (Number(body.version) !== app.version) return fail(409, '申请已更新，请刷新后再试')
    if (String(body.action ?? '') !== 'START_COMMUNICATION') return fail(400, '不支持的操作')
    if (app.status !== 'ASSIGNED') return fail(400, '当前状态不能开始沟通')
    const now = Date.now()
    app.status = 'COMMUNICATING'
    app.firstCommunicationAt = now
    app.version += 1
    app.logs.push({ id: String(95000 + app.logs.length + Number(app.id)), actionType: 'START_COMMUNICATION', fromStatus: 'ASSIGNED', toStatus: 'COMMUNICATING', operatorType: 'HR', content: null, at: now })
    return ok(null)
  })

  route('GET', `${ApiPath.staffHrApplications}/:id/im-target`, (ctx) => {
    const app = applicationOf(ctx)
    if (!app) return notFound()
    if (!['COMMUNICATING', 'CONTRACT_PENDING', 'REVIEW_PENDING', 'DEPOSIT_PENDING', 'APPROVED', 'PARTIALLY_APPROVED'].includes(app.status)) return fail(400, '请先开始沟通，再联系申请人')
    return ok({ publicUserId: app.applicant.username, nickname: app.applicant.nickname, avatar: avatarOf(ctx, app.applicant), imUserId: app.applicant.id })
  })

  // ---- Contracts ----

  const contractView = (ctx: RouteContext, c: Contract) => {
    const app = area.applications.find((entry) => entry.id === c.applicationId)
    const relation = area.relations.find((entry) => entry.applicationId === c.applicationId)
    const scopes = app ? app.intents.map((intent) => ({ gameId: intent.gameId, gameName: gameOf(intent.gameId)?.gameName ?? null, serviceType: intent.serviceType, status: intent.reviewStatus, zoneNames: intent.zoneNames })) : []
    return {
      id: c.id,
      applicationId: c.applicationId,
      providerId: relation ? relation.provider.id : null,
      publicUserId: app?.applicant.username ?? null,
      previousContractId: c.contractType === 'RENEWAL' ? area.contracts.find((entry) => entry.applicationId === c.applicationId && entry.contractType === 'INITIAL')?.id ?? null : null,
      contractNo: c.contractNo,
      contractType: c.contractType,
      startTime: c.startTime.replace('T', ' ').replace(/\.000$/, ''),
      endTime: c.endTime.replace('T', ' ').replace(/\.000$/, ''),
      attachmentOssIds: c.attachments.map((a) => a.ossId),
      attachmentUrls: c.attachments.map((a) => absolute(ctx, a.url)),
      applicantAttachmentOssIds: c.applicantUrls.map((_url, index) => `applicant-${c.id}-${index}`),
      applicantAttachmentUrls: c.applicantUrls.map((url) => absolute(ctx, url)),
      status: c.status,
      submittedTime: null,
      reviewedBy: c.status === 'REJECTED' ? '1' : null,
      reviewerName: c.status === 'REJECTED' ? '审核专员' : null,
      reviewedTime: c.status === 'REJECTED' ? wall(c.createdAt + 2 * HOUR) : null,
      rejectReason: c.rejectReason,
      terminateReason: null,
      scopes,
      version: c.version,
      createTime: wall(c.createdAt),
    }
  }

  /** The body of a contract write, or the refusal the platform gives. */
  const readWrite = (ctx: RouteContext): { start: string; end: string; attachments: Contract['attachments'] } | { refusal: unknown } => {
    const body = bodyOf(ctx)
    const start = String(body.startTime ?? '')
    const end = String(body.endTime ?? '')
    const startMatch = WIRE_TIME.exec(start)
    const endMatch = WIRE_TIME.exec(end)
    if (!startMatch || !endMatch) return { refusal: fail(400, '合同日期格式不正确') }
    if (start > end) return { refusal: fail(400, '合同结束日期不能早于开始日期') }
    const ids = Array.isArray(body.attachmentOssIds) ? body.attachmentOssIds.map((entry) => String(entry)) : []
    if (ids.length > 9) return { refusal: fail(400, '人事合同副本最多上传 9 个文件') }
    const uploads = state.services.get('uploads') as Map<string, { fileName: string }> | undefined
    const known = new Map(area.contracts.flatMap((c) => c.attachments).map((a) => [a.ossId, a.url]))
    const attachments: Contract['attachments'] = []
    for (const ossId of ids) {
      const upload = uploads?.get(ossId)
      if (upload) attachments.push({ ossId, url: `/standin-files/${ossId}/${encodeURIComponent(upload.fileName)}` })
      else if (known.has(ossId)) attachments.push({ ossId, url: known.get(ossId)! })
      else return { refusal: fail(400, '合同附件不存在') }
    }
    return { start, end, attachments }
  }
  const editable = (c: Contract) => ['DRAFT', 'REQUESTED', 'REJECTED'].includes(c.status)
  const save = (c: Contract, written: { start: string; end: string; attachments: Contract['attachments'] }) => {
    c.startTime = written.start
    c.endTime = written.end
    c.attachments = written.attachments
    // A rejected copy that is saved again is back with the advisor as a draft.
    if (c.status === 'REJECTED') c.status = 'DRAFT'
    c.version += 1
  }

  route('GET', `${ApiPath.staffHrApplications}/:id/initial-contract`, (ctx) => {
    const app = applicationOf(ctx)
    if (!app) return notFound()
    const c = initialOf(app)
    return ok(c ? contractView(ctx, c) : null)
  })

  route('POST', `${ApiPath.staffHrApplications}/:id/initial-contract`, (ctx) => {
    const app = applicationOf(ctx)
    if (!app) return notFound()
    if (initialOf(app)) return fail(409, '该申请已有初始合同')
    if (!['COMMUNICATING', 'CONTRACT_PENDING'].includes(app.status)) return fail(400, '当前状态不能新建合同')
    const written = readWrite(ctx)
    if ('refusal' in written) return written.refusal
    area.sequence += 1
    const c: Contract = {
      id: String(8500 + area.sequence),
      applicationId: app.id,
      contractNo: `HT2026N${String(area.sequence).padStart(4, '0')}`,
      contractType: 'INITIAL',
      status: 'DRAFT',
      startTime: written.start,
      endTime: written.end,
      attachments: written.attachments,
      applicantUrls: [],
      rejectReason: null,
      version: 1,
      createdAt: Date.now(),
    }
    area.contracts.push(c)
    if (app.status === 'COMMUNICATING') {
      app.logs.push({ id: String(96000 + area.sequence), actionType: 'CONTRACT_PENDING', fromStatus: 'COMMUNICATING', toStatus: 'CONTRACT_PENDING', operatorType: 'HR', content: null, at: Date.now() })
      app.status = 'CONTRACT_PENDING'
      app.version += 1
    }
    return ok(c.id)
  })

  route('PUT', `${ApiPath.staffHrApplications}/:id/initial-contract/:contractId`, (ctx) => {
    const app = applicationOf(ctx)
    const c = app ? initialOf(app) : undefined
    if (!app || !c || c.id !== ctx.params.contractId) return fail(404, '合同不存在')
    if (!editable(c)) return fail(400, '合同已锁定，不能修改')
    if (bodyOf(ctx).version !== undefined && Number(bodyOf(ctx).version) !== c.version) return fail(409, '合同已更新，请刷新后再试')
    const written = readWrite(ctx)
    if ('refusal' in written) return written.refusal
    save(c, written)
    return ok(null)
  })

  const renewalOf = (ctx: RouteContext) => area.contracts.find((c) => c.id === ctx.params.id && c.contractType === 'RENEWAL')

  route('GET', `${ApiPath.staffHrRenewals}/:id`, (ctx) => {
    const c = renewalOf(ctx)
    return c ? ok(contractView(ctx, c)) : fail(404, '续约合同不存在')
  })

  route('PUT', `${ApiPath.staffHrRenewals}/:id`, (ctx) => {
    const c = renewalOf(ctx)
    if (!c) return fail(404, '续约合同不存在')
    if (!editable(c)) return fail(400, '合同已锁定，不能修改')
    if (bodyOf(ctx).version !== undefined && Number(bodyOf(ctx).version) !== c.version) return fail(409, '合同已更新，请刷新后再试')
    const written = readWrite(ctx)
    if ('refusal' in written) return written.refusal
    save(c, written)
    return ok(null)
  })

  // ---- Relations ----

  const relationView = (ctx: RouteContext, r: Relation) => {
    const app = area.applications.find((entry) => entry.id === r.applicationId)
    const active = r.archive.filter((entry) => entry.status === 'ACTIVE')
    const latest = r.archive[0]
    const endTime = typeof latest?.endTime === 'string' ? latest.endTime : ''
    const renewal = r.renewalContractId ? area.contracts.find((c) => c.id === r.renewalContractId) : undefined
    return {
      id: r.id,
      publicUserId: r.provider.username,
      nickname: r.provider.nickname,
      avatar: avatarOf(ctx, r.provider),
      applicationId: r.applicationId,
      applicationNo: app?.applicationNo ?? null,
      applicationStatus: app?.status ?? null,
      imUserId: r.provider.id,
      gameId: null,
      gameName: null,
      serviceType: null,
      contractStatus: String(latest?.status ?? ''),
      contractEndTime: endTime,
      activeContractCount: active.length > 0 ? active.length : null,
      contractExpiring: renewal !== undefined,
      renewalContractId: renewal?.id ?? null,
      renewalContractNo: renewal?.contractNo ?? null,
      renewalContractStatus: renewal?.status ?? null,
      startedTime: wall(r.startedAt),
      authorizations: r.authorizations.map((entry) => ({ ...entry, gameName: gameOf(entry.gameId)?.gameName ?? null })),
    }
  }

  route('GET', ApiPath.staffHrRelations, (ctx) => {
    const publicUserId = (ctx.query.get('publicUserId') ?? '').trim()
    const rows = area.relations.filter((r) => !publicUserId || r.provider.username === publicUserId)
    return pageOf(ctx, 20)(rows.map((r) => relationView(ctx, r)))
  })

  const relationOf = (ctx: RouteContext) => area.relations.find((r) => r.id === ctx.params.id)

  route('GET', `${ApiPath.staffHrRelations}/:id`, (ctx) => {
    const r = relationOf(ctx)
    if (!r) return fail(404, '大神关系不存在')
    const level = r.member ? LEVELS.find((entry) => entry.vipLevel === r.member!.vipLevel) : undefined
    return ok({
      relation: relationView(ctx, r),
      providerNo: r.providerNo,
      displayName: `${r.provider.nickname}`,
      introduction: '擅长带新人上分，语音沟通耐心。<img src=x onerror=alert(1)>',
      profileStatus: 'ACTIVE',
      shopName: r.shop?.name ?? null,
      shopAnnouncement: r.shop?.announcement ?? null,
      shopTags: r.shop?.tags ?? [],
      shopCoverUrl: r.shop ? absolute(ctx, r.shop.cover) : null,
      shopMediaUrls: [],
      shopStatus: r.shop?.status ?? null,
      openOrderCount: r.openOrderCount,
      openDisputeCount: r.openDisputeCount,
      contracts: r.archive.map((entry) => ({
        ...entry,
        staffAttachmentUrls: (entry.staffAttachmentUrls as string[]).map((url) => absolute(ctx, url)),
        applicantAttachmentUrls: (entry.applicantAttachmentUrls as string[]).map((url) => absolute(ctx, url)),
        scopes: (entry.scopes as Plain[]).map((s) => ({ ...s, gameIconUrl: absolute(ctx, String(s.gameIconUrl)) })),
      })),
      member: r.member ? { vipLevel: r.member.vipLevel, levelName: level?.levelName ?? null, vipActive: r.member.vipActive, vipExpireTime: wall(r.member.expireAt), levels: LEVELS } : null,
    })
  })

  route('PUT', `${ApiPath.staffHrRelations}/:id/vip-level`, (ctx) => {
    const r = relationOf(ctx)
    if (!r) return fail(404, '大神关系不存在')
    if (!r.member?.vipActive) return fail(400, '权益未开通或已过期，不能调整等级')
    const level = Number(bodyOf(ctx).vipLevel)
    if (!LEVELS.some((entry) => entry.vipLevel === level)) return fail(400, '权益等级不存在')
    r.member.vipLevel = level
    return ok(null)
  })
}
