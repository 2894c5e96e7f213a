// The members the mention picker offers, and whether a pick may become a chip.

export const MAX_MENTION_CANDIDATES = 80
export const MAX_MEMBER_MENTIONS = 30
export const MENTION_SEARCH_DELAY_MS = 180

export interface MentionMember {
  userID: string
  nick?: string
  nameCard?: string
}

export interface MentionCandidate {
  key: string
  userId: string
  label: string
  subtitle: string
  queryText: string
  all: boolean
}

export const EVERYONE_CANDIDATE: MentionCandidate = Object.freeze({
  key: 'all',
  userId: '',
  label: '所有人',
  subtitle: '通知群内所有成员',
  queryText: ['@所有人', '所有人', 'all'].join('\n'),
  all: true,
})

const collator = new Intl.Collator('zh-Hans-CN', { sensitivity: 'base', numeric: true })

export function memberCandidate(member: MentionMember): MentionCandidate {
  const userId = String(member.userID ?? '').trim()
  const nameCard = String(member.nameCard ?? '').trim()
  const nick = String(member.nick ?? '').trim()
  const label = nameCard || nick || userId
  const subtitle = nameCard && nick && nameCard !== nick ? nick : ''
  return { key: `user:${userId}`, userId, label, subtitle, queryText: [label, subtitle, userId].join('\n').toLowerCase(), all: false }
}

/** Members de-duplicated by user id (the first wins), blank ids dropped. */
export function dedupeMembers<T extends MentionMember>(members: readonly T[]): T[] {
  const seen = new Set<string>()
  const out: T[] = []
  for (const member of members) {
    const id = String(member.userID ?? '').trim()
    if (!id || seen.has(id)) continue
    seen.add(id)
    out.push(member)
  }
  return out
}

export interface CandidateOptions {
  query: string
  selfUserId: string
  /** Owner or administrator of the group: may mention everyone. */
  canMentionAll: boolean
}

export function buildCandidates(members: readonly MentionMember[], options: CandidateOptions): MentionCandidate[] {
  const query = options.query.trim().toLowerCase()
  const self = options.selfUserId.trim()
  const list = dedupeMembers(members)
    .map(memberCandidate)
    .filter((candidate) => candidate.userId !== self && (!query || candidate.queryText.includes(query)))
    .sort((a, b) => collator.compare(a.label, b.label) || collator.compare(a.userId, b.userId))
  const everyone = options.canMentionAll && (!query || EVERYONE_CANDIDATE.queryText.split('\n').some((text) => text.toLowerCase().includes(query)))
  return (everyone ? [EVERYONE_CANDIDATE, ...list] : list).slice(0, MAX_MENTION_CANDIDATES)
}

export interface PresentMentions {
  userIds: ReadonlySet<string>
  labels: readonly string[]
  memberChipCount: number
}

export type PickDecision = { ok: true; label: string } | { ok: false; notice: string }

/** Whether a candidate may become a chip, and under which label. */
export function decidePick(candidate: MentionCandidate, present: PresentMentions): PickDecision {
  if (candidate.all) return { ok: true, label: candidate.label }
  if (present.userIds.has(candidate.userId)) return { ok: false, notice: '已添加该提醒' }
  if (present.memberChipCount >= MAX_MEMBER_MENTIONS) return { ok: false, notice: `一次最多提醒 ${MAX_MEMBER_MENTIONS} 人` }
  const label = present.labels.includes(candidate.label) ? `${candidate.label}(${candidate.userId.slice(-4)})` : candidate.label
  return { ok: true, label }
}
