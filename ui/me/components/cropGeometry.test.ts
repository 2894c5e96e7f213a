import { describe, expect, it } from 'vitest'
import { baseScale, clampOffset, frameFor, imageRect, normalizeAspect, outputSize, sourceRect } from './cropGeometry'

describe('the crop geometry', () => {
  it.each([
    ['a wide stage, square frame', { width: 540, height: 360 }, 1, { width: 320, height: 320, left: 110, top: 20 }],
    ['a tall stage, square frame', { width: 340, height: 600 }, 1, { width: 300, height: 300, left: 20, top: 150 }],
    ['aspect 1.5 limited by width', { width: 340, height: 600 }, 1.5, { width: 300, height: 200, left: 20, top: 200 }],
    ['a tiny stage keeps 120', { width: 50, height: 50 }, 1, { width: 120, height: 120, left: -35, top: -35 }],
  ])('fits the frame: %s', (_name, stage, aspect, expected) => {
    expect(frameFor(stage, aspect)).toEqual(expected)
  })

  it.each([
    [0, 1],
    [-2, 1],
    [Number.NaN, 1],
    ['2', 1],
    [1.5, 1.5],
  ])('reads the aspect %j as %d', (raw, expected) => {
    expect(normalizeAspect(raw)).toBe(expected)
  })

  it('covers the frame and clamps the offset', () => {
    const frame = { width: 300, height: 300, left: 0, top: 0 }
    const natural = { width: 1200, height: 600 }
    const scale = baseScale(natural, frame)
    expect(scale).toBe(0.5)
    const shown = { width: 600, height: 300 }
    expect(clampOffset({ x: 500, y: 40 }, shown, frame)).toEqual({ x: 150, y: 0 })
    expect(clampOffset({ x: -500, y: -40 }, shown, frame)).toEqual({ x: -150, y: 0 })
  })

  it('takes the frame’s part of the picture in its own pixels', () => {
    const frame = { width: 300, height: 300, left: 20, top: 30 }
    const natural = { width: 1200, height: 600 }
    const scale = baseScale(natural, frame)
    const shown = { width: 600, height: 300 }
    // Panned fully left: the frame shows the picture's right half.
    const image = imageRect(frame, shown, { x: -150, y: 0 })
    expect(sourceRect(frame, image, scale, natural)).toEqual({ left: 600, top: 0, width: 600, height: 600 })
    const centred = imageRect(frame, shown, { x: 0, y: 0 })
    expect(sourceRect(frame, centred, scale, natural)).toEqual({ left: 300, top: 0, width: 600, height: 600 })
  })

  it.each([
    [1200, 1.5, { width: 1200, height: 800 }],
    [100, 1, { width: 320, height: 320 }],
    [1024, 4, { width: 1024, height: 320 }],
    [undefined, 1, { width: 1024, height: 1024 }],
  ])('outputs width %j at aspect %d as %j', (width, aspect, expected) => {
    expect(outputSize(width, aspect)).toEqual(expected)
  })
})
