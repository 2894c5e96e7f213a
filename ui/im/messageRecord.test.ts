import { describe, expect, it, vi } from 'vitest'
import { buildBrenvoUserCardData, buildTypingStatusData } from './customMessage'
import { HISTORY_LIST_OPTIONS, EVENT_LIST_OPTIONS, normalizeChatMessage, normalizeChatMessages } from './messageRecord'
import { fnv1a } from './messageId'

const ctx = { loginUserId: 'me' }
const text = (extra: object = {}) => ({ ID: 'm1', type: 'TIMTextElem', payload: { text: '你好' }, conversationID: 'C2Cbob', from: 'bob', to: 'me', time: 1700000000, ...extra })

describe('ChatMessage from every SDK shape', () => {
  it.each([
    ['a live event message', text(), { text: '你好', conversationID: 'C2Cbob', from: 'bob', userID: 'bob', flow: 'in', timestampMs: 1700000000000 }],
    ['an own history message', text({ from: 'me', to: 'bob', flow: 'out' }), { isSelf: true, userID: 'bob', flow: 'out' }],
    [
      'a stored last message with an elements list',
      { msgID: 'x1', conversationID: 'GROUPg1', fromAccount: 'bob', elements: [{ type: 'TIMTextElem', content: { text: '在吗' } }], time: 1 },
      { messageID: 'x1', text: '在吗', kind: 'group', from: 'bob' },
    ],
    [
      'a server-format record',
      { id: 's1', groupID: 'g2', from: 'bob', messageBody: [{ type: 'TIMTextElem', payload: { text: '服务端' } }] },
      { messageID: 's1', conversationID: 'GROUPg2', text: '服务端', kind: 'group' },
    ],
    [
      'a merged-forward entry without conversation id',
      { ID: 'f1', from: 'bob', to: 'me', messageBody: [{ type: 'TIMImageElem', payload: { imageInfoArray: [{ type: 1, url: 'https://big' }, { type: 3, url: 'https://small', width: 40, height: 30 }] } }] },
      { conversationID: 'C2Cbob', text: '[图片]', imageUrl: 'https://small', imagePreviewUrl: 'https://big', imageWidth: 40 },
    ],
    [
      'a location with a two-line description',
      text({ type: 'TIMLocationElem', payload: { description: '\n上海站\n北广场', latitude: 0, longitude: 121.4 } }),
      { previewText: '[位置] 上海站', locationLatitude: 0, locationLongitude: 121.4 },
    ],
    ['a message still uploading', text({ status: 'unSend', type: 'TIMFileElem', payload: { fileName: 'a.pdf', fileSize: 9 } }), { previewText: '发送中… [文件]', fileName: 'a.pdf', fileSize: 9 }],
    ['a text with a web address', text({ payload: { text: '看 https://example.com/x 这个' } }), { previewText: '看 这个', text: '看 https://example.com/x 这个' }],
    ['an unknown element type', text({ type: 'TIMFancyElem', payload: {} }), { previewText: '[消息]' }],
    ['a message with an empty text', text({ payload: { text: '' } }), { previewText: '[暂无消息]' }],
    ['a huge text', text({ payload: { text: 'a'.repeat(200_000) } }), { text: 'a'.repeat(200_000) }],
    [
      'a video with local facts',
      text({ type: 'TIMVideoFileElem', payload: {}, localCustomData: JSON.stringify({ bvVideoMessageMeta: { name: 'v.mp4', size: 99, duration: 7, url: 'blob:v' } }) }),
      { fileName: 'v.mp4', fileSize: 99, videoSecond: 7, videoUrl: 'blob:v' },
    ],
  ])('reads %s', (_name, raw, expected) => {
    expect(normalizeChatMessage(raw, ctx)).toMatchObject(expected)
  })

  it.each([
    ['a number', 42],
    ['a message without any conversation', { ID: 'x', type: 'TIMTextElem', payload: { text: 'x' } }],
    ['a calling-kit invitation', text({ type: 'TIMCustomElem', payload: { data: JSON.stringify({ businessID: 1, inviteID: 'i', actionType: 1, data: JSON.stringify({ businessID: 'av_call' }) }) } })],
    ['a group-created tip', text({ conversationID: 'GROUPg', type: 'TIMGroupTipElem', payload: {}, messageForShow: '阿九创建群组' })],
  ])('drops %s', (_name, raw) => {
    expect(normalizeChatMessage(raw, ctx)).toBeNull()
  })

  it('never throws on broken custom data and huge ids', () => {
    const raw = text({ ID: '9'.repeat(10_000), type: 'TIMCustomElem', payload: { data: '{"type":"bv_card","ver":' } })
    expect(normalizeChatMessage(raw, ctx)).toMatchObject({ messageID: '9'.repeat(10_000), text: '[自定义消息]' })
  })
})

