import { beforeEach, describe, expect, it } from 'vitest'
import type { ChatMessage } from '@/im'
import { StorageKeys, resetStorageForTests, storage } from '@/core/storage'
import { searchHistoryStore } from '@/core/searchHistoryStore'
import { conversationAvatar, conversationTitle, highlightRuns, hitSnippet, mergeHits, messageMatches, scopesToSearch, senderOf, threadsOf, type MessageSearchHit, type SearchDirectory } from './searchRules'

const message = (messageID: string, timestampMs: number, text = '') => ({ messageID, timestampMs, text, previewText: '', fileName: '', translatedText: '' }) as unknown as ChatMessage
const hit = (conversationID: string, id: string, time: number, messageCount = 1): MessageSearchHit => ({ conversationID, messageCount, message: message(id, time) })

describe('highlightRuns', () => {
  it.each([
    ['abcABCab', 'ab', [['ab', true], ['c', false], ['AB', true], ['C', false], ['ab', true]]],
    ['aaaa', 'aa', [['aa', true], ['aa', true]]],
    ['<b>x</b>', '<b>', [['<b>', true], ['x</b>', false]]],
    ['text', ' ', [['text', false]]],
    ['', 'x', [['', false]]],
  ])('%j with %j', (text, keyword, runs) => {
    expect(highlightRuns(text, keyword).map((run) => [run.text, run.hit])).toEqual(runs)
  })
})

describe('messageMatches', () => {
  it.each([
    [{ text: '房间号 12345' }, '12345', true],
    [{ text: '[e:峡谷之巅] 收到' }, '峡谷之巅', false],
    [{ text: '[e:smile]' }, 'smile', false],
    [{ text: '', fileName: '开黑指南.txt' }, '指南', true],
    [{ text: 'hello', translatedText: '你好' }, '你好', true],
    [{ text: 'a  [e:x]  b' }, 'a b', true],
    [{ text: 'ABC' }, 'abc', true],
  ])('%j by %j', (parts, keyword, expected) => {
    expect(messageMatches({ fileName: '', translatedText: '', ...parts } as ChatMessage, keyword)).toBe(expected)
  })
})

describe('mergeHits and threadsOf', () => {
  it('keeps one hit per conversation and message id, newest first, and names the new keys', () => {
    const first = mergeHits([], [hit('C2Ca', '1', 100), hit('GROUPg', '2', 300), { ...hit('C2Ca', '', 999) }])
    expect(first.hits.map((h) => h.message.messageID)).toEqual(['2', '1'])
    const second = mergeHits(first.hits, [hit('C2Ca', '1', 100, 5), hit('C2Ca', '3', 200)])
    expect(second.hits.map((h) => h.message.messageID)).toEqual(['2', '3', '1'])
    expect(second.added).toEqual(['C2Ca::3'])
    expect(second.hits.find((h) => h.message.messageID === '1')?.messageCount).toBe(5)
  })

  it('groups by conversation in order of first appearance and counts at least the hits held', () => {
    const threads = threadsOf([hit('GROUPg', '1', 900, 0), hit('C2Ca', '2', 800, 7), hit('GROUPg', '3', 700, 1), hit('GROUPg', '4', 600, 1)])
    expect(threads.map((t) => [t.conversationID, t.messageCount, t.messages.length])).toEqual([
      ['GROUPg', 3, 3],
      ['C2Ca', 7, 1],
    ])
  })

  it('shows emoji tokens as [表情] in snippets', () => {
    expect(hitSnippet({ text: '好的[e:smile]', previewText: '' })).toBe('好的[表情]')
    expect(hitSnippet({ text: ' ', previewText: '' })).toBe('[消息]')
  })
})

