import { describe, expect, it } from 'vitest'
import { buildPaneData, coverUrl, paneGender, placePane, premiumStyle, type PlacementInput } from './profilePane'
import type { FollowRelation } from './types'
import { followRelation } from './testRecords'

const rel = (over: Partial<FollowRelation>): FollowRelation => followRelation({ imUserId: 'u', ...over })

const WINDOW = { width: 1200, height: 800 }
const anchorAt = (left: number, top: number, width = 40, height = 40) => ({ left, top, right: left + width, bottom: top + height })

describe('placement', () => {
  it('opens on the left when the anchor is 100 px from the right edge', () => {
    const p = placePane({ window: WINDOW, pane: { width: 320, height: 400 }, anchor: anchorAt(1060, 300), preferred: 'right' })
    expect(p).toMatchObject({ kind: 'beside', side: 'left', left: 1060 - 12 - 320, top: 284 })
  })

  it('keeps the preferred left side when it has room', () => {
    const p = placePane({ window: WINDOW, pane: { width: 320, height: 400 }, anchor: anchorAt(600, 300), preferred: 'left' })
    expect(p).toMatchObject({ kind: 'beside', side: 'left' })
  })

  it('centres without an anchor', () => {
    expect(placePane({ window: WINDOW, pane: { width: 320, height: 400 }, anchor: null })).toEqual({ kind: 'centred', top: 200, left: 440, maxHeight: 776 })
    expect(placePane({ window: { width: 200, height: 100 }, pane: null, anchor: null })).toMatchObject({ top: 50, left: 12 })
  })

  it.each([
    ['near the top', anchorAt(100, 0, 40, 20), 18],
    ['near the bottom', anchorAt(100, 780, 40, 20), 400 - 26],
  ])('clamps the arrow of an anchor %s', (_name, anchor, arrow) => {
    const p = placePane({ window: WINDOW, pane: { width: 320, height: 400 }, anchor })
    expect(p.kind === 'beside' && p.arrowTop).toBe(arrow)
  })

  it.each([
    ['above the window', { anchor: anchorAt(100, -100) }],
    ['right of the window', { anchor: anchorAt(1300, 100) }],
    ['detached', { anchor: anchorAt(100, 100), anchorInDocument: false }],
  ])('closes for an anchor %s', (_name, over) => {
    expect(placePane({ window: WINDOW, pane: null, ...over } as PlacementInput)).toEqual({ kind: 'closed' })
  })

  it('keeps the pane between its boundaries and at least 260 px high', () => {
    const p = placePane({ window: WINDOW, pane: { width: 320, height: 900 }, anchor: anchorAt(100, 500), topBoundary: anchorAt(0, 100), bottomBoundary: anchorAt(0, 0, 0, 300) })
    expect(p).toMatchObject({ kind: 'beside', top: 112, maxHeight: 260 })
  })
})

describe('pane data', () => {
  it('takes the name from the remark first and the signature and avatar from the chat profile first', () => {
    const data = buildPaneData({
      userId: 'u',
      cached: rel({ remark: '阿澈' }),
      friend: { id: 'friend-u', userId: 'u', remark: '', nick: 'n', name: '朋友', avatar: 'https://f', signature: '好友签名', statusText: '', online: false, vipLevel: null, vipIconUrl: '' },
      chat: { userID: 'u', nick: '聊天昵称', avatar: 'https://c', signature: '' },
      query: { id: 'u', username: ' 888888 ', nickname: 'q', bio: 'bio', isPremiumId: '1', province: '四川', city: '', age: 27 },
    })
    expect(data).toMatchObject({ name: '阿澈', avatar: 'https://c', signature: '好友签名', brenvoId: '888888', isPremiumId: true, region: '四川', age: 27 })
  })

  it('lets the real bio through instead of the friend list placeholder', () => {
    const friend = { id: 'f', userId: 'u', remark: '', nick: '', name: 'x', avatar: '', signature: '这家伙很懒,什么都没留下', statusText: '', online: false, vipLevel: null, vipIconUrl: '' }
    expect(buildPaneData({ userId: 'u', friend, query: { id: 'u', username: '', nickname: '', bio: '国服教练' } }).signature).toBe('国服教练')
  })

  it('prefers the fresh relation over the cached one and the friend list', () => {
    const base = { userId: 'u', friend: { id: 'f', userId: 'u', remark: '', nick: '', name: 'x', avatar: '', signature: '', statusText: '', online: false, vipLevel: null, vipIconUrl: '' } }
    expect(buildPaneData(base)).toMatchObject({ following: true, followedBy: true, isBlocked: false })
    expect(buildPaneData({ ...base, cached: rel({ following: true, blocked: true }) })).toMatchObject({ following: true, followedBy: false, isBlocked: true })
    expect(buildPaneData({ ...base, cached: rel({ blocked: true }), fresh: rel({ blocked: false, followedBy: true }) })).toMatchObject({ isBlocked: false, followedBy: true })
    expect(buildPaneData({ userId: 'u', inBlockedList: true })).toMatchObject({ isBlocked: true, following: false, name: '', signature: '' })
  })

  it.each([
    ['女', undefined, '女'],
    ['Female', undefined, '女'],
    ['Gender_Type_Female', '0', '女'],
    ['2', undefined, '女'],
    ['male', '1', '男'],
    ['Gender_Type_Male', undefined, '男'],
    [1, undefined, '男'],
    ['Gender_Type_Unknown', '0', '男'],
    ['', '1', '女'],
    [undefined, '2', ''],
  ])('gender %j with sex %j is %j', (gender, sex, expected) => {
    expect(paneGender(gender, sex)).toBe(expected)
  })

  it.each([
    ['s', 'S'],
    [' b ', 'B'],
    ['SS', 'default'],
    ['', 'default'],
  ])('premium level %j uses the %s style', (level, style) => {
    expect(premiumStyle(level)).toBe(style)
  })

  it('draws the cover from the service only when one is configured', () => {
    expect(coverUrl('', '', 'u 1')).toBe('')
    expect(coverUrl('', 'https://pics.example/', 'u 1')).toBe('https://pics.example/960/640?seed=u%201')
    expect(coverUrl(' https://own ', 'https://pics.example', 'u')).toBe('https://own')
  })
})
