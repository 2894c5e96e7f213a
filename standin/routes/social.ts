// The follow area of the platform: who follows whom, remarks, close friends and the blacklist, the
// relation lookup, the user query, and the demo users' avatars. A change of the follow state is also
// told to the affected users' open pages through the chat world, as the platform's chat service does.
// The demo graph lives in fixtures/social.json; the demo accounts' groups with pending join
// applications are put into the chat world on the first request after start or reset.
import { ApiPath } from '../../ui/core/apiPath'
import { fail, ok, page, rawInt, Reply, type RouteContext, type StandinApi } from '../api'
import { EVENT, TYPES } from '../chat/constants'
import type { ChatWorld, WorldGroup } from '../chat/world'
import { readFixture, type StandinState, type StandinUser } from '../state'

interface SocialUserSeed {
  id: string
  username: string
  nickname: string
  signature: string
  gender: string
  location: string
  province?: string
  city?: string
  age?: number
  userLevel?: number
  vipLevel?: number
  premiumLevel?: string
  official?: boolean
  hue: number
}

interface GroupSeed {
  groupID: string
  name: string
  owner: string
  members: string[]
  applications: { applicant: string; note: string; minutesAgo: number; applicationType?: number }[]
}

interface SocialFixture {
  users: SocialUserSeed[]
  premiumNumbers: Record<string, string>
  follows: [string, string][]
  remarks: [string, string, string][]
  care: [string, string][]
  blocks: [string, string][]
  groups: GroupSeed[]
}

interface Person {
  id: string
  imUserId: string
  username: string
  nickname: string
  avatar: string
  signature: string
  gender: string
  location: string
  province: string
  city: string
  age: number | null
  userLevel: number | null
  vipLevel: number | null
  premiumLevel: string
  premiumNumber: string
  official: boolean
}

interface SocialArea {
  /** "from>to" → order of the follow (larger is newer). */
  follows: Map<string, number>
  remarks: Map<string, string>
  care: Set<string>
  blocks: Map<string, number>
  seq: number
  overlayHeld: boolean
  releaseOverlay: (() => void)[]
  worldSeeded: boolean
  /** A person of the demo graph or a signed-in account, by id, chat id, account or premium number. */
  personByAny: (value: unknown) => Person | undefined
}

const edge = (from: string, to: string) => `${from}>${to}`
const AVATAR_PATH = '/standin-social/avatar'
const GENDERS: Record<string, string> = { male: TYPES.GENDER_MALE, female: TYPES.GENDER_FEMALE }

function seed(fixture: SocialFixture, personByAny: SocialArea['personByAny']): SocialArea {
  const area: SocialArea = { follows: new Map(), remarks: new Map(), care: new Set(), blocks: new Map(), seq: 0, overlayHeld: false, releaseOverlay: [], worldSeeded: false, personByAny }
  for (const [from, to] of fixture.follows) area.follows.set(edge(from, to), ++area.seq)
  for (const [from, to, remark] of fixture.remarks) area.remarks.set(edge(from, to), remark)
  for (const [from, to] of fixture.care) area.care.add(edge(from, to))
  for (const [from, to] of fixture.blocks) area.blocks.set(edge(from, to), ++area.seq)
  return area
}

