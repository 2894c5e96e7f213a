import { describe, expect, it } from 'vitest'
import {
  buildBrenvoMiniProgramData,
  buildBrenvoStickerData,
  buildBrenvoUserCardData,
  buildTypingStatusData,
  isTypingStatusCustomData,
  parseBrenvoMiniProgramData,
  parseBrenvoStickerData,
  parseBrenvoUserCardData,
  parseRealtimeSignal,
  userCardElement,
} from './customMessage'

const envelope = (type: string, data: unknown, ver: unknown = 1) => JSON.stringify({ type, ver, data })

describe('sticker payload', () => {
  it('writes 20-digit ids unquoted and reads them back digit for digit', () => {
    const packId = '12345678901234567890'
    const text = buildBrenvoStickerData({ source: 'store', packId, assetId: '98765432109876543210', url: 'https://x/s.png' })
    expect(text).toContain(`"packId":${packId}`)
    expect(text).toContain('"assetId":98765432109876543210')
    const sticker = parseBrenvoStickerData(text)
    expect(sticker).toEqual({ source: 'store', packId, assetId: '98765432109876543210', url: 'https://x/s.png', hash: '' })
    expect(buildBrenvoStickerData({ ...sticker!, source: 'store' })).toBe(text)
  })

  it('keeps non-digit ids quoted and refuses an unknown source', () => {
    const text = buildBrenvoStickerData({ source: 'favorite', localKey: 'k1', assetId: 'a-7' })
    expect(text).toContain('"assetId":"a-7"')
    expect(parseBrenvoStickerData(text)?.localKey).toBe('k1')
    expect(parseBrenvoStickerData(envelope('bv_sticker', { source: 'web', assetId: '1' }))).toBeNull()
  })
})

describe('user card and mini program', () => {
  it.each([
    ['version 1 as text', envelope('bv_card', { userId: 'u1', nickname: '阿九' }, '1'), { userId: 'u1', nickname: '阿九', avatar: '' }],
    ['version 2', envelope('bv_card', { userId: 'u1', nickname: '阿九' }, 2), null],
    ['no id and no name', envelope('bv_card', { avatar: 'a' }), null],
    ['other key spellings', envelope('bv_card', { userID: 'u2', nick: '小二', bio: '  ' }), { userId: 'u2', nickname: '小二', avatar: '' }],
    ['unparsable data', '{"type":"bv_card",', null],
  ])('reads a card with %s', (_name, text, expected) => {
    expect(parseBrenvoUserCardData(text)).toEqual(expected)
  })

  it('writes provider cards with their optional fields and previews them', () => {
    const input = { userId: ' p1 ', nickname: '大神', avatar: '', provider: { imUserId: 'im-p1', rating: 4.9, completedOrderCount: 0 } }
    const card = parseBrenvoUserCardData(buildBrenvoUserCardData(input))
    expect(card).toEqual({ userId: 'p1', nickname: '大神', avatar: '', provider: true, imUserId: 'im-p1', rating: '4.9' })
    expect(userCardElement(input).description).toBe('[大神卡] 大神')
    expect(userCardElement({ userId: '', nickname: '' }).description).toBe('[名片] 名片')
  })

  it.each([
    [{ title: '天气', icon: '', description: '', entryType: 'web' as const, url: 'https://w' }, 'web'],
    [{ title: '游戏', icon: '', description: '', entryType: 'app' as const, appId: 'g1', extra: { ' a ': 'b', c: ' ' } }, 'app'],
  ])('round-trips a mini program', (input, entryType) => {
    const mini = parseBrenvoMiniProgramData(buildBrenvoMiniProgramData(input))
    expect(mini?.entryType).toBe(entryType)
    if ('extra' in input) expect(mini?.extra).toEqual({ a: 'b' })
  })

  it('refuses an app entry without an app id', () => {
    expect(parseBrenvoMiniProgramData(envelope('bv_mini_program', { title: 't', entryType: 'APP' }))).toBeNull()
  })
})

describe('typing and signals', () => {
  it('recognises typing data, also unparsable', () => {
    expect(isTypingStatusCustomData(buildTypingStatusData({ isTyping: true }))).toBe(true)
    expect(isTypingStatusCustomData('user_typing_status{')).toBe(true)
    expect(isTypingStatusCustomData(JSON.stringify({ businessID: 'other', note: 'user_typing_status' }))).toBe(false)
  })

  it('reads only known realtime schemas', () => {
    expect(parseRealtimeSignal(JSON.stringify({ schema: 'velmora.hall.signal.v1', a: 1 }))?.a).toBe(1)
    expect(parseRealtimeSignal(JSON.stringify({ schema: 'other' }))).toBeNull()
    expect(parseRealtimeSignal('{"schema": broken')).toBeNull()
  })
})
