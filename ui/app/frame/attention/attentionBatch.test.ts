import { describe, expect, it } from 'vitest'
import type { ChatMessage } from '@/im'
import { badgeTotal, buildAttentionBatch, type AttentionBatchInput, type AttentionRow } from './attentionBatch'

function msg(fields: Partial<ChatMessage>): ChatMessage {
  return {
    messageID: Math.random().toString(36),
    conversationID: 'C2Cpeer',
    kind: 'c2c',
    isSelf: false,
    from: 'peer',
    type: 'TIMTextElem',
    previewText: '你好',
    customData: '',
    nick: '',
    nameCard: '',
    avatar: '',
    isSilentDeleted: false,
    isTypingSignal: false,
    groupID: '',
    ...fields,
  } as ChatMessage
}

const RED_PACKET = JSON.stringify({ type: 'bv_red_packet', data: { greeting: '恭喜发财' } })
const TRANSFER = JSON.stringify({ type: 'bv_transfer', data: { amountCents: 1250 } })
const WALLET_TIP = JSON.stringify({ type: 'bv_wallet_tip', data: { tipKind: 'transfer_accepted', actorNickname: '阿杰', actorImUserId: 'peer' } })
const GIFT = JSON.stringify({ type: 'bv_gift', ver: 1, data: { giftNo: 'G1', giftName: '火箭', quantity: 1 } })

function rows(...list: Partial<AttentionRow>[]): Map<string, AttentionRow> {
  return new Map(list.map((row) => [row.id as string, { kind: 'c2c', title: '', avatar: '', unread: 1, muted: false, ...row } as AttentionRow]))
}

function input(batch: ChatMessage[], extra: Partial<AttentionBatchInput> = {}): AttentionBatchInput {
  return {
    batch,
    rows: rows({ id: 'C2Cpeer', title: '演示用户二', unread: 3 }),
    selfId: 'me',
    openShownId: '',
    platformPaneShown: false,
    now: 10_000,
    muteSuppressedUntil: 0,
    systemAttentionUsable: true,
    platformUnread: 0,
    isNoticeSender: (id) => id === 'business_notice',
    ...extra,
  }
}

describe('messages that never alert', () => {
  it.each([
    ['own', msg({ isSelf: true })],
    ['own by sender id', msg({ from: 'me' })],
    ['silently deleted', msg({ isSilentDeleted: true })],
    ['typing', msg({ isTypingSignal: true })],
    ['group tip', msg({ type: 'TIMGroupTipElem', conversationID: 'GROUPg', kind: 'group' })],
    ['group notice', msg({ type: 'TIMGroupSystemNoticeElem', conversationID: 'GROUPg', kind: 'group' })],
    ['without a conversation', msg({ conversationID: '' })],
  ])('%s', (_name, message) => {
    expect(buildAttentionBatch(input([message]))).toMatchObject({ items: [], playSound: false })
    expect(buildAttentionBatch(input([message], { systemAttentionUsable: false }))).toMatchObject({ items: [], playSound: false })
  })

  it('the conversation shown in front alerts only when system attention is usable', () => {
    expect(buildAttentionBatch(input([msg({})], { openShownId: 'C2Cpeer', systemAttentionUsable: false }))).toMatchObject({ items: [], playSound: false })
    expect(buildAttentionBatch(input([msg({})], { openShownId: 'C2Cpeer' })).items).toHaveLength(1)
  })
})

describe('muted conversations', () => {
  const muted = rows({ id: 'C2Cpeer', title: '演示用户二', unread: 2, muted: true })
  it.each([
    ['text', '', 'TIMTextElem', false],
    ['red packet', RED_PACKET, 'TIMCustomElem', true],
    ['transfer', TRANSFER, 'TIMCustomElem', true],
    ['wallet tip', WALLET_TIP, 'TIMCustomElem', true],
    ['gift', GIFT, 'TIMCustomElem', true],
  ])('%s alerts: %s', (_name, customData, type, alerts) => {
    const result = buildAttentionBatch(input([msg({ type, customData })], { rows: muted }))
    expect(result.items.length > 0).toBe(alerts)
  })

  it('nothing at all inside the hold-back window, even a red packet', () => {
    const result = buildAttentionBatch(input([msg({ type: 'TIMCustomElem', customData: RED_PACKET })], { muteSuppressedUntil: 11_800, systemAttentionUsable: false }))
    expect(result).toMatchObject({ items: [], playSound: false })
  })

  it('the red packet body is the wallet text', () => {
    expect(buildAttentionBatch(input([msg({ type: 'TIMCustomElem', customData: RED_PACKET })])).items[0].body).toBe('[红包] 恭喜发财')
  })
})

