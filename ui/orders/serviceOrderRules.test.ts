import { describe, expect, it } from 'vitest'
import { normalizeServiceOrder, SERVICE_ORDER_STATUSES, type ServiceOrder } from './serviceOrder'
import {
  appendableProofKinds,
  groupStatusCounts,
  isCompanionOrder,
  orderListQuery,
  orderNextAction,
  orderStatusText,
  orderStatusTone,
  orderSummaryTiles,
  orderTabOf,
  pendingProofKind,
  proofKindLabel,
  proofSlots,
  proofSlotText,
  providerNextAction,
  staffOrderStatusText,
  staffOrderStatusTone,
} from './serviceOrderRules'

// Times as local epoch milliseconds: the short time is shown in the device's zone.
const local = (month: number, day: number, hour: number, minute = 0) => new Date(2026, month - 1, day, hour, minute).getTime()
const NOW = local(3, 7, 9, 5)

function order(fields: Record<string, unknown> = {}): ServiceOrder {
  return normalizeServiceOrder({ id: '1001', status: 'WAITING_ACCEPT', viewerRole: 'BUYER', orderKind: 'COACHING', totalAmount: '88.00', ...fields })
}

const proof = (kind: string, mine = true) => ({ kind, url: 'https://x/p.png', mine })

function summary(o: ServiceOrder, at = NOW) {
  const next = orderNextAction(o, at)
  return { hint: next.hint, primary: next.primary?.label ?? null, secondary: next.secondary.map((item) => item.label) }
}

describe('normalizeServiceOrder', () => {
  it('refuses an order without id', () => {
    expect(() => normalizeServiceOrder({ status: 'ACCEPTED' })).toThrow('订单主键 格式异常')
  })

  it.each([
    ['"1"', '1', true],
    ['1', 1, true],
    ['true', true, false],
    ['"true"', 'true', false],
    ['"0"', '0', false],
    ['absent', undefined, false],
  ])('frozen from %s', (_name, value, expected) => {
    expect(order({ frozen: value }).frozen).toBe(expected)
  })

  it.each([
    ['88.50', 8850],
    [88.5, 8850],
    ['not money', null],
    [undefined, 0],
  ])('total %s reads %s cents', (value, cents) => {
    expect(order({ totalAmount: value }).totalCents).toBe(cents)
  })

  it('reads rating 0 as no rating and keeps the split timeout at least 1 hour', () => {
    const o = order({ rating: 0, split: { viewerRole: 'OWNER', proofTimeoutHours: 0, slots: [{ slotNo: 1, amount: null }] } })
    expect(o.rating).toBeNull()
    expect(o.split?.proofTimeoutHours).toBe(1)
    expect(o.split?.slots[0].amountCents).toBeNull()
  })

  it('drops entries that are no objects', () => {
    const o = order({ proofs: [proof('LOGIN'), 'junk', null], events: [1, { title: 'a' }] })
    expect(o.proofs).toHaveLength(1)
    expect(o.events).toHaveLength(1)
  })
})

describe('label sets', () => {
  const buyer: Record<string, [string, string]> = {
    PENDING_PAYMENT: ['待支付', 'waiting'],
    HALL_OPEN: ['匹配大神中', 'waiting'],
    ACCEPTED: ['已接单', 'active'],
    SUBMITTED: ['待确认', 'attention'],
    REVIEW: ['待评价', 'attention'],
    DISPUTE: ['纠纷中', 'danger'],
    CANCELLED: ['已取消', 'closed'],
    MYSTERY: ['处理中', 'closed'],
  }
  const provider: Record<string, [string, string]> = {
    PENDING_PAYMENT: ['待支付', 'danger'],
    HALL_OPEN: ['可抢单', 'attention'],
    WAITING_ACCEPT: ['待接单', 'danger'],
    ACCEPTED: ['待开始', 'attention'],
    SUBMITTED: ['待老板确认', 'waiting'],
    REVIEW: ['待评价', 'review'],
    MYSTERY: ['处理中', 'closed'],
  }
  it.each(Object.entries(buyer))('buyer %s', (status, [text, tone]) => {
    expect([orderStatusText(status, false), orderStatusTone(status, false)]).toEqual([text, tone])
  })
  it.each(Object.entries(provider))('provider %s', (status, [text, tone]) => {
    expect([orderStatusText(status, true), orderStatusTone(status, true)]).toEqual([text, tone])
  })
  it('keeps the workbench chip separate from the order views', () => {
    expect(staffOrderStatusText('PENDING_DISPATCH')).toBe('待我处理')
    expect(orderStatusText('PENDING_DISPATCH', false)).toBe('待客服安排')
    expect([staffOrderStatusText('X'), staffOrderStatusTone('X')]).toEqual(['处理中', 'unknown'])
  })
})

