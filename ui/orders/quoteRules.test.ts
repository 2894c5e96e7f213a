import { describe, expect, it } from 'vitest'
import {
  consultationProgressText,
  consultationSummaryText,
  normalizeOrderQuote,
  normalizeQuotePolicy,
  quoteAmountText,
  quotePendingCount,
  quoteStatusText,
  quoteSteps,
  quoteTitle,
  quoteTone,
  type OrderQuote,
} from './quoteRules'

function quote(fields: Record<string, unknown>): OrderQuote {
  return normalizeOrderQuote({ id: 'q1', ...fields }) as OrderQuote
}

const consultation = { orderSource: 'HOME_CUSTOM' }
const child = { orderSource: 'HOME_CUSTOM', parentQuoteId: 'q0' }
const custom = { orderSource: 'CUSTOM_ORDER' }

describe('quote rules', () => {
  // kind, status, accepted → status text, tone, reached steps (of how many), pending count
  it.each([
    ['consultation', consultation, 'REQUESTED', false, '待接待', 'attention', 0, 4, 2],
    ['consultation', consultation, 'REQUESTED', true, '咨询中', 'attention', 1, 4, 2],
    ['consultation', consultation, 'SENT', true, '待支付', 'danger', 2, 4, 1],
    ['consultation', consultation, 'PAID', true, '已支付', 'success', 4, 4, 2],
    ['consultation', consultation, 'CANCELLED', true, '已取消', 'closed', 0, 4, 2],
    ['child', child, 'SENT', false, '待支付', 'danger', 2, 4, 2],
    ['child', child, 'REQUESTED', false, '咨询中', 'attention', 1, 4, 2],
    ['custom order', custom, 'SENT', false, '待支付', 'danger', 1, 3, 2],
    ['custom order', custom, 'PAID', false, '已支付', 'success', 3, 3, 2],
    ['custom order', custom, 'EXPIRED', false, '已超时', 'closed', 0, 3, 2],
    ['custom order', custom, 'ARCHIVED', false, 'ARCHIVED', 'closed', 0, 3, 2],
  ])('a %s in %s (received %s) reads %s', (_kind, source, status, accepted, text, tone, reached, steps, pending) => {
    const q = quote({ ...source, status, csAcceptedTime: accepted ? '2026-12-01 10:00:00' : '', pendingCount: 2 })
    expect(quoteStatusText(q)).toBe(text)
    expect(quoteTone(q)).toBe(tone)
    expect(quoteSteps(q).reached).toBe(reached)
    expect(quoteSteps(q).steps).toHaveLength(steps)
    expect(quotePendingCount(q)).toBe(pending)
  })

  it.each([
    [{ ...consultation, sentCount: 3, paidCount: 1, pendingCount: 2 }, '本次咨询已发 3 单 · 已付 1 · 待付款 2'],
    [{ ...consultation, sentCount: 2, paidCount: 2, pendingCount: 0 }, '本次咨询已发 2 单 · 已付 2'],
    [{ ...consultation, sentCount: 0 }, ''],
    [{ ...child, sentCount: 3, paidCount: 1 }, ''],
    [{ ...custom, sentCount: 3, paidCount: 1 }, ''],
  ])('the progress of %o is "%s"', (fields, text) => {
    expect(consultationProgressText(quote(fields))).toBe(text)
    expect(consultationSummaryText(quote(fields))).toBe(text)
  })

  it.each([
    [{ title: '双排开黑' }, '双排开黑'],
    [{ ...consultation, gameName: '星陨战场' }, '星陨战场咨询'],
    [{ ...custom, requirementText: '想上分' }, '想上分'],
    [{ ...custom }, '自定义需求'],
  ])('the title of %o is %s', (fields, title) => {
    expect(quoteTitle(quote(fields))).toBe(title)
  })

  it('reads bad input without inventing values', () => {
    expect(normalizeOrderQuote({ amount: '12.00' })).toBeNull()
    expect(normalizeOrderQuote('x')).toBeNull()
    const q = quote({ title: '<b>x</b>', children: [1, null, { id: 'c1', amount: '5' }, { amount: 3 }] })
    expect(quoteAmountText(q)).toBe('—')
    expect(q.quoteKind).toBe('CUSTOM')
    expect(q.children.map((c) => c.id)).toEqual(['c1'])
    expect(quoteAmountText(q.children[0])).toBe('5.00')
    expect(quoteAmountText(quote({ amount: 'abc' }))).toBe('—')
    expect(quoteAmountText(quote({ amount: 88.5 }))).toBe('88.50')
  })

  it.each([
    [{ minAmount: '1.00', maxAmount: '50000.00', expireHours: 24 }, { minCents: 100, maxCents: 5000000, expireHours: 24 }],
    [{ minAmount: 1, maxAmount: 100, expireHours: 0 }, { minCents: 100, maxCents: 10000, expireHours: 24 }],
    [null, { minCents: 0, maxCents: 0, expireHours: 24 }],
  ])('the policy %o reads %o', (raw, policy) => {
    expect(normalizeQuotePolicy(raw)).toEqual(policy)
  })
})