describe('items', () => {
  it('one item per conversation with the row\'s unread', () => {
    const result = buildAttentionBatch(input([msg({ previewText: 'a' }), msg({ previewText: 'b' }), msg({ previewText: 'c' })]))
    expect(result.items).toEqual([
      { conversationId: 'C2Cpeer', title: '演示用户二', body: 'a', avatar: '', unread: 3, timestamp: 10_000, kind: 'message', targetType: 'conversation', targetValue: 'C2Cpeer' },
    ])
  })

  it('a group message reads "<sender>：<text>" and an unknown group is named by its id', () => {
    const result = buildAttentionBatch(input([msg({ conversationID: 'GROUPg1', kind: 'group', groupID: 'g1', nick: '小鹿', previewText: '上号' })], { rows: new Map() }))
    expect(result.items[0]).toMatchObject({ title: 'g1', body: '小鹿：上号', unread: 1 })
  })

  it('a one-to-one message without a row is named by the sender and keeps only a picture avatar', () => {
    const result = buildAttentionBatch(input([msg({ conversationID: 'C2Cx', nick: '阿杰', avatar: 'A', previewText: '' })], { rows: new Map() }))
    expect(result.items[0]).toMatchObject({ title: '阿杰', body: '你收到一条新消息', avatar: '' })
  })

  it('without system attention the sound decides once', () => {
    expect(buildAttentionBatch(input([msg({}), msg({ conversationID: 'C2Cq' })], { systemAttentionUsable: false })).playSound).toBe(true)
  })
})

describe('business notices', () => {
  const notice = (data: unknown) => msg({ from: 'business_notice', conversationID: 'C2Cbusiness_notice', type: 'TIMCustomElem', customData: typeof data === 'string' ? data : JSON.stringify(data) })

  it.each([
    [{ schema: 'velmora.biz.notice.v1', title: '订单已接单', content: '请留意' }, '订单已接单：请留意', 'platform'],
    [{ title: '', content: '' }, '你收到一条平台通知', 'platform'],
    ['{not json', '你收到一条平台通知', 'platform'],
    [{ title: '新单', targetType: 'PROVIDER_ORDER_HALL' }, '新单', 'provider-hall'],
  ])('%j gives the notice item %s', (data, body, targetValue) => {
    const result = buildAttentionBatch(input([notice(data), msg({})], { platformUnread: 4 }))
    expect(result.items.map((item) => item.targetType)).toEqual(['platform-notice', 'conversation'])
    expect(result.items[0]).toMatchObject({ title: 'Orvane通知', body, unread: 4, targetValue })
    expect(result.notices).toHaveLength(1)
  })

  it('a notice by its schema from any sender counts; the pane in front gives no item but still reports it', () => {
    const bySchema = msg({ from: 'someone', type: 'TIMCustomElem', customData: JSON.stringify({ schema: 'velmora.biz.notice.v1', bizType: 'ORDER_REVIEW_GIFT' }) })
    const result = buildAttentionBatch(input([bySchema], { platformPaneShown: true }))
    expect(result).toMatchObject({ items: [], reviewGift: true })
    expect(result.notices).toHaveLength(1)
  })
})

describe('badge totals', () => {
  it.each([
    [0, 3, 2, 5],
    [7.9, -1, Number.NaN, 7],
  ])('%s + %s + %s = %s', (chat, platform, community, total) => {
    expect(badgeTotal(chat, platform, community)).toBe(total)
  })
})
