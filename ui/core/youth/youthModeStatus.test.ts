import { describe, expect, it } from 'vitest'
import { decodeYouthStatus, defaultYouthStatus, isLocked, lockReasonOf, restrictionList, summaryLine } from './youthModeStatus'

describe('the youth-mode status decoder', () => {
  it.each([
    [true, true],
    [1, true],
    ['1', true],
    ['true', true],
    ['yes', true],
    ['Y', true],
    [' y ', true],
    [0, false],
    ['no', false],
    [2, false],
    [null, false],
    [{}, false],
  ])('reads enabled %j as %s', (raw, expected) => {
    expect(decodeYouthStatus({ enabled: raw }).enabled).toBe(expected)
  })

  it.each([
    ['DAILY_LIMIT', 'dailyLimit'],
    ['daily_limit', 'dailyLimit'],
    ['CURFEW', 'curfew'],
    ['NONE', 'none'],
    ['', 'none'],
    [7, 'none'],
    [undefined, 'none'],
  ])('maps the lock reason %j to %s', (raw, expected) => {
    expect(lockReasonOf(raw)).toBe(expected)
  })

  it.each([null, 'text', 42, [], { enabled: 'maybe', dailyMinutes: 'forty', curfewStart: 5, remainingSeconds: {} }])('takes the defaults for %j', (raw) => {
    expect(decodeYouthStatus(raw)).toEqual(defaultYouthStatus())
  })

  it('reads numbers given as text and server times', () => {
    const status = decodeYouthStatus({ enabled: 'true', dailyMinutes: '60', remainingSeconds: 25, resetEffectiveTime: '2026-03-07 09:05:00', lockReason: 'CURFEW' })
    expect(status).toMatchObject({ enabled: true, dailyMinutes: 60, remainingSeconds: 25, lockReason: 'curfew' })
    expect(status.resetEffectiveTime?.toISOString()).toBe('2026-03-07T01:05:00.000Z')
    expect(isLocked(status)).toBe(true)
    expect(isLocked({ ...status, enabled: false })).toBe(false)
  })

  it('lists the withdrawal rule and the forced summary only for a forced status', () => {
    const on = { ...defaultYouthStatus(), enabled: true, usedSeconds: 119 }
    expect(restrictionList(on)).toHaveLength(5)
    expect(restrictionList(on)[0]).toBe('每天最多使用 40 分钟，22:00–06:00 无法使用')
    expect(summaryLine(on)).toBe('今日已使用 1 分钟，可用 40 分钟')
    const forced = { ...on, forced: true }
    expect(restrictionList(forced)[5]).toBe('未满 18 周岁不能提现')
    expect(summaryLine(forced)).toContain('满 18 周岁当天自动解除')
  })
})
