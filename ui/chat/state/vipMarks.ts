// The VIP marks of other users as the rows, the friend list and the profile card show them: each user is
// looked up once per session (a failure stores "none" too), one request per user at a time, at most 80
// users per pass; the profile card's own answers are remembered without a lookup.
import type { VipMark } from './rowDecoration'

export const VIP_LOOKUPS_PER_PASS = 80

export interface VipProfile {
  vipLevel?: number
  vipActive?: boolean
  vipIconUrl?: string
}

export interface VipMarksDeps {
  query(userId: string): Promise<VipProfile | null>
  /** Called after marks were stored, so rows and friends can show them. */
  changed(): void
}

const NONE: VipMark = Object.freeze({ level: null, iconUrl: '' })

/** Ids worth a lookup: not blank, no blanks inside, not a local row or friend key. */
export function isVipLookupId(id: unknown): id is string {
  if (typeof id !== 'string' || !id || /\s/.test(id)) return false
  return !/^(conv-|friend-|group-)/.test(id)
}

/** The level when it is a positive integer; the icon unless the VIP is said to be inactive. */
export function vipMarkOf(profile: VipProfile | null | undefined): VipMark {
  if (!profile) return NONE
  const level = typeof profile.vipLevel === 'number' && Number.isInteger(profile.vipLevel) && profile.vipLevel > 0 ? profile.vipLevel : null
  const iconUrl = profile.vipActive !== false ? String(profile.vipIconUrl ?? '').trim() : ''
  return { level, iconUrl }
}

export function createVipMarks(deps: VipMarksDeps) {
  let marks = new Map<string, VipMark>()
  const inFlight = new Set<string>()
  let epoch = 0

  function store(userId: string, mark: VipMark): void {
    marks.set(userId, mark)
    deps.changed()
  }

  function lookup(ids: readonly unknown[]): void {
    const wanted = [...new Set(ids.map((id) => (typeof id === 'string' ? id : '')))].filter((id) => isVipLookupId(id) && !marks.has(id) && !inFlight.has(id)).slice(0, VIP_LOOKUPS_PER_PASS)
    const mine = epoch
    for (const id of wanted) {
      inFlight.add(id)
      deps
        .query(id)
        .then(
          (profile) => vipMarkOf(profile),
          () => NONE,
        )
        .then((mark) => {
          if (mine !== epoch) return
          inFlight.delete(id)
          store(id, mark)
        })
    }
  }

  return {
    lookup,
    vipOf: (userId: string): VipMark => marks.get(String(userId ?? '').trim()) ?? NONE,
    /** A profile answered elsewhere (the profile card) sets the user's mark. */
    remember(userId: string, profile: VipProfile | null): void {
      const id = String(userId ?? '').trim()
      if (isVipLookupId(id)) store(id, vipMarkOf(profile))
    },
    reset(): void {
      epoch += 1
      marks = new Map()
      inFlight.clear()
    },
  }
}

export type VipMarks = ReturnType<typeof createVipMarks>
