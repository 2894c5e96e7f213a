// Texts of the contacts rows and the group applications.
import type { FollowRelation } from './types'

export function relationName(r: FollowRelation): string {
  return r.remark || r.nickname || r.username || r.imUserId
}

export function relationSubLine(r: FollowRelation): string {
  return r.username ? `@${r.username}` : r.imUserId
}

export function relationActionLabel(r: Pick<FollowRelation, 'mutual' | 'following' | 'followedBy'>): string {
  if (r.mutual) return '互相关注'
  if (r.following) return '已关注'
  if (r.followedBy) return '回关'
  return '关注'
}

/** Keeps the rows whose name, nickname, remark, public number or chat id contains the filter. */
export function filterRelations(rows: readonly FollowRelation[], filter: string): FollowRelation[] {
  const needle = filter.trim().toLowerCase()
  if (!needle) return [...rows]
  return rows.filter((r) => [relationName(r), r.nickname, r.remark, r.username, r.imUserId].some((t) => t.toLowerCase().includes(needle)))
}

/** After a follow change: `mutual` follows `following` and `followedBy`. */
export function patchFollowing(r: FollowRelation, following: boolean): FollowRelation {
  return { ...r, following, mutual: following && r.followedBy }
}

const pad = (n: number) => String(n).padStart(2, '0')

/** An application's time (seconds): HH:mm today, MM-DD HH:mm this year, else YYYY-MM-DD; "" for 0. */
export function applicationTime(seconds: number, now: Date = new Date()): string {
  if (!Number.isFinite(seconds) || seconds <= 0) return ''
  const d = new Date(seconds * 1000)
  const hm = `${pad(d.getHours())}:${pad(d.getMinutes())}`
  if (d.getFullYear() === now.getFullYear() && d.getMonth() === now.getMonth() && d.getDate() === now.getDate()) return hm
  if (d.getFullYear() === now.getFullYear()) return `${pad(d.getMonth() + 1)}-${pad(d.getDate())} ${hm}`
  return `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())}`
}

export interface GroupApplicationLike {
  groupID: string
  groupName: string
  applicant: string
  applicantNick: string
  applicationType: number
  addTime: number
}

export function applicationKey(a: GroupApplicationLike): string {
  return `${a.groupID}:${a.applicant}:${a.addTime}`
}

export function applicationLine(a: GroupApplicationLike): string {
  const group = a.groupName || a.groupID
  return a.applicationType === 2 ? `邀请成员加入「${group}」` : `申请加入「${group}」`
}

export function applicantName(a: GroupApplicationLike): string {
  return a.applicantNick || a.applicant
}
