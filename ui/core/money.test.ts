import { describe, expect, it } from 'vitest'
import {
  compactBeanText,
  formatBeanCents,
  formatCents,
  formatCentsAsYuan,
  formatSignedCents,
  parseAmountInput,
  parseCentsExact,
  readCentsField,
  sanitizeAmountInput,
  yuanToCents,
} from './money'

describe('parseCentsExact', () => {
  it.each([
    ['12.3', 1230],
    ['12.30', 1230],
    ['12.300', 1230],
    ['12.301', null],
    ['1.005', null],
    ['-0.5', -50],
    ['+1', 100],
    [' 7 ', 700],
    ['', null],
    ['1.', null],
    ['.5', null],
    ['1e3', null],
    ['１２', null],
    ['90071992547409.91', 9007199254740991],
    ['90071992547409.92', null],
    ['-90071992547409.91', -9007199254740991],
    [undefined, null],
    [12.5, 1250],
  ] as [unknown, number | null][])('%j → %j', (input, cents) => {
    expect(parseCentsExact(input)).toBe(cents)
  })

  it('reads percentages as basis points and yuan fees as cents', () => {
    expect(parseCentsExact('0.6')).toBe(60)
    expect(parseCentsExact('2')).toBe(200)
  })
})

describe('server amount fields', () => {
  it.each([
    [undefined, 0],
    [null, 0],
    ['', 0],
    ['1288.50', 128850],
    ['12.345', null],
    ['abc', null],
    ['99999999999999999', null],
  ] as [unknown, number | null][])('%j → %j (null shows "—")', (input, cents) => {
    expect(readCentsField(input)).toBe(cents)
  })

  it.each([
    ['19.90', 1990],
    [19.9, 1990],
    [0.1 + 0.2, 30],
    ['0.125', 13],
    [Number.NaN, null],
    ['x', null],
  ] as [unknown, number | null][])('yuanToCents %j → %j', (input, cents) => {
    expect(yuanToCents(input)).toBe(cents)
  })
})

describe('amount input', () => {
  it.each([
    ['12.345ab', '12.34'],
    ['1234567890', '123456789'],
    ['1.2.3', '1.2'],
    ['１２3', '3'],
    ['abc', ''],
    ['.5', '.5'],
    ['0', '0'],
  ])('%j keeps %j', (typed, kept) => {
    expect(sanitizeAmountInput(typed)).toBe(kept)
  })
})

describe('formatters', () => {
  it.each([
    [-1205, '-12.05', '-12.05 金豆', '-¥12.05', '-¥12.05'],
    [-5, '-0.05', '-0.05 金豆', '-¥0.05', '-¥0.05'],
    [0, '0.00', '0.00 金豆', '¥0.00', '¥0.00'],
    [123456, '1234.56', '1234.56 金豆', '¥1234.56', '+¥1234.56'],
    [null, '—', '—', '—', '—'],
  ] as [number | null, string, string, string, string][])('%j cents', (cents, plain, beans, yuan, signed) => {
    expect([formatCents(cents), formatBeanCents(cents), formatCentsAsYuan(cents), formatSignedCents(cents)]).toEqual([plain, beans, yuan, signed])
  })

  it.each([
    [9_999_900, '99999.00'],
    [12_345_679, '12.34万'],
    [10_000_000, '10.00万'],
    [999_999_999_999, '99.99亿'],
    [10_000_000_000, '1.00亿'],
  ])('compact %i → %s (cut, not rounded)', (cents, textOut) => {
    expect(compactBeanText(cents)).toBe(textOut)
  })
})

describe('amounts read and shown again', () => {
  it.each([
    ['0', 0, '0.00', '¥0.00'],
    ['0.01', 1, '0.01', '¥0.01'],
    ['0.99', 99, '0.99', '¥0.99'],
    ['1', 100, '1.00', '¥1.00'],
    ['12345678.99', 1234567899, '12345678.99', '¥12345678.99'],
    ['-12345678.99', -1234567899, '-12345678.99', '-¥12345678.99'],
    ['-0.01', -1, '-0.01', '-¥0.01'],
  ])('%s yuan is %i cents, shown "%s" and "%s"', (text, cents, plain, yuan) => {
    expect(parseCentsExact(text)).toBe(cents)
    expect(parseAmountInput(text)).toBe(cents)
    expect(formatCents(cents)).toBe(plain)
    expect(formatCentsAsYuan(cents)).toBe(yuan)
  })

  it.each(['', ' ', '1,000', '1.001', '12e2', 'NaN', '0x10', '¥1', '1 000', '--1'])('%j is no amount and shows "—"', (text) => {
    expect(parseAmountInput(text)).toBeNull()
    expect(readCentsField(`${text}x`)).toBeNull()
    expect(formatCents(parseCentsExact(text))).toBe('—')
  })
})
