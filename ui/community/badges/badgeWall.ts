// The provider desk's badge wall: the catalogue, lit where the provider holds the badge, marked pending where an
// application waits, and restricted to the service types the provider may actually serve.
import { text } from '@/core/envelope'
import type { BadgeWallEntry, ProviderConsole } from '@/market'
import { isApplicationOpen, isUserBadgeActive, LOST_BADGE_STATUSES, normalizeBadgeApplication, normalizeUserBadge, WAITING_BADGE_STATUSES } from './badgeModel'

type Plain = Record<string, unknown>

const NOT_EARNED: ReadonlySet<string> = new Set([...LOST_BADGE_STATUSES, ...WAITING_BADGE_STATUSES])

function sortValue(value: unknown): number {
  const n = typeof value === 'number' ? value : Number(text(value))
  return Number.isFinite(n) && text(value) !== '' ? n : 0
}

export function badgeWallOf(input: { catalogue: Plain[]; mine: Plain[]; applications: Plain[]; console: ProviderConsole; now: Date }): BadgeWallEntry[] {
  const pending = new Set<string>()
  for (const raw of input.applications) {
    const application = normalizeBadgeApplication(raw)
    if (application.badgeId && isApplicationOpen(application)) pending.add(application.badgeId)
  }
  const own = new Map<string, string>()
  for (const raw of input.mine) {
    const badge = normalizeUserBadge(raw)
    if (!badge.badgeId) continue
    own.set(badge.badgeId, isUserBadgeActive(badge, input.now) ? 'EARNED' : badge.status === 'ACTIVE' ? 'EXPIRED' : badge.status)
  }
  const profileActive = input.console.profile?.status === 'ACTIVE'
  const activeTypes = new Set(input.console.authorizations.filter((a) => a.status === 'ACTIVE').map((a) => a.serviceType))
  const entries: BadgeWallEntry[] = []
  for (const raw of input.catalogue) {
    const id = text(raw.id)
    if (!id) continue
    const required = text(raw.requiresServiceType ?? raw.requires_service_type).toUpperCase()
    if (required && !(profileActive && activeTypes.has(required))) continue
    const state = own.get(id)
    const earned = state !== undefined && !NOT_EARNED.has(state)
    entries.push({
      id,
      badgeCode: text(raw.badgeCode).toLowerCase(),
      name: text(raw.shortName) || text(raw.badgeName) || '未命名勋章',
      iconUrl: text(raw.iconUrl),
      themeColor: text(raw.themeColor),
      summary: text(raw.userSummary) || text(raw.userDescription),
      earned,
      pending: !earned && pending.has(id),
      sort: sortValue(raw.sort),
    })
  }
  return entries
    .map((entry, index) => ({ entry, index }))
    .sort((a, b) => Number(b.entry.earned) - Number(a.entry.earned) || a.entry.sort - b.entry.sort || a.index - b.index)
    .map(({ entry }) => entry)
}
