import { describe, expect, it } from 'vitest'
import type { ChatMessage } from '@/im'
import { detectLinks, formatDurationClock, formatFileSize, localLinkCard, messageDisplayKind, richTextSegments, walletMessagePreview, wholeTextUrl } from './messageModel'
import { cardTitleText, deliveryState } from './bubbles/bubbleRules'

const msg = (fields: Partial<ChatMessage>): ChatMessage => ({ messageID: 'm', type: 'TIMTextElem', text: '', ...fields }) as ChatMessage
const notice = JSON.stringify({ type: 'bv_group_notice', ver: 1, data: { text: '群公告更新' } })
const quote = JSON.stringify({ type: 'bv_order_quote', ver: 1, data: { quoteId: 'q1', title: '红包' } })

describe('messageDisplayKind', () => {
  it.each([
    ['revoked image', msg({ type: 'TIMImageElem', imageUrl: 'https://a.example/x.png', isRevoked: true }), 'system'],
    ['image without URL', msg({ type: 'TIMImageElem', imageUrl: '' }), 'text'],
    ['image with URL', msg({ type: 'TIMImageElem', imageUrl: 'https://a.example/x.png' }), 'image'],
    ['snapshot-only video', msg({ type: 'TIMVideoFileElem', videoSnapshotUrl: 'https://a.example/s.jpg' }), 'video'],
    ['sticker that is a group notice', msg({ type: 'TIMCustomElem', stickerUrl: 'https://a.example/s.png', customData: notice }), 'system'],
    ['call record', msg({ type: 'TIMCustomElem', text: '[视频通话]' }), 'text'],
    ['call record with a duration', msg({ type: 'TIMCustomElem', text: '[视频通话] 00:12' }), 'custom-fallback'],
    ['quote card titled 红包', msg({ type: 'TIMCustomElem', customData: quote }), 'business-card'],
    ['group tip', msg({ type: 'TIMGroupTipElem' }), 'system'],
    ['unknown custom data', msg({ type: 'TIMCustomElem', customData: '{oops' }), 'custom-fallback'],
    ['unknown element type', msg({ type: 'TIMWhateverElem', text: 'x' }), 'text'],
  ])('%s', (_name, message, kind) => {
    expect(messageDisplayKind(message)).toBe(kind)
  })
})

describe('detectLinks', () => {
  it('finds the URL and the phone number but not the date', () => {
    const links = detectLinks('见 https://example.com/a。电话 +86 138-0013-8000，日期 2024-05-01')
    expect(links.map((link) => link.href)).toEqual(['https://example.com/a', 'tel:+8613800138000'])
  })

  it.each([
    ['javascript:alert(1)', []],
    ['www.a.b', []],
    ['http://127.0.0.1/x', []],
    ['http://localhost/x', []],
    ['example.com', []],
    ['www.example.com', ['https://www.example.com']],
    ['1234567', []],
    ['12345678', ['tel:12345678']],
    ['看 https://example.com/q?!', ['https://example.com/q']],
    ['（https://example.com/p）', ['https://example.com/p']],
    ['mail a@example.com.', ['mailto:a@example.com']],
  ])('%s', (text, hrefs) => {
    expect(detectLinks(text).map((link) => link.href)).toEqual(hrefs)
  })

  it('keeps HTML as text segments', () => {
    const segments = richTextSegments('<img src=x onerror=alert(1)> https://example.com', '')
    expect(segments[0]).toEqual({ type: 'text', text: '<img src=x onerror=alert(1)> ', highlighted: false })
    expect(segments[1].href).toBe('https://example.com')
  })

  it('reads a 100,000-character text of short number runs as no links', () => {
    expect(detectLinks('a 1 '.repeat(25_000))).toEqual([])
  })

  it('answers the whole-text URL only for a lone link', () => {
    expect(wholeTextUrl(' https://example.com/x ')).toBe('https://example.com/x')
    expect(wholeTextUrl('see https://example.com/x')).toBeNull()
  })
})

describe('link cards and formats', () => {
  it('builds the local card without any favicon service by default', () => {
    expect(localLinkCard('https://www.example.com/a%20b?q=1')).toEqual({ href: 'https://www.example.com/a%20b?q=1', host: 'example.com', title: 'example.com', description: '/a b?q=1', favicon: '' })
  })

  it.each([
    ['x'.repeat(72), 'x'.repeat(72)],
    ['x'.repeat(73), `${'x'.repeat(71)}…`],
  ])('card title of %#', (title, shown) => {
    expect(cardTitleText(title)).toBe(shown)
  })

  it.each([
    [1536, '1.5 KB'],
    [10240, '10 KB'],
    [0, ''],
    [500, '500 B'],
  ])('file size %d', (bytes, text) => expect(formatFileSize(bytes)).toBe(text))

  it('formats durations past an hour in minutes', () => expect(formatDurationClock(3725)).toBe('62:05'))

  it.each([
    [{ isSelf: false }, 'c2c', true, 'none'],
    [{ isSelf: true, status: 'unSend' }, 'c2c', true, 'sending'],
    [{ isSelf: true, status: 'fail' }, 'c2c', true, 'failed'],
    [{ isSelf: true, status: 'success', isPeerRead: true }, 'c2c', true, 'read'],
    [{ isSelf: true, status: 'success' }, 'c2c', true, 'delivered'],
    [{ isSelf: true, status: 'success', isPeerRead: true }, 'group', true, 'none'],
    [{ isSelf: true, status: 'success' }, 'c2c', false, 'none'],
  ] as const)('delivery %#', (message, kind, show, state) => {
    expect(deliveryState(message, kind, show)).toBe(state)
  })
})

describe('wallet messages', () => {
  const custom = (type: string, data: Record<string, unknown>) => msg({ type: 'TIMCustomElem', customData: JSON.stringify({ type, data }) })
  it.each([
    [custom('bv_red_packet', { greeting: ' 新年快乐 ' }), 'me', '[红包] 新年快乐'],
    [custom('bv_transfer', { amountCents: 1234.9, remark: '车费' }), 'me', '[转账] 12.34 金豆 · 车费'],
    [custom('bv_transfer', { amountCents: 'x' }), 'me', '[转账] 0.00 金豆'],
    [custom('bv_wallet_tip', { tipKind: 'red_packet_claimed', ownerImUserId: 'me', actorImUserId: 'a', actorNickname: '阿杰' }), 'me', '阿杰 领取了你的红包'],
    [custom('bv_wallet_tip', { tipKind: 'red_packet_claimed' }), 'me', '好友 领取了好友的红包'],
    [custom('bv_wallet_tip', { tipKind: 'red_packet_claimed' }), '', '好友 领取了好友的红包'],
    [custom('bv_wallet_tip', { tipKind: 'transfer_accepted', actorImUserId: 'me' }), 'me', '你已收款'],
    [custom('bv_other', {}), 'me', ''],
  ])('preview %#', (message, viewer, line) => {
    expect(walletMessagePreview(message, viewer)).toBe(line)
  })
})
