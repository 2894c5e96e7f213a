import { describe, expect, it, vi } from 'vitest'
import type { ChatMessage } from '@/im'
import {
  buildReplyCloudCustomData,
  classifyAbstractText,
  createReplyResolver,
  isWeakReplyAbstract,
  parseReplyReference,
  replySenderName,
  type ReplyLookupOps,
} from './replyReference'

const text = (over: Partial<ChatMessage> = {}) => ({ messageID: 'm1', type: 'TIMTextElem', text: 'hello', timestampMs: 1_700_000_000_999, ...over }) as ChatMessage
const replying = (cloudCustomData: string, over: Partial<ChatMessage> = {}) => ({ messageID: 'r1', conversationID: 'C2Cbob', type: 'TIMTextElem', cloudCustomData, ...over }) as ChatMessage

describe('writing and reading a reply', () => {
  it('round-trips a text quote with version 1 and only messageReply', () => {
    const data = buildReplyCloudCustomData(text({ text: 'line one\nline two', nick: 'Bob' }), { peerName: '' })
    const parsed = JSON.parse(data)
    expect(Object.keys(parsed)).toEqual(['messageReply'])
    expect(parsed.messageReply).toMatchObject({ messageID: 'm1', messageSender: 'Bob', messageType: 1, version: 1 })
    expect(JSON.parse(parsed.messageReply.messageAbstract)).toEqual({ summary: 'line one', elemType: 1, timestamp: 1_700_000_000 })
    expect(parseReplyReference(replying(data))).toEqual({ messageId: 'm1', sender: 'Bob', abstract: 'line one', abstractText: 'line one', kind: 'text', timestamp: 1_700_000_000 })
  })

  it('cuts a long first line to 120 characters', () => {
    const data = buildReplyCloudCustomData(text({ text: 'x'.repeat(200) }))
    expect(parseReplyReference(replying(data))?.abstract).toHaveLength(120)
  })

  it.each([
    ['own message', { isSelf: true }, { selfName: ' Me ' }, 'Me'],
    ['own message without a name', { isSelf: true }, {}, '我'],
    ['peer with a given name', { nameCard: 'card' }, { peerName: 'Title' }, 'Title'],
    ['peer name card', { nameCard: 'card', nick: 'nick' }, {}, 'card'],
    ['nobody', {}, {}, '对方'],
  ])('sender of an %s', (_name, over, names, sender) => {
    expect(replySenderName(text(over as Partial<ChatMessage>), names)).toBe(sender)
  })

  it('reads the older sorvelReply key', () => {
    const data = JSON.stringify({ sorvelReply: { messageId: 'old', senderName: 'Ann', preview: '[图片]', timestamp: '12' } })
    expect(parseReplyReference(replying(data))).toMatchObject({ messageId: 'old', sender: 'Ann', abstract: '图片', kind: 'image', timestamp: 12 })
  })

  it.each([
    ['not JSON', 'nope'],
    ['an array', '[1]'],
    ['a blank id', JSON.stringify({ messageReply: { messageID: '  ', messageAbstract: 'x' } })],
    ['a nested reply without id', JSON.stringify({ messageReply: { messageReply: { messageID: 'x' } } })],
    ['a huge text', JSON.stringify({ messageReply: { messageID: 'x', messageAbstract: 'y'.repeat(70_000) } })],
    ['a number', '42'],
    ['empty', ''],
  ])('shows no quote for %s', (_name, data) => {
    expect(() => parseReplyReference(replying(data))).not.toThrow()
    expect(parseReplyReference(replying(data))).toBeNull()
  })

  it.each([
    [{ summary: '图片', elemType: 3 }, 'image', '图片'],
    [{ summary: '表情', elemType: 2 }, 'other', '表情'],
    [{ summary: 'hi', elemType: 7 }, 'location', 'hi'],
  ])('reads the abstract %j as %s', (abstract, kind, line) => {
    const data = JSON.stringify({ messageReply: { messageID: 'x', messageAbstract: JSON.stringify(abstract) } })
    expect(parseReplyReference(replying(data))).toMatchObject({ kind, abstract: line })
  })

  it('reads a missing abstract as the original message of unknown kind', () => {
    const data = JSON.stringify({ messageReply: { messageID: 'x' } })
    expect(parseReplyReference(replying(data))).toMatchObject({ kind: 'unknown', abstract: '原消息', sender: '对方' })
  })

  it('keeps markup in a quote as text', () => {
    const data = JSON.stringify({ messageReply: { messageID: 'x', messageAbstract: '<img src=x onerror=alert(1)>', messageSender: '<b>x</b>' } })
    expect(parseReplyReference(replying(data))).toMatchObject({ abstract: '<img src=x onerror=alert(1)>', sender: '<b>x</b>' })
  })
})

