// The rules every group view applies: the group types and the join and invite options with their texts,
// how a member's role is read, who may do what in which type of group, the text limits, and the small
// readers of group numbers, long texts and member lists. Pure: no view, no service.

export const GROUP_NOTICE_MAX_CHARS = 10_000
export const GROUP_INTRODUCTION_MAX_CHARS = 500
export const GROUP_MEMBER_PAGE_SIZE = 100
/** Member lists are read page by page up to this many pages (3,000 members). */
export const GROUP_MEMBER_MAX_PAGES = 30
export const GROUP_CREATE_MAX_MEMBERS = 99
export const GROUP_NAME_MAX_CHARS = 30

export const GroupType = Object.freeze({
  Community: 'Community',
  Public: 'Public',
  Private: 'Private',
  Meeting: 'Meeting',
  ChatRoom: 'ChatRoom',
  AVChatRoom: 'AVChatRoom',
})

export interface GroupOption {
  value: string
  label: string
  description: string
}

export const GROUP_JOIN_OPTIONS: readonly GroupOption[] = Object.freeze([
  { value: 'FreeAccess', label: '自由加入', description: '搜到群号的人申请后直接入群' },
  { value: 'NeedPermission', label: '需要审批', description: '申请后由群主或管理员在「联系人 → 入群申请」审批' },
  { value: 'DisableApply', label: '禁止加入', description: '不接受任何入群申请，只能由成员邀请' },
])

export const GROUP_INVITE_OPTIONS: readonly GroupOption[] = Object.freeze([
  { value: 'DisableInvite', label: '禁止邀请', description: '成员不能邀请他人入群' },
  { value: 'FreeAccess', label: '邀请直接通过', description: '成员邀请后直接入群' },
  { value: 'NeedPermission', label: '邀请需审批', description: '成员邀请后需审批' },
])

export const OPTION_NOT_SET = '未设置'

/** An option value as the chat service reports it, read loosely; "" when not set or unknown. */
export function readGroupOption(raw: unknown, kind: 'join' | 'invite'): string {
  const text = String(raw ?? '').trim().toLowerCase()
  if (!text) return ''
  if (text.includes('disable') || text.includes('forbid')) return kind === 'join' ? 'DisableApply' : 'DisableInvite'
  if (text.includes('need') || text.includes('auth') || text.includes('permission')) return 'NeedPermission'
  if (text.includes('free') || text.includes('any')) return 'FreeAccess'
  return ''
}

export function groupOptionLabel(raw: unknown, kind: 'join' | 'invite'): string {
  const value = readGroupOption(raw, kind)
  const list = kind === 'join' ? GROUP_JOIN_OPTIONS : GROUP_INVITE_OPTIONS
  return list.find((option) => option.value === value)?.label ?? OPTION_NOT_SET
}

// ---- Roles ----

const roleText = (role: unknown) => String(role ?? '').trim().toUpperCase()

/** Owner for labels, sorting and the header. */
export function isOwnerRole(role: unknown): boolean {
  const text = roleText(role)
  return text.includes('OWNER') || text === '300' || text === '400'
}

/** Administrator for labels, lists and the header. */
export function isAdminRole(role: unknown): boolean {
  const text = roleText(role)
  return text.includes('ADMIN') || text === '200'
}

/** May edit the notice and the introduction. */
export function mayEditGroupTexts(role: unknown): boolean {
  const text = roleText(role)
  return text.includes('OWNER') || text.includes('ADMIN') || ['200', '300', '400'].includes(text)
}

/** Owner powers in the management dialog. */
export function hasOwnerPowers(role: unknown): boolean {
  const text = roleText(role)
  return text.includes('OWNER') || text === '400'
}

/** Manager powers in the management dialog. */
export function hasManagerPowers(role: unknown): boolean {
  const text = roleText(role)
  return hasOwnerPowers(role) || text.includes('ADMIN') || text === '200' || text === '300'
}

