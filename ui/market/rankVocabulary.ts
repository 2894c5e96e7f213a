// The words of the rankings: metrics, periods and the range word of the empty state.
import type { RankMetric, RankPeriod } from './types'

export const RANK_METRICS: readonly { value: RankMetric; label: string }[] = [
  { value: 'orders', label: '接单榜' },
  { value: 'rating', label: '评分榜' },
]

export const RANK_PERIODS: readonly { value: RankPeriod; label: string; range: string }[] = [
  { value: 'day', label: '日榜', range: '今天' },
  { value: 'week', label: '周榜', range: '本周' },
  { value: 'month', label: '月榜', range: '本月' },
]

export const PODIUM_ORDER = [1, 0, 2] as const
export const PODIUM_MEDALS = ['🥈', '🥇', '🥉'] as const
export const PODIUM_HEIGHTS = [64, 88, 50] as const
export const PODIUM_DURATION_MS = 840

/** The progress of the podium column at display position `index` after `elapsed` ms. */
export function podiumProgress(elapsed: number, index: number): number {
  const x = Math.min(1, Math.max(0, (elapsed - 110 * index) / 620))
  return 1 - (1 - x) ** 3
}
