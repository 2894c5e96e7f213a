import { describe, expect, it } from 'vitest'
import type { ChatConversation } from '@/im'
import { buildConversationRow, mergeConversationRows } from '../conversationRows'
import { type RemarkRelation, type RowFriend, type VipMark, buildRemarkMap, decorateRow, friendsById } from './rowDecoration'

const conv = (id: string, fields: Partial<ChatConversation> = {}): ChatConversation =>
  ({ id, kind: 'c2c', userId: id.slice(3), title: `nick-${id.slice(3)}`, avatar: '', preview: '', previewBody: 'hi', unread: 0, pinned: false, muted: false, sortTimeMs: 1, atInfoList: [], atMe: false, atAll: false, atInfoSynced: true, ...fields }) as ChatConversation

const rel = (imUserId: string, remark: string, following = true): RemarkRelation => ({ imUserId, remark, following })
const friend = (userId: string, name: string, remark = '', avatar = name.charAt(0)): RowFriend => ({ userId, name, remark, avatar })
const noVip = (): VipMark => ({ level: null, iconUrl: '' })

function source(relations: RemarkRelation[], friends: RowFriend[], vip: (id: string) => VipMark = noVip) {
  return { remarks: buildRemarkMap(relations, friends), friends: friendsById(friends), vipOf: vip }
}

describe('the remark map', () => {
  it.each([
    ['a followed user with a remark', [rel('a', ' Ann ')], [], { a: 'Ann' }],
    ['a remark of a user no longer followed is not used', [rel('a', 'Ann', false)], [], {}],
    ['a blank remark is no remark', [rel('a', '  ')], [], {}],
    ['a friend without a remark gives the name', [], [friend('b', 'Bob')], { b: 'Bob' }],
    ['the friend entry comes after the relations and wins', [rel('a', 'old')], [friend('a', 'New', 'New')], { a: 'New' }],
  ])('%s', (_name, relations, friends, expected) => {
    expect(Object.fromEntries(buildRemarkMap(relations as RemarkRelation[], friends as RowFriend[]))).toEqual(expected)
  })
})

describe('decorating a row', () => {
  it.each([
    ['remark of a followed user', [rel('1', 'Coach')], [], 'Coach'],
    ['friend name (the friend entry already holds remark, else nick)', [], [friend('1', 'Pal')], 'Pal'],
    ['nothing known keeps the chat service name', [], [], 'nick-1'],
    ['a remark of someone else changes nothing', [rel('2', 'Other')], [], 'nick-1'],
  ])('one-to-one title: %s', (_name, relations, friends, title) => {
    const row = buildConversationRow(conv('C2C1'))
    expect(decorateRow(row, source(relations as RemarkRelation[], friends as RowFriend[])).title).toBe(title)
  })

  it('a cleared remark gives the chat service name back without a new list', () => {
    const row = decorateRow(buildConversationRow(conv('C2C1')), source([rel('1', 'Coach')], []))
    expect(row.title).toBe('Coach')
    expect(decorateRow(row, source([rel('1', '')], [])).title).toBe('nick-1')
  })

  it('a changed name from the chat service is the new fallback', () => {
    const decorated = decorateRow(buildConversationRow(conv('C2C1')), source([rel('1', 'Coach')], []))
    const [merged] = mergeConversationRows([decorated], [conv('C2C1', { title: 'renamed' })])
    expect(decorateRow(merged, source([], [])).title).toBe('renamed')
  })

  it('takes a friend picture only when it is a picture, and VIP marks once known', () => {
    const vip = (id: string): VipMark => (id === '1' ? { level: 3, iconUrl: 'https://x/v3.png' } : noVip())
    const pictured = decorateRow(buildConversationRow(conv('C2C1', { avatar: 'https://x/sdk.png' })), source([], [friend('1', 'Pal', '', 'https://x/f.png')], vip))
    expect([pictured.avatar, pictured.vipLevel, pictured.vipIconUrl]).toEqual(['https://x/f.png', 3, 'https://x/v3.png'])
    const initial = decorateRow(buildConversationRow(conv('C2C2', { avatar: 'https://x/sdk.png' })), source([], [friend('2', 'Pal')]))
    expect([initial.avatar, initial.vipLevel]).toEqual(['https://x/sdk.png', undefined])
  })

  it('group rows keep their name and put the sender remark in the preview', () => {
    const row = buildConversationRow(conv('GROUPg', { kind: 'group', userId: undefined, title: 'Team', lastMessageSenderId: '1', lastMessageSenderNick: 'nick' }))
    const decorated = decorateRow(row, source([rel('1', 'Coach')], []))
    expect([decorated.title, decorated.preview]).toEqual(['Team', 'Coach: hi'])
  })

  it('answers the same row when nothing changes', () => {
    const row = decorateRow(buildConversationRow(conv('C2C1')), source([rel('1', 'Coach')], []))
    expect(decorateRow(row, source([rel('1', 'Coach')], []))).toBe(row)
  })

  it.each([
    ['online on a phone', 'iPhone在线', true],
    ['offline', '离线', false],
    ['statuses turned off (empty label)', '', false],
  ])('one-to-one rows take the peer online state: %s', (_name, label, online) => {
    const labels = new Map([['1', label]])
    const row = decorateRow(buildConversationRow(conv('C2C1')), { ...source([], []), onlineLabelOf: (id: string) => labels.get(id) })
    expect([row.online, row.onlineLabel]).toEqual([online, label])
  })

  it('keeps the online state of a peer whose status was never read, and gives groups none', () => {
    const known = { ...buildConversationRow(conv('C2C1')), online: true, onlineLabel: '在线' }
    const unknown = { ...source([], []), onlineLabelOf: () => undefined }
    expect(decorateRow(known, unknown)).toBe(known)
    const group = buildConversationRow(conv('GROUPg', { kind: 'group', userId: undefined }))
    expect(decorateRow(group, { ...source([], []), onlineLabelOf: () => '在线' }).online).toBe(false)
  })
})
