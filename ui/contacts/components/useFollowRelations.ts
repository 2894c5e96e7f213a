// The follows and followers of the contacts pane: pages of relations, the name filter, new followers
// shown first under their own divider, and follow and unfollow (after a confirmation) on each row.
import { computed, ref } from 'vue'
import { toast } from '@/core/toast'
import { requestFriendsRefresh } from '../contactRefresh'
import { filterRelations, patchFollowing } from '../contactRules'
import { followRepository } from '../followRepository'
import { newFollowerStore } from '../newFollowerStore'
import type { FollowRelation } from '../types'
import { failureText, type BusyAction } from './busyAction'

const PAGE_SIZE = 20

export type FollowTab = 'following' | 'followers'
export type FollowItem = { kind: 'row'; row: FollowRelation; fresh: boolean } | { kind: 'divider'; text: string }

export function useFollowRelations(options: { busy: BusyAction; loading: () => boolean; reload: () => Promise<void> }) {
  const { busyKey, runAction } = options.busy
  const tab = ref<FollowTab>('following')
  const rows = ref<FollowRelation[]>([])
  const total = ref(0)
  const page = ref(1)
  const loadingMore = ref(false)
  const filter = ref('')
  const highlighted = ref(new Set<string>())
  const unfollowTarget = ref<FollowRelation | null>(null)
  const unfollowing = ref(false)

  const followItems = computed<FollowItem[]>(() => {
    const shown = filterRelations(rows.value, filter.value)
    if (tab.value !== 'followers' || highlighted.value.size === 0) return shown.map((row) => ({ kind: 'row', row, fresh: false }))
    const fresh = shown.filter((r) => highlighted.value.has(r.imUserId))
    const older = shown.filter((r) => !highlighted.value.has(r.imUserId))
    const items: FollowItem[] = fresh.map((row) => ({ kind: 'row', row, fresh: true }))
    if (fresh.length && older.length) items.push({ kind: 'divider', text: `以往关注 · ${Math.max(0, total.value - fresh.length)}` })
    items.push(...older.map((row): FollowItem => ({ kind: 'row', row, fresh: false })))
    return items
  })

  const followEmpty = computed(() => (options.loading() ? '加载中...' : filter.value.trim() ? '没有找到相关用户' : tab.value === 'following' ? '还没有关注任何人' : '还没有粉丝'))

  async function loadFollowPage(n: number): Promise<void> {
    const which = tab.value
    const answer = await followRepository.page(which, n, PAGE_SIZE)
    if (which !== tab.value) return
    rows.value = n === 1 ? answer.rows : [...rows.value, ...answer.rows]
    total.value = answer.total
    page.value = n
    if (n === 1 && which === 'followers') {
      if (newFollowerStore.count.value > 0) highlighted.value = new Set([...highlighted.value, ...newFollowerStore.unseenIds.value])
      newFollowerStore.markSeen()
    }
  }

  async function loadMore(): Promise<void> {
    if (loadingMore.value) return
    loadingMore.value = true
    try {
      await loadFollowPage(page.value + 1)
    } catch (error) {
      toast.error(failureText(error, '加载失败'))
    } finally {
      loadingMore.value = false
    }
  }

  function switchTab(next: FollowTab): void {
    if (next === tab.value) return
    tab.value = next
    filter.value = ''
    rows.value = []
    total.value = 0
    void options.reload()
  }

  function patchRow(userId: string, following: boolean): void {
    rows.value = rows.value.map((r) => (r.userId === userId ? patchFollowing(r, following) : r))
  }

  async function onRowAction(row: FollowRelation): Promise<void> {
    if (busyKey.value) return
    if (row.mutual || row.following) {
      unfollowTarget.value = row
      return
    }
    await runAction(`follow-${row.userId}`, async () => {
      await followRepository.follow(row.userId)
      patchRow(row.userId, true)
      void requestFriendsRefresh(80, 'follow-user')
      toast.success('已关注')
    })
  }

  async function confirmUnfollow(): Promise<void> {
    const row = unfollowTarget.value
    if (!row || unfollowing.value) return
    unfollowing.value = true
    try {
      await followRepository.unfollow(row.userId)
      if (tab.value === 'following') {
        rows.value = rows.value.filter((r) => r.userId !== row.userId)
        total.value = Math.max(0, total.value - 1)
      } else patchRow(row.userId, false)
      void requestFriendsRefresh(80, 'unfollow-user')
      toast.success('已取消关注')
    } catch (error) {
      toast.error(failureText(error, '操作失败'))
    } finally {
      unfollowing.value = false
      unfollowTarget.value = null
    }
  }

  function closeUnfollow(): void {
    if (!unfollowing.value) unfollowTarget.value = null
  }

  return { tab, rows, total, loadingMore, filter, highlighted, unfollowTarget, unfollowing, followItems, followEmpty, loadFollowPage, loadMore, switchTab, onRowAction, confirmUnfollow, closeUnfollow }
}
