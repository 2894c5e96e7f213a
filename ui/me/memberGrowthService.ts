// The level programme's growth rules as the profile editor needs them: a rule's growth value and
// whether the user earned it already. The Me pages add the summary, the check-in and the levels here.
import { ApiPath } from '@/core/apiPath'
import { asObject, decodeData, nullableInt, toApiError } from '@/core/envelope'
import { http } from '@/core/http'

export interface RuleStatus {
  amount: number
  /** Null when the user's record has no progress of the rule. */
  earned: boolean | null
}

type Plain = Record<string, unknown>

function pick(o: Plain, camel: string, snake: string): unknown {
  return o[camel] ?? o[snake]
}

function ruleList(config: Plain): Plain[] {
  const raw = pick(config, 'rules', 'growth_rules') ?? config.growthRules
  return Array.isArray(raw) ? raw.map(asObject).filter((item): item is Plain => item !== null) : []
}

function progressOf(me: Plain, code: string): Plain | null {
  const raw = pick(me, 'ruleProgress', 'rule_progress')
  if (Array.isArray(raw)) {
    return raw.map(asObject).find((item) => item && String(pick(item, 'ruleCode', 'rule_code') ?? '') === code) ?? null
  }
  return asObject(asObject(raw)?.[code])
}

function flag(value: unknown): boolean {
  return value === true || value === 1 || value === '1' || value === 'true'
}

export const memberGrowthService = {
  async loadRuleStatus(code: string): Promise<RuleStatus | null> {
    try {
      const [configResponse, meResponse] = await Promise.all([http.get(ApiPath.memberConfig, { params: { platform: 'pc' } }), http.get(ApiPath.memberMe)])
      const config = asObject(decodeData(configResponse.data, '获取成长规则失败')) ?? {}
      const me = asObject(decodeData(meResponse.data, '获取成长规则失败')) ?? {}
      const rule = ruleList(config).find((item) => String(pick(item, 'ruleCode', 'rule_code') ?? '') === code)
      if (!rule) return null
      const progress = progressOf(me, code)
      return { amount: nullableInt(pick(rule, 'growthValue', 'growth_value')) ?? 0, earned: progress ? flag(progress.completed) : null }
    } catch (error) {
      throw toApiError(error, '获取成长规则失败')
    }
  },
}
