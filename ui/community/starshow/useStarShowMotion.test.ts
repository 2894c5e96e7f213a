import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { SLIDE_MS, WHEEL_LOCK_MS, WHEEL_QUIET_MS } from './starShowRules'
import { useStarShowMotion } from './useStarShowMotion'

// A 600 px stage: a slide happens at once past 84 px of wheel, or when the wheel rests past 42 px.
const STAGE = 600

function setUp(position: { at: number; count: number }) {
  let clock = 0
  const slides: [1 | -1, number][] = []
  const motion = useStarShowMotion({
    stageHeight: () => STAGE,
    wheelable: () => true,
    canGo: (direction) => (direction > 0 ? position.at < position.count - 1 : position.at > 0),
    slide: (direction, shown) => slides.push([direction, shown]),
    now: () => clock,
  })
  const wheel = (deltaY: number) => motion.onWheel(new WheelEvent('wheel', { deltaY, cancelable: true }))
  const pass = (ms: number) => {
    clock += ms
    vi.advanceTimersByTime(ms)
  }
  return { motion, slides, wheel, pass }
}

beforeEach(() => vi.useFakeTimers())
afterEach(() => vi.useRealTimers())

describe('the wheel on the star show', () => {
  it('slides at once past the instant distance, keeping the drag already shown', () => {
    const { slides, wheel } = setUp({ at: 0, count: 3 })
    wheel(50)
    wheel(50)
    expect(slides).toEqual([[1, -100]])
  })

  it('slides when the wheel rests past the smaller distance', () => {
    const { slides, wheel, pass } = setUp({ at: 1, count: 3 })
    wheel(-60)
    expect(slides).toEqual([])
    pass(WHEEL_QUIET_MS)
    expect(slides).toEqual([[-1, 60]])
  })

  it('springs back from a short drag', () => {
    const { motion, slides, wheel, pass } = setUp({ at: 0, count: 3 })
    wheel(30)
    expect(motion.offset.value).toBe(-30)
    pass(WHEEL_QUIET_MS)
    expect(slides).toEqual([])
    expect(motion.offset.value).toBe(0)
    expect(motion.animating.value).toBe(true)
    pass(SLIDE_MS)
    expect(motion.animating.value).toBe(false)
  })

  it('resists at the end of the feed and never slides past it', () => {
    const { motion, slides, wheel, pass } = setUp({ at: 2, count: 3 })
    wheel(200)
    expect(motion.offset.value).toBe(-60)
    wheel(400)
    expect(motion.offset.value).toBe(-72)
    pass(WHEEL_QUIET_MS)
    expect(slides).toEqual([])
  })

  it('ignores the rest of a gesture after a slide until the wheel rests or the lock passes', () => {
    const { slides, wheel, pass } = setUp({ at: 0, count: 5 })
    wheel(100)
    for (let i = 0; i < 5; i++) {
      pass(WHEEL_QUIET_MS / 2)
      wheel(100)
    }
    expect(slides).toHaveLength(1)
    pass(WHEEL_QUIET_MS)
    wheel(100)
    expect(slides).toHaveLength(2)
  })

  it('a long gesture slides again once the lock has passed', () => {
    const { slides, wheel, pass } = setUp({ at: 0, count: 5 })
    wheel(100)
    for (let waited = 0; waited <= WHEEL_LOCK_MS; waited += WHEEL_QUIET_MS / 2) {
      pass(WHEEL_QUIET_MS / 2)
      wheel(100)
    }
    expect(slides).toHaveLength(2)
  })
})
