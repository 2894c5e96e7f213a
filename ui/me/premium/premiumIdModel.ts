// Premium account numbers: the store's records, the three tiers with their names and colours, and the
// price check in exact cents (a balance equal to the price buys; one cent less does not).
import { bool, int, nullableText, serverTime, text } from '@/core/envelope'
import { parseCentsExact } from '@/core/money'

type Plain = Record<string, unknown>

function pick(record: Plain, key: string): unknown {
  const value = record[key]
  return value !== undefined && value !== null ? value : record[key.replace(/[A-Z]/g, (c) => `_${c.toLowerCase()}`)]
}

export interface PremiumIdConfig {
  purchaseEnabled: boolean
  configVersion: number
}

export interface PremiumStoreItem {
  poolId: string
  value: string
  digitLength: number
  level: string
  /** Beans as the server wrote them; null when unreadable (the card then shows "--"). */
  priceCents: number | null
}

export interface PremiumPurchaseResult {
  value: string
  oldValue: string | null
  level: string
}

export interface PremiumHistoryRow {
  id: string
  value: string
  oldValue: string | null
  level: string
  priceCents: number | null
  purchaseTime: Date | null
}

export function readPremiumConfig(record: Plain): PremiumIdConfig {
  return { purchaseEnabled: bool(pick(record, 'purchaseEnabled')), configVersion: int(pick(record, 'configVersion')) || 1 }
}

function levelOf(record: Plain): string {
  return text(pick(record, 'premiumLevel')).toUpperCase() || 'B'
}

export function readStoreItem(record: Plain): PremiumStoreItem {
  return {
    poolId: text(record.id),
    value: text(pick(record, 'username')),
    digitLength: int(pick(record, 'digitLen')),
    level: levelOf(record),
    priceCents: parseCentsExact(pick(record, 'premiumPrice')),
  }
}

export function readPurchaseResult(record: Plain | null): PremiumPurchaseResult {
  const o = record ?? {}
  return { value: text(pick(o, 'username')), oldValue: nullableText(pick(o, 'oldUsername')), level: levelOf(o) }
}

export function readHistoryRow(record: Plain): PremiumHistoryRow {
  return {
    id: text(record.id),
    value: text(pick(record, 'username')),
    oldValue: nullableText(pick(record, 'oldUsername')),
    level: levelOf(record),
    priceCents: parseCentsExact(pick(record, 'premiumPrice') ?? record.price),
    purchaseTime: serverTime(pick(record, 'purchaseTime')),
  }
}

export interface PremiumTier {
  key: 'S' | 'A' | 'B'
  name: string
  effect: string
  foreground: string
  border: string
  glow: string
  glow2: string
  heroStart: string
  heroEnd: string
}

export const PREMIUM_TIERS: Readonly<Record<'S' | 'A' | 'B', PremiumTier>> = {
  S: { key: 'S', name: '至尊', effect: '星芒特效', foreground: '#f8e7a8', border: '#b98a32', glow: '#f5c453', glow2: '#fb923c', heroStart: '#1a140c', heroEnd: '#24180f' },
  A: { key: 'A', name: '臻藏', effect: '流光特效', foreground: '#feced6', border: '#c53a58', glow: '#fb7185', glow2: '#ef4444', heroStart: '#1c0a10', heroEnd: '#2a1018' },
  B: { key: 'B', name: '精选', effect: '柔光特效', foreground: '#e9d5ff', border: '#8b6ad8', glow: '#a78bfa', glow2: '#ec4899', heroStart: '#16102c', heroEnd: '#241848' },
}

/** The tier of a level by its first letter: "S", "B", anything else "A". */
export function premiumTier(level: string | null | undefined): PremiumTier {
  const first = (level ?? '').trim().charAt(0).toUpperCase()
  return first === 'S' ? PREMIUM_TIERS.S : first === 'B' ? PREMIUM_TIERS.B : PREMIUM_TIERS.A
}

export type PurchaseBlock = 'no-wallet' | 'low-balance' | null

/** Why the buy button is off: no usable wallet, or a balance below the price (both in whole cents). */
export function purchaseBlock(input: { walletUsable: boolean; balanceCents: number | null; priceCents: number | null }): PurchaseBlock {
  if (!input.walletUsable) return 'no-wallet'
  if (input.balanceCents === null || input.priceCents === null || input.balanceCents < input.priceCents) return 'low-balance'
  return null
}