/** A member without any rank; unknown role texts read as plain members. */
export function isPlainMemberRole(role: unknown): boolean {
  const text = roleText(role)
  return !text || (!text.includes('OWNER') && !text.includes('ADMIN') && !['200', '300', '400'].includes(text))
}

export function roleLabel(role: unknown): string {
  if (isOwnerRole(role)) return '群主'
  if (isAdminRole(role)) return '管理员'
  return ''
}

// ---- Who may do what ----

export type GroupAction =
  | 'muteAll'
  | 'memberMute'
  | 'joinOption'
  | 'inviteOption'
  | 'admins'
  | 'invite'
  | 'remove'
  | 'transferOwner'
  | 'rename'
  | 'avatar'
  | 'editTexts'
  | 'quit'
  | 'dismiss'

export type GroupPermissions = Record<GroupAction, boolean>

/** Which role tests a view applies: the chat header reads "owner" and "administrator" as labelled, the
 *  management dialog by its owner and manager powers. */
export type GroupRulesView = 'header' | 'manage'

type Who = 'manager' | 'owner' | 'textEditor' | 'notOwner' | 'removal'

const ALL_TYPES = () => true
const notIn = (...types: string[]) => (type: string) => !types.includes(type)
const oneOf = (...types: string[]) => (type: string) => types.includes(type)

const ACTION_RULES: Record<GroupAction, { who: Who; types: (type: string) => boolean }> = {
  muteAll: { who: 'manager', types: notIn('Private', 'ChatRoom', 'Meeting', 'AVChatRoom') },
  memberMute: { who: 'manager', types: notIn('Private') },
  joinOption: { who: 'manager', types: oneOf('Community', 'Public') },
  inviteOption: { who: 'manager', types: notIn('AVChatRoom') },
  admins: { who: 'owner', types: notIn('Private', 'AVChatRoom') },
  invite: { who: 'manager', types: notIn('AVChatRoom') },
  remove: { who: 'removal', types: ALL_TYPES },
  transferOwner: { who: 'owner', types: ALL_TYPES },
  rename: { who: 'manager', types: ALL_TYPES },
  avatar: { who: 'manager', types: ALL_TYPES },
  editTexts: { who: 'textEditor', types: ALL_TYPES },
  quit: { who: 'notOwner', types: ALL_TYPES },
  dismiss: { who: 'owner', types: ALL_TYPES },
}

/** The family a type belongs to for removals: work groups, open groups, or neither. */
export function groupTypeFamily(groupType: unknown): 'work' | 'open' | 'other' {
  const type = String(groupType ?? '').trim().toLowerCase()
  if (type === 'private' || type === 'work' || type.includes('grp_private')) return 'work'
  if (['public', 'meeting', 'community', 'chatroom'].includes(type) || ['grp_public', 'grp_meeting', 'grp_community', 'grp_chatroom'].some((t) => type.includes(t))) return 'open'
  return 'other'
}

export const WORK_GROUP_MUTE_REFUSAL = '工作群不支持成员禁言'

export function isWorkGroupType(groupType: unknown): boolean {
  return String(groupType ?? '').trim() === GroupType.Private
}

/** Every action of the group rules, for one type and role as the given view reads roles. */
export function groupPermissions(groupType: unknown, role: unknown, view: GroupRulesView): GroupPermissions {
  const type = String(groupType ?? '').trim()
  const owner = view === 'header' ? isOwnerRole(role) : hasOwnerPowers(role)
  const manager = view === 'header' ? isOwnerRole(role) || isAdminRole(role) : hasManagerPowers(role)
  const family = groupTypeFamily(type)
  const allowed: Record<Who, boolean> = {
    manager,
    owner,
    textEditor: mayEditGroupTexts(role),
    notOwner: !isOwnerRole(role),
    removal: family === 'work' ? owner : family === 'open' ? manager : false,
  }
  const result = {} as GroupPermissions
  for (const [action, rule] of Object.entries(ACTION_RULES) as [GroupAction, (typeof ACTION_RULES)[GroupAction]][]) {
    result[action] = allowed[rule.who] && rule.types(type)
  }
  return result
}

