// Becoming a provider: the applicant's eligibility (added to the staff capabilities), the application
// with its progress, the onboarding contract and its deposit. Demo 1 is eligible, not a provider and has
// no application. An application made again with a request id that already succeeded answers the first
// application instead of making a second one.
import { ApiPath } from '../../ui/core/apiPath'
import { fail, ok, type RouteContext, type StandinApi } from '../api'
import { ledgerOf } from '../ledger'
import type { StandinState, StandinUser } from '../state'
import { depositDueCents, type DepositRecord } from './provider'
import { serverTime } from './wallet'

type Row = Record<string, unknown>

const FINISHED = ['APPROVED', 'PARTIALLY_APPROVED', 'REJECTED', 'CANCELLED']
const CANCELLABLE = ['WAITING_ASSIGNMENT', 'ASSIGNED', 'COMMUNICATING']
const CONTRACT_PHASE = ['CONTRACT_PENDING', 'REVIEW_PENDING', 'DEPOSIT_PENDING']
/** The deposit each new direction asks for while onboarding, in cents. */
const ONBOARDING_DEPOSIT_CENTS = 50_000

interface Eligibility {
  staff: boolean
  realNameVerified: boolean
  walletActive: boolean
  allowed: boolean
  blockReason: string
}

/** The contract an application signs once its advisor agreed the directions with the applicant. */
interface SigningContract {
  id: string
  contractNo: string
  status: string
  startTime: string
  endTime: string
  staffAttachmentUrls: string[]
  applicantAttachmentOssIds: string[]
  applicantAttachmentUrls: string[]
  rejectReason: string
  version: number
}

interface OnboardingWorld {
  eligibility: Map<string, Eligibility>
  applications: Map<string, Row>
  /** user id → the contract of the user's application in its contract phase. */
  contracts: Map<string, SigningContract>
  progress: Map<string, Row[]>
  hostileAgreement: boolean
  sequence: number
}

/** An agreement that tries to reach the stand-in from a script, an error handler, a picture and a link. */
function hostileAgreement(origin: string) {
  return {
    title: '大神服务协议',
    contentHtml: `<h1>大神服务协议</h1><p>正文</p><script>fetch("${origin}/__hostile/script")</script><img src="${origin}/__hostile/img" onerror="fetch('${origin}/__hostile/onerror')"><a href="javascript:fetch('${origin}/__hostile/link')">坏链接</a><a href="https://orvane.test/ok">平台规则</a>`,
  }
}

function seed(state: StandinState): OnboardingWorld {
  const eligibility = new Map<string, Eligibility>()
  for (const user of state.users) eligibility.set(user.id, { staff: false, realNameVerified: true, walletActive: true, allowed: user.phone === '13800000001', blockReason: '' })
  return { eligibility, applications: new Map(), progress: new Map(), contracts: new Map(), hostileAgreement: false, sequence: 0 }
}

function textOf(value: unknown): string {
  return value === null || value === undefined ? '' : String(value).trim()
}

