// The tabs of the home view, the rail entries that lead to them and the rules that keep a tab only
// while the account may see it.

export type HomeTab =
  | 'masters'
  | 'chats'
  | 'contacts'
  | 'community'
  | 'provider-desk'
  | 'provider-hall'
  | 'order-workbench'
  | 'hr-workbench'
  | 'emoji'
  | 'mini-programs'
  | 'favorites'
  | 'me'
  | 'settings'

export const HOME_TABS: readonly HomeTab[] = Object.freeze([
  'masters',
  'chats',
  'contacts',
  'community',
  'provider-desk',
  'provider-hall',
  'order-workbench',
  'hr-workbench',
  'emoji',
  'mini-programs',
  'favorites',
  'me',
  'settings',
])

export const INITIAL_TAB: HomeTab = 'masters'

/** Panes that mount on their first visit and are only hidden afterwards. */
export const KEPT_TABS: ReadonlySet<HomeTab> = new Set<HomeTab>(['masters', 'community', 'provider-desk', 'order-workbench', 'hr-workbench'])

export function isHomeTab(value: unknown): value is HomeTab {
  return typeof value === 'string' && (HOME_TABS as readonly string[]).includes(value)
}

export interface Roles {
  isOrderService: boolean
  isHr: boolean
  isProvider: boolean
  hallPinned: boolean
}

export interface RailEntry {
  tab: HomeTab
  title: string
  label: string
  badge?: 'totalUnread' | 'contactsBadge'
}

const TOP: readonly (RailEntry & { when?: (roles: Roles) => boolean })[] = [
  { tab: 'masters', title: '首页', label: '首页' },
  { tab: 'chats', title: '消息', label: '消息', badge: 'totalUnread' },
  { tab: 'contacts', title: '联系人', label: '联系人', badge: 'contactsBadge' },
  { tab: 'community', title: '社区', label: '社区' },
  { tab: 'provider-desk', title: '大神中心', label: '大神中心', when: (r) => r.isProvider },
  { tab: 'provider-hall', title: '接单大厅', label: '接单大厅', when: (r) => r.isProvider && r.hallPinned },
  { tab: 'order-workbench', title: '订单客服工作台', label: '订单', when: (r) => r.isOrderService },
  { tab: 'hr-workbench', title: '人事工作台', label: '人事', when: (r) => r.isHr },
]

export const BOTTOM_RAIL: readonly RailEntry[] = Object.freeze([
  { tab: 'emoji', title: '表情', label: '表情' },
  { tab: 'mini-programs', title: '小程序', label: '小程序' },
  { tab: 'favorites', title: '收藏列表', label: '收藏' },
])

export function topRail(roles: Roles): RailEntry[] {
  return TOP.filter((entry) => !entry.when || entry.when(roles)).map(({ when: _when, ...entry }) => entry)
}

/** A badge count as the rail shows it: nothing at 0 or below, "99+" above 99. */
export function badgeText(count: number): string {
  if (!Number.isFinite(count) || count <= 0) return ''
  return count > 99 ? '99+' : String(Math.floor(count))
}

export const ORDER_ROLE_WITHDRAWN = '订单客服权限已停用，已退出订单工作台'
export const HR_ROLE_WITHDRAWN = '人事权限已停用，已退出人事工作台'

export interface GuardState extends Roles {
  tab: HomeTab
  orderOverride: boolean
  deskOverride: boolean
}

export interface GuardOutcome {
  tab: HomeTab
  orderOverride: boolean
  deskOverride: boolean
  /** The warning to show for a role withdrawn while its workbench was open. */
  warning: string
}

/**
 * Keeps the tab within what the account may see. `before` is the state of the previous evaluation: a
 * workbench that was open with its role just before lost the role now, which earns a warning (never
 * while the roles are being reset).
 */
export function applyRoleGuards(now: GuardState, before: GuardState | null, resetting = false): GuardOutcome {
  let { tab, orderOverride, deskOverride } = now
  let warning = ''
  if (now.isOrderService) orderOverride = false
  if (tab === 'order-workbench' && !now.isOrderService && !orderOverride) {
    tab = 'chats'
    if (!resetting && before?.tab === 'order-workbench' && before.isOrderService) warning = ORDER_ROLE_WITHDRAWN
  } else if (tab === 'hr-workbench' && !now.isHr) {
    tab = 'chats'
    if (!resetting && before?.tab === 'hr-workbench' && before.isHr) warning = HR_ROLE_WITHDRAWN
  }
  if (now.isProvider) deskOverride = false
  if (!now.isProvider && ((tab === 'provider-desk' && !deskOverride) || tab === 'provider-hall')) tab = 'me'
  else if (tab === 'provider-hall' && !now.hallPinned) tab = 'provider-desk'
  return { tab, orderOverride, deskOverride, warning }
}
