// The stand-in's money: a double-entry ledger in integer cents. Every booking moves cents from one account
// to another, so all balances always sum to zero; seeded balances are opening entries from the outside
// account. Money routes of every area book here, replay a repeated request id instead of booking again,
// and pay a pay order at most once.
import type { StandinState } from './state'

export const OUTSIDE = 'outside'
export const PLATFORM = 'platform'
export const consumptionAccount = (userId: string) => `consumption:${userId}`
export const incomeAccount = (userId: string) => `income:${userId}`
export const inflightAccount = (name: string) => `inflight:${name}`

export interface LedgerEntry {
  id: string
  from: string
  to: string
  cents: number
  bizType: string
  bizId: string
  remark: string
  title: string
  at: number
  /** Balances of both accounts after this entry. */
  fromAfter: number
  toAfter: number
}

export interface PayOrderRecord {
  orderNo: string
  userId: string
  kind: string
  payChannel: string
  amountCents: number
  payStatus: string
  qrCode: string
  payPageUrl: string
  createdAt: number
  /** The part of a payment no longer needed (set by the pay-order control before it marks the order paid). */
  excessCents?: number
  /** Books the payment and applies what was bought; runs once, when the order turns paid. */
  onPaid: (order: PayOrderRecord) => void
}

interface Applied {
  bodyKey: string
  answer: unknown
}

/** The stable text of a request body, the fund password left out (a retry may retype it). */
export function bodyKey(body: unknown): string {
  return JSON.stringify(body ?? null, (key, value: unknown) => {
    if (key === 'fundPassword' || key === 'requestId') return undefined
    if (value && typeof value === 'object' && !Array.isArray(value)) {
      const source = value as Record<string, unknown>
      return Object.fromEntries(Object.keys(source).sort().map((k) => [k, source[k]]))
    }
    return value
  })
}

export class Ledger {
  entries: LedgerEntry[] = []
  private balances = new Map<string, number>()
  private applied = new Map<string, Applied>()
  payOrders = new Map<string, PayOrderRecord>()
  private sequence = 0
  private clock: () => number

  constructor(clock: () => number = Date.now) {
    this.clock = clock
  }

  balance(account: string): number {
    return this.balances.get(account) ?? 0
  }

  nextId(prefix: string): string {
    this.sequence += 1
    return `${prefix}${String(this.clock()).slice(-8)}${String(this.sequence).padStart(4, '0')}`
  }

  /** Moves cents between two accounts; refuses fractions, non-positive amounts and unsafe integers. */
  move(from: string, to: string, cents: number, meta: { bizType: string; bizId?: string; remark?: string; title?: string; at?: number }): LedgerEntry {
    if (!Number.isSafeInteger(cents) || cents <= 0) throw new Error(`ledger: ${cents} is no amount of cents`)
    if (from === to) throw new Error('ledger: an entry needs two accounts')
    const fromAfter = this.balance(from) - cents
    const toAfter = this.balance(to) + cents
    this.balances.set(from, fromAfter)
    this.balances.set(to, toAfter)
    this.sequence += 1
    const entry: LedgerEntry = {
      id: String(9_100_000_000 + this.sequence),
      from,
      to,
      cents,
      bizType: meta.bizType,
      bizId: meta.bizId ?? '',
      remark: meta.remark ?? '',
      title: meta.title ?? '',
      at: meta.at ?? this.clock(),
      fromAfter,
      toAfter,
    }
    this.entries.push(entry)
    return entry
  }

  /** A seeded balance: an opening entry from the outside account. */
  open(account: string, cents: number, meta: { bizType: string; remark?: string; at?: number }): void {
    if (cents > 0) this.move(OUTSIDE, account, cents, meta)
    else if (cents < 0) this.move(account, OUTSIDE, -cents, meta)
  }

  /**
   * Runs a money operation once per (user, request id). A repeat with the same body answers the first
   * answer again without booking; the same id with another body is refused. Refused operations are not
   * remembered: a retry after a refusal is judged afresh.
   */
  once(userId: string, requestId: string, body: unknown, apply: () => { applied: boolean; answer: unknown }): unknown {
    const id = requestId.trim()
    if (!id) return apply().answer
    const key = `${userId}\u0000${id}`
    const known = this.applied.get(key)
    const bodyText = bodyKey(body)
    if (known) return known.bodyKey === bodyText ? known.answer : { code: 409, msg: '请求编号已用于其他操作' }
    const result = apply()
    if (result.applied) this.applied.set(key, { bodyKey: bodyText, answer: result.answer })
    return result.answer
  }

  addPayOrder(order: Omit<PayOrderRecord, 'createdAt' | 'payStatus'> & { payStatus?: string }): PayOrderRecord {
    const record: PayOrderRecord = { payStatus: 'pending', createdAt: this.clock(), ...order }
    this.payOrders.set(record.orderNo, record)
    return record
  }

  /** Turns an order paid (booking it once) or closes it; a paid order never changes again. */
  settlePayOrder(orderNo: string, status: string): PayOrderRecord {
    const order = this.payOrders.get(orderNo)
    if (!order) throw new Error(`unknown pay order ${orderNo}`)
    const paid = order.payStatus.toLowerCase() === 'paid'
    if (status.toLowerCase() === 'paid') {
      if (!paid) order.onPaid(order)
      order.payStatus = status
    } else if (!paid) {
      order.payStatus = status
    }
    return order
  }

  audit(): { balanced: boolean; sum: number; balances: Record<string, number>; entries: number } {
    let sum = 0
    const balances: Record<string, number> = {}
    for (const [account, cents] of this.balances) {
      sum += cents
      balances[account] = cents
    }
    // Rebuilding every balance from the entries checks the running balances too.
    const rebuilt = new Map<string, number>()
    for (const entry of this.entries) {
      rebuilt.set(entry.from, (rebuilt.get(entry.from) ?? 0) - entry.cents)
      rebuilt.set(entry.to, (rebuilt.get(entry.to) ?? 0) + entry.cents)
    }
    const consistent = [...this.balances].every(([account, cents]) => (rebuilt.get(account) ?? 0) === cents)
    return { balanced: sum === 0 && consistent, sum, balances, entries: this.entries.length }
  }
}

/** The one ledger of a stand-in, created on first use. The wallet area seeds it and resets it. */
export function ledgerOf(state: StandinState): Ledger {
  let ledger = state.services.get('ledger') as Ledger | undefined
  if (!ledger) {
    ledger = new Ledger()
    state.services.set('ledger', ledger)
  }
  return ledger
}

/** Decimal yuan text of cents, as the server writes balances ("1288.50", "-12.05"). */
export function yuanText(cents: number): string {
  const abs = Math.abs(cents)
  return `${cents < 0 ? '-' : ''}${Math.floor(abs / 100)}.${String(abs % 100).padStart(2, '0')}`
}
