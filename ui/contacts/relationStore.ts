// The signed-in user's follow relations as the home view keeps them: the map of known relations, the
// close friends, the blacklist and the friend list, the rules for when each is refreshed, and the one
// serial refresh queue that event-driven refreshes go through.
import { shallowRef } from 'vue'
import { followOverlayCache as defaultCache, type FollowOverlayCache } from './followOverlayCache'
import { followRepository as defaultRepository, MISSING_USER_TEXT } from './followRepository'
import { newFollowerStore as defaultFollowers, type NewFollowerStore } from './newFollowerStore'
import type { FollowRelation, FriendEntry } from './types'

export const FRIEND_DEFAULT_SIGNATURE = '这家伙很懒,什么都没留下'
export const SOCIAL_DEFAULT_DELAY_MS = 400
export const BLACKLIST_EVENT_DELAY_MS = 420
export const FOLLOWERS_MIN_GAP_MS = 60_000

export interface RelationStoreDeps {
  repository: Pick<typeof defaultRepository, 'listAll' | 'overlay'>
  cache: FollowOverlayCache
  followers: NewFollowerStore
  isLoggedIn(): boolean
  /** The chat account: the chat service's login id, else the stored one. */
  account(): string
  /** Peer ids of the single-chat conversation rows. */
  peerIds(): string[]
  /** Applies the remarks of `followRelations` to the conversation rows. */
  applyRemarks(): void
  /** Looks up the VIP marks of these users for the friend list and the rows. */
  lookupVip(ids: string[]): void
  vipOf(id: string): { level: number | null; iconUrl: string }
  /** The full conversation refresh and, while statuses are shown, the online-state refresh. */
  refreshConversations(): Promise<void>
  refreshOnlineStates(): Promise<void>
  now(): number
}

export interface FollowListChangeEvent {
  kind: string
  userIDs: readonly string[]
  isAdd: boolean
}

export function buildFriendEntry(r: FollowRelation, previous: FriendEntry | undefined, vip: { level: number | null; iconUrl: string }): FriendEntry {
  const nick = r.nickname || r.username
  const name = r.remark || nick || r.imUserId
  return {
    id: `friend-${r.imUserId}`,
    userId: r.imUserId,
    remark: r.remark,
    nick,
    name,
    avatar: r.avatar || (Array.from(name)[0] ?? '').toUpperCase() || '#',
    signature: previous?.signature ?? FRIEND_DEFAULT_SIGNATURE,
    statusText: previous?.statusText ?? FRIEND_DEFAULT_SIGNATURE,
    online: previous?.online ?? false,
    vipLevel: vip.level,
    vipIconUrl: vip.iconUrl,
  }
}

