import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import type { ChatConversation, ChatMessage } from '@/im'
import { type ChatOps, type MessagePage, setChatOpsForTests } from './chatOps'
import { createChatStateForTests } from './chatState'

const m = (id: string, conversationID: string, t: number, extra: Partial<ChatMessage> = {}): ChatMessage =>
  ({ messageID: id, conversationID, timestampMs: t, sequence: t, text: id, type: 'TIMTextElem', rawMessage: {}, ...extra }) as ChatMessage

const conv = (id: string, unread = 0): ChatConversation => ({ id, kind: 'c2c', userId: id.slice(3), title: id, previewBody: 'x', unread, sortTimeMs: 1, atInfoList: [], atInfoSynced: true }) as unknown as ChatConversation

function fakeOps(overrides: Partial<ChatOps> = {}): ChatOps & { pages: Map<string, MessagePage> } {
  const pages = new Map<string, MessagePage>()
  return {
    pages,
    isLoggedIn: () => true,
    loginUserId: () => 'me',
    getConversationList: async () => ({ list: [], nextCursor: '', finished: true }),
    getConversation: async () => null,
    getMessageList: async (id) => pages.get(id) ?? { ok: true, list: [], nextCursor: '', finished: true },
    markConversationAsRead: async () => {},
    scheduleSendReadReceipts: () => {},
    ...overrides,
  }
}

beforeEach(() => vi.useFakeTimers())
afterEach(() => {
  vi.useRealTimers()
  setChatOpsForTests(null)
})

describe('opening and loading', () => {
  it('stores the page as the chat service returns it, whatever its size', async () => {
    const ops = fakeOps()
    const list = Array.from({ length: 7 }, (_, i) => m(`a${i}`, 'C2Ca', i + 1))
    ops.pages.set('C2Ca', { ok: true, list, nextCursor: 'a0', finished: false })
    setChatOpsForTests(ops)
    const state = createChatStateForTests()
    await state.openConversation('C2Ca')
    await vi.runAllTimersAsync()
    expect(state.shown.messages).toHaveLength(7)
    expect(state.shown.messageHistoryFinished).toBe(false)
  })

  it('a message forwarded here and failed before the first page keeps its retry mark when the conversation opens', async () => {
    const ops = fakeOps()
    ops.pages.set('GROUPg', { ok: true, list: [m('g1', 'GROUPg', 1)], nextCursor: '', finished: true })
    setChatOpsForTests(ops)
    const state = createChatStateForTests()
    state.upsertMessage('GROUPg', m('fwd', 'GROUPg', 5, { status: 'unSend' }))
    state.setMessageStatus('GROUPg', 'fwd', 'fail')
    await state.openConversation('GROUPg')
    await vi.runAllTimersAsync()
    expect(state.shown.messages.map((x) => [x.messageID, x.status ?? ''])).toEqual([['g1', ''], ['fwd', 'fail']])
  })

  it('a switch during a load leaves no spinner and still stores the late page', async () => {
    let release: (page: MessagePage) => void = () => {}
    const ops = fakeOps({ getMessageList: (id) => (id === 'C2Ca' ? new Promise<MessagePage>((done) => (release = done)) : Promise.resolve({ ok: true, list: [m('b1', 'C2Cb', 1)], nextCursor: '', finished: true })) })
    setChatOpsForTests(ops)
    const state = createChatStateForTests()
    void state.openConversation('C2Ca')
    await vi.advanceTimersByTimeAsync(0)
    expect(state.shown.loadingMessages).toBe(true)
    await state.openConversation('C2Cb')
    await vi.advanceTimersByTimeAsync(0)
    release({ ok: true, list: [m('a1', 'C2Ca', 1)], nextCursor: '', finished: true })
    await vi.advanceTimersByTimeAsync(0)
    expect(state.shown.loadingMessages).toBe(false)
    expect(state.shown.messages.map((x) => x.messageID)).toEqual(['b1'])
    expect(state.entryOf('C2Ca').messages.map((x) => x.messageID)).toEqual(['a1'])
  })

  it.each([
    [20, true],
    [10, false],
  ])('%d unread show the jump prompt: %s', async (unread, shown) => {
    setChatOpsForTests(fakeOps({ getConversationList: async () => ({ list: [conv('C2Ca', unread)], nextCursor: '', finished: true }) }))
    const state = createChatStateForTests()
    await state.loadFirstPage()
    await state.openConversation('C2Ca')
    expect(state.shown.jumpFirstUnreadVisible).toBe(shown)
    expect(state.rows.value[0].unread).toBe(0)
  })
})