describe('scopesToSearch', () => {
  it.each([
    [{ conversationMode: false, tab: 'all', messageSearchEnabled: true }, ['masters', 'users', 'groups', 'messages', 'community']],
    [{ conversationMode: false, tab: 'all', messageSearchEnabled: false }, ['masters', 'users', 'groups', 'community']],
    [{ conversationMode: false, tab: 'groups', messageSearchEnabled: true }, ['groups']],
    [{ conversationMode: true, tab: 'all', messageSearchEnabled: true }, ['messages']],
    [{ conversationMode: true, tab: 'all', messageSearchEnabled: false }, []],
  ] as const)('%j', (input, expected) => {
    expect(scopesToSearch(input)).toEqual(expected)
  })
})

describe('searchHistoryStore', () => {
  beforeEach(() => {
    resetStorageForTests()
    localStorage.clear()
    storage.set(StorageKeys.activeUserId, ' u1 ')
  })

  it('keeps one entry regardless of case, the newest first, per scope and user', () => {
    searchHistoryStore.add('all', 'Abc')
    searchHistoryStore.add('all', 'x')
    expect(searchHistoryStore.add('all', 'abc')).toEqual(['abc', 'x'])
    expect(searchHistoryStore.load('users')).toEqual([])
    expect(searchHistoryStore.remove('all', 'ABC')).toEqual(['abc', 'x'])
    expect(searchHistoryStore.remove('all', 'abc')).toEqual(['x'])
    storage.set(StorageKeys.activeUserId, 'u2')
    expect(searchHistoryStore.load('all')).toEqual([])
  })

  it('keeps ten and reads broken stored text as empty', () => {
    for (let i = 0; i < 12; i += 1) searchHistoryStore.add('all', `k${i}`)
    expect(searchHistoryStore.load('all')).toHaveLength(10)
    storage.set('search_history_all_u1', '{not json')
    expect(searchHistoryStore.load('all')).toEqual([])
  })

  it('writes nothing without an active user', () => {
    storage.remove(StorageKeys.activeUserId)
    searchHistoryStore.add('all', 'x')
    expect(searchHistoryStore.load('all')).toEqual([])
    expect(Object.keys(localStorage).filter((key) => key.includes('search_history'))).toEqual([])
  })
})

describe('the conversation a chat-record hit belongs to', () => {
  const directory: SearchDirectory = {
    conversations: [{ id: 'C2Crow', title: '列表里的名字', avatar: 'row.png' }],
    friends: [
      { userId: 'u-remark', remark: ' 老王 ', name: '王五', avatar: 'wang.png' },
      { userId: 'u-blank', remark: '', name: '空备注' },
      { userId: 'u-name', name: '小李' },
    ],
    joined: new Map([['g-1', { groupId: 'g-1', name: '开黑群', avatar: 'g.png' }]]),
  }
  it.each([
    ['a conversation in the list goes by its row', 'C2Crow', '列表里的名字', 'row.png'],
    ['a friend goes by the trimmed remark', 'C2Cu-remark', '老王', 'wang.png'],
    ['a friend whose remark is empty is a 联系人, not the nickname', 'C2Cu-blank', '联系人', ''],
    ['a friend without a remark field goes by the name', 'C2Cu-name', '小李', ''],
    ['a stranger is a 联系人', 'C2Cu-none', '联系人', ''],
    ['a joined group goes by its name', 'GROUPg-1', '开黑群', 'g.png'],
    ['a group not joined is a 群聊', 'GROUPg-2', '群聊', ''],
    ['anything else is 聊天记录', 'SYSTEM', '聊天记录', ''],
  ])('%s', (_name, id, title, avatar) => {
    expect(conversationTitle(id, directory)).toBe(title)
    expect(conversationAvatar(id, directory)).toBe(avatar)
  })

  it.each([
    [{ kind: 'group', nameCard: ' 群名片 ', nick: '昵称' }, '群名片'],
    [{ kind: 'group', nameCard: '', nick: '昵称' }, '昵称'],
    [{ kind: 'c2c', nameCard: '群名片', nick: '昵称' }, ''],
  ] as const)('a hit from %j is shown as sent by %j', (sender, expected) => {
    expect(senderOf(sender as Parameters<typeof senderOf>[0])).toBe(expected)
  })
})
