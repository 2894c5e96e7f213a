// The icon of each ledger category (lucide, ISC).
import { ArrowDownToLine, ArrowUpFromLine, BadgeCheck, Crown, Gift, Hash, Receipt, Share2, ShieldCheck } from '@lucide/vue'
import type { Component } from 'vue'
import type { LedgerCategory } from '../ledgerModel'

export const CATEGORY_ICONS: Readonly<Record<LedgerCategory, Component>> = {
  recharge: ArrowDownToLine,
  withdraw: ArrowUpFromLine,
  member: Crown,
  premiumId: Hash,
  gift: Gift,
  serviceOrder: Receipt,
  referral: Share2,
  deposit: ShieldCheck,
  other: BadgeCheck,
}
