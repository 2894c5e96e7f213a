import { describe, expect, it } from 'vitest'
import { levelProgress, levelTitleOf, readGrowthProgress, readGrowthRules, readLevelRanges, summarise, weekStrip } from './growthModel'

describe('the level record', () => {
  it('reads defaults from an empty record', () => {
    expect(readGrowthProgress({})).toMatchObject({
      normalExp: 0,
      userLevel: 1,
      expPerLevel: 100,
      maxLevel: 100,
      maxGrowthValue: 9900,
      maxLevelReached: false,
      levelTitle: 'Lv.1',
      nextLevelTitle: 'Lv.2',
      levelPerk: '每日签到和完成任务可积累成长值',
      currentLevelGrowth: 0,
      nextLevelGrowth: 100,
    })
  })

  it.each([
    ['snake_case keys', { user_level: 3, normal_exp: 250, exp_per_level: 100, rule_progress: { daily_login: { today_count: 1, streak_days: 4 } } }, { userLevel: 3, normalExp: 250, currentLevelGrowth: 200, nextLevelGrowth: 300 }],
    ['growthValue stands in for normalExp', { growthValue: 42 }, { normalExp: 42 }],
    ['level 100 of 100 without the flag is the maximum', { userLevel: 100, maxLevel: 100 }, { maxLevelReached: true, currentLevelGrowth: 9900, nextLevelGrowth: 9900, nextLevelTitle: 'Lv.100' }],
    ['the server flag wins', { userLevel: 100, maxLevel: 100, is_max_level: false }, { maxLevelReached: false }],
    ['wrong types fall back', { userLevel: 'abc', normalExp: {}, maxLevel: null }, { userLevel: 1, normalExp: 0, maxLevel: 100 }],
  ])('%s', (_name, record, expected) => {
    expect(readGrowthProgress(record)).toMatchObject(expected)
  })

  it.each([
    [{ userLevel: 3, normalExp: 250 }, 0.5],
    [{ userLevel: 3, normalExp: 100 }, 0],
    [{ userLevel: 3, normalExp: 999 }, 1],
    [{ userLevel: 100, maxLevel: 100 }, 1],
  ])('progress of %o is %s', (record, expected) => {
    expect(levelProgress(readGrowthProgress(record))).toBe(expected)
  })
})

describe('rules, ranges and the summary', () => {
  const config = {
    rules: [
      { ruleCode: 'daily_login', growthValue: 5 },
      { rule_code: 'post_moment', rule_name: '发布动态', growth_value: '10', daily_limit: 3 },
      { ruleCode: 'vip_bonus', expType: 'MEMBER', growthValue: 50 },
      { ruleName: '没有编码' },
    ],
    levelRanges: [
      { minLevel: 11, maxLevel: 30, title: '进阶玩家' },
      { minLevel: 1, maxLevel: 10, levelTitle: '新手' },
      { minLevel: 40, maxLevel: 31, title: '倒置' },
      { minLevel: 31, maxLevel: 100 },
    ],
  }

  it('drops rules without a code and member rules', () => {
    expect(readGrowthRules(config).map((rule) => [rule.ruleCode, rule.ruleName, rule.growthValue, rule.dailyLimit])).toEqual([
      ['daily_login', '成长任务', 5, null],
      ['post_moment', '发布动态', 10, 3],
    ])
  })

  it('keeps titled ranges in order and titles a level', () => {
    const ranges = readLevelRanges(config)
    expect(ranges.map((range) => range.title)).toEqual(['新手', '进阶玩家'])
    expect([levelTitleOf(5, ranges), levelTitleOf(12, ranges), levelTitleOf(80, ranges)]).toEqual(['新手', '进阶玩家', '进阶玩家'])
  })

  it.each([
    ['no progress', {}, { award: 5, checkedIn: null, streakDays: 0 }],
    ['counted today', { ruleProgress: { daily_login: { todayCount: 1, streakDays: 3, weekCheckedDates: ['2026-12-14', 'bad'] } } }, { checkedIn: true, streakDays: 3, weekCheckedDates: ['2026-12-14'] }],
    ['completed', { ruleProgress: [{ ruleCode: 'daily_login', completed: true }] }, { checkedIn: true }],
  ])('the summary with %s', (_name, me, expected) => {
    expect(summarise(config, me)).toMatchObject(expected)
  })

  it('has no award without a daily rule', () => {
    expect(summarise({}, {}).award).toBeNull()
  })
})

describe('the week strip', () => {
  it('marks a Wednesday week from Monday to Sunday', () => {
    const wednesday = new Date(2026, 11, 16, 9, 30)
    const strip = weekStrip(wednesday, ['2026-12-14', '2026-12-17'])
    expect(strip.map((day) => `${day.label}${day.date.slice(8)}:${day.state}`)).toEqual([
      '一14:done',
      '二15:missed',
      '三16:today',
      '四17:done',
      '五18:future',
      '六19:future',
      '日20:future',
    ])
  })

  it('starts a Sunday on the Monday before', () => {
    const strip = weekStrip(new Date(2026, 11, 20, 23, 59), ['2026-12-20'])
    expect(strip[0].date).toBe('2026-12-14')
    expect(strip[6]).toMatchObject({ date: '2026-12-20', state: 'done' })
  })
})
