// The platform's group registry, over the chat world's groups: creation (the chat group is made by the
// platform with its members), the group number shown to users (numeric, or alphanumeric such as
// "ab12cd"), the full notice and introduction kept beside the chat service's short summaries, the invite
// link, the group profile kept beside the chat group, the clearing of one's own name card and the
// dissolution (which dismisses the chat group too).
import { ApiPath } from '../../ui/core/apiPath'
import { fail, ok, type RouteContext, type StandinApi } from '../api'
import type { ChatWorld, WorldGroup } from '../chat/world'
import { GROUP_APPLY, GROUP_COMMUNITY } from '../chat/seed'

interface Registry {
  names: Map<string, string>
  faceOss: Map<string, string>
  dissolved: Set<string>
  clearedNameCards: string[]
  /** Numbers given at creation or by the seed; other chat groups have a stable numeric one. */
  numbers: Map<string, string>
  notices: Map<string, string>
  introductions: Map<string, string>
  created: number
}

type WorldLike = Pick<ChatWorld, 'groups' | 'users' | 'createGroupFor' | 'ensureSeeded'>

/** Numbers the seed gives, so that journeys can type them. */
const SEED_NUMBERS: [string, string][] = [
  [GROUP_APPLY, 'ab12cd'],
  [GROUP_COMMUNITY, '12345'],
]

/** A stable six-digit number per chat group id. */
export function groupNumberOf(imGroupId: string): string {
  let hash = 7
  for (const char of imGroupId) hash = (hash * 31 + char.charCodeAt(0)) % 900_000
  return String(100_000 + hash)
}

/** What the chat service is to hold of a long text: its first 20 characters and "…". */
export function summaryOf(text: string): string {
  const points = [...text]
  return points.length > 20 ? `${points.slice(0, 20).join('')}…` : text
}

