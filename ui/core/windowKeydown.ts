// A window-wide keydown listener that is attached only while `active` is truthy and goes with the
// component. Dialogs listen this way for Escape (and Enter) while they are open.
import { onBeforeUnmount, watch, type WatchSource } from 'vue'

export interface WindowKeydownOptions {
  /** Listen in the capture phase, ahead of the page's own handlers (default false). */
  capture?: boolean
}

export function useWindowKeydown(active: WatchSource<unknown>, handler: (event: KeyboardEvent) => void, options: WindowKeydownOptions = {}): void {
  const capture = options.capture ?? false
  watch(
    active,
    (value) => {
      window.removeEventListener('keydown', handler, capture)
      if (value) window.addEventListener('keydown', handler, capture)
    },
    { immediate: true },
  )
  onBeforeUnmount(() => window.removeEventListener('keydown', handler, capture))
}