// ---- Texts ----

/** Characters as Unicode code points of the trimmed text. */
export function codePointCount(text: unknown): number {
  return [...String(text ?? '').trim()].length
}

export function cutCodePoints(text: string, max: number): string {
  const points = [...text]
  return points.length > max ? points.slice(0, max).join('') : text
}

const INVITE_GROUP_NO = /^[0-9A-Za-z]{1,32}$/

/** A typed group number as it stands, or the number inside an invite link of type "group". */
export function groupNumberFromInput(input: unknown): string {
  const text = String(input ?? '').trim()
  if (!text.includes('type=group')) return text
  let url: URL
  try {
    url = new URL(text)
  } catch {
    return text
  }
  if (url.searchParams.get('type') !== 'group') return text
  const number = (url.searchParams.get('groupNo') ?? '').trim()
  return INVITE_GROUP_NO.test(number) ? number : text
}

/** The full registry text where the chat service holds only its cut summary. */
export function fullGroupText(registryText: unknown, chatText: unknown): string {
  const registry = String(registryText ?? '').trim()
  const chat = String(chatText ?? '').trim()
  if (!registry || !chat) return chat
  const head = chat.endsWith('…') ? chat.slice(0, -1) : chat
  return registry.startsWith(head) ? registry : chat
}

/** The name a new group gets from its first members: three names, "等" beyond, at most 30 characters. */
export function defaultGroupName(names: readonly string[]): string {
  const joined = names.slice(0, 3).join('、') + (names.length > 3 ? '等' : '')
  return cutCodePoints(joined, GROUP_NAME_MAX_CHARS)
}

/** The download name of a group's QR card: no path separators, leading dots or control characters
 *  from the registry's number reach the file system. */
export function groupQrFileName(groupNo: unknown, now: number = Date.now()): string {
  // eslint-disable-next-line no-control-regex
  const cleaned = String(groupNo ?? '').replace(/[\u0000-\u001f\u007f/\\]/g, '').replace(/^[.\s]+/, '').trim()
  return `sorvel_group_qr_${cleaned || String(now)}.png`
}

export function isHttpUrl(value: unknown): boolean {
  return /^https?:\/\//i.test(String(value ?? '').trim())
}

// ---- Members ----

export interface MemberLike {
  userID: string
  nick: string
  nameCard: string
  avatar: string
  role: string
  muteTime: number
}

export interface FriendLike {
  userId?: string
  id?: string
  remark?: string
  name?: string
  nick?: string
  avatar?: string
}

/** The friend remarks by chat user id; the sidebar also takes a name where an entry has no remark field. */
export function friendRemarks(friends: readonly FriendLike[] | null | undefined, nameWithoutRemark = false): Map<string, string> {
  const map = new Map<string, string>()
  for (const friend of friends ?? []) {
    const id = String(friend.userId ?? friend.id ?? '').trim()
    if (!id) continue
    const remark = 'remark' in friend ? String(friend.remark ?? '').trim() : nameWithoutRemark ? String(friend.name ?? '').trim() : ''
    if (remark) map.set(id, remark)
  }
  return map
}

export function memberDisplayName(member: Pick<MemberLike, 'userID' | 'nick' | 'nameCard'>, remarks: ReadonlyMap<string, string>): string {
  return remarks.get(member.userID) || member.nameCard.trim() || member.nick.trim() || member.userID
}

/** The name pickers search by: no id fallback. */
export function memberSearchName(member: Pick<MemberLike, 'userID' | 'nick' | 'nameCard'>, remarks: ReadonlyMap<string, string>): string {
  return remarks.get(member.userID) || member.nameCard.trim() || member.nick.trim()
}

export const memberCollator = new Intl.Collator('zh-Hans-CN', { sensitivity: 'base', numeric: true })

const rankOf = (role: string) => (isOwnerRole(role) ? 0 : isAdminRole(role) ? 1 : 2)

