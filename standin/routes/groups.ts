// The platform's group registry, over the chat world's groups: the group number shown to users, the
// group profile kept beside the chat group, the clearing of one's own name card and the dissolution
// (which dismisses the chat group too).
import { fail, ok, type RouteContext, type StandinApi } from '../api'
import type { WorldGroup } from '../chat/world'

interface Registry {
  names: Map<string, string>
  faceOss: Map<string, string>
  dissolved: Set<string>
  clearedNameCards: string[]
}

interface WorldLike {
  groups: Map<string, WorldGroup>
}

/** A stable six-digit number per chat group id. */
export function groupNumberOf(imGroupId: string): string {
  let hash = 7
  for (const char of imGroupId) hash = (hash * 31 + char.charCodeAt(0)) % 900_000
  return String(100_000 + hash)
}

export function register(api: StandinApi): void {
  const { state } = api
  const registry: Registry = { names: new Map(), faceOss: new Map(), dissolved: new Set(), clearedNameCards: [] }
  state.areas.set('groups', registry)
  state.onReset('groups', () => {
    registry.names.clear()
    registry.faceOss.clear()
    registry.dissolved.clear()
    registry.clearedNameCards.splice(0)
  })
  const world = () => state.services.get('chatWorld') as WorldLike | undefined
  const groupOf = (imGroupId: string) => (registry.dissolved.has(imGroupId) ? undefined : world()?.groups.get(imGroupId))
  const me = (ctx: RouteContext) => ctx.user as { id: string; imUserId: string }
  const bodyOf = (ctx: RouteContext) => (ctx.body ?? {}) as Record<string, unknown>
  const text = (value: unknown) => (typeof value === 'string' ? value.trim() : '')

  function record(group: WorldGroup) {
    return {
      groupNo: groupNumberOf(group.groupID),
      imGroupId: group.groupID,
      groupType: group.type,
      groupName: registry.names.get(group.groupID) ?? group.name,
      introduction: group.introduction,
      faceUrl: group.avatar,
    }
  }

  api.route('GET', '/app/group/resolveByImGroupId', (ctx) => {
    const group = groupOf(ctx.query.get('imGroupId') ?? '')
    return ok(group ? record(group) : null)
  }, { auth: true })

  api.route('GET', '/app/group/resolve', (ctx) => {
    const number = (ctx.query.get('groupNo') ?? '').trim()
    const group = [...(world()?.groups.values() ?? [])].find((g) => groupNumberOf(g.groupID) === number && !registry.dissolved.has(g.groupID))
    return ok(group ? record(group) : null)
  }, { auth: true })

  api.route('GET', '/app/group/detail', (ctx) => {
    const group = groupOf(ctx.query.get('imGroupId') ?? '')
    if (!group) return ok(null)
    return ok({
      groupNo: groupNumberOf(group.groupID),
      imGroupId: group.groupID,
      groupType: group.type,
      introduction: group.introduction,
      notification: group.notification,
      notificationUpdateUserId: group.ownerID,
      notificationUpdateTime: '',
      inviteUrl: `orvane://join?type=group&groupNo=${groupNumberOf(group.groupID)}`,
    })
  }, { auth: true })

  api.route('PUT', '/app/group/profile', (ctx) => {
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

  api.route('POST', '/app/group/nameCard/clear', (ctx) => {
    const imGroupId = text(bodyOf(ctx).imGroupId)
    const group = groupOf(imGroupId)
    if (!group) return fail(404, '群不存在')
    const member = group.members.get(me(ctx).imUserId) as { nameCard?: string } | undefined
    if (!member) return fail(403, '你不是该群成员')
    member.nameCard = ''
    registry.clearedNameCards.push(`${imGroupId}:${me(ctx).imUserId}`)
    return ok(null)
  }, { auth: true })

  api.route('POST', '/app/group/dissolve', (ctx) => {
    const imGroupId = text(bodyOf(ctx).imGroupId)
    const group = groupOf(imGroupId)
    if (!group) return fail(404, '群不存在')
    if (group.ownerID !== me(ctx).imUserId) return fail(403, '只有群主可以解散群聊')
    registry.dissolved.add(imGroupId)
    world()?.groups.delete(imGroupId)
    return ok(null)
  }, { auth: true })
}
