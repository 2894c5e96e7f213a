// The runs behind the search dialog: one search over masters, users, groups, chat records and community
// posts (or the chat records of the open conversation), a short pause after the last keystroke first.
// Every run takes a new generation; an answer whose generation is no longer current changes nothing, so
// a newer keyword, a cleared keyword or a closed dialog silently drops older answers.
import { computed, reactive, ref, type Ref } from 'vue'
import { toast } from '@/core/toast'
import { imService } from '@/im'
import { followRepository } from '../followRepository'
import { groupRepository, type BusinessGroup } from '../groupRepository'
import { groupNumberFromInput } from '../groups/groupRules'
import { federatedSearchRepository, type CommunitySearchHit, type FederatedUserHit } from './federatedSearchRepository'
import {
  FILL_PAUSE_MS,
  GROUP_NUMBER_PATTERN,
  ROWS_IN_ALL,
  ROWS_IN_SCOPE,
  SEARCH_DEBOUNCE_MS,
  SECTION_ORDER,
  mergeHits,
  messageMatches,
  scopesToSearch,
  threadsOf,
  type JoinedGroup,
  type MessageSearchHit,
  type SearchScope,
} from './searchRules'

export interface GroupRow {
  groupId: string
  name: string
  avatar: string
  members: number
  matchedMembers: string[]
}

type Section = Exclude<SearchScope, 'all'>

export interface SearchRunOptions<M> {
  open: () => boolean
  keyword: () => string
  /** Searching the chat records of the open conversation only. */
  conversationMode: () => boolean
  conversationId: () => string
  tab: Ref<SearchScope>
  messageSearchEnabled: () => boolean
  /** The groups the user has joined: group names and members are searched among them only. */
  groups: () => JoinedGroup[]
  /** Masters by keyword; the marketplace answers it. */
  searchMasters: (word: string) => Promise<{ rows: M[] }>
  /** Brings the first message hit a "加载更多" added into view. */
  revealHit: (key: string) => void
  /** The keyword was cleared: the dialog shows its history instead of results. */
  onCleared: () => void
}

/** How many messages and cloud groups one request asks for. */
const MESSAGES_PAGE = 20
const CLOUD_GROUPS_PAGE = 100

const sleep = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms))
const messageOf = (error: unknown, fallback: string) => (error instanceof Error && error.message.trim() ? error.message : fallback)

