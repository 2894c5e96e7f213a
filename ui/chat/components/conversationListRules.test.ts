import { describe, expect, it } from 'vitest'
import type { ConversationRow } from '../conversationRows'
import { countBadge, emptyConversationRow, filterConversationRows, mentionPrefix, nextUnreadConversation, ownMessageState, placeholderConversationRow, rowMenuPlacement } from './conversationListRules'

const row = (id: string, fields: Partial<ConversationRow> = {}): ConversationRow => ({ ...placeholderConversationRow(id.replace(/^C2C|^GROUP/, ''), []), id, kind: id.startsWith('GROUP') ? 'group' : 'c2c', ...fields })

describe('countBadge', () => {
  it.each([
    [1, '1'],
    [99, '99'],
    [100, '99+'],
  ])('shows %i as %s', (count, text) => expect(countBadge(count)).toBe(text))
})

describe('filterConversationRows', () => {
  const all = [row('C2Ca', { pinned: true }), row('GROUPg'), row('C2Cb', { userId: 'b' }), row('GROUPp', { pinned: true })]

  it.each([
    ['all', ['C2Ca', 'GROUPg', 'C2Cb', 'GROUPp']],
    ['pinned', ['C2Ca', 'GROUPp']],
    ['group', ['GROUPg', 'GROUPp']],
  ] as const)('keeps the %s rows in list order', (key, ids) => {
    expect(filterConversationRows(all, key, [], []).map((entry) => entry.id)).toEqual(ids)
  })

  it('lists close friends once each in their own order, a friend without a chat on a stand-in row', () => {
    const rows = filterConversationRows(all, 'care', [' u9 ', 'b', 'u9', '', null], [{ id: 'f9', userId: 'u9', name: '小九', online: true }])
    expect(rows.map((entry) => entry.id)).toEqual(['C2Cu9', 'C2Cb'])
    expect(rows[1]).toBe(all[2])
    expect([rows[0].title, rows[0].online, rows[0].unread]).toEqual(['小九', true, 0])
  })

  it('names a stand-in row by the id where the friend is not known, and finds a friend by id without a user id', () => {
    expect(placeholderConversationRow('u1', []).title).toBe('u1')
    expect(placeholderConversationRow('u2', [{ id: 'u2', name: '二号' }]).title).toBe('二号')
  })
})

describe('emptyConversationRow', () => {
  it.each([
    ['C2Cu7', 'c2c', 'u7', 'u7'],
    ['GROUPg1', 'group', undefined, 'g1'],
  ])('a conversation %s the list does not hold is a %s row titled by its bare id, read and unpinned', (id, kind, userId, title) => {
    expect(emptyConversationRow(id)).toMatchObject({ id, kind, userId, title, unread: 0, pinned: false, muted: false, online: false })
  })
})

describe('mentionPrefix', () => {
  it.each([
    ['nothing', {}, ''],
    ['a mention of me in the list', { atInfoList: [{ type: 'at-me', sequence: 1 }] }, '[@我]'],
    ['the all flag', { atAll: true }, '[@所有人]'],
    ['all in the list and the me flag', { atInfoList: [{ type: 'at-all', sequence: 1 }], atMe: true }, '[@所有人][@我]'],
    ['the joint mention', { atInfoList: [{ type: 'at-all-at-me', sequence: 1 }] }, '[@所有人][@我]'],
  ])('shows %s as %j', (_name, fields, text) => {
    expect(mentionPrefix(row('GROUPg', fields as Partial<ConversationRow>))).toBe(text)
  })
})

describe('ownMessageState', () => {
  const own = { lastMessageIsSelf: true }
  it.each([
    ['an unsent own message', row('C2Ca', { ...own, lastMessageStatus: 'unSend' }), true, 'sending'],
    ['a failed own message', row('C2Ca', { ...own, lastMessageStatus: 'fail', lastMessagePeerRead: true }), true, 'failed'],
    ['a read own message', row('C2Ca', { ...own, lastMessageStatus: 'success', lastMessagePeerRead: true }), true, 'read'],
    ['an unread own message', row('C2Ca', { ...own, lastMessageStatus: 'success' }), true, 'delivered'],
    ['the peer’s message', row('C2Ca', { lastMessageStatus: 'success' }), true, ''],
    ['an own message in a group', row('GROUPg', { ...own, lastMessageStatus: 'success' }), true, ''],
    ['an own message with read states hidden', row('C2Ca', { ...own, lastMessageStatus: 'success' }), false, ''],
  ])('marks %s as %j', (_name, entry, shown, state) => {
    expect(ownMessageState(entry, shown)).toBe(state)
  })
})

describe('nextUnreadConversation', () => {
  const list = [row('C2Ca', { unread: 2 }), row('C2Cx'), row('C2Cb', { unread: 1 })]

  it.each([
    ['no cursor', '', 'C2Ca'],
    ['the first unread', 'C2Ca', 'C2Cb'],
    ['the last unread, round to the first', 'C2Cb', 'C2Ca'],
    ['a row that is read by now', 'C2Cx', 'C2Ca'],
  ])('goes on from %s', (_name, cursor, next) => {
    expect(nextUnreadConversation(list, cursor)?.id).toBe(next)
  })

  it('finds nothing when every row is read', () => {
    expect(nextUnreadConversation([row('C2Cx')], 'C2Cx')).toBeNull()
  })
})

describe('rowMenuPlacement', () => {
  it.each([
    ['at the pointer with room', [100, 50, 1000, 800], { left: 100, top: 50 }],
    ['inside the right and bottom edges', [990, 790, 1000, 800], { left: 800, top: 610 }],
    ['at the margin in a window smaller than the menu', [150, 150, 100, 100], { left: 12, top: 12 }],
  ] as const)('opens %s', (_name, [x, y, width, height], place) => {
    expect(rowMenuPlacement(x, y, width, height)).toEqual(place)
  })
})
