// Badge records as the badge centre and the provider desk read them: the user's badges, the badge
// applications and the state tests over them. Keys are read camelCase first, then snake_case.
import { asObject, serverTime, text } from '@/core/envelope'

type Plain = Record<string, unknown>

export const LOST_BADGE_STATUSES: ReadonlySet<string> = new Set(['SUSPENDED', 'REVOKED', 'EXPIRED', 'DISABLED', 'INACTIVE'])
export const WAITING_BADGE_STATUSES: ReadonlySet<string> = new Set(['PENDING', 'APPLYING', 'REVIEWING', 'UNDER_REVIEW'])
export const PENDING_APPLICATION_STATUSES: ReadonlySet<string> = new Set([...WAITING_BADGE_STATUSES, 'SUBMITTED'])

export interface UserBadge {
  id: string
  badgeId: string
  version: number
  status: string
  obtainedTime: Date | null
  effectiveTime: Date | null
  expireTime: Date | null
  worn: boolean
}

export interface BadgeApplication {
  id: string
  applicationNo: string
  badgeId: string
  badgeCode: string
  badgeName: string
  status: string
  version: number
  evidenceOssIds: string[]
  evidenceUrls: string[]
}

function snake(key: string): string {
  return key.replace(/[A-Z]/g, (c) => `_${c.toLowerCase()}`)
}

function pick(record: Plain, ...keys: string[]): unknown {
  for (const key of keys) {
    if (record[key] !== undefined && record[key] !== null) return record[key]
    const alt = snake(key)
    if (record[alt] !== undefined && record[alt] !== null) return record[alt]
  }
  return undefined
}

function idText(value: unknown): string {
  const t = text(value)
  return t === '0' ? '' : t
}

/** Badge times: all digits are epoch seconds below 10^12 and milliseconds above; other texts server times. */
export function badgeTime(value: unknown): Date | null {
  const t = typeof value === 'number' ? String(Math.trunc(value)) : text(value)
  if (!t) return null
  if (/^\d+$/.test(t)) {
    const n = Number(t)
    return new Date(n < 1e12 ? n * 1000 : n)
  }
  return serverTime(t)
}

/** A record with a nested `badge`: the badge's fields, overridden by the record's own. */
function flatten(record: Plain): Plain {
  const badge = asObject(record.badge)
  if (!badge) return record
  const merged: Plain = { ...badge, ...record }
  if (pick(record, 'badgeId') === undefined) merged.badgeId = badge.id
  return merged
}

export function normalizeUserBadge(raw: Plain): UserBadge {
  const record = flatten(raw)
  const userBadgeId = idText(pick(record, 'userBadgeId'))
  return {
    id: userBadgeId || idText(record.id),
    badgeId: idText(pick(record, 'badgeId')) || (userBadgeId ? idText(record.id) : ''),
    version: Number.parseInt(text(record.version), 10) || 0,
    status: text(record.status).toUpperCase(),
    obtainedTime: badgeTime(pick(record, 'obtainedTime')),
    effectiveTime: badgeTime(pick(record, 'effectiveTime')),
    expireTime: badgeTime(pick(record, 'expireTime')),
    worn: record.worn === true || record.worn === 1 || text(record.worn) === '1' || text(record.worn).toLowerCase() === 'true',
  }
}

export function normalizeBadgeApplication(raw: Plain): BadgeApplication {
  const record = flatten(raw)
  const urls = pick(record, 'evidenceUrls')
  const ids = pick(record, 'evidenceOssIds')
  return {
    id: idText(pick(record, 'id', 'applicationId')),
    applicationNo: text(pick(record, 'applicationNo')),
    badgeId: idText(pick(record, 'badgeId')),
    badgeCode: text(pick(record, 'badgeCode')).toLowerCase(),
    badgeName: text(pick(record, 'badgeName')),
    status: text(record.status).toUpperCase(),
    version: Number.parseInt(text(record.version), 10) || 0,
    evidenceOssIds: Array.isArray(ids) ? ids.map((item) => text(item)).filter((item) => /^\d+$/.test(item)) : [],
    evidenceUrls: Array.isArray(urls) ? urls.map((item) => text(item)) : [],
  }
}

/** Active now: status ACTIVE, effective no later than now, and not expired. */
export function isUserBadgeActive(badge: UserBadge, now: Date = new Date()): boolean {
  if (badge.status !== 'ACTIVE') return false
  if (badge.effectiveTime && badge.effectiveTime.getTime() > now.getTime()) return false
  return !badge.expireTime || badge.expireTime.getTime() > now.getTime()
}

/** An application still waiting for its review. */
export function isApplicationOpen(application: BadgeApplication): boolean {
  return PENDING_APPLICATION_STATUSES.has(application.status)
}
