// Every date and time the interface shows is formatted here, from the parts one Intl.DateTimeFormat
// (Chinese locale, 24-hour clock, the device's time zone) gives for a moment.
const PARTS = new Intl.DateTimeFormat('zh-CN', {
  year: 'numeric',
  month: 'numeric',
  day: 'numeric',
  hour: 'numeric',
  minute: 'numeric',
  weekday: 'short',
  hourCycle: 'h23',
})

export interface DateParts {
  year: number
  month: number
  day: number
  hour: number
  minute: number
  /** "周日" .. "周六" */
  weekday: string
}

export function dateParts(date: Date): DateParts {
  const found: Partial<Record<Intl.DateTimeFormatPartTypes, string>> = {}
  for (const part of PARTS.formatToParts(date)) found[part.type] = part.value
  return {
    year: Number(found.year),
    month: Number(found.month),
    day: Number(found.day),
    hour: Number(found.hour),
    minute: Number(found.minute),
    weekday: found.weekday ?? '',
  }
}

const pad2 = (n: number) => String(n).padStart(2, '0')

function valid(date: Date | null | undefined): date is Date {
  return date instanceof Date && !Number.isNaN(date.getTime())
}

/** "2024-01-05 07:03", or "2024-01-05" with `dateOnly`; "—" for a missing or invalid date. */
export function formatDateTime(date: Date | null | undefined, options: { dateOnly?: boolean } = {}): string {
  if (!valid(date)) return '—'
  const p = dateParts(date)
  const day = `${p.year}-${pad2(p.month)}-${pad2(p.day)}`
  return options.dateOnly ? day : `${day} ${pad2(p.hour)}:${pad2(p.minute)}`
}

/** "07:03" */
export function formatClock(date: Date): string {
  const p = dateParts(date)
  return `${pad2(p.hour)}:${pad2(p.minute)}`
}

/** "1月5日 周五" */
export function formatMonthDayWeekday(date: Date): string {
  const p = dateParts(date)
  return `${p.month}月${p.day}日 ${p.weekday}`
}
