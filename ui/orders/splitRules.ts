// The rules of splitting one accepted order's provider income: how many parts a split may have, what a
// proposal of shares must satisfy, what the owner keeps, the estimates and the bar of the income card.
import { formatCentsAsYuan } from '@/core/money'

export const SPLIT_COLORS = ['#ff6b35', '#8b5cf6', '#f59e0b', '#ec4899', '#10b981', '#f97316', '#3b82f6', '#14b8a6', '#6366f1', '#0ea5e9'] as const
export const SPLIT_INVALID_TEXT = '每份比例需在 1%~98% 之间，且你自己至少留 1%'

/** The largest number of parts (owner included): 5 when the order names none, never below 2 or above 10. */
export function splitMaxParts(maxParts: number | null | undefined): number {
  const named = Number.isFinite(maxParts) && (maxParts ?? 0) > 0 ? Math.trunc(maxParts as number) : 5
  return Math.min(10, Math.max(2, named))
}

/** The share inputs a proposal of m parts starts with: m − 1 equal whole shares. */
export function defaultShares(parts: number): string[] {
  const each = Math.min(Math.max(Math.floor(100 / parts), 1), 98)
  return Array.from({ length: Math.max(parts - 1, 0) }, () => String(each))
}

/** What a share field keeps of typed text: digits only, at most two. */
export function sanitizeShareInput(value: string): string {
  return value.replace(/\D+/g, '').slice(0, 2)
}

/** A share's percent, or null when the field is no whole percent from 1 to 98. */
export function sharePercent(input: string): number | null {
  if (!/^\d{1,2}$/.test(input.trim())) return null
  const value = Number(input.trim())
  return value >= 1 && value <= 98 ? value : null
}

export interface SplitProposal {
  percents: (number | null)[]
  ownerPercent: number
  valid: boolean
}

export function evaluateProposal(inputs: readonly string[]): SplitProposal {
  const percents = inputs.map(sharePercent)
  const sum = percents.reduce<number>((total, value) => total + (value ?? 0), 0)
  const ownerPercent = 100 - sum
  const valid = inputs.length > 0 && percents.every((value) => value !== null) && ownerPercent >= 1
  return { percents, ownerPercent, valid }
}

/** The provider income of a share: cents × percent / 100, rounded once to whole cents. */
export function shareEstimateCents(incomeCents: number, percent: number): number {
  return Math.round((incomeCents * percent) / 100)
}

export { percentText } from './serviceOrderRules'

/** The flex weight of one segment of the income bar. */
export function segmentWeight(percent: number): number {
  return Math.max(1, Math.round(percent * 100))
}

/** The colour of a bar position: the owner first, then the shares by slot number. */
export function segmentColor(position: number): string {
  const index = ((position % SPLIT_COLORS.length) + SPLIT_COLORS.length) % SPLIT_COLORS.length
  return SPLIT_COLORS[index]
}

/** How much the owner can still split off: whole percents from 1 to floor(owner) − 1 (0 when none). */
export function extraShareRoom(ownerPercent: number): number {
  return Math.max(0, Math.floor(ownerPercent) - 1)
}

/** An extra share typed by the owner, or null when it is no whole percent within the room. */
export function extraSharePercent(input: string, room: number): number | null {
  const trimmed = input.trim()
  if (!/^\d+$/.test(trimmed)) return null
  const value = Number(trimmed)
  return value >= 1 && value <= room ? value : null
}

/** "¥x.xx" of cents. */
export function yuanText(cents: number): string {
  return formatCentsAsYuan(Math.round(cents))
}
