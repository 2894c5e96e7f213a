// The saved chat messages of the favourites tab: pages of favourites under a type filter (an answer for
// an older filter is dropped), the counts per type, the senders' current names and avatars, the selected
// favourite (the next one once it is deleted) and deleting.
import { computed, reactive, ref, shallowRef } from 'vue'
import { errorMessage } from '@/core/envelope'
import { toast } from '@/core/toast'
import { imService } from '@/im'
import { favoriteRepository } from '../favoriteRepository'
import { countsAfterDelete, FAVORITE_FILTERS, senderOf, type FavoriteFilter, type MessageFavorite, type MessageFavoriteCounts, type SenderProfile } from './favoriteModel'

const PAGE_SIZE = 20

export function useMessageFavorites() {
  const items = shallowRef<MessageFavorite[]>([])
  const total = ref(0)
  const counts = ref<MessageFavoriteCounts | null>(null)
  const filter = ref<FavoriteFilter>('all')
  const selectedId = ref('')
  const loading = ref(false)
  const loadingMore = ref(false)
  const errorText = ref('')
  const deleting = reactive(new Set<string>())
  const profiles = reactive(new Map<string, SenderProfile>())
  const askedProfiles = new Set<string>()
  let pageNum = 0
  let loadSeq = 0

  const selected = computed(() => items.value.find((item) => item.id === selectedId.value) ?? null)
  const finished = computed(() => items.value.length >= total.value)
  const filterLabel = computed(() => FAVORITE_FILTERS.find((entry) => entry.key === filter.value)?.label ?? '全部')

  function sender(favorite: MessageFavorite) {
    return senderOf(favorite, profiles.get(favorite.fromUserId))
  }

  async function fetchProfiles(list: MessageFavorite[]): Promise<void> {
    const ids = [...new Set(list.map((item) => item.fromUserId).filter((id) => id && !askedProfiles.has(id)))]
    if (ids.length === 0) return
    ids.forEach((id) => askedProfiles.add(id))
    try {
      for (const profile of await imService.getUserProfiles(ids)) {
        if (profile?.userID) profiles.set(profile.userID, { nick: profile.nick ?? '', avatar: profile.avatar ?? '' })
      }
    } catch {
      // Without profiles the list shows the names the favourites carry.
    }
  }

  async function load(append: boolean): Promise<void> {
    if (loading.value || loadingMore.value) return
    const seq = ++loadSeq
    const next = append ? pageNum + 1 : 1
    if (append) loadingMore.value = true
    else loading.value = true
    try {
      const query = filter.value === 'all' ? { pageNum: next, pageSize: PAGE_SIZE } : { pageNum: next, pageSize: PAGE_SIZE, elemType: filter.value }
      const page = await favoriteRepository.page(query)
      if (seq !== loadSeq) return
      pageNum = next
      items.value = append ? [...items.value, ...page.items.filter((item) => !items.value.some((known) => known.id === item.id))] : page.items
      total.value = page.total
      errorText.value = ''
      if (!items.value.some((item) => item.id === selectedId.value)) selectedId.value = items.value[0]?.id ?? ''
      void fetchProfiles(page.items)
    } catch (error) {
      if (seq !== loadSeq) return
      const message = errorMessage(error, '获取收藏失败')
      if (items.value.length === 0 || !append) errorText.value = message
      else toast.error(message)
    } finally {
      if (seq === loadSeq) {
        loading.value = false
        loadingMore.value = false
      }
    }
  }

  function refresh(): void {
    favoriteRepository
      .counts()
      .then((value) => (counts.value = value))
      .catch(() => (counts.value = null))
    void load(false)
  }

  function pick(next: FavoriteFilter): void {
    if (filter.value === next) return
    filter.value = next
    loading.value = false
    void load(false)
  }

  async function remove(favorite: MessageFavorite): Promise<void> {
    if (deleting.has(favorite.id)) return
    deleting.add(favorite.id)
    try {
      await favoriteRepository.delete(favorite.id)
      const at = items.value.findIndex((item) => item.id === favorite.id)
      items.value = items.value.filter((item) => item.id !== favorite.id)
      total.value = Math.max(0, total.value - 1)
      counts.value = countsAfterDelete(counts.value, favorite.elemType)
      if (selectedId.value === favorite.id) selectedId.value = items.value[Math.min(Math.max(at, 0), items.value.length - 1)]?.id ?? ''
      toast.success('已取消收藏')
    } catch (error) {
      toast.error(errorMessage(error, '删除收藏失败'))
    } finally {
      deleting.delete(favorite.id)
    }
  }

  return { items, total, counts, filter, selectedId, loading, loadingMore, errorText, deleting, selected, finished, filterLabel, sender, load, refresh, pick, remove }
}
