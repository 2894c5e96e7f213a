// The level programme's records as the client reads them: the growth rules of the configuration, the
// user's level record, the level title ranges, and the pure rules of the growth page (progress, the week
// strip, the level colours). Every key is also read in snake_case; values of the wrong type fall back to
// the defaults, so nothing on screen ever reads NaN.
import { asObject, bool, nullableInt, text } from '@/core/envelope'
import { ref } from 'vue'

type Plain = Record<string, unknown>

/** Whether the user checked in today; null until a level record or a check-in told. The masters pane shows it. */
export const growthCheckedInToday = ref<boolean | null>(null)

export const DAILY_LOGIN = 'daily_login'

function snake(key: string): string {
  return key.replace(/[A-Z]/g, (c) => `_${c.toLowerCase()}`)
}

export function pick(record: Plain, key: string): unknown {
  const value = record[key]
  return value !== undefined && value !== null ? value : record[snake(key)]
}

function intOr(record: Plain, key: string, fallback: number): number {
  return nullableInt(pick(record, key)) ?? fallback
}

function dateList(value: unknown): string[] {
  return Array.isArray(value) ? value.map((item) => text(item)).filter((item) => /^\d{4}-\d{2}-\d{2}$/.test(item)) : []
}

export interface RuleProgress {
  todayCount: number
  dailyLimit: number | null
  onceOnly: boolean
  completed: boolean
  streakDays: number
  weekCheckedDates: string[]
}

export interface GrowthRule {
  ruleCode: string
  ruleName: string
  growthValue: number
  expType: string
  dailyLimit: number | null
  onceOnly: boolean
}

export interface GrowthProgress {
  normalExp: number
  userLevel: number
  expPerLevel: number
  maxLevel: number
  maxGrowthValue: number
  maxLevelReached: boolean
  levelTitle: string
  nextLevelTitle: string
  levelPerk: string
  currentLevelGrowth: number
  nextLevelGrowth: number
  activityEligible: boolean
  vipLevel: number
  vipActive: boolean
  progress: Record<string, RuleProgress>
}

export interface GrowthSummary {
  award: number | null
  checkedIn: boolean | null
  streakDays: number
  weekCheckedDates: string[]
  maxLevelReached: boolean
}

export interface LevelRange {
  minLevel: number
  maxLevel: number
  title: string
}

function readRuleProgress(record: Plain): RuleProgress {
  return {
    todayCount: Math.max(0, intOr(record, 'todayCount', 0)),
    dailyLimit: nullableInt(pick(record, 'dailyLimit')),
    onceOnly: bool(pick(record, 'onceOnly')),
    completed: bool(pick(record, 'completed')),
    streakDays: Math.max(0, intOr(record, 'streakDays', 0)),
    weekCheckedDates: dateList(pick(record, 'weekCheckedDates')),
  }
}

function readProgressMap(raw: unknown): Record<string, RuleProgress> {
  const out: Record<string, RuleProgress> = {}
  if (Array.isArray(raw)) {
    for (const item of raw) {
      const record = asObject(item)
      const code = record ? text(pick(record, 'ruleCode')) : ''
      if (record && code) out[code] = readRuleProgress(record)
    }
    return out
  }
  for (const [code, value] of Object.entries(asObject(raw) ?? {})) {
    const record = asObject(value)
    if (record) out[code] = readRuleProgress(record)
  }
  return out
}

function maxFlag(record: Plain): boolean | null {
  for (const key of ['maxLevelReached', 'isMaxLevel']) {
    const value = pick(record, key)
    if (value !== undefined && value !== null) return bool(value)
  }
  return null
}

export function readGrowthProgress(record: Plain): GrowthProgress {
  const userLevel = Math.max(1, intOr(record, 'userLevel', 1))
  const expPerLevel = Math.max(1, intOr(record, 'expPerLevel', 100))
  const maxLevel = Math.max(1, intOr(record, 'maxLevel', 100))
  const maxGrowthValue = intOr(record, 'maxGrowthValue', (maxLevel - 1) * expPerLevel)
  const reached = maxFlag(record) ?? userLevel >= maxLevel
  return {
    normalExp: Math.max(0, nullableInt(pick(record, 'normalExp')) ?? intOr(record, 'growthValue', 0)),
    userLevel,
    expPerLevel,
    maxLevel,
    maxGrowthValue,
    maxLevelReached: reached,
    levelTitle: text(pick(record, 'levelTitle')) || `Lv.${userLevel}`,
    nextLevelTitle: text(pick(record, 'nextLevelTitle')) || `Lv.${Math.min(userLevel + 1, maxLevel)}`,
    levelPerk: text(pick(record, 'levelPerk')) || '每日签到和完成任务可积累成长值',
    currentLevelGrowth: intOr(record, 'currentLevelGrowth', reached ? maxGrowthValue : (userLevel - 1) * expPerLevel),
    nextLevelGrowth: intOr(record, 'nextLevelGrowth', reached ? maxGrowthValue : userLevel * expPerLevel),
    activityEligible: bool(pick(record, 'activityEligible')),
    vipLevel: Math.max(0, intOr(record, 'vipLevel', 0)),
    vipActive: bool(pick(record, 'vipActive')),
    progress: readProgressMap(pick(record, 'ruleProgress')),
  }
}