function avatarSvg(name: string, hue: number): string {
  const initial = Array.from(name.trim())[0] ?? '?'
  const safe = initial.replace(/[<>&"']/g, '?')
  return `<svg xmlns="http://www.w3.org/2000/svg" width="96" height="96" viewBox="0 0 96 96"><defs><linearGradient id="g" x1="0" y1="0" x2="1" y2="1"><stop offset="0" stop-color="hsl(${hue} 75% 62%)"/><stop offset="1" stop-color="hsl(${(hue + 40) % 360} 70% 45%)"/></linearGradient></defs><rect width="96" height="96" fill="url(#g)"/><text x="48" y="62" font-size="42" text-anchor="middle" fill="#fff" font-family="sans-serif">${safe}</text></svg>`
}

export function register(api: StandinApi): void {
  const { state } = api
  const fixture = readFixture<SocialFixture>('social.json')
  const hues = new Map(fixture.users.map((u) => [u.id, u.hue]))
  let area = seed(fixture, personByAny)
  state.areas.set('social', area)
  state.onReset('social', () => {
    for (const release of area.releaseOverlay.splice(0)) release()
    area = seed(fixture, personByAny)
    state.areas.set('social', area)
  })

  function people(): Map<string, Person> {
    const map = new Map<string, Person>()
    const origin = api.origin()
    for (const u of fixture.users) {
      map.set(u.id, {
        id: u.id,
        imUserId: u.id,
        username: u.username,
        nickname: u.nickname,
        avatar: `${origin}${AVATAR_PATH}/${u.id}.svg`,
        signature: u.signature,
        gender: u.gender,
        location: u.location,
        province: u.province ?? '',
        city: u.city ?? '',
        age: u.age ?? null,
        userLevel: u.userLevel ?? null,
        vipLevel: u.vipLevel ?? null,
        premiumLevel: u.premiumLevel ?? '',
        premiumNumber: fixture.premiumNumbers[u.id] ?? '',
        official: u.official === true,
      })
    }
    for (const user of state.users) map.set(user.id, fromAccount(user))
    return map
  }

  function fromAccount(user: StandinUser): Person {
    return {
      id: user.id,
      imUserId: user.imUserId,
      username: user.publicUserId,
      nickname: user.nickname,
      avatar: user.avatar,
      signature: '',
      gender: '',
      location: '',
      province: '',
      city: '',
      age: null,
      userLevel: null,
      vipLevel: null,
      premiumLevel: '',
      premiumNumber: '',
      official: false,
    }
  }

  function personByAny(value: unknown): Person | undefined {
    const key = String(value ?? '').trim()
    if (!key) return undefined
    const all = people()
    return all.get(key) ?? [...all.values()].find((p) => p.imUserId === key || p.username === key || p.premiumNumber === key) ?? (state.findUserByAccount(key) ? all.get(state.findUserByAccount(key)!.id) : undefined)
  }

  /** One relation as the platform sends it: the ids as bare integers, booleans as they come. */
  function relation(owner: string, target: Person) {
    const following = area.follows.has(edge(owner, target.id))
    const followedBy = area.follows.has(edge(target.id, owner))
    return {
      userId: rawInt(target.id),
      imUserId: target.imUserId,
      username: target.username,
      nickname: target.nickname,
      avatar: target.avatar,
      following,
      followedBy,
      mutual: following && followedBy,
      blocked: area.blocks.has(edge(owner, target.id)),
      remark: area.remarks.get(edge(owner, target.id)) ?? '',
      care: area.care.has(edge(owner, target.id)),
      official: target.official,
    }
  }

  function listOf(owner: string, kind: string): Person[] {
    const all = people()
    const picked: { person: Person; order: number }[] = []
    for (const person of all.values()) {
      if (person.id === owner) continue
      const out = area.follows.get(edge(owner, person.id))
      const back = area.follows.get(edge(person.id, owner))
      const blocked = area.blocks.get(edge(owner, person.id))
      let order: number | undefined
      if (kind === 'following') order = out
      else if (kind === 'followers') order = back
      else if (kind === 'mutual') order = out !== undefined && back !== undefined ? Math.max(out, back) : undefined
      else if (kind === 'blacklist') order = blocked
      if (order !== undefined) picked.push({ person, order })
    }
    return picked.sort((a, b) => b.order - a.order).map((p) => p.person)
  }

  // ---- Chat world: events and the seeded groups ----

  function world(): ChatWorld | null {
    return (state.services.get('chatWorld') as ChatWorld | undefined) ?? null
  }

  function userInfo(p: Person) {
    return { userID: p.imUserId, nick: p.nickname, avatar: p.avatar }
  }

  function seedWorld(): void {
    const w = world()
    if (!w || area.worldSeeded) return
    area.worldSeeded = true
    for (const p of people().values()) {
      if (!p.nickname) continue
      const existing = w.users.get(p.imUserId)
      w.registerUser({
        userID: p.imUserId,
        nick: existing?.nick || p.nickname,
        avatar: existing?.avatar || p.avatar,
        selfSignature: existing?.selfSignature || p.signature,
        gender: existing && existing.gender !== TYPES.GENDER_UNKNOWN ? existing.gender : (GENDERS[p.gender] ?? TYPES.GENDER_UNKNOWN),
        location: existing?.location || p.location,
      })
    }
    const now = Math.floor(Date.now() / 1000)
    for (const g of fixture.groups) {
      const members = new Map<string, { userID: string; role: 'Owner' | 'Admin' | 'Member'; nameCard: string; muteUntil: number; joinTime: number }>()
      members.set(g.owner, { userID: g.owner, role: 'Owner', nameCard: '', muteUntil: 0, joinTime: now - 86_400 * 30 })
      for (const id of g.members) members.set(id, { userID: id, role: 'Member', nameCard: '', muteUntil: 0, joinTime: now - 86_400 * 7 })
      const group: WorldGroup = {
        groupID: g.groupID,
        name: g.name,
        avatar: '',
        type: 'Public',
        introduction: '',
        notification: '',
        ownerID: g.owner,
        createTime: now - 86_400 * 30,
        muteAllMembers: false,
        joinOption: 'NeedPermission',
        inviteOption: 'NeedPermission',
        members,
        applications: g.applications.map((a) => ({ applicant: a.applicant, groupID: g.groupID, note: a.note, addTime: now - a.minutesAgo * 60, applicationType: a.applicationType })),
        attributes: {},
        customInfo: {},
      }
      w.groups.set(g.groupID, group)
    }
  }

  api.raw(() => {
    seedWorld()
    return false
  })

  function notifyFollow(from: Person, to: Person, isAdd: boolean, mutualBefore: boolean): void {
    const w = world()
    if (!w) return
    w.notifyUser(from.imUserId, EVENT.MY_FOLLOWING_LIST_UPDATED, { userInfoList: [userInfo(to)], isAdd })
    w.notifyUser(to.imUserId, EVENT.MY_FOLLOWERS_LIST_UPDATED, { userInfoList: [userInfo(from)], isAdd })
    const mutualAfter = area.follows.has(edge(from.id, to.id)) && area.follows.has(edge(to.id, from.id))
    if (mutualBefore !== mutualAfter) {
      w.notifyUser(from.imUserId, EVENT.MUTUAL_FOLLOWERS_LIST_UPDATED, { userInfoList: [userInfo(to)], isAdd: mutualAfter })
      w.notifyUser(to.imUserId, EVENT.MUTUAL_FOLLOWERS_LIST_UPDATED, { userInfoList: [userInfo(from)], isAdd: mutualAfter })
    }
  }

  function setFollow(from: Person, to: Person, follow: boolean): void {
    const key = edge(from.id, to.id)
    if (area.follows.has(key) === follow) return
    const mutualBefore = area.follows.has(key) && area.follows.has(edge(to.id, from.id))
    if (follow) area.follows.set(key, ++area.seq)
    else {
      area.follows.delete(key)
      area.care.delete(key)
    }
    notifyFollow(from, to, follow, mutualBefore)
  }

  // ---- Routes ----

  const me = (ctx: RouteContext): Person => personByAny((ctx.user as StandinUser).id) ?? fromAccount(ctx.user as StandinUser)

  for (const kind of ['following', 'followers', 'mutual', 'blacklist']) {
    api.route('GET', `/app/follow/${kind}`, (ctx) => {
      const owner = me(ctx).id
      const pageNum = Math.max(1, Number.parseInt(ctx.query.get('pageNum') ?? '1', 10) || 1)
      const pageSize = Math.min(200, Math.max(1, Number.parseInt(ctx.query.get('pageSize') ?? '20', 10) || 20))
      const all = listOf(owner, kind)
      return page(all.slice((pageNum - 1) * pageSize, pageNum * pageSize).map((p) => relation(owner, p)), all.length)
    }, { auth: true })
  }

  api.route('POST', ApiPath.appFollowOverlay, async (ctx) => {
    const owner = me(ctx).id
    const body = (ctx.body ?? {}) as { imUserIds?: unknown }
    const ids = Array.isArray(body.imUserIds) ? body.imUserIds.map((id) => String(id ?? '').trim()).filter(Boolean) : []
    if (ids.length > 100) return fail(400, '一次最多查询100个用户')
    if (area.overlayHeld) await new Promise<void>((resolve) => area.releaseOverlay.push(resolve))
    const found = ids.map((id) => personByAny(id)).filter((p): p is Person => p !== undefined && p.id !== owner)
    return ok(found.map((p) => relation(owner, p)))
  }, { auth: true })

  /** The target of a mutation: `targetUserId` must be the exact decimal text of a known user id. */
  function target(ctx: RouteContext): Person | string {
    const body = (ctx.body ?? {}) as { targetUserId?: unknown }
    const raw = body.targetUserId
    if (typeof raw !== 'string' || !/^[1-9]\d*$/.test(raw)) return '用户信息缺失，请稍后重试'
    const person = people().get(raw)
    if (!person) return '用户不存在'
    if (person.id === me(ctx).id) return '不能对自己操作'
    return person
  }

  function mutation(path: string, method: 'POST' | 'PUT', act: (owner: Person, person: Person, body: Record<string, unknown>) => string | void) {
    api.route(method, path, (ctx) => {
      const person = target(ctx)
      if (typeof person === 'string') return fail(400, person)
      const problem = act(me(ctx), person, (ctx.body ?? {}) as Record<string, unknown>)
      return problem ? fail(400, problem) : ok(null)
    }, { auth: true })
  }

  mutation(ApiPath.appFollow, 'POST', (owner, person) => {
    if (area.blocks.has(edge(owner.id, person.id))) return '请先将对方移出黑名单'
    setFollow(owner, person, true)
  })
  mutation(ApiPath.appFollowCancel, 'POST', (owner, person) => setFollow(owner, person, false))
  mutation(ApiPath.appFollowRemark, 'PUT', (owner, person, body) => {
    const remark = String(body.remark ?? '').trim()
    if (remark.length > 32) return '备注最多32个字符'
    if (remark) area.remarks.set(edge(owner.id, person.id), remark)
    else area.remarks.delete(edge(owner.id, person.id))
  })
  mutation(ApiPath.appFollowCare, 'POST', (owner, person, body) => {
    const key = edge(owner.id, person.id)
    if (body.care === true) {
      if (!(area.follows.has(key) && area.follows.has(edge(person.id, owner.id)))) return '只能将互相关注的好友设为密友'
      area.care.add(key)
    } else area.care.delete(key)
  })
  mutation(ApiPath.appFollowBlock, 'POST', (owner, person) => {
    area.blocks.set(edge(owner.id, person.id), ++area.seq)
    setFollow(owner, person, false)
    world()?.notifyUser(owner.imUserId, EVENT.BLACKLIST_UPDATED, [person.imUserId])
  })
  mutation(ApiPath.appFollowUnblock, 'POST', (owner, person) => {
    if (!area.blocks.delete(edge(owner.id, person.id))) return '对方不在黑名单中'
    world()?.notifyUser(owner.imUserId, EVENT.BLACKLIST_UPDATED, [person.imUserId])
  })

  /** The public profile, with the server's mix of snake_case and camelCase fields. */
  api.route('GET', ApiPath.appUserQuery, (ctx) => {
    const q = ctx.query
    const person = personByAny(q.get('id')) ?? personByAny(q.get('username')) ?? personByAny(q.get('phone')) ?? personByAny(q.get('email')) ?? personByAny(q.get('keyword'))
    if (!person) return ok(null, '未找到用户')
    const seedUser = fixture.users.find((u) => u.id === person.id)
    return ok({
      id: rawInt(person.id),
      username: person.premiumNumber || person.username,
      nickname: person.nickname,
      avatar: person.avatar,
      bio: person.signature,
      sex: person.gender === 'male' ? '0' : person.gender === 'female' ? '1' : null,
      age: person.age,
      province: person.province,
      city: person.city,
      user_level: person.userLevel,
      vipLevel: person.vipLevel,
      vip_active: person.vipLevel ? 'yes' : 'no',
      is_premium_id: person.premiumNumber ? 1 : 0,
      premiumLevel: person.premiumLevel || null,
      profileCardCover: null,
      query_by: q.get('id') ? 'id' : 'username',
      callSoundKey: seedUser ? 'default' : null,
    })
  }, { auth: true })

  api.route('GET', `${AVATAR_PATH}/:file`, (ctx) => {
    const id = ctx.params.file.replace(/\.svg$/, '')
    const person = people().get(id)
    if (!person) return new Reply(404, 'not found', { 'Content-Type': 'text/plain' })
    return new Reply(200, avatarSvg(person.nickname, hues.get(id) ?? 200), { 'Content-Type': 'image/svg+xml', 'Cache-Control': 'max-age=3600' })
  })

  // ---- Controls ----

  /** {from, to, follow (default true)}: a user follows or unfollows another (ids, phones or public numbers). */
  api.control('social-follow', (body) => {
    const from = personByAny(body.from)
    const to = personByAny(body.to)
    if (!from || !to) throw new Error('unknown user')
    setFollow(from, to, body.follow !== false)
    return { following: area.follows.has(edge(from.id, to.id)) }
  })

  /** {hold}: while held, relation lookups do not answer; releasing answers the waiting ones. */
  api.control('social-overlay-hold', (body) => {
    area.overlayHeld = body.hold !== false
    if (!area.overlayHeld) for (const release of area.releaseOverlay.splice(0)) release()
    return area.overlayHeld
  })
}

export type { SocialArea, StandinState }
