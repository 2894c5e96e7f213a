// A repeating timer of a view that rests while nobody can see it: it runs only while the page is visible
// (the window shown, not minimised) and the view says it is active, and is stopped, not just skipped,
// otherwise. Coming back starts a full period again, so a carousel never jumps the moment the window shows.
import { getCurrentInstance, onBeforeUnmount, onMounted, watch } from 'vue'

export interface RestingInterval {
  /** Starts the period again from now (after a manual step, for instance). */
  restart(): void
  /** Whether the timer is running. */
  running(): boolean
}

const pageVisible = () => typeof document === 'undefined' || document.visibilityState === 'visible'

/**
 * Calls `tick` every `ms` while the page is visible and `active()` holds. Used inside a component's
 * setup: it starts on mount and ends with the component.
 */
export function useRestingInterval(tick: () => void, ms: number, active: () => boolean = () => true): RestingInterval {
  let timer: ReturnType<typeof setInterval> | null = null
  let mounted = false

  const stop = () => {
    if (timer !== null) clearInterval(timer)
    timer = null
  }
  const sync = () => {
    const should = mounted && pageVisible() && active()
    if (should && timer === null) timer = setInterval(tick, ms)
    else if (!should) stop()
  }
  const onVisibility = () => sync()

  if (getCurrentInstance()) {
    watch(active, sync)
    onMounted(() => {
      mounted = true
      document.addEventListener('visibilitychange', onVisibility)
      sync()
    })
    onBeforeUnmount(() => {
      mounted = false
      document.removeEventListener('visibilitychange', onVisibility)
      stop()
    })
  }

  return {
    restart: () => {
      stop()
      sync()
    },
    running: () => timer !== null,
  }
}
