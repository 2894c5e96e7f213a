// A repeating timer of a view that rests while nobody looks at it: it runs only while the page is visible
// (the window shown, not minimised), its window is the one in front (it has the focus: another window of
// the app, such as the settings window, or another program is not over it) and the view says it is
// active, and is stopped, not just skipped, otherwise. Every change it makes redraws the window, which
// costs more than the change is worth while nobody looks. Coming back starts a full period again, so a
// carousel never jumps the moment the window shows.
import { getCurrentInstance, onBeforeUnmount, onMounted, watch } from 'vue'
import { pageInFront } from './pageInFront'

export interface RestingInterval {
  /** Starts the period again from now (after a manual step, for instance). */
  restart(): void
  /** Whether the timer is running. */
  running(): boolean
}


/**
 * Calls `changed` whenever the page may have come to the front or left it (shown or hidden, focus gained or
 * lost), from the component's mount to its unmount, and once on mount. Used inside a component's setup.
 */
export function watchPageInFront(changed: () => void): void {
  if (!getCurrentInstance()) return
  onMounted(() => {
    document.addEventListener('visibilitychange', changed)
    window.addEventListener('focus', changed)
    window.addEventListener('blur', changed)
    changed()
  })
  onBeforeUnmount(() => {
    document.removeEventListener('visibilitychange', changed)
    window.removeEventListener('focus', changed)
    window.removeEventListener('blur', changed)
  })
}

/**
 * Calls `tick` every `ms` while the page is visible and in front and `active()` holds. Used inside a component's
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
    const should = mounted && pageInFront() && active()
    if (should && timer === null) timer = setInterval(tick, ms)
    else if (!should) stop()
  }

  if (getCurrentInstance()) {
    watch(active, sync)
    onMounted(() => (mounted = true))
    watchPageInFront(sync)
    onBeforeUnmount(() => {
      mounted = false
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
