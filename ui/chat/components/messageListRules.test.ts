import { describe, expect, it } from 'vitest'
import { centredScrollTop, incomingAfter, isOlderPagePrepended, mentionTipLabel, unreadJumpCount } from './messageListRules'

const ids = (...list: string[]) => list.map((messageID) => ({ messageID }))

describe('isOlderPagePrepended', () => {
  it.each([
    ['older messages put in front', ids('a', 'b'), ids('x', 'y', 'a', 'b'), true],
    ['a new message at the end', ids('a', 'b'), ids('a', 'b', 'c'), false],
    ['older and newer messages at once', ids('a', 'b'), ids('x', 'a', 'b', 'c'), false],
    ['the first page of a conversation', ids(), ids('a', 'b'), false],
    ['the same list', ids('a', 'b'), ids('a', 'b'), false],
    ['another conversation of more messages', ids('a', 'b'), ids('p', 'q', 'r'), false],
  ])('%s: %s', (_name, before, next, prepended) => {
    expect(isOlderPagePrepended(before, next)).toBe(prepended)
  })
})

describe('incomingAfter', () => {
  it.each([
    ['one new message', ids('a', 'b', 'c'), 'b', 1],
    ['three new messages', ids('a', 'b', 'c', 'd', 'e'), 'b', 3],
    ['a newest message that is gone', ids('a', 'c'), 'b', 1],
  ])('counts %s', (_name, next, prevLastId, count) => {
    expect(incomingAfter(next, prevLastId)).toBe(count)
  })
})

describe('centredScrollTop', () => {
  it.each([
    ['a short row in the middle of the view', 1000, 100, 600, 750],
    ['a row taller than the view at its top less 24 pixels', 1000, 900, 600, 976],
    ['a row near the start at the start', 100, 40, 600, 0],
  ])('shows %s', (_name, rowTop, rowHeight, viewHeight, top) => {
    expect(centredScrollTop(rowTop, rowHeight, viewHeight)).toBe(top)
  })
})

describe('the floating buttons', () => {
  it.each([
    [null, ''],
    [{ type: 'at-all' }, '@所有人'],
    [{ type: 'at-me' }, '有人@我'],
  ])('label the mention %j as %j', (tip, label) => {
    expect(mentionTipLabel(tip)).toBe(label)
  })

  it.each([
    [12, 12],
    [3.7, 3],
    [-2, 0],
    ['7', 7],
    [undefined, 0],
    ['x', 0],
  ])('show the unread count %j as %i', (count, shown) => {
    expect(unreadJumpCount(count)).toBe(shown)
  })
})