describe('classifying abstract texts', () => {
  it.each([
    ['', '原消息', 'unknown'],
    ['[自定义消息]', '消息', 'other'],
    ['名片：Ann', '名片：Ann', 'other'],
    ['[表情]', '表情', 'other'],
    ['[名片] Ann', '名片：Ann', 'other'],
    ['[名片]', '名片', 'other'],
    ['[小程序] · Weather', '小程序：Weather', 'other'],
    ['[合并消息]', '聊天记录', 'other'],
    ['[图片消息] cat', '图片：cat', 'image'],
    ['[位置消息]', '位置', 'location'],
    ['[自定义消息] x', '消息', 'other'],
    ['[语音]', '语音', 'voice'],
    ['first\nsecond', 'first', 'text'],
  ])('%j → %j (%s)', (input, out, kind) => {
    expect(classifyAbstractText(input)).toEqual({ text: out, kind })
  })

  it.each([
    [{ abstractText: 'hello', kind: 'text' }, true],
    [{ abstractText: '图片', kind: 'image' }, true],
    [{ abstractText: '名片：Ann', kind: 'other' }, true],
    [{ abstractText: '文件：a.pdf', kind: 'file' }, false],
    [{ abstractText: '', kind: 'unknown' }, true],
  ] as const)('weak %j: %s', (reference, weak) => {
    expect(isWeakReplyAbstract(reference)).toBe(weak)
  })
})

describe('resolving quotes', () => {
  const weak = replying(JSON.stringify({ messageReply: { messageID: 'q1', messageAbstract: '图片' } }))

  it('two bubbles quoting the same weak message cause one lookup', async () => {
    let resolveLookup: (m: ChatMessage | null) => void = () => {}
    const ops = {
      findMessage: vi.fn(() => null),
      findMessageInConversation: vi.fn(() => new Promise<ChatMessage | null>((resolve) => (resolveLookup = resolve))),
    }
    const resolver = createReplyResolver(() => ops as ReplyLookupOps)
    const a = resolver.resolveReplyReference(weak)
    const b = resolver.resolveReplyReference({ ...weak, messageID: 'r2' })
    resolveLookup(text({ messageID: 'q1', text: 'the real text' }))
    expect((await a)?.abstract).toBe('the real text')
    expect((await b)?.abstract).toBe('the real text')
    expect(ops.findMessageInConversation).toHaveBeenCalledTimes(1)
    await resolver.resolveReplyReference(weak)
    expect(ops.findMessageInConversation).toHaveBeenCalledTimes(1)
  })

  it('does not look up a strong quote, and keeps the parsed one when the lookup fails', async () => {
    const ops = { findMessage: vi.fn(() => null), findMessageInConversation: vi.fn(async () => Promise.reject(new Error('x'))) }
    const resolver = createReplyResolver(() => ops as unknown as ReplyLookupOps)
    const abstract = JSON.stringify({ summary: 'a.pdf', elemType: 6 })
    const strong = replying(JSON.stringify({ messageReply: { messageID: 'q2', messageAbstract: abstract } }))
    expect(await resolver.resolveReplyReference(strong)).toMatchObject({ abstract: 'a.pdf', kind: 'file' })
    expect(ops.findMessageInConversation).not.toHaveBeenCalled()
    expect((await resolver.resolveReplyReference(weak))?.abstract).toBe('图片')
    await resolver.resolveReplyReference(weak)
    expect(ops.findMessageInConversation).toHaveBeenCalledTimes(2)
  })

  it('refreshes from a loaded message, cut to 40 characters', () => {
    const resolver = createReplyResolver(() => ({ findMessage: () => null, findMessageInConversation: async () => null }))
    const loaded = [text({ messageID: 'q1', text: 'y'.repeat(60) })]
    expect(resolver.resolveReplyReferenceNow(weak, loaded)?.abstract).toBe(`${'y'.repeat(40)}…`)
    expect(resolver.replyTargetMessage(weak, [])?.messageID).toBe('q1')
  })

  it('keeps its maps bounded and empties them on account change', () => {
    const resolver = createReplyResolver(() => ({ findMessage: () => null, findMessageInConversation: async () => null }), 3)
    for (let i = 0; i < 10; i += 1) {
      const quote = replying(JSON.stringify({ messageReply: { messageID: `q${i}`, messageAbstract: 'x' } }))
      resolver.resolveReplyReferenceNow(quote, [text({ messageID: `q${i}` })])
    }
    expect(resolver.sizes).toEqual({ refreshed: 3, quoted: 3 })
    resolver.clear()
    expect(resolver.sizes).toEqual({ refreshed: 0, quoted: 0 })
  })
})
