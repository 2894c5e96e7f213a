import { describe, expect, it } from 'vitest'
import {
  businessCardSummary,
  businessPreviewText,
  orderProgressStatusLabel,
  orderProgressStep,
  orderProgressTone,
  parseBrenvoBusinessCard,
  parseGroupNotice,
  shortOrderNo,
} from './businessCard'

const env = (type: string, data: unknown, ver: unknown = 1) => JSON.stringify({ type, ver, data })

describe('parseBrenvoBusinessCard', () => {
  it.each([
    ['version as text', env('bv_gift', { giftName: '星光' }, '1'), { kind: 'gift', giftName: '星光' }],
    ['upper-case type', env('BV_GIFT', { giftName: '星光' }), { kind: 'gift' }],
    ['data as JSON text', env('bv_order_progress', JSON.stringify({ orderId: 'o1', title: '已接单', at: '1700000000000' })), { kind: 'order-progress', atMs: 1700000000000 }],
    ['gift quantity 0', env('bv_gift', { giftName: 'a', quantity: 0 }), { quantity: 1 }],
    ['gift quantity negative', env('bv_gift', { giftName: 'a', quantity: -4 }), { quantity: 1 }],
    ['gift quantity junk', env('bv_gift', { giftName: 'a', quantity: 'lots' }), { quantity: 1 }],
    ['gift quantity 3', env('bv_gift', { giftName: 'a', quantity: '3' }), { quantity: 3 }],
    ['gift with only a number', env('bv_gift', { giftNo: 'G1' }), { giftName: '礼物', giftNo: 'G1' }],
    ['gift art from oss ids', env('bv_gift', { giftName: 'a', pngOssId: 'https://x/a.png', svgaOssId: 'https://x/a.svga' }), { pngUrl: 'https://x/a.png', svgaUrl: 'https://x/a.svga' }],
    ['quote without kind', env('bv_order_quote', { quoteId: 'q', title: 't' }), { quoteKind: 'CUSTOM' }],
    ['quote lower-case package', env('bv_order_quote', { quoteId: 'q', title: 't', quoteKind: 'package' }), { quoteKind: 'PACKAGE' }],
    ['provider card "1"', env('bv_card', { provider: '1', userId: 'u9' }), { kind: 'provider-card', displayName: 'u9' }],
    ['provider card "true"', env('bv_card', { provider: 'true', userId: 'u9', nickname: '阿九' }), { displayName: '阿九' }],
    ['split with empty invitedAt', env('bv_order_split', { orderId: 'o', percent: '30', invitedAt: '' }), { invitedAt: null }],
    ['split with a number', env('bv_order_split', { orderId: 'o', percent: '30', invitedAt: 1700 }), { invitedAt: 1700 }],
  ])('%s', (_name, text, expected) => {
    expect(parseBrenvoBusinessCard(text)).toMatchObject(expected)
  })

  it.each([
    ['version 2', env('bv_gift', { giftName: 'a' }, 2)],
    ['no version', JSON.stringify({ type: 'bv_gift', data: { giftName: 'a' } })],
    ['broken JSON', '{"type":"bv_gift",'],
    ['an array', '[1,2]'],
    ['not JSON', 'hello'],
    ['unknown type', env('bv_other', { title: 'x' })],
    ['progress without title', env('bv_order_progress', { orderId: 'o' })],
    ['progress without order', env('bv_order_progress', { title: 't' })],
    ['quote without id', env('bv_order_quote', { title: 't' })],
    ['split without percent', env('bv_order_split', { orderId: 'o' })],
    ['moment without id', env('bv_moment', { content: 'hi' })],
    ['gift without name or number', env('bv_gift', { quantity: 2 })],
    ['user card without provider', env('bv_card', { userId: 'u' })],
    ['user card provider "0"', env('bv_card', { userId: 'u', provider: '0' })],
    ['data text that is no object', env('bv_gift', 'nope')],
    ['not a string', null],
  ])('%s gives no card', (_name, text) => {
    expect(parseBrenvoBusinessCard(text)).toBeNull()
  })

  it('keeps HTML in titles as plain text', () => {
    const card = parseBrenvoBusinessCard(env('bv_order_progress', { orderId: 'o', title: '<img src=x onerror=alert(1)>' }))
    expect(card && businessCardSummary(card)).toBe('[订单进度] <img src=x onerror=alert(1)>')
  })
})

