// The youth-mode status as every /app/minor answer carries it, read with defaults for anything missing or
// of the wrong type, and the texts the youth-mode views build from it.
import { asObject, nullableInt, serverTime } from '@/core/envelope'
import { dateParts } from '@/core/dateFormat'

export type YouthLockReason = 'none' | 'dailyLimit' | 'curfew'

export interface YouthModeStatus {
  enabled: boolean
  forced: boolean
  passwordSet: boolean
  promptEnabled: boolean
  dailyMinutes: number
  usedSeconds: number
  remainingSeconds: number
  curfewStart: string
  curfewEnd: string
  lockReason: YouthLockReason
  resetCooldownHours: number
  unlockUntil: Date | null
  resetEffectiveTime: Date | null
  passwordLockedUntil: Date | null
}

export function defaultYouthStatus(): YouthModeStatus {
  return {
    enabled: false,
    forced: false,
    passwordSet: false,
    promptEnabled: false,
    dailyMinutes: 40,
    usedSeconds: 0,
    remainingSeconds: 0,
    curfewStart: '22:00',
    curfewEnd: '06:00',
    lockReason: 'none',
    resetCooldownHours: 24,
    unlockUntil: null,
    resetEffectiveTime: null,
    passwordLockedUntil: null,
  }
}

function flag(value: unknown): boolean {
  if (value === true || value === 1) return true
  if (typeof value === 'string') return ['1', 'true', 'yes', 'y'].includes(value.trim().toLowerCase())
  return false
}

function integer(value: unknown, fallback: number): number {
  if (typeof value !== 'number' && typeof value !== 'string') return fallback
  return nullableInt(value) ?? fallback
}

function clock(value: unknown, fallback: string): string {
  return typeof value === 'string' && value.trim() ? value.trim() : fallback
}

export function lockReasonOf(value: unknown): YouthLockReason {
  const code = typeof value === 'string' ? value.trim().toUpperCase() : ''
  if (code === 'DAILY_LIMIT') return 'dailyLimit'
  if (code === 'CURFEW') return 'curfew'
  return 'none'
}

/** Reads a status object; anything that is not an object gives the defaults. */
export function decodeYouthStatus(raw: unknown): YouthModeStatus {
  const o = asObject(raw) ?? {}
  const d = defaultYouthStatus()
  return {
    enabled: flag(o.enabled),
    forced: flag(o.forced),
    passwordSet: flag(o.passwordSet),
    promptEnabled: flag(o.promptEnabled),
    dailyMinutes: integer(o.dailyMinutes, d.dailyMinutes),
    usedSeconds: integer(o.usedSeconds, d.usedSeconds),
    remainingSeconds: integer(o.remainingSeconds, d.remainingSeconds),
    curfewStart: clock(o.curfewStart, d.curfewStart),
    curfewEnd: clock(o.curfewEnd, d.curfewEnd),
    lockReason: lockReasonOf(o.lockReason),
    resetCooldownHours: integer(o.resetCooldownHours, d.resetCooldownHours),
    unlockUntil: serverTime(o.unlockUntil),
    resetEffectiveTime: serverTime(o.resetEffectiveTime),
    passwordLockedUntil: serverTime(o.passwordLockedUntil),
  }
}

export function isLocked(status: YouthModeStatus): boolean {
  return status.enabled && status.lockReason !== 'none'
}

/** The restrictions in the order the page and the forced notice list them. */
export function restrictionList(status: YouthModeStatus): string[] {
  const list = [
    `每天最多使用 ${status.dailyMinutes} 分钟，${status.curfewStart}–${status.curfewEnd} 无法使用`,
    '社区只展示精选内容，不能发布动态、评论、关注或搜索用户',
    '私聊仅限互相关注的好友和订单服务对象，不能和陌生人私聊',
    '不能充值、送礼、发红包转账、开通权益或购买靓号',
    '不能下单、接单、申请成为大神，也不能使用短视频和小程序',
  ]
  if (status.forced) list.push('未满 18 周岁不能提现')
  return list
}

export function summaryLine(status: YouthModeStatus): string {
  if (status.forced) return '根据实名信息你未满 18 周岁，青少年模式已自动开启，满 18 周岁当天自动解除'
  if (status.enabled) return `今日已使用 ${Math.floor(status.usedSeconds / 60)} 分钟，可用 ${status.dailyMinutes} 分钟`
  return '为呵护未成年人健康成长，开启后将限制使用时长与功能范围'
}

const pad2 = (n: number) => String(n).padStart(2, '0')

/** "3月7日 09:05" */
export function youthTimeText(date: Date | null): string {
  if (!date || Number.isNaN(date.getTime())) return ''
  const p = dateParts(date)
  return `${p.month}月${p.day}日 ${pad2(p.hour)}:${pad2(p.minute)}`
}
