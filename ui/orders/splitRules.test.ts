import { describe, expect, it } from 'vitest'
import { defaultShares, evaluateProposal, extraSharePercent, extraShareRoom, percentText, sanitizeShareInput, segmentColor, segmentWeight, shareEstimateCents, splitMaxParts } from './splitRules'

describe('split rules', () => {
  it.each([
    [0, 5],
    [null, 5],
    [1, 2],
    [3, 3],
    [12, 10],
    [10, 10],
  ])('maxParts %s allows up to %s parts', (maxParts, max) => {
    expect(splitMaxParts(maxParts)).toBe(max)
  })

  it.each([
    [2, ['50'], 50],
    [3, ['33', '33'], 34],
    [7, ['14', '14', '14', '14', '14', '14'], 16],
  ])('%s parts start with shares %o and the owner at %s', (parts, shares, owner) => {
    expect(defaultShares(parts)).toEqual(shares)
    expect(evaluateProposal(defaultShares(parts))).toMatchObject({ valid: true, ownerPercent: owner })
  })

  it.each([
    [['99'], false],
    [['0', '33'], false],
    [['', '33'], false],
    [['a', '33'], false],
    [['50', '49'], true],
    [['50', '50'], false],
    [[], false],
  ])('the proposal %o is valid: %s', (inputs, valid) => {
    expect(evaluateProposal(inputs).valid).toBe(valid)
  })

  it.each([
    ['12', '12'],
    ['1a2b3', '12'],
    ['-5', '5'],
    ['', ''],
  ])('a share field typed "%s" keeps "%s"', (typed, kept) => {
    expect(sanitizeShareInput(typed)).toBe(kept)
  })

  it('rounds the estimate once from cents', () => {
    expect(shareEstimateCents(10001, 33)).toBe(3300)
    expect(shareEstimateCents(8850, 33)).toBe(2921)
    expect(shareEstimateCents(0, 50)).toBe(0)
  })

  it.each([
    [1.5, 0, '1.5', null],
    [34, 33, '33', 33],
    [34, 33, '34', null],
    [34, 33, '0', null],
    [34, 33, '2.5', null],
  ])('an owner at %s can split off up to %s; "%s" gives %s', (owner, room, input, percent) => {
    expect(extraShareRoom(owner)).toBe(room)
    expect(extraSharePercent(input, room)).toBe(percent)
  })

  it('draws the income bar by weight and position', () => {
    expect(segmentWeight(0)).toBe(1)
    expect(segmentWeight(33.335)).toBe(3334)
    expect(segmentColor(0)).toBe('#ff6b35')
    expect(segmentColor(10)).toBe('#ff6b35')
    expect(segmentColor(3)).toBe('#ec4899')
    expect(percentText(33)).toBe('33%')
    expect(percentText(1.5)).toBe('1.50%')
  })
})