describe('tabs', () => {
  it.each([
    ['PENDING_PAYMENT', false, 'todo'],
    ['HALL_OPEN', false, 'ongoing'],
    ['SUBMITTED', false, 'ongoing'],
    ['MYSTERY', false, 'ongoing'],
    ['REFUNDED', false, 'closed'],
    ['WAITING_ACCEPT', true, 'todo'],
    ['HALL_OPEN', true, null],
    ['PENDING_DISPATCH', true, null],
    ['SUBMITTED', true, 'confirm'],
    ['REVIEW', true, 'done'],
    ['MYSTERY', true, 'ongoing'],
  ])('%s (provider %s) → %s', (status, side, tab) => {
    expect(orderTabOf(status, side)).toBe(tab)
  })

  it('asks for ongoing by exclusion', () => {
    expect(orderListQuery('ongoing', false)).toEqual({ statuses: [], excludeStatuses: ['PENDING_PAYMENT', 'REVIEW', 'COMPLETED', 'DISPUTE', 'CANCELLED', 'REFUNDED'] })
    expect(orderListQuery('ongoing', true).excludeStatuses).toEqual(['PENDING_PAYMENT', 'WAITING_ACCEPT', 'SUBMITTED', 'REVIEW', 'COMPLETED', 'DISPUTE', 'CANCELLED', 'REFUNDED', 'PENDING_DISPATCH', 'HALL_OPEN'])
    expect(orderListQuery('done', true)).toEqual({ statuses: ['REVIEW', 'COMPLETED'], excludeStatuses: [] })
  })

  it('groups counts per side', () => {
    const counts = { HALL_OPEN: 2, MYSTERY: 1, SUBMITTED: 4, WAITING_ACCEPT: 3 }
    expect(groupStatusCounts(counts, true)).toEqual({ todo: 3, ongoing: 1, confirm: 4, done: 0, after: 0, closed: 0 })
    expect(groupStatusCounts(counts, false)).toEqual({ todo: 0, ongoing: 10, review: 0, done: 0, after: 0, closed: 0 })
    expect(orderSummaryTiles(counts, true)).toMatchObject({ headline: 4, submitted: 4 })
    expect(orderSummaryTiles(counts, false)).toMatchObject({ headline: 10, submitted: 4 })
  })

  it('every known status has a buyer tab', () => {
    for (const status of SERVICE_ORDER_STATUSES) expect(orderTabOf(status, false)).not.toBeNull()
  })
})

describe('proofs', () => {
  it('tells a companion order by its proofs when the kind is unknown', () => {
    const o = order({ orderKind: '', status: 'IN_SERVICE', viewerRole: 'PROVIDER', proofs: [proof('END')] })
    expect(isCompanionOrder(o)).toBe(true)
    expect(pendingProofKind(o)).toBe('START')
    expect(proofKindLabel(pendingProofKind(o))).toBe('开黑截图')
    expect(proofSlots(o).map(proofSlotText)).toEqual(['开黑截图 待传', '结束截图'])
  })

  it('offers appendable kinds only within the phase room', () => {
    const nine = Array.from({ length: 9 }, () => proof('LOGIN'))
    expect(appendableProofKinds(order({ status: 'ACCEPTED' }))).toEqual(['LOGIN'])
    expect(appendableProofKinds(order({ status: 'IN_SERVICE', proofs: nine }))).toEqual(['FINISH'])
    expect(appendableProofKinds(order({ status: 'IN_SERVICE', proofs: [proof('LOGIN'), proof('FINISH')] }))).toEqual(['FINISH'])
    expect(appendableProofKinds(order({ status: 'IN_SERVICE', proofs: [proof('LOGIN', false)] }))).toEqual(['LOGIN'])
    expect(proofSlots(order({ status: 'COMPLETED' })).map(proofSlotText)).toEqual(['开局截图 未上传', '结单截图 未上传'])
  })
})

