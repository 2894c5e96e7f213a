// Sizes as the storage section shows them: bytes, then KB, MB and GB with one decimal below ten.
import { decimalText } from '@/core/decimalText'

const KB = 1024
const MB = KB * 1024
const GB = MB * 1024

function unit(value: number, name: string): string {
  return `${value >= 10 ? Math.round(value) : decimalText(value, 1)} ${name}`
}

export function cacheSizeText(bytes: unknown): string {
  const n = typeof bytes === 'number' && Number.isFinite(bytes) && bytes > 0 ? bytes : 0
  if (n === 0) return '0 B'
  if (n < KB) return `${Math.round(n)} B`
  if (n < MB) return unit(n / KB, 'KB')
  if (n < GB) return unit(n / MB, 'MB')
  return `${decimalText(n / GB, 1)} GB`
}

const pad2 = (n: number) => String(n).padStart(2, '0')

/** The last clearing time in local time ("2026-03-07 09:05"), or "尚未清理". */
export function lastClearedText(iso: string | null): string {
  const date = iso ? new Date(iso) : null
  if (!date || Number.isNaN(date.getTime())) return '尚未清理'
  return `${date.getFullYear()}-${pad2(date.getMonth() + 1)}-${pad2(date.getDate())} ${pad2(date.getHours())}:${pad2(date.getMinutes())}`
}
