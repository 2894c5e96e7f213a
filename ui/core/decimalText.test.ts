import { describe, expect, it } from 'vitest'
import { decimalText } from './decimalText'

describe('decimalText', () => {
  it.each([
    [0, 1, '0.0'],
    [-0, 2, '0.00'],
    [1.5, 2, '1.50'],
    [2.25, 1, '2.3'],
    [-2.25, 1, '-2.3'],
    // Rounds the number as it is written, not its binary neighbour below the half.
    [1.005, 2, '1.01'],
    [12345.678, 0, '12346'],
    [1234567.5, 1, '1234567.5'],
    [0.0004, 3, '0.000'],
    [-0.0004, 3, '0.000'],
    [33.3333, 3, '33.333'],
  ])('%d to %i decimals reads %s', (value, digits, shown) => {
    expect(decimalText(value, digits)).toBe(shown)
  })
})