describe('next action: buyer', () => {
  it.each([
    ['pending with deadline', { status: 'PENDING_PAYMENT', payDeadline: local(3, 7, 10, 30) }, { hint: '请在 03-07 10:30 前完成支付，超时订单将自动关闭', primary: '去支付', secondary: ['取消订单'] }],
    ['pending without deadline', { status: 'PENDING_PAYMENT' }, { hint: '付款后订单才会派给大神', primary: '去支付' }],
    ['hall', { status: 'HALL_OPEN' }, { hint: '正在等待大神接单', primary: null, secondary: ['取消订单'] }],
    ['in service with progress', { status: 'IN_SERVICE', progress: 140 }, { hint: '大神正在服务，进度 100%', secondary: ['申请介入'] }],
    ['submitted frozen', { status: 'SUBMITTED', frozen: '1' }, { hint: '订单客服核查中，自动确认已暂停；核对无误可手动确认', primary: '确认完成' }],
    ['review with after-sale', { status: 'REVIEW', afterSaleDeadline: local(3, 10, 0, 0) }, { primary: '评价大神', secondary: ['申请售后'] }],
    ['completed, window open', { status: 'COMPLETED', reviewed: true, rating: 4, afterSaleDeadline: local(3, 10, 12, 0) }, { hint: '已完成，你的评分 4 星，03-10 12:00 前可申请售后', secondary: ['申请售后'] }],
    ['completed, window passed', { status: 'COMPLETED', reviewed: true, rating: 4, afterSaleDeadline: local(3, 1, 12, 0) }, { hint: '已完成，你的评分 4 星', secondary: [] }],
    ['completed with rating 0', { status: 'COMPLETED', reviewed: true, rating: 0 }, { hint: '订单已完成' }],
    ['dispute cancellable', { status: 'DISPUTE', dispute: { status: 'OPEN', canCancel: true } }, { hint: '纠纷已提交，等待平台处理', secondary: ['撤回纠纷'] }],
    ['dispute canCancel "true"', { status: 'DISPUTE', dispute: { status: 'RESOLVED', canCancel: 'true' } }, { hint: '纠纷已裁定', secondary: [] }],
    ['cancelled after payment', { status: 'CANCELLED', payTime: local(3, 6, 10, 0) }, { hint: '订单已取消，款项已原路退回' }],
    ['cancelled unpaid', { status: 'CANCELLED' }, { hint: '订单已取消' }],
    ['unknown status', { status: 'MYSTERY' }, { hint: '订单状态更新中', primary: null, secondary: [] }],
  ])('%s', (_name, fields, expected) => {
    expect(summary(order(fields))).toMatchObject(expected)
  })
})

