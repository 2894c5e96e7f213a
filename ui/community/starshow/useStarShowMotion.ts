// How the star show's items move: the next one slides in from a stage away, and the wheel drags the
// current one along until the gesture is far enough to slide (at once past one distance, when the wheel
// rests past a smaller one), springs back otherwise, and resists at either end of the feed.
import { nextTick, ref } from 'vue'
import { dampedEdgeDrag, instantSlideDistance, settleSlideDistance, SLIDE_MS, WHEEL_LOCK_MS, WHEEL_QUIET_MS, wheelPixels } from './starShowRules'

export interface StarShowMotionOptions {
  stageHeight: () => number
  /** Whether the wheel moves the feed at all (it is shown and has items). */
  wheelable: () => boolean
  /** Whether there is an item in that direction. */
  canGo: (direction: 1 | -1) => boolean
  /** Moves to the neighbour in that direction, keeping the drag already shown. */
  slide: (direction: 1 | -1, shown: number) => void
  now?: () => number
}

export function useStarShowMotion(options: StarShowMotionOptions) {
  const now = options.now ?? (() => performance.now())
  /** How far the track is moved from its place, in pixels. */
  const offset = ref(0)
  const animating = ref(false)
  let slideTimer: ReturnType<typeof setTimeout> | null = null
  let wheelDrag = 0
  let wheelQuiet: ReturnType<typeof setTimeout> | null = null
  let wheelLocked = false
  let wheelSlideAt = 0

  function animateHome(): void {
    animating.value = true
    offset.value = 0
    if (slideTimer) clearTimeout(slideTimer)
    slideTimer = setTimeout(() => (animating.value = false), SLIDE_MS)
  }

  /** The new current item starts one stage away (keeping the drag already shown) and slides in. */
  function slideIn(direction: 1 | -1, dragged = 0): void {
    animating.value = false
    offset.value = direction * options.stageHeight() + dragged
    if (slideTimer) clearTimeout(slideTimer)
    void nextTick(() => requestAnimationFrame(animateHome))
  }

  function springBack(): void {
    wheelDrag = 0
    animateHome()
  }

  function wheelSlide(direction: 1 | -1): void {
    const shown = offset.value
    wheelDrag = 0
    wheelLocked = true
    wheelSlideAt = now()
    options.slide(direction, shown)
  }

  function onWheel(event: WheelEvent): void {
    if (!options.wheelable()) return
    event.preventDefault()
    if (wheelQuiet) clearTimeout(wheelQuiet)
    if (wheelLocked) {
      // After a slide the rest of the gesture is ignored until the wheel rests or the lock has passed.
      if (now() - wheelSlideAt < WHEEL_LOCK_MS) {
        wheelQuiet = setTimeout(() => (wheelLocked = false), WHEEL_QUIET_MS)
        return
      }
      wheelLocked = false
    }
    const height = options.stageHeight()
    wheelDrag += wheelPixels(event.deltaY, event.deltaMode, height)
    const atEnd = (wheelDrag > 0 && !options.canGo(1)) || (wheelDrag < 0 && !options.canGo(-1))
    animating.value = false
    offset.value = -(atEnd ? dampedEdgeDrag(wheelDrag) : wheelDrag)
    if (!atEnd && Math.abs(wheelDrag) >= instantSlideDistance(height)) {
      wheelSlide(wheelDrag > 0 ? 1 : -1)
      return
    }
    wheelQuiet = setTimeout(() => {
      wheelQuiet = null
      if (!atEnd && Math.abs(wheelDrag) >= settleSlideDistance(height)) wheelSlide(wheelDrag > 0 ? 1 : -1)
      else springBack()
    }, WHEEL_QUIET_MS)
  }

  function clearTimers(): void {
    for (const timer of [slideTimer, wheelQuiet]) if (timer) clearTimeout(timer)
    slideTimer = wheelQuiet = null
  }

  return { offset, animating, slideIn, onWheel, clearTimers }
}
