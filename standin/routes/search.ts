// The platform's federated search: one user by id (platform id, public number or account name), and the
// community moments of a user. The moments are a small seeded list; the community area replaces them when
// it keeps real moments.
import { ApiPath } from '../../ui/core/apiPath'
import { fail, ok, type RouteContext, type StandinApi } from '../api'
import type { ChatWorld } from '../chat/world'
import type { StandinUser } from '../state'

interface Moment {
  id: string
  userId: string
  content: string
  createTime: string
}

function seedMoments(): Moment[] {
  const day = (offset: number) => new Date(Date.now() - offset * 86_400_000).toISOString().slice(0, 19).replace('T', ' ')
  return [
    { id: '7001', userId: '1790000000000000002', content: '今晚八点开黑，房间号 12345，来的扣 1', createTime: day(1) },
    { id: '7002', userId: '1790000000000000002', content: '新赛季上分心得：先练好两个位置', createTime: day(3) },
    { id: '7003', userId: '1790000000000000001', content: '周末组队，缺一个辅助', createTime: day(2) },
  ]
}

export function register(api: StandinApi): void {
  const { state } = api
  const moments = seedMoments()
  state.areas.set('searchMoments', moments)
  state.onReset('search', () => moments.splice(0, moments.length, ...seedMoments()))

  const me = (ctx: RouteContext) => ctx.user as StandinUser
  const findUser = (key: string) => state.users.find((user) => key && (user.id === key || user.publicUserId === key || user.username === key))
  const relation = (from: string, to: string) => {
    // The follow area keeps its edges as "from>to".
    const social = state.areas.get('social') as { follows?: Map<string, unknown> } | undefined
    return social?.follows?.has(`${from}>${to}`) ?? false
  }

  // Chat users of the seed who have no platform account of their own (the coach, the night owl) are still
  // found by their id, as the platform finds every user the chat service knows.
  const chatUserHit = (key: string) => {
    const world = state.services.get('chatWorld') as Pick<ChatWorld, 'users' | 'ensureSeeded'> | undefined
    world?.ensureSeeded()
    const user = world?.users.get(key)
    if (!user) return null
    return { userId: user.userID, imUserId: user.userID, username: '', nickname: user.nick, avatar: user.avatar, remark: '', following: false, isSelf: false }
  }

  api.route('GET', ApiPath.federatedUserSearch, (ctx) => {
    const key = (ctx.query.get('userId') ?? '').trim()
    if (!key) return fail(400, '请输入用户 ID')
    const user = findUser(key)
    if (!user) return ok(chatUserHit(key))
    const self = user.id === me(ctx).id
    return ok({
      userId: user.id,
      imUserId: user.imUserId,
      username: user.username,
      nickname: user.nickname,
      avatar: user.avatar,
      remark: '',
      following: !self && relation(me(ctx).id, user.id),
      isSelf: self,
    })
  }, { auth: true })

  api.route('GET', ApiPath.communitySearch, (ctx) => {
    const key = (ctx.query.get('userId') ?? '').trim()
    const pageNum = Math.max(1, Number(ctx.query.get('pageNum') ?? 1) || 1)
    const pageSize = Math.max(1, Math.min(50, Number(ctx.query.get('pageSize') ?? 20) || 20))
    const author = findUser(key)
    const rows = moments.filter((moment) => (author ? moment.userId === author.id : false) || (key !== '' && moment.content.includes(key)))
    const shown = rows.slice((pageNum - 1) * pageSize, pageNum * pageSize).map((moment) => {
      const user = state.users.find((candidate) => candidate.id === moment.userId)
      return { id: moment.id, userName: user?.nickname ?? '', userAvatarUrl: user?.avatar ?? '', content: moment.content, createTime: moment.createTime }
    })
    return { code: 200, msg: '查询成功', rows: shown, total: rows.length }
  }, { auth: true })
}
