// The targets of the one picker that forwards messages and shares favourites, provider cards and
// moments: the three lists the picker offers (recent conversations, contacts, joined groups), how they
// merge into the chosen targets, the local contact search, and what the picker lists per tab.

export type ForwardCardMode = 'message' | 'favorite' | 'provider' | 'moment'

export interface ForwardTarget {
  /** The chat conversation id: "C2C<user id>" or "GROUP<group id>". */
  id: string
  kind: 'c2c' | 'group'
  title: string
  subtitle: string
  avatar: string
  userId?: string
}

export interface RecentSource {
  id: string
  kind: 'c2c' | 'group'
  title?: string
  avatar?: string
  userId?: string
}

export interface FriendSource {
  userId: string
  remark?: string
  nick?: string
  name?: string
  signature?: string
  avatar?: string
}

export interface GroupSource {
  groupID: string
  name?: string
  avatar?: string
  memberCount?: number
}

const trim = (value: unknown) => (typeof value === 'string' ? value.trim() : '')

// A friend record may carry a one-letter stand-in where the user has no picture; only addresses are
// pictures.
function pictureOf(value: unknown): string {
  const url = trim(value)
  return /^(https?:|blob:|data:image\/|\/)/i.test(url) ? url : ''
}

function uniqueById(list: ForwardTarget[]): ForwardTarget[] {
  const seen = new Set<string>()
  return list.filter((target) => {
    if (!target.id || seen.has(target.id)) return false
    seen.add(target.id)
    return true
  })
}

export function recentTargets(rows: readonly RecentSource[]): ForwardTarget[] {
  return uniqueById(
    rows.map((row) => {
      const group = row.kind === 'group'
      const userId = group ? undefined : trim(row.userId) || trim(row.id).replace(/^C2C/i, '')
      return {
        id: trim(row.id),
        kind: group ? 'group' : 'c2c',
        title: trim(row.title) || (group ? '群聊' : '联系人'),
        subtitle: group ? '最近聊天 · 群聊' : '最近聊天 · 联系人',
        avatar: pictureOf(row.avatar),
        ...(userId ? { userId } : {}),
      }
    }),
  )
}

export function contactTargets(friends: readonly FriendSource[]): ForwardTarget[] {
  return uniqueById(
    friends
      .filter((friend) => trim(friend.userId))
      .map((friend) => ({
        id: `C2C${trim(friend.userId)}`,
        kind: 'c2c' as const,
        title: trim(friend.remark) || trim(friend.nick) || trim(friend.name) || '联系人',
        subtitle: trim(friend.signature) || '联系人',
        avatar: pictureOf(friend.avatar),
        userId: trim(friend.userId),
      })),
  )
}

export function groupTargets(groups: readonly GroupSource[]): ForwardTarget[] {
  return uniqueById(
    groups
      .filter((group) => trim(group.groupID))
      .map((group) => {
        const members = Number(group.memberCount)
        return {
          id: `GROUP${trim(group.groupID)}`,
          kind: 'group' as const,
          title: trim(group.name) || '群聊',
          subtitle: Number.isFinite(members) && members > 0 ? `${Math.floor(members)} 人` : '已加入群聊',
          avatar: pictureOf(group.avatar),
        }
      }),
  )
}

/** Contacts whose title, subtitle or user id contains the keyword, ignoring case; none for a blank one. */
export function searchContactTargets(contacts: readonly ForwardTarget[], keyword: string): ForwardTarget[] {
  const needle = trim(keyword).toLowerCase()
  if (!needle) return []
  return contacts.filter((target) => [target.title, target.subtitle, target.userId ?? ''].some((field) => field.toLowerCase().includes(needle)))
}

/**
 * The lists merged by id: each id keeps the place where it first appears and the record of the last
 * list that has it; records without id are dropped.
 */
export function mergeTargets(...lists: ReadonlyArray<readonly ForwardTarget[]>): ForwardTarget[] {
  const merged = new Map<string, ForwardTarget>()
  for (const list of lists) for (const target of list) if (target?.id) merged.set(target.id, target)
  return [...merged.values()]
}

/** The selected targets in merged order, not in the order they were picked. */
export function selectedTargets(lists: ReadonlyArray<readonly ForwardTarget[]>, selected: ReadonlySet<string>): ForwardTarget[] {
  return mergeTargets(...lists).filter((target) => selected.has(target.id))
}

export type ForwardTab = 'recent' | 'contacts' | 'groups'

export interface TabListInput {
  tab: ForwardTab
  search: string
  recent: readonly ForwardTarget[]
  contacts: readonly ForwardTarget[]
  searchedContacts: readonly ForwardTarget[]
  groups: readonly ForwardTarget[]
  /** Group id (without prefix) → names of members that the member search found. */
  memberHits: ReadonlyMap<string, readonly string[]>
}

export function bareGroupId(id: string): string {
  return id.replace(/^(GROUP|group_)/, '')
}

export function tabList(input: TabListInput): ForwardTarget[] {
  const needle = input.search.trim().toLowerCase()
  if (input.tab === 'recent') {
    if (!needle) return [...input.recent]
    return input.recent.filter((target) => [target.title, target.subtitle, target.userId ?? '', target.id].join(' ').toLowerCase().includes(needle))
  }
  if (input.tab === 'contacts') return [...(needle ? input.searchedContacts : input.contacts)]
  if (!needle) return [...input.groups]
  const byTitle = input.groups.filter((group) => group.title.toLowerCase().includes(needle) || group.id.toLowerCase().includes(needle))
  const taken = new Set(byTitle.map((group) => group.id))
  const byMember = input.groups
    .filter((group) => !taken.has(group.id) && (input.memberHits.get(bareGroupId(group.id))?.length ?? 0) > 0)
    .map((group) => ({ ...group, subtitle: `群成员：${(input.memberHits.get(bareGroupId(group.id)) ?? []).join('、')}` }))
  return [...byTitle, ...byMember]
}

/** The dialog's heading and button by mode. */
export function modeTexts(mode: ForwardCardMode, detail: { conversationTitle?: string; favoriteCount?: number; providerName?: string }): { title: string; confirmText: string } {
  switch (mode) {
    case 'favorite':
      return { title: `转发收藏 ${detail.favoriteCount ?? 0} 条`, confirmText: '转发收藏' }
    case 'provider':
      return { title: `分享大神卡 · ${detail.providerName ?? ''}`, confirmText: '发送大神卡' }
    case 'moment':
      return { title: '分享动态', confirmText: '发送' }
    default:
      return { title: `转发消息 · ${detail.conversationTitle ?? ''}`, confirmText: '转发消息' }
  }
}

export interface Outcome {
  tone: 'success' | 'warning' | 'error'
  text: string
}

/** The summary toast of a forwarding run. */
export function messageOutcome(sent: number, failed: number, titles: readonly string[]): Outcome {
  if (failed === 0) return { tone: 'success', text: `已转发到 ${titles.join('、')}` }
  if (sent > 0) return { tone: 'warning', text: `已转发 ${sent} 条，其余失败，请单独重试失败内容` }
  return { tone: 'error', text: '转发失败' }
}
