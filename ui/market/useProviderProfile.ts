// The data behind a provider's public page: the provider and the game catalogue, the order policy, the
// first reviews and posts with their "show all" paging, the statistics' count-up and the favourite that
// flips at once and flips back when the server refuses.
import { computed, onScopeDispose, ref, shallowRef } from 'vue'
import { errorMessage } from '@/core/envelope'
import { storage, StorageKeys } from '@/core/storage'
import { toast } from '@/core/toast'
import { gameCatalogService, onGameCatalogChanged, type GameCatalogEntry } from './gameCatalogService'
import { DEFAULT_ORDER_POLICY, easeOutCubic } from './providerRecords'
import { publicProviderRepository } from './publicProviderRepository'
import { prefersReducedMotion } from '@/core/reducedMotion'
import type { OrderPolicy, PublicProvider } from './types'

interface Page<T> {
  rows: T[]
  total: number
}

/** How many rows the page shows first, and how many each "show more" adds. */
export const FIRST_ROWS = 3
export const MORE_ROWS = 12

/** Rows shown a few at first; the first "show all" loads a larger first page, each later one appends the next. */
export function useProfileRows<T>(fetch: (pageNum: number, pageSize: number) => Promise<Page<T>>, failText: string) {
  const rows = shallowRef<T[]>([])
  const total = ref(0)
  const page = ref(1)
  const expanded = ref(false)
  const loading = ref(false)
  const hasMore = computed(() => !expanded.value || rows.value.length < total.value)

  async function load(pageNum: number, pageSize: number, append: boolean): Promise<void> {
    loading.value = true
    try {
      const answer = await fetch(pageNum, pageSize)
      rows.value = append ? [...rows.value, ...answer.rows] : answer.rows
      total.value = answer.total
      page.value = pageNum
    } catch (error) {
      // The first rows are a bonus of the page: only a failed "show more" is told.
      if (pageNum > 1) toast.error(errorMessage(error, failText))
    } finally {
      loading.value = false
    }
  }

  function expand(): void {
    if (!expanded.value) {
      expanded.value = true
      void load(1, MORE_ROWS, false)
    } else void load(page.value + 1, MORE_ROWS, true)
  }

  return { rows, total, page, expanded, loading, hasMore, load, expand }
}

/** A factor that eases from 0 to 1 after a short pause, or is 1 at once when motion is reduced. */
function useCountUp(delayMs = 240, durationMs = 900) {
  const factor = ref(0)
  let frame = 0
  let startTimer: ReturnType<typeof setTimeout> | null = null

  function start(): void {
    cancelAnimationFrame(frame)
    if (prefersReducedMotion()) {
      factor.value = 1
      return
    }
    factor.value = 0
    startTimer = setTimeout(() => {
      const started = performance.now()
      const step = (now: number) => {
        const t = Math.min(1, (now - started) / durationMs)
        factor.value = easeOutCubic(t)
        if (t < 1) frame = requestAnimationFrame(step)
      }
      frame = requestAnimationFrame(step)
    }, delayMs)
  }

  function stop(): void {
    cancelAnimationFrame(frame)
    if (startTimer) clearTimeout(startTimer)
  }

  return { factor, start, stop }
}

export interface ProviderProfileOptions<M> {
  publicUserId: () => string
  /** The provider's community posts; they live in another area, which the sheet's registration hands in. */
  fetchMoments: (publicUserId: string, pageNum: number, pageSize: number) => Promise<Page<M>>
  /** The sheet's title: the provider's name, or the page's own name when there is none. */
  onTitle: (title: string) => void
}

export function useProviderProfile<M>(options: ProviderProfileOptions<M>) {
  const provider = shallowRef<PublicProvider | null>(null)
  const catalog = shallowRef(new Map<string, GameCatalogEntry>())
  const loading = ref(true)
  const failure = ref('')
  const policy = shallowRef<OrderPolicy>({ ...DEFAULT_ORDER_POLICY })
  const favoriteBusy = ref(false)
  const countUp = useCountUp()
  const reviews = useProfileRows((pageNum, pageSize) => publicProviderRepository.publicReviews(options.publicUserId(), pageNum, pageSize), '加载评价失败')
  const moments = useProfileRows((pageNum, pageSize) => options.fetchMoments(options.publicUserId(), pageNum, pageSize), '加载动态失败')

  const own = computed(() => Boolean(provider.value?.imUserId) && provider.value?.imUserId === (storage.get(StorageKeys.imUserId) ?? '').trim())

  async function load(): Promise<void> {
    loading.value = true
    failure.value = ''
    try {
      const [record, map] = await Promise.all([publicProviderRepository.publicProvider(options.publicUserId()), gameCatalogService.catalogMap()])
      provider.value = record
      catalog.value = map
      options.onTitle(record.displayName || '大神主页')
      countUp.start()
      void reviews.load(1, FIRST_ROWS, false)
      void moments.load(1, FIRST_ROWS, false)
      publicProviderRepository.orderPolicy().then(
        (value) => (policy.value = value),
        () => {},
      )
    } catch (error) {
      failure.value = errorMessage(error, '大神资料暂时不可用')
      options.onTitle('大神主页')
    } finally {
      loading.value = false
    }
  }

  async function toggleFavorite(): Promise<void> {
    const p = provider.value
    if (!p || favoriteBusy.value) return
    if (own.value) {
      toast.info('不能收藏自己')
      return
    }
    const next = !p.favorited
    favoriteBusy.value = true
    provider.value = { ...p, favorited: next }
    try {
      await publicProviderRepository.setFavorite(p.publicUserId, next)
      toast.success(next ? '已收藏' : '已取消收藏')
    } catch (error) {
      if (provider.value) provider.value = { ...provider.value, favorited: !next }
      toast.error(errorMessage(error, '操作失败'))
    } finally {
      favoriteBusy.value = false
    }
  }

  onGameCatalogChanged((list) => (catalog.value = new Map(list.map((entry) => [entry.id, entry]))))
  onScopeDispose(countUp.stop)

  return { provider, catalog, loading, failure, policy, own, factor: countUp.factor, reviews, moments, load, toggleFavorite }
}