export function useSearchRuns<M>(options: SearchRunOptions<M>) {
  const { tab } = options
  // Typed by hand: a reactive object's inferred type would unwrap the unknown row type.
  const masters: { rows: M[]; loading: boolean; error: string } = reactive({ rows: [], loading: false, error: '' })
  const users = reactive({ hit: null as FederatedUserHit | null, loading: false, error: '', following: '' })
  const groupsState = reactive({ rows: [] as GroupRow[], loading: false, error: '', found: null as BusinessGroup | null, expanded: false })
  const messages = reactive({
    hits: [] as MessageSearchHit[],
    cursor: '',
    finished: true,
    loading: false,
    loadingMore: false,
    error: '',
    reason: '',
    cloud: 'unknown' as 'unknown' | 'yes' | 'no',
  })
  const community = reactive({ rows: [] as CommunitySearchHit[], loading: false, error: '', page: 1, total: 0, loadingMore: false })
  const expandedThread = ref('')
  const pending = ref(false)
  let generation = 0
  let debounce: ReturnType<typeof setTimeout> | null = null

  const trimmed = computed(() => options.keyword().trim())
  const conversationMode = computed(() => options.conversationMode())
  const searched = computed(() => scopesToSearch({ conversationMode: conversationMode.value, tab: tab.value, messageSearchEnabled: options.messageSearchEnabled() }))
  const joined = computed(() => new Map(options.groups().map((group) => [group.groupId.trim(), group])))
  const current = (mine: number) => mine === generation

  function resetResults(): void {
    Object.assign(masters, { rows: [], loading: false, error: '' })
    Object.assign(users, { hit: null, loading: false, error: '' })
    Object.assign(groupsState, { rows: [], loading: false, error: '', found: null, expanded: false })
    // A server without cloud search keeps saying why for as long as the dialog lives.
    Object.assign(messages, { hits: [], cursor: '', finished: true, loading: false, loadingMore: false, error: '', reason: messages.cloud === 'no' ? messages.reason : '' })
    Object.assign(community, { rows: [], loading: false, error: '', page: 1, total: 0, loadingMore: false })
    expandedThread.value = ''
  }

  function cancelPause(): void {
    if (debounce) clearTimeout(debounce)
    debounce = null
  }

  /** After a change of keyword, tab or mode: a run after the pause, or at once no results for no keyword. */
  function schedule(): void {
    cancelPause()
    if (!options.open()) return
    if (!trimmed.value) {
      generation += 1
      pending.value = false
      resetResults()
      options.onCleared()
      return
    }
    pending.value = true
    debounce = setTimeout(startRun, SEARCH_DEBOUNCE_MS)
  }

  /** Drops whatever runs: the dialog closed or is going away. */
  function stop(): void {
    cancelPause()
    pending.value = false
    generation += 1
  }

  function startRun(): void {
    pending.value = false
    const word = trimmed.value
    const mine = ++generation
    if (!options.open() || !word) return
    for (const target of searched.value) {
      if (target === 'masters') void searchMasters(word, mine)
      else if (target === 'users') void searchUsers(word, mine)
      else if (target === 'groups') {
        void searchGroupNames(word, mine)
        void lookupGroupNumber(word, mine)
      } else if (target === 'messages') void searchMessages(word, mine, '')
      else void searchCommunity(word, mine)
    }
  }

  async function searchMasters(word: string, mine: number): Promise<void> {
    masters.loading = true
    masters.error = ''
    try {
      const page = await options.searchMasters(word)
      if (current(mine)) masters.rows = page.rows
    } catch (error) {
      if (!current(mine)) return
      masters.rows = []
      masters.error = messageOf(error, '大神搜索失败')
    } finally {
      if (current(mine)) masters.loading = false
    }
  }

  async function searchUsers(word: string, mine: number): Promise<void> {
    users.loading = true
    users.error = ''
    try {
      const hit = await federatedSearchRepository.searchUserById(word)
      if (current(mine)) users.hit = hit
    } catch (error) {
      if (!current(mine)) return
      users.hit = null
      users.error = messageOf(error, '用户搜索失败')
    } finally {
      if (current(mine)) users.loading = false
    }
  }

  /** Joined groups whose name (by the cloud search, else by the local names) or members match. */
  async function searchGroupNames(word: string, mine: number): Promise<void> {
    groupsState.error = ''
    if (joined.value.size === 0) {
      groupsState.rows = []
      return
    }
    groupsState.loading = true
    const lower = word.toLowerCase()
    const localNames = () =>
      options
        .groups()
        .filter((group) => (group.name ?? '').toLowerCase().includes(lower))
        .map((group) => group.groupId.trim())
    try {
      const [byName, byMember] = await Promise.all([
        imService
          .searchCloudGroups(word, CLOUD_GROUPS_PAGE)
          .then((page) => {
            if (!page.cloudEnabled) return localNames()
            const ids = page.list.map((group) => group.groupID.trim()).filter((id) => joined.value.has(id))
            return ids.length ? ids : localNames()
          })
          .catch(() => localNames()),
        imService.searchJoinedGroupMembers([...joined.value.keys()], word),
      ])
      if (!current(mine)) return
      const ids = [...new Set([...byName, ...byMember.keys()])].filter((id) => joined.value.has(id))
      const rows = ids.map((id) => {
        const group = joined.value.get(id)!
        const count = Number(group.members)
        return { groupId: id, name: group.name || '群聊', avatar: group.avatar ?? '', members: Number.isFinite(count) ? count : 0, matchedMembers: (byMember.get(id) ?? []).slice(0, 4) }
      })
      rows.sort((a, b) => Number(a.matchedMembers.length > 0) - Number(b.matchedMembers.length > 0) || (a.name < b.name ? -1 : a.name > b.name ? 1 : 0))
      groupsState.rows = rows
    } catch {
      if (current(mine)) groupsState.error = '群聊搜索失败'
    } finally {
      if (current(mine)) groupsState.loading = false
    }
  }

  async function lookupGroupNumber(word: string, mine: number): Promise<void> {
    groupsState.found = null
    groupsState.expanded = false
    const number = groupNumberFromInput(word)
    if (!GROUP_NUMBER_PATTERN.test(number)) return
    try {
      const group = await groupRepository.resolve(number)
      if (current(mine) && group?.imGroupId) groupsState.found = group
    } catch (error) {
      if (!current(mine)) return
      if (!messageOf(error, '').includes('群不存在')) groupsState.error = '群聊搜索失败'
    }
  }

  async function searchMessages(word: string, mine: number, cursor: string): Promise<void> {
    if (messages.cloud === 'no') return
    if (cursor) {
      if (messages.loading || messages.loadingMore) return
      messages.loadingMore = true
    } else {
      messages.hits = []
      expandedThread.value = ''
      messages.loading = true
    }
    messages.error = ''
    messages.reason = ''
    const conversationID = conversationMode.value ? options.conversationId() : ''
    try {
      const page = await imService.searchCloudMessages(word, { conversationID, count: MESSAGES_PAGE, cursor })
      if (!current(mine)) return
      if (!page.cloudEnabled) {
        messages.cloud = 'no'
        messages.reason = page.unavailableReason || '聊天记录云端搜索不可用'
        messages.hits = []
        messages.finished = true
        messages.cursor = ''
        return
      }
      messages.cloud = 'yes'
      const found: MessageSearchHit[] = []
      const toFill: { conversationID: string; messageCount: number }[] = []
      for (const group of page.list) {
        const matching = group.messageList.filter((message) => message.messageID && messageMatches(message, word))
        for (const message of matching) found.push({ conversationID: group.conversationID, messageCount: group.messageCount, message })
        if (group.messageList.length === 0 && group.messageCount > 0) toFill.push(group)
      }
      const merged = mergeHits(cursor ? messages.hits : [], found)
      messages.hits = merged.hits
      messages.cursor = page.nextCursor
      messages.finished = page.finished
      messages.reason = page.unavailableReason
      if (cursor && merged.added[0]) options.revealHit(merged.added[0])
      if (!conversationMode.value && !cursor) void fillConversations(word, mine, toFill)
    } catch (error) {
      if (!current(mine)) return
      if (cursor) toast.error(messageOf(error, '加载更多失败'))
      else messages.error = messageOf(error, '聊天记录搜索失败')
    } finally {
      if (current(mine)) {
        messages.loading = false
        messages.loadingMore = false
      }
    }
  }

  /** Conversations the first answer only counted are asked one after another, with a pause after each. */
  async function fillConversations(word: string, mine: number, list: { conversationID: string; messageCount: number }[]): Promise<void> {
    for (const entry of list) {
      if (!current(mine)) return
      try {
        const page = await imService.searchCloudMessages(word, { conversationID: entry.conversationID, count: Math.min(MESSAGES_PAGE, Math.max(1, entry.messageCount)), cursor: '' })
        if (!current(mine)) return
        if (!page.cloudEnabled || page.list.length === 0) continue
        const found: MessageSearchHit[] = []
        for (const group of page.list) {
          for (const message of group.messageList) if (message.messageID && messageMatches(message, word)) found.push({ conversationID: group.conversationID || entry.conversationID, messageCount: group.messageCount, message })
        }
        messages.hits = mergeHits(messages.hits, found).hits
        await sleep(FILL_PAUSE_MS)
      } catch {
        // One conversation that cannot be filled is left out.
      }
    }
  }

  async function searchCommunity(word: string, mine: number): Promise<void> {
    community.loading = true
    community.error = ''
    try {
      const page = await federatedSearchRepository.searchCommunity(word, 1)
      if (!current(mine)) return
      community.rows = page.rows
      community.total = page.total
      community.page = 1
    } catch (error) {
      if (!current(mine)) return
      Object.assign(community, { rows: [], total: 0, page: 1, error: messageOf(error, '社区内容搜索失败') })
    } finally {
      if (current(mine)) community.loading = false
    }
  }

  async function moreCommunity(): Promise<void> {
    const word = trimmed.value
    if (community.loadingMore || community.rows.length >= community.total || !word) return
    const mine = generation
    community.loadingMore = true
    try {
      const page = await federatedSearchRepository.searchCommunity(word, community.page + 1)
      if (!current(mine)) return
      const held = new Set(community.rows.map((row) => row.id))
      community.rows = [...community.rows, ...page.rows.filter((row) => !held.has(row.id))]
      community.page += 1
      community.total = page.total
    } catch (error) {
      if (current(mine)) toast.error(messageOf(error, '加载更多失败'))
    } finally {
      if (current(mine)) community.loadingMore = false
    }
  }

  function moreMessages(): void {
    if (!messages.finished && trimmed.value) void searchMessages(trimmed.value, generation, messages.cursor)
  }

  /** Follows the user found, then asks again so the row shows the new relation. */
  async function follow(hit: FederatedUserHit): Promise<void> {
    if (users.following) return
    users.following = hit.userId
    const mine = generation
    try {
      await followRepository.follow(hit.userId)
      if (current(mine)) await searchUsers(trimmed.value, mine)
    } catch (error) {
      toast.error(messageOf(error, '关注失败'))
    } finally {
      users.following = ''
    }
  }

  // ---- What the dialog shows ----

  const limit = computed(() => (tab.value === 'all' && !conversationMode.value ? ROWS_IN_ALL : ROWS_IN_SCOPE))
  const threads = computed(() => threadsOf(messages.hits))
  const foundShown = computed(() => (groupsState.found && !groupsState.rows.some((row) => row.groupId === groupsState.found?.imGroupId) ? groupsState.found : null))
  const counts = computed<Record<Section, number>>(() => ({
    masters: masters.rows.length,
    users: users.hit ? 1 : 0,
    groups: groupsState.rows.length + (foundShown.value ? 1 : 0),
    messages: conversationMode.value ? messages.hits.length : threads.value.length,
    community: community.total || community.rows.length,
  }))
  const errors = computed<Record<Section, string>>(() => ({ masters: masters.error, users: users.error, groups: groupsState.error, messages: messages.error, community: community.error }))
  const loadingOf = (target: Section) =>
    target === 'masters' ? masters.loading : target === 'users' ? users.loading : target === 'groups' ? groupsState.loading : target === 'messages' ? messages.loading : community.loading
  const anyLoading = computed(() => pending.value || searched.value.some(loadingOf))
  const sections = computed(() => {
    const list = SECTION_ORDER.filter((target) => searched.value.includes(target))
    return tab.value === 'all' ? list.filter((target) => counts.value[target] > 0 || errors.value[target]) : list
  })
  const nothing = computed(() => !anyLoading.value && searched.value.every((target) => counts.value[target] === 0 && !errors.value[target]))

  return {
    masters,
    users,
    groupsState,
    messages,
    community,
    expandedThread,
    trimmed,
    joined,
    resetResults,
    schedule,
    stop,
    retry: startRun,
    moreCommunity,
    moreMessages,
    follow,
    limit,
    threads,
    foundShown,
    counts,
    errors,
    loadingOf,
    anyLoading,
    sections,
    nothing,
  }
}