describe('next action: provider and member', () => {
  const owner = (slots: unknown[], extra: Record<string, unknown> = {}) => ({ split: { viewerRole: 'OWNER', proofTimeoutHours: 0, slots, ...extra } })
  it.each([
    ['waiting', { status: 'WAITING_ACCEPT' }, { hint: '老板已付款，等待你接单', primary: '接单', secondary: ['拒绝接单'] }],
    ['accepted, no proof', { status: 'ACCEPTED' }, { hint: '已接单，记得上传开局截图', primary: '开始服务', secondary: ['上传开局截图', '申请介入'] }],
    ['accepted, proof', { status: 'ACCEPTED', proofs: [proof('LOGIN')] }, { hint: '已接单，开始服务后上传结单截图', primary: '开始服务', secondary: ['申请介入'] }],
    ['accepted, split blocker', { status: 'ACCEPTED', ...owner([{ slotNo: 1, status: 'INVITED' }]) }, { hint: '拆分的订单还有 1 份没被接受，全部接受后才能开始', primary: null, secondary: ['上传开局截图', '申请介入'] }],
    ['in service, missing finish', { status: 'IN_SERVICE', proofs: [proof('LOGIN')] }, { hint: '结单截图还没传', primary: '上传结单截图' }],
    [
      'in service, member lagging',
      { status: 'IN_SERVICE', proofs: [proof('LOGIN'), proof('FINISH')], ...owner([{ slotNo: 1, status: 'ACCEPTED', member: { nickname: '小七' } }]) },
      { hint: '等「小七」上传开始和完单截图后才能结单（超过 1 小时仍未传开始截图可收回）', primary: null },
    ],
    [
      'in service, member stalled',
      { status: 'IN_SERVICE', proofs: [proof('LOGIN'), proof('FINISH')], ...owner([{ slotNo: 1, status: 'ACCEPTED', stalledReclaimable: true }]) },
      { hint: '「分份成员」超时没传开始截图，可在下方拆单分成里收回这份后再结单' },
    ],
    ['in service, ready', { status: 'IN_SERVICE', proofs: [proof('LOGIN'), proof('FINISH')] }, { hint: '开始和完成凭证已齐，提交给老板确认', primary: '申请结单' }],
    ['submitted frozen', { status: 'SUBMITTED', frozen: 1, autoConfirmTime: local(3, 8, 9, 0) }, { hint: '订单客服核查中，自动确认已暂停' }],
    ['submitted', { status: 'SUBMITTED', autoConfirmTime: local(3, 8, 9, 0) }, { hint: '待老板核对，03-08 09:00 前未处理将自动确认' }],
    ['completed settled', { status: 'COMPLETED', settled: 1, settledAmount: '70.40' }, { hint: '订单已完成，已结算 ¥70.40' }],
    ['completed gift', { status: 'COMPLETED', giftName: '星光' }, { hint: '订单已完成，收到 星光' }],
  ])('provider %s', (_name, fields, expected) => {
    expect(summary(order({ viewerRole: 'PROVIDER', ...fields }))).toMatchObject(expected)
  })

  it.each([
    ['invited', { status: 'IN_SERVICE', split: { viewerSlotStatus: 'INVITED', viewerSlotNo: 2, slots: [{ slotNo: 2, percent: 30 }] } }, { hint: '接受后需上传自己的开始和完单截图，收入按 30% 分成', primary: '接受分份', secondary: ['拒绝'] }],
    ['invitation expired', { status: 'SUBMITTED', split: { viewerSlotStatus: 'INVITED' } }, { hint: '订单已提交完成或已结束，这份邀请已失效', primary: null, secondary: [] }],
    ['accepted without proof', { status: 'ACCEPTED', split: { viewerSlotStatus: 'ACCEPTED' } }, { hint: '你的开局截图还没传', primary: '上传开局截图', secondary: ['退出分份'] }],
    ['in service, done', { status: 'IN_SERVICE', proofs: [proof('LOGIN'), proof('FINISH')], split: { viewerSlotStatus: 'ACCEPTED' } }, { hint: '你的开始和完成截图已齐，等主接单人提交结单' }],
    ['completed share', { status: 'COMPLETED', settled: true, settledAmount: 12.5 }, { hint: '订单已完成，你分到 ¥12.50' }],
    ['other status', { status: 'DISPUTE' }, { hint: '纠纷中' }],
  ])('member %s', (_name, fields, expected) => {
    expect(summary(order({ viewerRole: 'MEMBER', ...fields }))).toMatchObject(expected)
  })

  it('gives the hall viewer the provider rules', () => {
    const hall = order({ viewerRole: '', status: 'HALL_OPEN' })
    expect(summary(hall)).toMatchObject({ hint: '先到先得，抢到即归你', primary: '抢单' })
    expect(providerNextAction(order({ viewerRole: 'BUYER', status: 'HALL_OPEN' })).primary?.action).toBe('GRAB')
  })
})