export function createRelationStore(deps: RelationStoreDeps) {
  // Records are replaced whole and a change arrives as a batch: the map is swapped, not edited, so
  // thousands of relations cost one notification instead of one each.
  const followRelations = shallowRef(new Map<string, FollowRelation>())
  const careList = shallowRef<string[]>([])
  const blockedList = shallowRef<string[]>([])
  const friendList = shallowRef<FriendEntry[]>([])

  let chain: Promise<void> = Promise.resolve()
  let socialTimer: ReturnType<typeof setTimeout> | null = null
  let blacklistTimer: ReturnType<typeof setTimeout> | null = null
  let lastFollowersRule = Number.NEGATIVE_INFINITY
  let epoch = 0

  /** Runs jobs strictly one after another; a failing job is swallowed and the next one runs. */
  function enqueue(job: () => Promise<unknown>): Promise<void> {
    const mine = epoch
    chain = chain.then(() => (mine === epoch ? job() : undefined)).then(
      () => {},
      () => {},
    )
    return chain
  }

  function putRelations(relations: readonly FollowRelation[]): void {
    if (relations.length === 0) return
    const next = new Map(followRelations.value)
    for (const r of relations) if (r?.imUserId) next.set(r.imUserId, r)
    followRelations.value = next
    deps.cache.put(relations)
  }

  function relationFor(imUserId: string): FollowRelation | null {
    return followRelations.value.get(String(imUserId ?? '').trim()) ?? null
  }

  async function fetchRelations(imUserIds: readonly string[]): Promise<FollowRelation[]> {
    const found = await deps.repository.overlay(imUserIds)
    putRelations(found)
    return found
  }

  async function refreshStaleRelations(imUserIds: readonly string[], options: { force?: boolean } = {}): Promise<void> {
    try {
      const ids = options.force ? [...new Set(imUserIds.map((id) => String(id ?? '').trim()).filter(Boolean))] : deps.cache.staleIds(imUserIds)
      if (ids.length === 0) return
      await fetchRelations(ids)
      deps.applyRemarks()
    } catch {
      // The cached relations stay until the next lookup.
    }
  }

  function refreshPeerRelations(options: { force?: boolean } = {}): Promise<void> {
    return refreshStaleRelations(deps.peerIds(), options)
  }

  async function requireRelation(imUserId: string): Promise<FollowRelation> {
    const known = relationFor(imUserId)
    if (known) return known
    const [found] = await fetchRelations([imUserId])
    if (!found) throw new Error(MISSING_USER_TEXT)
    return found
  }

  async function refreshMutualFriends(): Promise<void> {
    if (!deps.isLoggedIn()) return
    const mutual = await deps.repository.listAll('mutual')
    putRelations(mutual)
    careList.value = mutual.filter((r) => r.care).map((r) => r.imUserId)
    const previous = new Map(friendList.value.map((f) => [f.userId, f]))
    friendList.value = mutual.map((r) => buildFriendEntry(r, previous.get(r.imUserId), deps.vipOf(r.imUserId)))
    deps.applyRemarks()
    const fresh = mutual.map((r) => r.imUserId).filter((id) => !previous.has(id))
    if (fresh.length) deps.lookupVip(fresh)
  }

  /** VIP marks that arrive after the friend list was built reach its entries here. */
  function applyFriendVip(): void {
    let changed = false
    const next = friendList.value.map((friend) => {
      const vip = deps.vipOf(friend.userId)
      if (vip.level === friend.vipLevel && vip.iconUrl === friend.vipIconUrl) return friend
      changed = true
      return { ...friend, vipLevel: vip.level, vipIconUrl: vip.iconUrl }
    })
    if (changed) friendList.value = next
  }

  async function refreshBlacklist(): Promise<void> {
    if (!deps.isLoggedIn()) return
    const list = await deps.repository.listAll('blacklist')
    putRelations(list)
    blockedList.value = list.map((r) => r.imUserId)
  }

  async function refreshFollowers(): Promise<void> {
    if (!deps.isLoggedIn()) return
    let list: FollowRelation[]
    try {
      list = await deps.repository.listAll('followers')
    } catch {
      return
    }
    putRelations(list)
    deps.followers.reconcile(list.map((r) => r.imUserId))
  }

  async function refreshAfterRelationChange(imUserId: string): Promise<void> {
    deps.cache.invalidate(imUserId)
    await Promise.allSettled([fetchRelations([imUserId]).catch(() => []), refreshMutualFriends(), refreshBlacklist()])
    deps.applyRemarks()
  }

  function restoreRelationCache(): void {
    const account = deps.account().trim()
    if (!account) return
    deps.followers.bindAccount(account)
    if (followRelations.value.size > 0) return
    followRelations.value = new Map(deps.cache.bindAccount(account).filter((r) => r?.imUserId).map((r) => [r.imUserId, r]))
    deps.applyRemarks()
  }

  function scheduleSocialRefresh(delayMs = SOCIAL_DEFAULT_DELAY_MS): void {
    if (socialTimer !== null) clearTimeout(socialTimer)
    socialTimer = setTimeout(() => {
      socialTimer = null
      void enqueue(async () => {
        await refreshMutualFriends().catch(() => {})
        await deps.refreshConversations().catch(() => {})
        await refreshPeerRelations()
        await deps.refreshOnlineStates().catch(() => {})
      })
    }, Math.max(120, delayMs))
  }

  /** One timer, restarted by each call (default 300 ms, at least 120 ms), feeding the refresh queue. */
  function scheduleBlacklistRefresh(delayMs = 300): void {
    if (blacklistTimer !== null) clearTimeout(blacklistTimer)
    blacklistTimer = setTimeout(() => {
      blacklistTimer = null
      void enqueue(refreshBlacklist)
    }, Math.max(120, delayMs))
  }

  /** The chat service's follow-list event. Answers whether the social refresh was scheduled. */
  function handleFollowListChange(change: FollowListChangeEvent): boolean {
    const ids = (change.userIDs ?? []).map((id) => String(id ?? '').trim()).filter(Boolean)
    if (change.kind === 'followers') deps.followers.applyChange(ids, change.isAdd)
    for (const id of ids) deps.cache.invalidate(id)
    void refreshStaleRelations(ids, { force: true })
    if (change.kind === 'followers' && change.isAdd) return false
    scheduleSocialRefresh()
    return true
  }

  function handleBlacklistChange(): void {
    scheduleBlacklistRefresh(BLACKLIST_EVENT_DELAY_MS)
  }

  /** Visibility, focus or blur while the page is visible: the followers at most once a minute. */
  function onPageAttention(): void {
    const now = deps.now()
    if (now - lastFollowersRule <= FOLLOWERS_MIN_GAP_MS) return
    lastFollowersRule = now
    void refreshFollowers()
  }

  /** The start order after the chat login; `firstPage` and `groups` are the home view's own steps. */
  async function start(steps: { firstPage(): Promise<void>; prefetch(): Promise<void>; groups(): Promise<void> }): Promise<void> {
    restoreRelationCache()
    await steps.firstPage().catch(() => {})
    restoreRelationCache()
    await steps.prefetch().catch(() => {})
    await refreshMutualFriends().catch(() => {})
    await refreshPeerRelations({ force: true })
    await steps.groups().catch(() => {})
    await refreshBlacklist().catch(() => {})
    void refreshFollowers()
  }

  function reset(): void {
    epoch += 1
    if (socialTimer !== null) clearTimeout(socialTimer)
    if (blacklistTimer !== null) clearTimeout(blacklistTimer)
    socialTimer = blacklistTimer = null
    lastFollowersRule = Number.NEGATIVE_INFINITY
    followRelations.value = new Map()
    careList.value = []
    blockedList.value = []
    friendList.value = []
    deps.cache.reset()
    deps.followers.reset()
  }

  return {
    followRelations,
    careList,
    blockedList,
    friendList,
    enqueue,
    putRelations,
    relationFor,
    fetchRelations,
    refreshStaleRelations,
    refreshPeerRelations,
    requireRelation,
    refreshMutualFriends,
    applyFriendVip,
    refreshBlacklist,
    refreshFollowers,
    refreshAfterRelationChange,
    restoreRelationCache,
    scheduleSocialRefresh,
    scheduleBlacklistRefresh,
    handleFollowListChange,
    handleBlacklistChange,
    onPageAttention,
    start,
    reset,
    isOfficial: (id: string) => relationFor(id)?.official === true,
  }
}

export type RelationStore = ReturnType<typeof createRelationStore>

export function defaultRelationDeps(overrides: Partial<RelationStoreDeps>): RelationStoreDeps {
  return {
    repository: defaultRepository,
    cache: defaultCache,
    followers: defaultFollowers,
    isLoggedIn: () => false,
    account: () => '',
    peerIds: () => [],
    applyRemarks: () => {},
    lookupVip: () => {},
    vipOf: () => ({ level: null, iconUrl: '' }),
    refreshConversations: async () => {},
    refreshOnlineStates: async () => {},
    now: () => Date.now(),
    ...overrides,
  }
}