describe('flags and custom data keys', () => {
  it.each([
    ['isRevoked', { isRevoked: true }, 'isRevoked', true],
    ['the cloud revoke flag', { cloudCustomData: '{"isRevoke":true}' }, 'isRevoked', true],
    ['a place message', { isPlaceMessage: 2 }, 'isRevoked', true],
    ['the flag bits', { msgFlagBits: 8 }, 'isRevoked', true],
    ['an edit', { cloudCustomData: '{"messageEdited":{"edited":true,"editTime":1}}' }, 'isEdited', true],
    ['an edit as boolean', { cloudCustomData: '{"messageEdited":true}' }, 'isEdited', true],
    ['a silent delete', { cloudCustomData: '{"brenvoSilentDelete":true}' }, 'isSilentDeleted', true],
    ['a silent delete by action', { cloudCustomData: '{"brenvoAction":"brenvo_silent_delete"}' }, 'isSilentDeleted', true],
    ['a silent delete in unreadable data', { cloudCustomData: '{"brenvoSilentDelete":true,' }, 'isSilentDeleted', true],
    ['a translation', { localCustomData: '{"translatedText":"hello"}' }, 'translatedText', 'hello'],
  ])('reads %s', (_name, extra, field, value) => {
    expect(normalizeChatMessage(text(extra), ctx)?.[field as 'isRevoked']).toBe(value)
  })

  it('reads revoke notes by side and by administrator', () => {
    expect(normalizeChatMessage(text({ isRevoked: true }), ctx)?.previewText).toBe('对方撤回了一条消息')
    const group = { conversationID: 'GROUPg', isRevoked: true, from: 'me', cloudCustomData: '{"isRevoke":true,"revokeByAdmin":true}' }
    expect(normalizeChatMessage(text(group), ctx)?.text).toBe('管理员撤回了一条消息')
    expect(normalizeChatMessage(text({ conversationID: 'GROUPg', isRevoked: true, nick: '阿九' }), ctx)?.text).toBe('阿九撤回了一条消息')
  })

  it('reads a stand-alone revoke record', () => {
    const raw = { conversationID: 'C2Cbob', from: 'bob', sequence: 12, revoker: 'bob', revokeReason: '' }
    expect(normalizeChatMessage(raw, ctx)).toMatchObject({ isRevoked: true, text: '对方撤回了一条消息', messageID: 'C2Cbob:seq:12' })
  })
})

