import { describe, expect, it } from 'vitest'
import type { ChatMessage } from '@/im'
import { applyUpdatesToEntry, emptyEntry, mergeMessages, nthIncomingMessageId, splitIncoming, trimCaches, type MessageCacheEntry } from './messageCaches'

const m = (id: string, t: number, extra: Partial<ChatMessage> = {}): ChatMessage => ({ messageID: id, conversationID: 'C2Cpeer', timestampMs: t, sequence: t, text: id, rawMessage: {}, ...extra }) as ChatMessage
const ids = (list: ChatMessage[]) => list.map((message) => message.messageID)
const entry = (messages: ChatMessage[], finished: boolean): MessageCacheEntry => ({ messages, nextCursor: finished ? '' : 'cur', finished, initialized: true, sdkSynced: true })
const revoked = () => '对方撤回了一条消息'

describe('mergeMessages', () => {
  const old = [m('a', 1), m('b', 2)]
  it.each([
    ['replace', ['b', 'c']],
    ['append', ['a', 'b', 'c']],
    ['prepend', ['b', 'c', 'a']],
  ] as const)('%s', (mode, expected) => {
    expect(ids(mergeMessages(old, [m('b', 2, { text: 'new' }), m('c', 3), m('', 4)], mode))).toEqual(expected)
  })

  it('replace keeps the sending and failed messages the page does not list, by their time', () => {
    const cached = [m('a', 1), m('sending', 3, { status: 'unSend' }), m('failed', 6, { status: 'fail' }), m('sent', 7, { status: 'unSend' })]
    const page = [m('a', 1), m('b', 4), m('sent', 7, { status: 'success' }), m('c', 8)]
    const merged = mergeMessages(cached, page, 'replace')
    expect(ids(merged)).toEqual(['a', 'sending', 'b', 'failed', 'sent', 'c'])
    expect(merged.find((message) => message.messageID === 'sent')?.status).toBe('success')
  })

  it('keeps the first position and the last value', () => {
    const merged = mergeMessages(old, [m('a', 1, { text: 'edited' })], 'append')
    expect(ids(merged)).toEqual(['a', 'b'])
    expect(merged[0].text).toBe('edited')
  })
})

describe('applyUpdatesToEntry', () => {
  const cached = [m('b', 20), m('c', 30), m('d', 40)]

  it.each([
    ['an unmatched edit between cached messages goes by time', entry(cached, true), m('x', 25, { isEdited: true }), ['b', 'x', 'c', 'd']],
    ['an edit older than the oldest message with history left is left to its page', entry(cached, false), m('x', 5, { isEdited: true }), ['b', 'c', 'd']],
    ['an edit older than the oldest message of a finished history goes first', entry(cached, true), m('x', 5, { isEdited: true }), ['x', 'b', 'c', 'd']],
    ['an unmatched revoke is not added', entry(cached, true), m('x', 25, { isRevoked: true }), ['b', 'c', 'd']],
    ['a silent delete removes the match', entry(cached, true), m('c', 30, { isSilentDeleted: true }), ['b', 'd']],
    ['a newer update goes last', entry(cached, true), m('x', 50), ['b', 'c', 'd', 'x']],
  ])('%s', (_name, start, update, expected) => {
    expect(ids(applyUpdatesToEntry(start, [update], revoked).messages)).toEqual(expected)
  })

  it('a revoke keeps the sender and takes the revoke line', () => {
    const own = m('b', 20, { from: 'peer', isSelf: false, flow: 'in', nick: 'Peer' })
    const next = applyUpdatesToEntry(entry([own], true), [m('b', 20, { isRevoked: true, from: '', nick: '' })], revoked).messages[0]
    expect([next.from, next.nick, next.text, next.isRevoked]).toEqual(['peer', 'Peer', '对方撤回了一条消息', true])
  })

  it('matches by sequence and random when the id differs', () => {
    const a = m('b', 20, { rawMessage: { random: 7 } })
    const next = applyUpdatesToEntry(entry([a], true), [m('other', 20, { rawMessage: { random: 7 }, isEdited: true })], revoked)
    expect(next.messages).toHaveLength(1)
    expect(next.messages[0].isEdited).toBe(true)
  })
})

describe('incoming batches and trimming', () => {
  it('removes silent deletes, skips typing signals and messages without an id', () => {
    const split = splitIncoming([m('a', 1, { isSilentDeleted: true }), m('b', 2, { isTypingSignal: true }), m('', 3), m('c', 4)], (message) => Boolean(message.isTypingSignal))
    expect(ids(split.deleted.get('C2Cpeer') ?? [])).toEqual(['a'])
    expect(ids(split.appended.get('C2Cpeer') ?? [])).toEqual(['c'])
  })

  it('keeps the open entry and the newest 150 of others with the cursor at the oldest kept', () => {
    const many = Array.from({ length: 200 }, (_, i) => m(`m${i}`, i + 1))
    const caches = new Map<string, MessageCacheEntry>()
    const written = new Map<string, number>()
    for (let i = 0; i < 14; i += 1) {
      caches.set(`c${i}`, entry(many, true))
      written.set(`c${i}`, i)
    }
    const trimmed = trimCaches(caches, written, 'c0')
    expect(trimmed.size).toBe(12)
    expect(trimmed.get('c0')?.messages).toHaveLength(200)
    expect(trimmed.has('c1')).toBe(false)
    const other = trimmed.get('c13')
    expect([other?.messages.length, other?.nextCursor, other?.finished]).toEqual([150, 'm50', false])
  })

  it('keeps the oldest written entry when it holds a failed send, in place of the next oldest', () => {
    const caches = new Map<string, MessageCacheEntry>()
    const written = new Map<string, number>()
    for (let i = 0; i < 14; i += 1) {
      caches.set(`c${i}`, entry([m(`m${i}`, 1, i === 1 ? { status: 'fail' } : {})], true))
      written.set(`c${i}`, i)
    }
    const trimmed = trimCaches(caches, written, 'c0')
    expect([...trimmed.keys()].sort()).toEqual(['c0', 'c1', ...Array.from({ length: 10 }, (_, i) => `c${i + 4}`)].sort())
  })
})

describe('nthIncomingMessageId', () => {
  it('counts only messages of others, newest first', () => {
    const list = [m('a', 1), m('b', 2, { isSelf: true, flow: 'out' }), m('c', 3), m('d', 4, { isSelf: true, flow: 'out' }), m('e', 5)]
    expect(nthIncomingMessageId(list, 2)).toBe('c')
    expect(nthIncomingMessageId(list, 10)).toBe('a')
  })

  it('an empty entry is empty', () => expect(emptyEntry()).toEqual({ messages: [], nextCursor: '', finished: true, initialized: false, sdkSynced: false }))
})