export function register(api: StandinApi): void {
  const { state } = api
  const registry: Registry = { names: new Map(), faceOss: new Map(), dissolved: new Set(), clearedNameCards: [], numbers: new Map(SEED_NUMBERS), notices: new Map(), introductions: new Map(), created: 0 }
  state.areas.set('groups', registry)
  state.onReset('groups', () => {
    registry.names.clear()
    registry.faceOss.clear()
    registry.dissolved.clear()
    registry.clearedNameCards.splice(0)
    registry.numbers = new Map(SEED_NUMBERS)
    registry.notices.clear()
    registry.introductions.clear()
    registry.created = 0
  })
  const numberOf = (imGroupId: string) => registry.numbers.get(imGroupId) ?? groupNumberOf(imGroupId)
  const home = () => state.areas.get('home') as { canCreateGroup: boolean; canCreateGroupMsg: string } | undefined
  // The chat world seeds itself on first use; the registry may be asked before any chat call.
  const world = () => {
    const chat = state.services.get('chatWorld') as WorldLike | undefined
    chat?.ensureSeeded()
    return chat
  }
  const groupOf = (imGroupId: string) => (registry.dissolved.has(imGroupId) ? undefined : world()?.groups.get(imGroupId))
  const me = (ctx: RouteContext) => ctx.user as { id: string; imUserId: string }
  const bodyOf = (ctx: RouteContext) => (ctx.body ?? {}) as Record<string, unknown>
  const text = (value: unknown) => (typeof value === 'string' ? value.trim() : '')

  function record(group: WorldGroup) {
    return {
      groupNo: numberOf(group.groupID),
      imGroupId: group.groupID,
      groupType: group.type,
      groupName: registry.names.get(group.groupID) ?? group.name,
      introduction: registry.introductions.get(group.groupID) ?? group.introduction,
      faceUrl: group.avatar,
    }
  }

  api.route('POST', ApiPath.appGroupCreate, (ctx) => {
    const body = bodyOf(ctx)
    const gate = home()
    if (gate && !gate.canCreateGroup) return fail(500, gate.canCreateGroupMsg)
    const name = text(body.groupName)
    if (!name) return fail(400, '群名称不能为空')
    if (body.groupType !== 'Community') return fail(400, '不支持的群类型')
    const ids = Array.isArray(body.memberUserIds) ? body.memberUserIds.map((id) => String(id).trim()).filter(Boolean) : []
    if (ids.length > 99) return fail(400, '建群时最多选择 99 人')
    if (body.isPublic === true && !text(body.gameId)) return fail(400, '公开群请选择所属游戏')
    const chat = world()
    if (!chat) return fail(500, '聊天服务不可用')
    const known = new Map(state.users.map((user) => [user.id, user.imUserId]))
    const unknown = ids.find((id) => !known.has(id) && !chat.users.has(id))
    if (unknown) return fail(400, `用户不存在：${unknown}`)
    registry.created += 1
    const groupID = `orvane_created_${registry.created}`
    const group = chat.createGroupFor(me(ctx).imUserId, { groupID, name, type: 'Community', memberIds: ids.map((id) => known.get(id) ?? id) })
    registry.numbers.set(groupID, String(880_000 + registry.created))
    if (text(body.faceOssId)) registry.faceOss.set(groupID, text(body.faceOssId))
    return ok(record(group))
  }, { auth: true })

  function saveText(ctx: RouteContext, kind: 'notice' | 'introduction') {
    const body = bodyOf(ctx)
    const imGroupId = text(body.imGroupId)
    if (!imGroupId) return fail(400, 'groupId不能为空')
    const group = groupOf(imGroupId)
    if (!group) return fail(404, '群不存在')
    const member = group.members.get(me(ctx).imUserId) as { role?: string } | undefined
    if (!member || member.role === 'Member') return fail(403, '只有群主或管理员可以修改')
    const value = typeof body.text === 'string' ? body.text.trim() : ''
    const limit = kind === 'notice' ? 10_000 : 500
    if ([...value].length > limit) return fail(400, kind === 'notice' ? '群公告最多 10000 字' : '群简介最多 500 字')
    ;(kind === 'notice' ? registry.notices : registry.introductions).set(imGroupId, value)
    return ok({ text: value, imSummary: summaryOf(value) })
  }

  api.route('PUT', ApiPath.appGroupNotice, (ctx) => saveText(ctx, 'notice'), { auth: true })
  api.route('PUT', ApiPath.appGroupIntroduction, (ctx) => saveText(ctx, 'introduction'), { auth: true })

  api.route('GET', ApiPath.appGroupResolveByImGroupId, (ctx) => {
    const group = groupOf(ctx.query.get('imGroupId') ?? '')
    return ok(group ? record(group) : null)
  }, { auth: true })

  api.route('GET', ApiPath.appGroupResolve, (ctx) => {
    const number = (ctx.query.get('groupNo') ?? '').trim()
    const group = [...(world()?.groups.values() ?? [])].find((g) => numberOf(g.groupID) === number && !registry.dissolved.has(g.groupID) && g.type !== 'AVChatRoom')
    return group ? ok(record(group)) : fail(404, '群不存在')
  }, { auth: true })

  api.route('GET', ApiPath.appGroupDetail, (ctx) => {
    const group = groupOf(ctx.query.get('imGroupId') ?? '')
    if (!group) return ok(null)
    return ok({
      groupNo: numberOf(group.groupID),
      imGroupId: group.groupID,
      groupType: group.type,
      introduction: registry.introductions.get(group.groupID) ?? group.introduction,
      notification: registry.notices.get(group.groupID) ?? group.notification,
      notificationUpdateUserId: group.ownerID,
      notificationUpdateTime: '',
      inviteUrl: `https://orvane.test/join?type=group&groupNo=${encodeURIComponent(numberOf(group.groupID))}`,
    })
  }, { auth: true })

  api.route('PUT', ApiPath.appGroupProfileSync, (ctx) => {
    const body = bodyOf(ctx)
    const imGroupId = text(body.imGroupId)
    const group = groupOf(imGroupId)
    if (!imGroupId && !text(body.groupNo)) return fail(400, '群号/groupId不能为空')
    if (!group) return fail(404, '群不存在')
    if (!group.members.has(me(ctx).imUserId)) return fail(403, '你不是该群成员')
    if (typeof body.groupName === 'string') registry.names.set(imGroupId, body.groupName)
    if (text(body.faceOssId)) registry.faceOss.set(imGroupId, text(body.faceOssId))
    return ok(null)
  }, { auth: true })

  api.route('POST', ApiPath.appGroupNameCardClear, (ctx) => {
    const imGroupId = text(bodyOf(ctx).imGroupId)
    const group = groupOf(imGroupId)
    if (!group) return fail(404, '群不存在')
    const member = group.members.get(me(ctx).imUserId) as { nameCard?: string } | undefined
    if (!member) return fail(403, '你不是该群成员')
    member.nameCard = ''
    registry.clearedNameCards.push(`${imGroupId}:${me(ctx).imUserId}`)
    return ok(null)
  }, { auth: true })

  api.route('POST', ApiPath.appGroupDissolve, (ctx) => {
    const imGroupId = text(bodyOf(ctx).imGroupId)
    const group = groupOf(imGroupId)
    if (!group) return fail(404, '群不存在')
    if (group.ownerID !== me(ctx).imUserId) return fail(403, '只有群主可以解散群聊')
    registry.dissolved.add(imGroupId)
    world()?.groups.delete(imGroupId)
    return ok(null)
  }, { auth: true })
}
