import { describe, expect, it } from 'vitest'
import { fitName, qrCardHeader } from './groupQrCard'

describe('QR card layout', () => {
  it.each([
    ['ab12cd', 44, '群号 ab12cd'],
    ['  ', 53, null],
  ])('number %j puts the name baseline at %d', (groupNo, baseline, line) => {
    expect(qrCardHeader(groupNo)).toEqual({ nameBaseline: baseline, numberLine: line })
  })

  it('drops characters from the end until the name fits with "…"', () => {
    const fits = (text: string) => [...text].length <= 6
    expect(fitName('短名', fits)).toBe('短名')
    expect(fitName('一二三四五六七八', fits)).toBe('一二三四五…')
    expect(fitName('😀😀😀😀😀😀😀', fits)).toBe('😀😀😀😀😀…')
    expect(fitName('abc', () => false)).toBe('…')
  })
})
