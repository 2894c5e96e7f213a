// Endpoints the home frame reads: the staff roles and provider identity of the signed-in account, the
// group-creation permission and the community notice counts; and controls that change them (and the
// update answer) for tests. Demo seeds: 13800000001 is a plain player, 13800000002 a provider.
import { ApiPath } from '../../ui/core/apiPath'
import { ok, type RouteContext, type StandinApi } from '../api'
import type { StandinState } from '../state'

interface HomeArea {
  roles: Map<string, string[]>
  providers: Set<string>
  noticeCounts: Map<string, Record<string, number>>
  canCreateGroup: boolean
  /** The refusal text of the creation permission. */
  canCreateGroupMsg: string
}

const SEED_PROVIDER_PHONES = ['13800000002']
/** Staff roles of the demo run's seed (the stand-in's `demoStaffRoles`), so `make run` shows both workbenches. */
export const SEED_STAFF_ROLES: Readonly<Record<string, string[]>> = { '13800000002': ['ORDER_SERVICE', 'HR_SERVICE'] }

function seed(state: StandinState): HomeArea {
  const providers = new Set(state.users.filter((user) => SEED_PROVIDER_PHONES.includes(user.phone)).map((user) => user.id))
  const demo = state.services.get('demoStaffRoles') === true
  const roles = new Map(state.users.filter((user) => demo && SEED_STAFF_ROLES[user.phone]).map((user) => [user.id, [...SEED_STAFF_ROLES[user.phone]]]))
  return { roles, providers, noticeCounts: new Map(), canCreateGroup: true, canCreateGroupMsg: '当前账号未开通建群权限' }
}

function userIdOf(state: StandinState, body: Record<string, unknown>): string {
  const account = String(body.userId ?? body.phone ?? '')
  const user = state.findUserByAccount(account)
  if (!user) throw new Error(`unknown account ${account}`)
  return user.id
}

export function register(api: StandinApi): void {
  const { state } = api
  const home = seed(state)
  state.areas.set('home', home)
  state.onReset('home', () => {
    Object.assign(home, seed(state))
    state.areas.delete('checkUpdate')
  })

  const me = (ctx: RouteContext) => (ctx.user as { id: string }).id

  api.route('GET', ApiPath.staffCapabilities, (ctx) => {
    const roles = home.roles.get(me(ctx)) ?? []
    // The onboarding area adds the provider application eligibility of the account.
    const eligibility = state.services.get('onboardingEligibility') as ((userId: string) => Record<string, unknown>) | undefined
    const extra = eligibility?.(me(ctx)) ?? {}
    return ok({ ...extra, staff: roles.length > 0 || extra.staff === true, roles, capabilities: [] })
  }, { auth: true })

  api.route('GET', ApiPath.appProviderIdentity, (ctx) => ok(home.providers.has(me(ctx))), { auth: true })

  api.route('GET', ApiPath.appGroupCanCreate, () => (home.canCreateGroup ? ok(null) : { code: 500, msg: home.canCreateGroupMsg }), { auth: true })

  api.route('GET', `${ApiPath.community}/notice/unreadCounts`, (ctx) => {
    const set = home.noticeCounts.get(me(ctx))
    if (set) return ok({ counts: set })
    // The community area counts its notices and the feed's news once it keeps them.
    const community = state.services.get('communityUnreadCounts') as ((userId: string) => Record<string, unknown>) | undefined
    return ok(community ? community(me(ctx)) : { counts: { like: 0, comment: 0 } })
  }, { auth: true })

  /** {userId | phone, roles}: the staff roles of an account (e.g. ["ORDER_SERVICE"]). */
  api.control('home-roles', (body) => {
    const roles = Array.isArray(body.roles) ? body.roles.map((role) => String(role).toUpperCase()) : []
    home.roles.set(userIdOf(state, body), roles)
    return roles
  })

  /** {userId | phone, provider}: whether an account is a provider. */
  api.control('home-provider', (body) => {
    const id = userIdOf(state, body)
    if (body.provider === false) home.providers.delete(id)
    else home.providers.add(id)
    return home.providers.has(id)
  })

  /** {allowed, msg?}: whether accounts may create groups, and the refusal text when not. */
  api.control('home-group-create', (body) => {
    home.canCreateGroup = body.allowed !== false
    home.canCreateGroupMsg = typeof body.msg === 'string' ? body.msg : '当前账号未开通建群权限'
    return home.canCreateGroup
  })

  /** {data}: what the update check answers in its data field (any JSON value); {clear: true} the seed. */
  api.control('home-check-update', (body) => {
    if (body.clear === true) state.areas.delete('checkUpdate')
    else state.areas.set('checkUpdate', { data: body.data ?? null })
    return true
  })
}
