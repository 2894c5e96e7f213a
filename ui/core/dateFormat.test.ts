import { describe, expect, it } from 'vitest'
import { formatClock, formatDateTime, formatMonthDayWeekday } from './dateFormat'

describe('dates as the interface shows them', () => {
  it.each([
    [new Date(2024, 0, 5, 7, 3), '2024-01-05 07:03', '07:03', '1月5日 周五'],
    [new Date(2023, 11, 31, 0, 0), '2023-12-31 00:00', '00:00', '12月31日 周日'],
    [new Date(2024, 1, 29, 23, 59), '2024-02-29 23:59', '23:59', '2月29日 周四'],
  ])('%s reads %s', (date, full, clock, monthDay) => {
    expect(formatDateTime(date)).toBe(full)
    expect(formatDateTime(date, { dateOnly: true })).toBe(full.slice(0, 10))
    expect(formatClock(date)).toBe(clock)
    expect(formatMonthDayWeekday(date)).toBe(monthDay)
  })

  it.each([[null], [undefined], [new Date('x')]])('a missing or invalid date %s reads as a dash', (date) => {
    expect(formatDateTime(date)).toBe('—')
  })
})
