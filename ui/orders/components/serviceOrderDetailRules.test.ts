import { describe, expect, it } from 'vitest'
import { normalizeServiceOrder } from '../serviceOrder'
import { proofKindLabel } from '../serviceOrderRules'
import { groupButtonText, infoRows, proofCaption, reclaimTime, requirementRows, splitEntryText, splitNote, splitShown } from './serviceOrderDetailRules'

const order = (fields: Record<string, unknown> = {}) => normalizeServiceOrder({ id: '1', status: 'IN_SERVICE', viewerRole: 'PROVIDER', orderKind: 'COACHING', version: 3, ...fields })
const plan = (fields: Record<string, unknown> = {}) => ({ orderId: '1', parts: 1, ownerPercent: 100, slots: [], viewerRole: 'OWNER', editable: false, canCreate: false, ...fields })
const slot = (slotNo: number, status: string, member?: Record<string, unknown>) => ({ slotNo, status, percent: 20, member })

describe('the rows of the order detail', () => {
  it('lists only the requirements that were filled in, in their order', () => {
    expect(requirementRows(order({ zoneName: '艾欧尼亚', packageName: '上分套餐', preference: '' }))).toEqual([
      ['服务套餐', '上分套餐'],
      ['区服', '艾欧尼亚'],
    ])
  })

  it.each([
    ['a review with rating and text', { reviewed: true, rating: 5, reviewText: '很好' }, '5 星 · 很好'],
    ['a review with text but no rating', { reviewed: true, reviewText: '还行' }, '还行'],
    ['a review with neither', { reviewed: true }, '已评价'],
    ['no review', {}, undefined],
  ])('shows %s', (_name, fields, review) => {
    expect(new Map(infoRows(order(fields), false)).get('用户评价')).toBe(review)
  })

  it.each([
    ['the provider side of a settled order', true, true, '¥12.34'],
    ['the buyer of a settled order', false, true, undefined],
    ['the provider side before settlement', true, false, undefined],
  ])('shows the settled amount to %s', (_name, providerSide, settled, amount) => {
    expect(new Map(infoRows(order({ settled, settledAmount: '12.34' }), providerSide)).get('结算金额')).toBe(amount)
  })

  it.each([
    ['an open order group', { orderSource: 'HOME_DISPATCH', groupNo: '8801' }, '8801'],
    ['an order group yet to be made', { orderSource: 'HOME_DISPATCH' }, '大神接单后建立'],
    ['an ended order', { orderSource: 'HOME_DISPATCH', status: 'COMPLETED', groupNo: '8801' }, '订单已结束，订单群已解散'],
    ['an order without a group', { orderSource: 'MARKET' }, undefined],
  ])('shows the group row of %s', (_name, fields, row) => {
    expect(new Map(infoRows(order(fields), false)).get('订单群')).toBe(row)
  })
})

describe('groupButtonText', () => {
  it.each([
    ['a group with its customer service', { orderSource: 'CS_ENTRY', groupChatId: 'g1', csStaffName: '小客服' }, false, '进入订单群（订单客服 · 大神 · 你）'],
    ['a group', { orderSource: 'HOME_DISPATCH', groupChatId: 'g1' }, true, '进入订单群'],
    ['a buyer of an outside order with a provider', { orderSource: 'EXTERNAL_CHANNEL', providerUserId: 'p1' }, false, '加入订单群'],
    ['a provider of an outside order without a group yet', { orderSource: 'EXTERNAL_CHANNEL', providerUserId: 'p1' }, true, ''],
    ['a group order before it has a group', { orderSource: 'HOME_DISPATCH' }, false, ''],
    ['an ended order', { orderSource: 'HOME_DISPATCH', groupChatId: 'g1', status: 'CANCELLED' }, false, ''],
    ['an order without a group', { orderSource: 'MARKET' }, false, ''],
  ])('for %s reads %j', (_name, fields, providerSide, text) => {
    expect(groupButtonText(order(fields), providerSide)).toBe(text)
  })
})

describe('the split section', () => {
  it.each([
    ['shares to the provider side', plan({ slots: [slot(1, 'INVITED')] }), true, true],
    ['an owner who may still split', plan({ canCreate: true }), true, true],
    ['a locked plan without shares', plan(), true, false],
    ['the buyer', plan({ slots: [slot(1, 'INVITED')] }), false, false],
    ['no plan', null, true, false],
  ])('shows for %s: %s', (_name, split, providerSide, shown) => {
    expect(splitShown(order({ split }), providerSide)).toBe(shown)
  })

  it.each([
    ['an owner with two open shares', { split: plan({ slots: [slot(1, 'INVITED'), slot(2, 'ACCEPTED'), slot(3, 'REJECTED')] }) }, '还有 2 份未接受'],
    ['an owner with every share taken', { split: plan({ slots: [slot(1, 'ACCEPTED')] }) }, '全部已接受'],
    ['a member', { viewerRole: 'MEMBER', split: plan({ viewerRole: 'MEMBER', viewerSlotNo: 2 }) }, '我是第 2 份'],
    ['no plan', {}, ''],
  ])('notes %s', (_name, fields, note) => {
    expect(splitNote(order(fields))).toBe(note)
  })

  it.each([
    ['an owner who may split', plan({ canCreate: true }), '拆分订单'],
    ['an owner of an editable plan with shares', plan({ editable: true, slots: [slot(1, 'INVITED')] }), '管理拆分'],
    ['a locked plan', plan({ slots: [slot(1, 'INVITED')] }), ''],
    ['a member', plan({ viewerRole: 'MEMBER', editable: true }), ''],
  ])('offers the editor to %s as %j', (_name, split, entry) => {
    expect(splitEntryText(order({ split }))).toBe(entry)
  })
})

describe('proofCaption', () => {
  const proofs = [
    { kind: 'START', url: 'a', mine: true },
    { kind: 'FINISH', url: 'b', mine: false, uploaderUserId: 'u2' },
    { kind: 'FINISH', url: 'c', mine: false, uploaderUserId: 'u9' },
  ]
  const split = plan({ owner: { userId: 'u1', nickname: '主接单' }, slots: [slot(1, 'ACCEPTED', { userId: 'u2', nickname: '小二' })] })

  it.each([
    [0, '我 · '],
    [1, '小二 · '],
    [2, ''],
  ])('names the uploader of proof %i in a split order as %j', (index, who) => {
    expect(proofCaption(order({ proofs, split }), index)).toBe(`${who}${proofKindLabel(proofs[index].kind)}`)
  })

  it('names no uploader without a split', () => {
    expect(proofCaption(order({ proofs }), 0)).toBe(proofKindLabel('START'))
  })
})

describe('reclaimTime', () => {
  it('shows month-day and a padded time', () => {
    expect(reclaimTime(new Date(2026, 2, 5, 7, 4))).toBe('3-5 07:04')
  })
})
