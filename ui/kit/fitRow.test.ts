import { describe, expect, it } from 'vitest'
import { fitCount } from './fitRow'

describe('one-line rows', () => {
  it.each([
    [[300, 10], 6, 100, 1],
    [[40, 40, 40], 6, 131.5, 3],
    [[40, 40, 40], 6, 131.4, 2],
    [[40, 40, 40], 6, 200, 3],
    [[], 6, 100, 0],
  ])('widths %j gap %d in %d show %d', (widths, gap, available, count) => {
    expect(fitCount(widths, gap, available)).toBe(count)
  })
})
