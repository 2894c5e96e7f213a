// REST calls of the follow area: the four lists, the relation lookup and the mutations. User ids stay
// text from the answer to the request body: they have 19 digits, more than a JavaScript number holds.
import { ApiPath } from '@/core/apiPath'
import { asObject, envelopeCode, isSuccessCode } from '@/core/envelope'
import { http } from '@/core/http'
import type { FollowListKind, FollowRelation } from './types'

export const MISSING_USER_TEXT = '用户信息缺失，请稍后重试'
export const LIST_PAGE_SIZE = 100
export const LIST_MAX_PAGES = 50
export const OVERLAY_SLICE = 100

const LIST_PATHS: Record<FollowListKind, string> = {
  following: ApiPath.appFollowFollowing,
  followers: ApiPath.appFollowFollowers,
  mutual: ApiPath.appFollowMutual,
  blacklist: ApiPath.appFollowBlacklist,
}

/** True for true, 1, and texts that trim to "true" or "1"; false for everything else. */
export function lenientBool(value: unknown): boolean {
  if (value === true || value === 1) return true
  if (typeof value === 'string') {
    const t = value.trim()
    return t === 'true' || t === '1'
  }
  return false
}

function trimmed(value: unknown): string {
  if (value === null || value === undefined || typeof value === 'object') return ''
  return String(value).trim()
}

/** A relation from one list element; null when it is not an object or has no user id. */
export function mapRelation(raw: unknown): FollowRelation | null {
  const o = asObject(raw)
  if (!o) return null
  const userId = trimmed(o.userId)
  if (!userId) return null
  const following = lenientBool(o.following)
  const followedBy = lenientBool(o.followedBy)
  return {
    userId,
    imUserId: trimmed(o.imUserId) || userId,
    username: trimmed(o.username),
    nickname: trimmed(o.nickname),
    avatar: trimmed(o.avatar),
    following,
    followedBy,
    mutual: lenientBool(o.mutual),
    blocked: lenientBool(o.blocked),
    remark: trimmed(o.remark),
    care: lenientBool(o.care),
    official: lenientBool(o.official),
  }
}

export function mapRelations(list: unknown): FollowRelation[] {
  if (!Array.isArray(list)) return []
  const out: FollowRelation[] = []
  for (const item of list) {
    const relation = mapRelation(item)
    if (relation) out.push(relation)
  }
  return out
}

/** The answer's body when its code says success; else the answer's non-blank `msg`, else the fallback. */
function checked(raw: unknown, fallback: string): Record<string, unknown> {
  const body = asObject(raw)
  if (body && isSuccessCode(envelopeCode(body))) return body
  const msg = body?.msg
  throw new Error(typeof msg === 'string' && msg.trim() ? msg : fallback)
}

/** Base-10 integer from the leading digits; 0 when missing or unreadable. */
function total(value: unknown): number {
  if (typeof value === 'number') return Number.isFinite(value) ? Math.max(0, Math.trunc(value)) : 0
  if (typeof value === 'string') {
    const parsed = Number.parseInt(value.trim(), 10)
    return Number.isFinite(parsed) ? Math.max(0, parsed) : 0
  }
  return 0
}

/** The target id as exact decimal text; a missing, zero-led or non-numeric id sends nothing. */
export function targetUserId(userId: unknown): string {
  const id = typeof userId === 'string' || typeof userId === 'bigint' ? String(userId).trim() : typeof userId === 'number' && Number.isSafeInteger(userId) ? String(userId) : ''
  if (!/^[1-9]\d*$/.test(id)) throw new Error(MISSING_USER_TEXT)
  return id
}

async function mutate(method: 'post' | 'put', path: string, body: Record<string, unknown>, fallback: string): Promise<void> {
  const response = method === 'post' ? await http.post(path, body) : await http.put(path, body)
  checked(response.data, fallback)
}

export const followRepository = {
  async page(kind: FollowListKind, pageNum = 1, pageSize = 20): Promise<{ rows: FollowRelation[]; total: number }> {
    const response = await http.get(LIST_PATHS[kind], { params: { pageNum, pageSize } })
    const body = checked(response.data, '获取关注列表失败')
    return { rows: mapRelations(body.rows), total: total(body.total) }
  },

  /** Every relation of a kind, 100 per page, one page after another (at most 5,000). */
  async listAll(kind: FollowListKind): Promise<FollowRelation[]> {
    const all: FollowRelation[] = []
    for (let n = 1; n <= LIST_MAX_PAGES; n += 1) {
      const page = await followRepository.page(kind, n, LIST_PAGE_SIZE)
      all.push(...page.rows)
      if (page.rows.length < LIST_PAGE_SIZE || all.length >= page.total) break
    }
    return all
  },

  /** Relations of the given chat ids, 100 ids per request; any failing slice fails the call. */
  async overlay(imUserIds: readonly unknown[]): Promise<FollowRelation[]> {
    const ids = [...new Set(imUserIds.map(trimmed).filter(Boolean))]
    const found: FollowRelation[] = []
    for (let at = 0; at < ids.length; at += OVERLAY_SLICE) {
      const response = await http.post(ApiPath.appFollowOverlay, { imUserIds: ids.slice(at, at + OVERLAY_SLICE) })
      found.push(...mapRelations(checked(response.data, '获取关注关系失败').data))
    }
    return found
  },

  async follow(userId: string): Promise<void> {
    await mutate('post', ApiPath.appFollow, { targetUserId: targetUserId(userId) }, '关注失败')
  },
  async unfollow(userId: string): Promise<void> {
    await mutate('post', ApiPath.appFollowCancel, { targetUserId: targetUserId(userId) }, '取消关注失败')
  },
  async updateRemark(userId: string, remark: string): Promise<void> {
    await mutate('put', ApiPath.appFollowRemark, { targetUserId: targetUserId(userId), remark: String(remark ?? '').trim() }, '设置备注失败')
  },
  async setCare(userId: string, care: boolean): Promise<void> {
    await mutate('post', ApiPath.appFollowCare, { targetUserId: targetUserId(userId), care }, care ? '设为密友失败' : '取消密友失败')
  },
  async block(userId: string): Promise<void> {
    await mutate('post', ApiPath.appFollowBlock, { targetUserId: targetUserId(userId) }, '加入黑名单失败')
  },
  async unblock(userId: string): Promise<void> {
    await mutate('post', ApiPath.appFollowUnblock, { targetUserId: targetUserId(userId) }, '移出黑名单失败')
  },
}