describe('the jump to a mention', () => {
  const mentions = [
    { type: 'at-me', sequence: 3 },
    { type: 'at-all', sequence: 0 },
    { type: 'at-all', sequence: 99 },
  ] as const

  async function openMentionedGroup() {
    const ops = fakeOps({
      getConversationList: async () => ({ list: [{ ...conv('GROUPg'), kind: 'group', userId: '', atInfoList: [...mentions], atMe: true, atAll: true }] as unknown as ChatConversation[], nextCursor: '', finished: true }),
    })
    ops.pages.set('GROUPg', { ok: true, list: [1, 2, 3, 4, 5].map((n) => m(`g${n}`, 'GROUPg', n)), nextCursor: '', finished: true })
    setChatOpsForTests(ops)
    const state = createChatStateForTests()
    await state.loadFirstPage()
    await state.openConversation('GROUPg')
    await vi.runAllTimersAsync()
    return state
  }

  it.each([
    ['a located mention of me', mentions[0], 'g3', [mentions[1], mentions[2]], { atMe: false, atAll: true }],
    ['a mention of all without a sequence, only dropped', mentions[1], '', [mentions[0], mentions[2]], { atMe: true, atAll: true }],
    ['a mention beyond the history, kept', mentions[2], '', [...mentions], { atMe: true, atAll: true }],
  ])('%s', async (_label, tip, focused, left, flags) => {
    const state = await openMentionedGroup()
    const jump = state.jumpConversationAt({ ...tip })
    await vi.runAllTimersAsync()
    await jump
    expect(state.shown.focusedMessageId).toBe(focused)
    expect(state.rows.value[0]).toMatchObject({ atInfoList: left, ...flags })
  })
})

describe('incoming messages', () => {
  it('caches only open or loaded conversations, removes silent deletes and skips typing signals', async () => {
    const ops = fakeOps()
    ops.pages.set('C2Ca', { ok: true, list: [m('a1', 'C2Ca', 1), m('a2', 'C2Ca', 2)], nextCursor: '', finished: true })
    setChatOpsForTests(ops)
    const state = createChatStateForTests()
    await state.openConversation('C2Ca')
    await vi.runAllTimersAsync()
    expect(state.shown.messageHistoryFinished).toBe(true)
    state.onMessagesReceived([
      m('a3', 'C2Ca', 3),
      m('a1', 'C2Ca', 1, { isSilentDeleted: true }),
      m('t', 'C2Ca', 4, { isTypingSignal: true }),
      m('', 'C2Ca', 5),
      m('n1', 'C2Cnever', 6),
    ])
    expect(state.shown.messages.map((x) => x.messageID)).toEqual(['a2', 'a3'])
    expect(state.shown.messageHistoryFinished).toBe(false)
    expect(state.caches.value.has('C2Cnever')).toBe(false)
  })

  it('an edit of an older message than the cache holds does not show it as the newest', async () => {
    const ops = fakeOps()
    ops.pages.set('C2Ca', { ok: true, list: [m('a5', 'C2Ca', 5), m('a6', 'C2Ca', 6)], nextCursor: 'a5', finished: false })
    setChatOpsForTests(ops)
    const state = createChatStateForTests()
    await state.openConversation('C2Ca')
    await vi.runAllTimersAsync()
    state.onMessagesUpdated([m('a1', 'C2Ca', 1, { isEdited: true }), m('a55', 'C2Ca', 5.5, { isPeerRead: true })])
    expect(state.shown.messages.map((x) => x.messageID)).toEqual(['a5', 'a55', 'a6'])
  })
})

describe('conversation list', () => {
  it('a full refresh reads pages of 100 and stops at 300', async () => {
    const asked: { cursor?: string; count?: number }[] = []
    let n = 0
    setChatOpsForTests(
      fakeOps({
        getConversationList: async (options) => {
          asked.push(options)
          const list = Array.from({ length: 100 }, () => conv(`C2Cu${n++}`))
          return { list, nextCursor: `c${n}`, finished: false }
        },
      }),
    )
    const state = createChatStateForTests()
    await state.fullRefresh()
    expect(asked.map((options) => options.count)).toEqual([100, 100, 100])
    expect(asked[0].cursor).toBe('')
    expect(state.rows.value).toHaveLength(300)
  })

  it('the next page asks 60 with the stored cursor, once at a time', async () => {
    const asked: { cursor?: string; count?: number }[] = []
    setChatOpsForTests(
      fakeOps({
        getConversationList: async (options) => {
          asked.push(options)
          return { list: [conv(`C2Cx${asked.length}`)], nextCursor: options.cursor ? '' : 'next', finished: false }
        },
      }),
    )
    const state = createChatStateForTests()
    await state.loadFirstPage()
    await Promise.all([state.loadMoreConversations(), state.loadMoreConversations()])
    expect(asked).toEqual([{ count: 40 }, { cursor: 'next', count: 60 }])
    expect(state.list.finished).toBe(true)
  })
})

describe('row decoration', () => {
  it('applies to every row set, and again when the relations behind it change', async () => {
    setChatOpsForTests(fakeOps({ getConversationList: async () => ({ list: [conv('C2Ca'), conv('C2Cb')], nextCursor: '', finished: true }) }))
    const state = createChatStateForTests()
    const remarks = new Map([['a', 'Ann']])
    state.setRowDecorator((rows) => rows.map((row) => ({ ...row, title: remarks.get(row.userId ?? '') ?? row.title })))
    await state.loadFirstPage()
    expect(state.rows.value.map((row) => row.title)).toEqual(['Ann', 'C2Cb'])
    remarks.set('b', 'Bea')
    state.redecorateRows()
    expect(state.rows.value.map((row) => row.title)).toEqual(['Ann', 'Bea'])
    state.writeEntry('C2Ca', { messages: [m('a1', 'C2Ca', 1)], nextCursor: '', finished: true, initialized: true, sdkSynced: true })
    expect(state.rows.value.find((row) => row.id === 'C2Ca')?.title).toBe('Ann')
  })
})