describe('stable message ids', () => {
  const bare = { conversationID: 'C2Cbob', from: 'bob' }
  it.each([
    ['its own id', { ...bare, ID: 'abc', type: 'TIMTextElem' }, 'abc'],
    ['the sequence', { ...bare, type: 'TIMTextElem', sequence: 7 }, 'C2Cbob:seq:7'],
    ['the client sequence', { ...bare, type: 'TIMTextElem', clientSequence: 3 }, 'C2Cbob:client-seq:3'],
    ['random and time', { ...bare, type: 'TIMGroupTipElem', payload: { operationType: 6 }, random: 5, time: 9 }, 'C2Cbob:TIMGroupTipElem:6:random:5:time:9'],
    [
      'a call signal',
      { ...bare, type: 'TIMCustomElem', payload: { data: JSON.stringify({ inviteID: 'inv1', actionType: 2, groupID: '', data: JSON.stringify({ businessID: 'av_call', call_type: 1, data: { cmd: 'hangup' } }) }) } },
      'C2Cbob:custom-signal:inv1:action:2:cmd:hangup:sender:bob',
    ],
  ])('comes from %s', (_name, raw, expected) => {
    expect(normalizeChatMessages([raw], ctx, EVENT_LIST_OPTIONS)[0]?.messageID).toBe(expected)
  })

  // Ids already stored with messages and conversations must stay what they were: the expected values
  // were taken once from the normaliser before its field readers were reworked for speed. Records of
  // SDK classes read inherited getters; records without a prototype are plain records too.
  class SdkMessage {
    constructor(fields: object) {
      Object.assign(this, fields)
    }
    get from() {
      return 'carol'
    }
  }
  const withoutPrototype = (fields: object) => Object.assign(Object.create(null) as object, fields)
  it.each([
    ['a text', { ...bare, type: 'TIMTextElem', payload: { text: '同一条' } }, 'C2Cbob:TIMTextElem:fp-b44f0fb5'],
    [
      'nested payload keys in any order',
      { conversationID: 'GROUPg1', from: 'bob', type: 'TIMFaceElem', payload: { z: [1, { b: 2, a: '1' }], a: { y: null, x: true } } },
      'GROUPg1:TIMFaceElem:fp-4376a1cc',
    ],
    ['a stored last message', { groupID: 'g1', fromAccount: 'bob', elements: [{ type: 'TIMTextElem', content: { text: '存储' } }] }, 'GROUPg1:TIMTextElem:fp-5d5a759b'],
    [
      'a server-format record',
      { to: 'me', from: 'bob', messageBody: [{ type: 'TIMFileElem', payload: { fileName: 'a.pdf', fileSize: 1024 } }] },
      'C2Cbob:TIMFileElem:fp-367bc616',
    ],
    ['an own message without a peer id', { to: 'dave', from: 'me', type: 'TIMTextElem', payload: { text: 'hi' } }, 'C2Cdave:TIMTextElem:fp-aa6441d8'],
    ['a raw custom text', { ...bare, type: 'TIMCustomElem', payload: { data: 'plain words', description: 'x' } }, 'C2Cbob:custom-raw:bob:hb452e78a'],
    [
      'a custom signal of a group',
      { conversationID: 'GROUPg2', from: 'bob', type: 'TIMCustomElem', payload: { data: JSON.stringify({ groupID: 'g2', note: 1 }) } },
      'GROUPg2:custom-signal:no-invite:group:g2:sender:bob',
    ],
    ['a sender read through a getter', new SdkMessage({ conversationID: 'C2Ccarol', type: 'TIMTextElem', payload: { text: 'x' } }), 'C2Ccarol:TIMTextElem:fp-b2991d27'],
    [
      'a record without a prototype',
      withoutPrototype({ ...bare, type: 'TIMTextElem', payload: withoutPrototype({ text: 'y' }) }),
      'C2Cbob:TIMTextElem:fp-dad419fd',
    ],
  ])('keeps the fingerprint id of %s', (_name, raw, expected) => {
    expect(normalizeChatMessage(raw, ctx)?.messageID).toBe(expected)
  })

  it('uses FNV-1a for raw custom texts, one id per text and sender', () => {
    expect(fnv1a('')).toBe('811c9dc5')
    expect(fnv1a('a')).toBe('e40c292c')
    const custom = (data: string, from = 'bob') => normalizeChatMessage({ ...bare, from, type: 'TIMCustomElem', payload: { data, description: 'x' } }, ctx)!.messageID
    expect(custom('one')).toBe(`C2Cbob:custom-raw:bob:h${fnv1a('one')}`)
    expect(custom('one')).toBe(custom('one'))
    expect(custom('one')).not.toBe(custom('two'))
  })

  it('gives a message without any identifying field the same id at any time', () => {
    const raw = { ...bare, type: 'TIMTextElem', payload: { text: '同一条' } }
    vi.useFakeTimers()
    try {
      vi.setSystemTime(1_000)
      const fromEvent = normalizeChatMessages([raw], ctx, EVENT_LIST_OPTIONS)[0].messageID
      vi.setSystemTime(9_999_999)
      const fromHistory = normalizeChatMessages([structuredClone(raw)], ctx, HISTORY_LIST_OPTIONS)[0].messageID
      expect(fromHistory).toBe(fromEvent)
    } finally {
      vi.useRealTimers()
    }
  })
})

describe('lists', () => {
  const batch = [
    text({ ID: 'a' }),
    text({ ID: 'b', type: 'TIMCustomElem', payload: { data: buildTypingStatusData({ isTyping: true }) } }),
    text({ ID: 'c', cloudCustomData: '{"brenvoSilentDelete":true}' }),
    text({ ID: 'd', type: 'TIMCustomElem', payload: { data: buildBrenvoUserCardData({ userId: 'u', nickname: 'n', bio: 'hangup' }) } }),
  ]
  it('keeps typing signals and silent deletes in events only', () => {
    expect(normalizeChatMessages(batch, ctx, EVENT_LIST_OPTIONS).map((m) => m.messageID)).toEqual(['a', 'b', 'c', 'd'])
    expect(normalizeChatMessages(batch, ctx, HISTORY_LIST_OPTIONS).map((m) => m.messageID)).toEqual(['a', 'd'])
  })
})