/** Owner first, then administrators, then the rest; by display name, then by id. */
export function sortMembers<T extends MemberLike>(members: readonly T[], remarks: ReadonlyMap<string, string>): T[] {
  const keyed = members.map((member) => ({ member, rank: rankOf(member.role), name: memberDisplayName(member, remarks) }))
  keyed.sort((a, b) => a.rank - b.rank || memberCollator.compare(a.name, b.name) || memberCollator.compare(a.member.userID, b.member.userID))
  return keyed.map((entry) => entry.member)
}

/** A page merged into the list by user id: a member seen again is replaced in place, new ones appended. */
export function mergeMembers<T extends { userID: string }>(list: readonly T[], page: readonly T[]): T[] {
  const next = [...list]
  const index = new Map(next.map((member, at) => [member.userID, at]))
  for (const member of page) {
    const at = index.get(member.userID)
    if (at === undefined) {
      index.set(member.userID, next.length)
      next.push(member)
    } else next[at] = member
  }
  return next
}

/** The end of a mute in milliseconds, or null when unknown (no end, or a relative value). */
export function muteEndMs(muteTime: unknown): number | null {
  const value = Number(muteTime)
  if (!Number.isFinite(value) || value <= 1e9) return null
  return value > 1e12 ? value : value * 1000
}

export function muteActive(muteTime: unknown, now: number = Date.now()): boolean {
  const value = Number(muteTime)
  if (!Number.isFinite(value) || value <= 0) return false
  const end = muteEndMs(value)
  return end === null ? true : end > now
}

/** Whole seconds a mute still runs, or null when unknown or over. */
export function muteRemainingSeconds(muteTime: unknown, now: number = Date.now()): number | null {
  const end = muteEndMs(muteTime)
  if (end === null) return null
  const seconds = Math.round((end - now) / 1000)
  return seconds > 0 ? seconds : null
}

// ---- Mute durations ----

export const MUTE_PRESETS = Object.freeze([
  { key: '10m', label: '10 分钟', seconds: 600 },
  { key: '1h', label: '1 小时', seconds: 3_600 },
  { key: '12h', label: '12 小时', seconds: 43_200 },
  { key: '1d', label: '1 天', seconds: 86_400 },
  { key: '7d', label: '7 天', seconds: 604_800 },
])

export const MUTE_UNITS = Object.freeze([
  { key: 'minute', label: '分钟', seconds: 60 },
  { key: 'hour', label: '小时', seconds: 3_600 },
  { key: 'day', label: '天', seconds: 86_400 },
])

export const MUTE_MAX_SECONDS = 365 * 86_400

export type MuteUnit = 'minute' | 'hour' | 'day'

/** A mute duration as the group views read it: its two largest units, or "不到 1 分钟". */
export function formatMuteDuration(seconds: unknown): string {
  const raw = Number(seconds)
  const value = Number.isFinite(raw) && raw > 0 ? Math.floor(raw) : 0
  if (value < 60) return '不到 1 分钟'
  const days = Math.floor(value / 86_400)
  const hours = Math.floor((value % 86_400) / 3600)
  const minutes = Math.floor((value % 3600) / 60)
  const parts: string[] = []
  if (days) parts.push(`${days} 天`)
  if (hours) parts.push(`${hours} 小时`)
  if (minutes) parts.push(`${minutes} 分钟`)
  return parts.slice(0, 2).join(' ')
}

/** A typed custom duration: its seconds, or the message that refuses it ("" with nothing typed). */
export function customMuteDuration(amount: unknown, unit: MuteUnit): { seconds: number; message: string } {
  const text = String(amount ?? '').trim()
  if (!text) return { seconds: 0, message: '' }
  const value = Number(text)
  if (!/^\d+$/.test(text) || !Number.isSafeInteger(value) || value <= 0) return { seconds: 0, message: '请输入正整数' }
  const seconds = value * (MUTE_UNITS.find((u) => u.key === unit)?.seconds ?? 3_600)
  if (seconds > MUTE_MAX_SECONDS) return { seconds: 0, message: '最长 365 天' }
  return { seconds, message: '' }
}
