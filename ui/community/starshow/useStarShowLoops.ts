// The two loops that run while the star show is shown: the progress bar follows the current video each
// frame, and the blurred backdrop repaints from the current picture every so often, fading in its
// changes after the first full paint.
import { ref, type Ref } from 'vue'
import { AMBIENT_MS } from './starShowRules'
import type { MediaHandle, PlayerState } from './useStarShowPlayers'

/** Changes smaller than this leave the bar alone, so it does not re-render every frame for nothing. */
const PROGRESS_STEP = 0.0005
const AMBIENT_FADE_ALPHA = 0.18

export interface StarShowLoopOptions {
  currentId: () => string | undefined
  players: ReadonlyMap<string, PlayerState>
  elements: ReadonlyMap<string, MediaHandle>
  frames: ReadonlyMap<string, () => HTMLVideoElement | HTMLCanvasElement | null>
  ambient: Ref<HTMLCanvasElement | null>
  active: () => boolean
}

export function useStarShowLoops(options: StarShowLoopOptions) {
  const progress = ref(0)
  let progressFrame = 0
  let ambientTimer: ReturnType<typeof setInterval> | null = null
  let ambientPainted = false

  function tickProgress(): void {
    progressFrame = 0
    const id = options.currentId()
    const element = id ? options.elements.get(id) : undefined
    if (element && !element.paused && Number.isFinite(element.duration) && element.duration > 0) {
      const value = Math.min(1, element.currentTime / element.duration)
      if (Math.abs(value - progress.value) >= PROGRESS_STEP) progress.value = value
    }
    if (options.active()) progressFrame = requestAnimationFrame(tickProgress)
  }

  function paintAmbient(): void {
    const canvas = options.ambient.value
    const id = options.currentId()
    const frame = id ? options.frames.get(id)?.() : null
    const context = canvas?.getContext?.('2d')
    if (!canvas || !frame || !context || !options.players.get(id!)?.ready) return
    try {
      context.globalAlpha = ambientPainted ? AMBIENT_FADE_ALPHA : 1
      context.drawImage(frame, 0, 0, canvas.width, canvas.height)
      ambientPainted = true
    } catch {
      // A frame not yet decoded cannot be drawn; the next tick tries again.
    }
  }

  function start(): void {
    if (!progressFrame && typeof requestAnimationFrame === 'function') progressFrame = requestAnimationFrame(tickProgress)
    if (!ambientTimer) ambientTimer = setInterval(paintAmbient, AMBIENT_MS)
  }

  function stop(): void {
    if (progressFrame) cancelAnimationFrame(progressFrame)
    progressFrame = 0
    if (ambientTimer) clearInterval(ambientTimer)
    ambientTimer = null
  }

  /** A reloaded feed paints its backdrop afresh. */
  function restart(): void {
    progress.value = 0
    ambientPainted = false
  }

  return { progress, start, stop, restart }
}
