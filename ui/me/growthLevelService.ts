// The level titles every view shows beside a level (the growth page, the invitee rows), cached after one
// shared configuration request; and the growth page's full read of the configuration and the level record.
import { ApiError, toApiError } from '@/core/envelope'
import { noteDailyProgress, readGrowthProgress, readGrowthRules, readLevelRanges, type GrowthProgress, type GrowthRule, type LevelRange } from './growthModel'
import { readGrowthSources } from './memberGrowthService'

let cached: LevelRange[] | null = null
let inFlight: Promise<LevelRange[]> | null = null

export const growthLevelService = {
  /** The cached title ranges, else one shared configuration request; a failure answers an empty list. */
  levelRanges(): Promise<LevelRange[]> {
    if (cached) return Promise.resolve(cached)
    if (inFlight) return inFlight
    const running = readGrowthSources('获取等级称号失败')
      .then(({ config }) => {
        const ranges = readLevelRanges(config ?? {})
        if (ranges.length) cached = ranges
        return ranges
      })
      .catch(() => [] as LevelRange[])
      .finally(() => {
        if (inFlight === running) inFlight = null
      })
    inFlight = running
    return running
  },

  async loadGrowth(): Promise<{ me: GrowthProgress; rules: GrowthRule[] }> {
    let sources: Awaited<ReturnType<typeof readGrowthSources>>
    try {
      sources = await readGrowthSources('获取等级进度失败')
    } catch (error) {
      throw toApiError(error, '获取等级进度失败')
    }
    if (!sources.config) throw new ApiError('获取成长配置失败')
    if (!sources.me) throw new ApiError('获取等级进度失败')
    const ranges = readLevelRanges(sources.config)
    if (ranges.length) cached = ranges
    const me = readGrowthProgress(sources.me)
    noteDailyProgress(me)
    return { me, rules: readGrowthRules(sources.config) }
  },

  /** Forgets the cached ranges (tests, account switch). */
  reset(): void {
    cached = null
    inFlight = null
  },
}
