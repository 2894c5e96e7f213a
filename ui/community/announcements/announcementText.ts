// Pure rules of the announcement views: the times shown in the list and on the page, the plain text
// that "复制" writes, and the size of the popup's body.
import { dateParts } from '@/core/dateFormat'

const pad2 = (n: number) => String(n).padStart(2, '0')

function dayNumber(date: Date): number {
  const p = dateParts(date)
  return Date.UTC(p.year, p.month - 1, p.day) / 86_400_000
}

/** "今天 09:05", "昨天 21:40", "03-08 10:00" within the year, else "2025-12-30 10:00". */
export function announcementListTime(date: Date | null, now: Date = new Date()): string {
  if (!date || Number.isNaN(date.getTime())) return ''
  const p = dateParts(date)
  const clock = `${pad2(p.hour)}:${pad2(p.minute)}`
  const days = dayNumber(now) - dayNumber(date)
  if (days === 0) return `今天 ${clock}`
  if (days === 1) return `昨天 ${clock}`
  const monthDay = `${pad2(p.month)}-${pad2(p.day)}`
  return p.year === dateParts(now).year ? `${monthDay} ${clock}` : `${p.year}-${monthDay} ${clock}`
}

/** "2026-03-08 10:00" on the announcement's page; empty without a time. */
export function announcementPageTime(date: Date | null): string {
  if (!date || Number.isNaN(date.getTime())) return ''
  const p = dateParts(date)
  return `${p.year}-${pad2(p.month)}-${pad2(p.day)} ${pad2(p.hour)}:${pad2(p.minute)}`
}

const BLOCK_END = /<\/(p|div|li|h[1-6]|tr|blockquote|pre)\s*>/gi
const ENTITIES: [RegExp, string][] = [
  [/&nbsp;/gi, ' '],
  [/&lt;/gi, '<'],
  [/&gt;/gi, '>'],
  [/&quot;/gi, '"'],
  [/&#39;/g, "'"],
  // Last, so that "&amp;lt;" reads as the text "&lt;" and not as "<".
  [/&amp;/gi, '&'],
]

/** The readable text of announcement HTML, as "复制" puts it on the clipboard. */
export function announcementPlainText(html: string): string {
  let out = (html ?? '')
    .replace(/<(script|style)[\s\S]*?<\/\1\s*>/gi, '')
    .replace(/<br\s*\/?>/gi, '\n')
    .replace(/<li[^>]*>/gi, '· ')
    .replace(BLOCK_END, '\n')
    .replace(/<[^>]*>/g, '')
  for (const [pattern, value] of ENTITIES) out = out.replace(pattern, value)
  return out
    .split('\n')
    .map((line) => line.trim())
    .join('\n')
    .replace(/\n{3,}/g, '\n\n')
    .trim()
}

/** The copied text: title, time and body separated by blank lines, empty parts left out. */
export function announcementCopyText(title: string, time: string, html: string): string {
  return [title.trim(), time.trim(), announcementPlainText(html)].filter(Boolean).join('\n\n')
}

export const POPUP_BODY_MIN = 96
export const POPUP_BODY_MAX = 360

/** The popup body is as tall as its content within 96-360 px; longer content also offers "查看详情". */
export function popupBodyLayout(contentHeight: number): { height: number; showDetail: boolean } {
  const natural = Number.isFinite(contentHeight) ? Math.max(0, Math.ceil(contentHeight)) : 0
  return { height: Math.min(POPUP_BODY_MAX, Math.max(POPUP_BODY_MIN, natural)), showDetail: natural > POPUP_BODY_MAX }
}