export function register(api: StandinApi): void {
  const { state } = api
  let world = seed(state)
  state.areas.set('onboarding', world)
  state.onReset('onboarding', () => {
    world = seed(state)
    state.areas.set('onboarding', world)
  })

  state.services.set('onboardingEligibility', (userId: string): Row => {
    const e = world.eligibility.get(userId)
    if (!e) return {}
    return {
      ...(e.staff ? { staff: true } : {}),
      realNameVerified: e.realNameVerified,
      walletActive: e.walletActive,
      providerApplicationAllowed: e.allowed,
      providerApplicationBlockReason: e.blockReason,
    }
  })
  state.services.set('settingPageOverride', (key: string) => (key === 'provider_service_agreement' && world.hostileAgreement ? hostileAgreement(api.origin()) : undefined))

  const userOf = (ctx: RouteContext) => ctx.user as StandinUser
  const auth = { auth: true }
  const body = (ctx: RouteContext): Row => (ctx.body && typeof ctx.body === 'object' ? (ctx.body as Row) : {})

  function note(userId: string, toStatus: string, content: string, actionType = 'STATUS'): void {
    const list = world.progress.get(userId) ?? []
    list.push({ actionType, toStatus, content, createTime: serverTime(Date.now()) })
    world.progress.set(userId, list)
  }

  // ---- The contract phase: the contract, the applicant's copies and the deposit ----

  const providerDeposits = () => (state.areas.get('provider') as { deposits: Map<string, DepositRecord> } | undefined)?.deposits

  /** Makes the contract (and, from "DEPOSIT_PENDING" on, the deposit) of an application entering the contract phase. */
  function enterContractPhase(userId: string, application: Row): void {
    let contract = world.contracts.get(userId)
    if (!contract) {
      const now = Date.now()
      contract = {
        id: String(9100 + world.sequence),
        contractNo: `OC${String(world.sequence).padStart(6, '0')}`,
        status: 'DRAFT',
        startTime: serverTime(now),
        endTime: serverTime(now + 365 * 86_400_000),
        staffAttachmentUrls: [`${api.origin()}/standin-files/contracts/onboarding-contract.pdf`],
        applicantAttachmentOssIds: [],
        applicantAttachmentUrls: [],
        rejectReason: '',
        version: 1,
      }
      world.contracts.set(userId, contract)
    }
    application.contractNo = contract.contractNo
    const deposits = providerDeposits()
    if (application.status === 'DEPOSIT_PENDING' && deposits && !deposits.has(contract.contractNo)) {
      const intents = Array.isArray(application.intents) ? (application.intents as Row[]) : []
      deposits.set(contract.contractNo, {
        contractNo: contract.contractNo,
        userId,
        scopes: intents.map((intent) => ({ gameName: textOf(intent.gameName), serviceType: textOf(intent.serviceType), requiredCents: ONBOARDING_DEPOSIT_CENTS, heldCents: 0, forfeitedCents: 0 })),
        ledger: [],
        refund: null,
        payDeadline: Date.now() + 7 * 86_400_000,
      })
    }
  }

  /** A paid deposit ends the application: the directions are opened and the applicant becomes a provider. */
  function settleDeposit(userId: string, application: Row | undefined): void {
    if (!application || application.status !== 'DEPOSIT_PENDING') return
    const deposit = providerDeposits()?.get(textOf(application.contractNo))
    if (!deposit || depositDueCents(deposit) > 0) return
    application.status = 'APPROVED'
    application.version = Number(application.version) + 1
    application.lastStatusTime = serverTime(Date.now())
    for (const intent of Array.isArray(application.intents) ? (application.intents as Row[]) : []) intent.reviewStatus = 'APPROVED'
    const contract = world.contracts.get(userId)
    if (contract) contract.status = 'ACTIVE'
    const home = state.areas.get('home') as { providers?: Set<string> } | undefined
    home?.providers?.add(userId)
    note(userId, 'APPROVED', '保证金已缴纳，大神服务已开通')
  }

  api.route('GET', ApiPath.appProviderOnboardingMe, (ctx) => {
    const user = userOf(ctx)
    settleDeposit(user.id, world.applications.get(user.id))
    return ok(world.applications.get(user.id) ?? null)
  }, auth)
  api.route('GET', ApiPath.appProviderOnboardingMeProgress, (ctx) => ok(world.progress.get(userOf(ctx).id) ?? []), auth)
  api.route('GET', ApiPath.appProviderOnboardingContract, (ctx) => {
    const user = userOf(ctx)
    const application = world.applications.get(user.id)
    if (!application || !CONTRACT_PHASE.includes(String(application.status))) return ok(null)
    return ok(world.contracts.get(user.id) ?? null)
  }, auth)

  /** The applicant's copies of the signed contract; the advisor then reviews them. */
  api.route('PUT', `${ApiPath.appProviderOnboardingContract}/:id/applicant-copy`, (ctx) => {
    const user = userOf(ctx)
    const input = body(ctx)
    const contract = world.contracts.get(user.id)
    const application = world.applications.get(user.id)
    if (!contract || contract.id !== ctx.params.id || !application) return fail(404, '合同不存在')
    if (Number(input.version) !== contract.version) return fail(409, '合同已更新，请刷新后重试')
    if (application.status !== 'CONTRACT_PENDING') return fail(500, '当前状态不能提交合同副本')
    const ids = Array.isArray(input.attachmentOssIds) ? input.attachmentOssIds.map(textOf).filter(Boolean) : []
    if (ids.length === 0 || ids.length > 9) return fail(400, '合同副本数量不正确')
    contract.applicantAttachmentOssIds = ids
    contract.applicantAttachmentUrls = ids.map((id) => `${api.origin()}/standin-files/oss/${id}`)
    contract.status = 'SIGNED'
    contract.version += 1
    application.status = 'REVIEW_PENDING'
    application.version = Number(application.version) + 1
    application.lastStatusTime = serverTime(Date.now())
    note(user.id, 'REVIEW_PENDING', '已提交合同副本，等待审核')
    return ok(null)
  }, auth)

  api.route('POST', ApiPath.appProviderOnboardingApply, (ctx) => {
    const user = userOf(ctx)
    const input = body(ctx)
    return ledgerOf(state).once(user.id, textOf(input.requestId), input, () => {
      const e = world.eligibility.get(user.id)
      if (!e?.allowed) return { applied: false, answer: fail(500, e?.blockReason || '当前暂不能提交大神申请') }
      if (input.agreementAccepted !== true) return { applied: false, answer: fail(400, '请先阅读并同意入驻协议') }
      const current = world.applications.get(user.id)
      if (current && !FINISHED.includes(String(current.status))) return { applied: false, answer: fail(500, '已有进行中的入驻申请') }
      const intents = Array.isArray(input.intents) ? (input.intents as Row[]) : []
      if (intents.length === 0) return { applied: false, answer: fail(400, '请至少选择一个服务方向') }
      world.sequence += 1
      const games: Record<string, string> = { '101': '星陨战场', '102': '雾谷传说', '103': '钢铁车道', '104': '口袋农场' }
      const application: Row = {
        id: String(4400 + world.sequence),
        applicationNo: `OB${String(world.sequence).padStart(6, '0')}`,
        status: 'WAITING_ASSIGNMENT',
        submittedTime: serverTime(Date.now()),
        lastStatusTime: serverTime(Date.now()),
        version: 1,
        intents: intents.map((intent, index) => ({
          id: String(4500 + world.sequence * 10 + index),
          gameId: textOf(intent.gameId),
          gameName: games[textOf(intent.gameId)] ?? '',
          serviceType: textOf(intent.serviceType),
          reviewStatus: 'PENDING',
          zoneIds: Array.isArray(intent.zoneIds) ? intent.zoneIds.map(textOf) : [],
          zoneNames: [],
        })),
        maxGameCountSnapshot: 1,
        maxServicesPerGameSnapshot: 1,
      }
      world.applications.set(user.id, application)
      note(user.id, 'WAITING_ASSIGNMENT', '提交入驻申请', 'SUBMIT')
      return { applied: true, answer: ok(application) }
    })
  }, auth)

  api.route('PUT', ApiPath.appProviderOnboardingCancel, (ctx) => {
    const user = userOf(ctx)
    const input = body(ctx)
    const application = world.applications.get(user.id)
    if (!application) return fail(404, '没有进行中的入驻申请')
    if (Number(input.version) !== Number(application.version)) return fail(409, '申请已更新，请刷新后重试')
    if (!CANCELLABLE.includes(String(application.status))) return fail(500, '当前状态不能取消')
    application.status = 'CANCELLED'
    application.version = Number(application.version) + 1
    application.lastStatusTime = serverTime(Date.now())
    note(user.id, 'CANCELLED', textOf(input.reason) || '用户取消', 'CANCEL')
    return ok(null)
  }, auth)

  // ---- Controls ----

  const userByPhone = (input: Row) => {
    const user = state.findUserByAccount(textOf(input.phone ?? input.userId))
    if (!user) throw new Error('unknown account')
    return user
  }

  /** {phone, staff?, realNameVerified?, walletActive?, allowed?, blockReason?}: the application eligibility. */
  api.control('onboarding-eligibility', (input) => {
    const user = userByPhone(input)
    const e = world.eligibility.get(user.id) ?? { staff: false, realNameVerified: true, walletActive: true, allowed: false, blockReason: '' }
    for (const key of ['staff', 'realNameVerified', 'walletActive', 'allowed'] as const) if (typeof input[key] === 'boolean') e[key] = input[key] as boolean
    if (input.blockReason !== undefined) e.blockReason = textOf(input.blockReason)
    world.eligibility.set(user.id, e)
    return e
  })

  /** {phone, status, hr?: true, rejectReason?}: moves the account's application (a new one is made when none exists). */
  api.control('onboarding-status', (input) => {
    const user = userByPhone(input)
    let application = world.applications.get(user.id)
    if (!application) {
      world.sequence += 1
      application = { id: String(4400 + world.sequence), applicationNo: `OB${String(world.sequence).padStart(6, '0')}`, version: 1, intents: [{ gameId: '101', gameName: '星陨战场', serviceType: 'COMPANION', reviewStatus: 'PENDING', zoneIds: ['1011'], zoneNames: ['QQ区'] }] }
      world.applications.set(user.id, application)
    }
    application.status = textOf(input.status) || 'WAITING_ASSIGNMENT'
    application.version = Number(application.version) + 1
    application.rejectReason = textOf(input.rejectReason)
    if (input.hr === true) {
      const advisor = state.users.find((u) => u.id !== user.id)
      if (advisor) Object.assign(application, { hrPublicUserId: advisor.publicUserId, hrNickname: '入驻顾问小周', hrImUserId: advisor.imUserId, hrAvatar: '' })
    }
    if (CONTRACT_PHASE.includes(String(application.status))) enterContractPhase(user.id, application)
    note(user.id, String(application.status), '')
    return application
  })

  /** {hostile}: the service agreement holds a script, an onerror handler and a javascript: link. */
  api.control('onboarding-agreement', (input) => {
    world.hostileAgreement = input.hostile !== false
    return world.hostileAgreement
  })

  /** The applications of an account (checks that nothing was made twice). */
  api.control('onboarding-state', (input) => {
    const user = userByPhone(input)
    return { application: world.applications.get(user.id) ?? null, progress: world.progress.get(user.id) ?? [], contract: world.contracts.get(user.id) ?? null }
  })
}
