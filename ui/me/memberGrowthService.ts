// The level programme's calls: the configuration (rules and level ranges) and the user's level record,
// read together; the daily check-in; and a rule's growth value with whether the user earned it already
// (the profile editor asks for "complete_profile"). Every read updates the page-wide check-in flag.
import { ApiPath } from '@/core/apiPath'
import { asObject, decodeData, int, toApiError } from '@/core/envelope'
import { http } from '@/core/http'
import { growthCheckedInToday, noteDailyProgress, readGrowthProgress, readGrowthRules, summarise, type GrowthSummary } from './growthModel'

export interface RuleStatus {
  amount: number
  /** Null when the user's record has no progress of the rule. */
  earned: boolean | null
}

type Plain = Record<string, unknown>

/** Both reads of the level programme; each answer's data as an object (anything else reads as empty). */
export async function readGrowthSources(fallback: string): Promise<{ config: Plain | null; me: Plain | null }> {
  const [configResponse, meResponse] = await Promise.all([http.get(ApiPath.memberConfig, { params: { platform: 'pc' } }), http.get(ApiPath.memberMe)])
  return { config: asObject(decodeData(configResponse.data, fallback)), me: asObject(decodeData(meResponse.data, fallback)) }
}

export const memberGrowthService = {
  async load(): Promise<GrowthSummary> {
    try {
      const { config, me } = await readGrowthSources('获取等级进度失败')
      noteDailyProgress(readGrowthProgress(me ?? {}))
      return summarise(config ?? {}, me ?? {})
    } catch (error) {
      throw toApiError(error, '获取等级进度失败')
    }
  },

  async loadRuleStatus(code: string): Promise<RuleStatus | null> {
    try {
      const { config, me } = await readGrowthSources('获取成长规则失败')
      const rule = readGrowthRules(config ?? {}).find((item) => item.ruleCode === code)
      if (!rule) return null
      const progress = readGrowthProgress(me ?? {}).progress[code]
      return { amount: rule.growthValue, earned: progress ? progress.completed : null }
    } catch (error) {
      throw toApiError(error, '获取成长规则失败')
    }
  },

  /** The growth gained by this check-in; 0 when today's was already counted. */
  async checkIn(): Promise<number> {
    try {
      const response = await http.post(ApiPath.memberGrowthCheckIn, {})
      const gained = Math.max(0, int(decodeData(response.data, '签到失败')))
      growthCheckedInToday.value = true
      return gained
    } catch (error) {
      throw toApiError(error, '签到失败')
    }
  },
}