describe('businessCardSummary', () => {
  const summary = (text: string) => {
    const card = parseBrenvoBusinessCard(text)
    if (!card) throw new Error('no card')
    return businessCardSummary(card)
  }
  it.each([
    [env('bv_order_progress', { orderId: 'o', title: '大神已接单', content: '请进群' }), '[订单进度] 大神已接单 · 请进群'],
    [env('bv_order_progress', { orderId: 'o', title: '大神已接单' }), '[订单进度] 大神已接单'],
    [env('bv_order_quote', { quoteId: 'q', title: '上分', amount: '88.00' }), '[自定义订单] 上分 · ¥88.00'],
    [env('bv_order_quote', { quoteId: 'q', title: '上分', quoteKind: 'package' }), '[套餐] 上分'],
    [env('bv_order_split', { orderId: 'o', percent: '30' }), '[订单分份] 邀请你分得 30%'],
    [env('bv_moment', { momentId: 'm', authorName: '阿九', content: '一二三四五六七八九十一二三四五六七八九十一二三四五六' }), '[社区动态] 阿九：一二三四五六七八九十一二三四五六七八九十一二三四…'],
    [env('bv_moment', { momentId: 'm', content: '😀'.repeat(24) }), `[社区动态] ${'😀'.repeat(24)}`],
    [env('bv_moment', { momentId: 'm', authorName: '阿九' }), '[社区动态] 阿九'],
    [env('bv_moment', { momentId: 'm' }), '[社区动态]'],
    [env('bv_gift', { giftName: '星光' }), '[礼物] 星光'],
    [env('bv_card', { provider: true, userId: 'u', nickname: '阿九' }), '[大神卡] 阿九'],
  ])('%s', (text, expected) => {
    expect(summary(text)).toBe(expected)
  })

  it('reads group notices before cards in previews', () => {
    expect(businessPreviewText(env('bv_group_notice', { text: '群已解散', event: 'GROUP_DISMISSED' }))).toBe('群已解散')
    expect(parseGroupNotice(env('bv_group_notice', { text: '  ' }))).toBeNull()
    expect(parseGroupNotice(env('bv_group_notice', JSON.stringify({ text: 'a', event: 'E' })))).toEqual({ text: 'a', event: 'E' })
    expect(businessPreviewText('plain')).toBeNull()
  })
})

describe('order-card labels', () => {
  it.each([
    ['ACCEPTED', '已接单', 0, 'active'],
    ['IN_SERVICE', '服务中', 1, 'active'],
    ['SUBMITTED', '待确认', 2, 'active'],
    ['REVIEW', '待评价', 3, 'success'],
    ['COMPLETED', '已完成', 3, 'success'],
    ['DISPUTE', '纠纷中', null, 'danger'],
    ['CANCELLED', '已取消', null, 'closed'],
    ['REFUNDED', '已退款', null, 'closed'],
    ['PENDING_DISPATCH', '待分配', null, 'active'],
    ['HALL_OPEN', '大厅待抢', null, 'active'],
    ['WHATEVER', '', null, 'active'],
    ['toString', '', null, 'active'],
  ])('%s', (status, label, step, tone) => {
    expect(orderProgressStatusLabel(status)).toBe(label)
    expect(orderProgressStep(status)).toBe(step)
    expect(orderProgressTone(status)).toBe(tone)
  })

  it.each([
    ['SO20240101000123', '000123'],
    ['123456', '123456'],
    ['', ''],
  ])('shortOrderNo(%s)', (value, expected) => expect(shortOrderNo(value)).toBe(expected))
})
