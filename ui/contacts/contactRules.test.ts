import { describe, expect, it } from 'vitest'
import { planContactRefresh } from './contactRefresh'
import { applicationLine, applicationTime, filterRelations, patchFollowing, relationActionLabel } from './contactRules'
import type { FollowRelation } from './types'
import { followRelation } from './testRecords'

const rel = (over: Partial<FollowRelation>): FollowRelation => followRelation({ imUserId: 'im1', ...over })

describe('contact refresh plans', () => {
  it.each([
    ['care and friends', { scopes: ['care', 'friends'] }, [['social', 120]]],
    ['no known scope', { scopes: ['nope'] }, [['social', 120], ['blacklist', 120], ['groups', 120]]],
    ['no request at all', null, [['social', 120], ['blacklist', 120], ['groups', 120]]],
    ['10 ms for blocks and conversations', { scopes: ['blocks', 'conversations', 'online-status', 'total-unread'], delayMs: 10 }, [['blacklist', 120], ['conversations', 60], ['online-status', 40], ['total-unread', 40]]],
    ['care alone', { scopes: ['care'], delayMs: 500.7 }, [['social', 500]]],
    ['groups with a text delay', { scopes: ['groups'], delayMs: '10' }, [['groups', 120]]],
  ])('%s', (_name, request, expected) => {
    expect(planContactRefresh(request).actions.map((a) => [a.action, a.delayMs])).toEqual(expected)
  })

  it('floors the delay and raises it to 40 ms', () => {
    expect(planContactRefresh({ delayMs: 10 }).delayMs).toBe(40)
    expect(planContactRefresh({ delayMs: Number.NaN }).delayMs).toBe(120)
  })
})

describe('application times', () => {
  const now = new Date(2026, 11, 16, 15, 0)
  const at = (...parts: [number, number, number, number, number]) => new Date(...parts).getTime() / 1000
  it.each([
    ['today', at(2026, 11, 16, 9, 5), '09:05'],
    ['this year', at(2026, 0, 3, 23, 59), '01-03 23:59'],
    ['an earlier year', at(2025, 11, 31, 8, 0), '2025-12-31'],
    ['unknown', 0, ''],
  ])('%s', (_name, seconds, text) => {
    expect(applicationTime(seconds, now)).toBe(text)
  })

  it('names invitations differently from requests', () => {
    const a = { groupID: 'g1', groupName: '', applicant: 'u', applicantNick: '', applicationType: 2, addTime: 0 }
    expect(applicationLine(a)).toBe('邀请成员加入「g1」')
    expect(applicationLine({ ...a, applicationType: 0, groupName: '车队' })).toBe('申请加入「车队」')
  })
})

describe('rows', () => {
  it.each([
    [{ mutual: true, following: true, followedBy: true }, '互相关注'],
    [{ following: true }, '已关注'],
    [{ followedBy: true }, '回关'],
    [{}, '关注'],
  ])('labels %j as %s', (over, label) => {
    expect(relationActionLabel(rel(over))).toBe(label)
  })

  it('keeps the followed-by flag when unfollowing, so the label becomes "回关"', () => {
    const after = patchFollowing(rel({ following: true, followedBy: true, mutual: true }), false)
    expect([after.mutual, relationActionLabel(after)]).toEqual([false, '回关'])
  })


  it('filters by name, remark, public number and chat id, ignoring case', () => {
    const rows = [rel({ imUserId: 'A1', nickname: 'Alice' }), rel({ imUserId: 'b2', remark: '老搭档' }), rel({ imUserId: 'c3', username: 'Carol' })]
    expect(filterRelations(rows, ' ALI ').map((r) => r.imUserId)).toEqual(['A1'])
    expect(filterRelations(rows, '搭档').map((r) => r.imUserId)).toEqual(['b2'])
    expect(filterRelations(rows, 'carol').map((r) => r.imUserId)).toEqual(['c3'])
    expect(filterRelations(rows, 'B2').map((r) => r.imUserId)).toEqual(['b2'])
  })
})
