import { describe, expect, it } from 'vitest'
import { buildBrenvoMiniProgramData, buildBrenvoStickerData, buildBrenvoUserCardData } from './customMessage'
import { isCallSignallingPayload, parseRedPacketSeal, resolveCustomMessageDisplay, resolveRedPacketSealDisplayText } from './customDisplay'

const envelope = (type: string, data: unknown, ver: unknown = 1) => JSON.stringify({ type, ver, data })
const shown = (data: string, extra: Partial<Parameters<typeof resolveCustomMessageDisplay>[0]> = {}) =>
  resolveCustomMessageDisplay({ data, ...extra })

describe('display of custom elements', () => {
  const wallet = (data: object) => envelope('bv_wallet_tip', data)
  it.each([
    ['a user card', buildBrenvoUserCardData({ userId: 'u1', nickname: '阿九' }), '[名片] 阿九'],
    ['a card of version 2 falls to the generic rule', envelope('bv_card', { nickname: '阿九' }, 2), '[名片] 阿九'],
    ['a mini program', buildBrenvoMiniProgramData({ title: '天气', icon: '', description: '', entryType: 'web', url: 'https://w' }), '[小程序] · 天气'],
    ['a red packet', envelope('bv_red_packet', { greeting: '恭喜发财' }), '[红包] 恭喜发财'],
    ['a transfer with a remark', envelope('bv_transfer', { amountCents: 12345, remark: '房费' }), '[转账] 123.45 金豆 · 房费'],
    ['a transfer without a remark', JSON.stringify({ type: 'bv_transfer', amountCents: 5 }), '[转账] 0.05 金豆'],
    ['a claim seen by a third member', wallet({ tipKind: 'red_packet_claimed', ownerNickname: '老板', actorImUserId: 'x' }), '好友 领取了老板的红包'],
    ['a sticker', buildBrenvoStickerData({ source: 'default', assetId: '3' }), '[表情]'],
    ['the group-created marker', 'group_create', '群聊创建成功！'],
    ['a server group-created record', JSON.stringify({ businessID: 'group_create', opUser: '阿九', content: '创建了群聊' }), '阿九创建了群聊'],
    ['an unknown record with a name', JSON.stringify({ name: '某人' }), '[名片] 某人'],
    ['an emoji word', 'my_emoji_1', '[表情]'],
    ['unparsable JSON', '{"broken', '[自定义消息]'],
    ['an unknown envelope version', envelope('bv_other', {}, 5), '[自定义消息]'],
  ])('%s', (_name, data, expected) => {
    expect(shown(data).text).toBe(expected)
  })

  it('names the viewer in wallet tips', () => {
    const tip = (kind: string) => wallet({ tipKind: kind, ownerNickname: '甲', actorNickname: '乙', ownerImUserId: 'a', actorImUserId: 'b' })
    expect(shown(tip('red_packet_claimed'), { loginUserId: 'a' }).text).toBe('乙 领取了你的红包')
    expect(shown(tip('red_packet_claimed'), { loginUserId: 'b' }).text).toBe('你领取了甲的红包')
    expect(shown(tip('transfer_accepted'), { loginUserId: 'b' }).text).toBe('你已收款')
    expect(shown(tip('transfer_rejected'), { loginUserId: 'a' }).text).toBe('乙 已退回')
    expect(shown(tip('other'), { loginUserId: 'a' }).text).toBe('钱包消息')
  })

  it('falls back to the description, then the extension, without web addresses', () => {
    expect(shown('plain', { description: '看 https://x.y/z  这个' }).text).toBe('看 这个')
    expect(shown('plain', { extension: 'ext' }).text).toBe('ext')
  })

  it.each([
    ['a calling-kit invitation', JSON.stringify({ businessID: 1, inviteID: 'i1', actionType: 1, data: JSON.stringify({ businessID: 'av_call', call_type: 2, data: { cmd: 'videoCall' } }) }), ''],
    ['a finished call record', JSON.stringify({ businessID: '1', data: { mediaType: 1 } }), '[语音通话]'],
    ['a one-to-one call ending', JSON.stringify({ actionType: 1, inviteID: 'i', data: JSON.stringify({ businessID: 'av_call', call_end: 35, call_type: 2 }) }), '[视频通话]'],
    ['an audio call hung up early', JSON.stringify({ actionType: 2, data: JSON.stringify({ businessID: 'rtc_call', call_type: 0, data: { cmd: 'audioCall' } }) }), '[语音通话]'],
    ['a call still ringing', JSON.stringify({ actionType: 1, data: JSON.stringify({ businessID: 'av_call', call_type: 1 }) }), ''],
  ])('shows %s as "%s"', (_name, data, expected) => {
    const d = shown(data)
    expect(d.text).toBe(expected)
    expect(d.excludeFromHistory).toBe(expected === '' || d.excludeFromHistory)
  })

  it('decides call signalling on parsed keys, not on words inside our own messages', () => {
    const card = buildBrenvoUserCardData({ userId: 'u', nickname: 'n', bio: 'hangup videocall av_call inviteID' })
    expect(isCallSignallingPayload(card)).toBe(false)
    expect(shown(card).excludeFromHistory).toBe(false)
    expect(isCallSignallingPayload(JSON.stringify({ text: 'I will hangup now' }))).toBe(false)
    expect(isCallSignallingPayload(JSON.stringify({ inviteID: 'x', actionType: 3 }))).toBe(true)
    expect(isCallSignallingPayload('hangup')).toBe(true)
    expect(isCallSignallingPayload('{}', JSON.stringify({ businessID: '1' }))).toBe(true)
  })
})

describe('red-packet seals', () => {
  it.each([
    [{ sealType: 'text', sealText: '大吉' }, { type: 'text', text: '大', avatarUrl: '' }, '大'],
    [{ seal_type: 'avatar', seal_avatar_url: '' }, { type: 'default', text: '福', avatarUrl: '' }, '福'],
    [{ sealType: 'avatar', sealAvatarUrl: 'https://a' }, { type: 'avatar', text: '福', avatarUrl: 'https://a' }, '福'],
    [{ sealType: 'sticker', seal_sticker_json: '{"source":"store","pack_id":1,"asset_id":2}' }, { type: 'sticker', text: '福', avatarUrl: '', sticker: { source: 'store', packId: '1', assetId: '2', url: '', hash: '' } }, '福'],
    [{ sealType: 'sticker', sealSticker: { source: 'nope' } }, { type: 'default', text: '福', avatarUrl: '' }, '福'],
  ])('reads the seal %j', (payload, seal, display) => {
    const parsed = parseRedPacketSeal(payload)
    expect(parsed).toEqual(seal)
    expect(resolveRedPacketSealDisplayText(parsed)).toBe(display)
  })
})