export function readGrowthRules(config: Plain): GrowthRule[] {
  const raw = pick(config, 'rules') ?? config.growthRules
  if (!Array.isArray(raw)) return []
  return raw.flatMap((item) => {
    const record = asObject(item)
    const ruleCode = record ? text(pick(record, 'ruleCode')) : ''
    if (!record || !ruleCode) return []
    const expType = text(pick(record, 'expType')) || 'normal'
    if (expType.toLowerCase() === 'member') return []
    return [
      {
        ruleCode,
        ruleName: text(pick(record, 'ruleName')) || '成长任务',
        growthValue: Math.max(0, intOr(record, 'growthValue', 0)),
        expType,
        dailyLimit: nullableInt(pick(record, 'dailyLimit')),
        onceOnly: bool(pick(record, 'onceOnly')),
      },
    ]
  })
}

export function readLevelRanges(config: Plain): LevelRange[] {
  const raw = pick(config, 'levelRanges')
  if (!Array.isArray(raw)) return []
  return raw
    .flatMap((item) => {
      const record = asObject(item)
      if (!record) return []
      const range = { minLevel: intOr(record, 'minLevel', 1), maxLevel: intOr(record, 'maxLevel', 1), title: text(pick(record, 'title')) || text(pick(record, 'levelTitle')) }
      return range.title && range.maxLevel >= range.minLevel ? [range] : []
    })
    .sort((a, b) => a.minLevel - b.minLevel)
}

export function levelTitleOf(level: number, ranges: readonly LevelRange[]): string {
  const range = ranges.find((item) => level >= item.minLevel && level <= item.maxLevel)
  return range?.title ?? ranges[ranges.length - 1]?.title ?? ''
}

export function summarise(config: Plain, me: Plain): GrowthSummary {
  const progress = readGrowthProgress(me)
  const rule = readGrowthRules(config).find((item) => item.ruleCode === DAILY_LOGIN)
  const daily = progress.progress[DAILY_LOGIN]
  return {
    award: rule ? rule.growthValue : null,
    checkedIn: daily ? daily.completed || daily.todayCount > 0 : null,
    streakDays: daily?.streakDays ?? 0,
    weekCheckedDates: daily?.weekCheckedDates ?? [],
    maxLevelReached: progress.maxLevelReached,
  }
}

/** Updates the page-wide check-in flag from a level record's daily progress, when it has one. */
export function noteDailyProgress(progress: GrowthProgress): void {
  const daily = progress.progress[DAILY_LOGIN]
  if (daily) growthCheckedInToday.value = daily.completed || daily.todayCount > 0
}

export function levelProgress(me: GrowthProgress): number {
  if (me.maxLevelReached) return 1
  const span = Math.max(me.nextLevelGrowth - me.currentLevelGrowth, 1)
  return Math.min(1, Math.max(0, (me.normalExp - me.currentLevelGrowth) / span))
}

export function levelColor(level: number): string {
  if (level <= 20) return '#22c55e'
  if (level <= 40) return '#14b8a6'
  if (level <= 60) return '#a78bfa'
  if (level <= 80) return '#f97316'
  return '#fbbf24'
}

export type WeekDayState = 'done' | 'missed' | 'today' | 'future'

export interface WeekDay {
  label: string
  date: string
  state: WeekDayState
}

function localDate(date: Date): string {
  return `${date.getFullYear()}-${String(date.getMonth() + 1).padStart(2, '0')}-${String(date.getDate()).padStart(2, '0')}`
}

/** Monday to Sunday of the week holding `today`, each day done, missed, today or still to come. */
export function weekStrip(today: Date, checked: readonly string[]): WeekDay[] {
  const labels = ['一', '二', '三', '四', '五', '六', '日']
  const monday = new Date(today.getFullYear(), today.getMonth(), today.getDate() - ((today.getDay() + 6) % 7))
  const todayText = localDate(today)
  const done = new Set(checked)
  return labels.map((label, index) => {
    const date = localDate(new Date(monday.getFullYear(), monday.getMonth(), monday.getDate() + index))
    const state: WeekDayState = done.has(date) ? 'done' : date < todayText ? 'missed' : date === todayText ? 'today' : 'future'
    return { label, date, state }
  })
}

export const TASK_HINTS: Readonly<Record<string, string>> = {
  post_moment: '请前往社区发布动态，完成后成长值自动计入',
  comment_moment: '请前往社区评论动态，完成后成长值自动计入',
  like_moment: '请前往社区点赞动态，完成后成长值自动计入',
  complete_profile: '完善个人资料后，成长值会自动计入',
  verify_phone: '绑定手机号后，成长值会自动计入',
}

export function taskHint(code: string): string {
  return TASK_HINTS[code] ?? '完成对应操作后，成长值会自动计入'
}
