import { describe, expect, it, vi } from 'vitest'
import { buildTypingStatusData } from './customMessage'
import { normalizeConversation } from './conversationRecord'
import { resetDiagnosticsForTests } from './diagnostics'

const ctx = { loginUserId: 'me' }

describe('ChatConversation', () => {
  const conv = (extra: object = {}) => ({
    conversationID: 'C2Cbob',
    type: 'C2C',
    unreadCount: 2,
    userProfile: { userID: 'bob', nick: 'Bob', avatar: '' },
    lastMessage: { lastTime: 1700000000, fromAccount: 'me', type: 'TIMTextElem', payload: { text: '晚安' } },
    ...extra,
  })

  it('reads a one-to-one conversation', () => {
    expect(normalizeConversation(conv(), ctx)).toMatchObject({
      id: 'C2Cbob', kind: 'c2c', userId: 'bob', title: 'Bob', preview: '晚安', unread: 2, avatar: 'B',
      sortTimeMs: 1700000000000, lastMessageIsSelf: true, muted: false, atInfoSynced: false, draftText: '',
    })
  })

  it.each([
    ['the system conversation', { conversationID: '@TIM#SYSTEM', type: '@TIM#SYSTEM' }],
    ['a realtime channel', { conversationID: 'GROUPhall', type: 'GROUP', groupProfile: { type: 'AVChatRoom' } }],
    ['an entry without id', { conversationID: '' }],
  ])('drops %s', (_name, extra) => {
    expect(normalizeConversation(conv(extra), ctx)).toBeNull()
  })

  it('reads mentions, mute and group titles', () => {
    const c = normalizeConversation(
      conv({
        conversationID: 'GROUPg1', type: 'GROUP', userProfile: {}, groupProfile: { name: '车队', memberCount: 8 },
        messageRemindType: 'AcceptNotNotify',
        groupAtInfoList: [{ atTypeArray: [3], messageSequence: 10 }, { atType: 2, sequence: 4 }],
        lastMessage: { lastTime: 1700000000123, fromAccount: 'bob', type: 'TIMCustomElem', payload: { data: buildTypingStatusData({ isTyping: false }) } },
      }),
      ctx,
    )
    expect(c).toMatchObject({ kind: 'group', title: '车队', members: 8, muted: true, atMe: true, atAll: true, sortTimeMs: 1700000000123, lastMessageIsWeakSignal: true })
    expect(c?.atInfoList).toEqual([{ type: 'at-all', sequence: 4 }, { type: 'at-all-at-me', sequence: 10 }])
  })

  it('warns about a snapshot ending with a system tip once per conversation, however often the list is read', () => {
    resetDiagnosticsForTests()
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {})
    const tipped = (id: string) => conv({ conversationID: id, type: 'GROUP', groupProfile: { name: '车队' }, lastMessage: { lastTime: 5, fromAccount: 'bob', type: 'TIMGroupTipElem', payload: { operationType: 1 } } })
    try {
      for (let sync = 0; sync < 5; sync += 1) for (const id of ['GROUPa', 'GROUPb']) normalizeConversation(tipped(id), ctx)
      const notes = warn.mock.calls.filter(([note]) => String(note).includes('conversation snapshot ends with a system tip'))
      expect(notes.map(([, value]) => (value as { id: string }).id)).toEqual(['GROUPa', 'GROUPb'])
    } finally {
      warn.mockRestore()
      resetDiagnosticsForTests()
    }
  })

  it('previews a revoked last message as the revoke note', () => {
    expect(normalizeConversation(conv({ lastMessage: { lastTime: 5, fromAccount: 'bob', isRevoked: true, type: 'TIMTextElem', payload: { text: 'x' } } }), ctx)?.preview).toBe('对方撤回了一条消息')
  })
})
