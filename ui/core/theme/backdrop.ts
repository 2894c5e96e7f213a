// A view that paints its own opaque background over the whole window hides the page backdrop; while
// such a view is shown the backdrop's drift does not run, since nobody could see it move.
import { onBeforeUnmount, onMounted } from 'vue'

export const BACKDROP_COVERED_ATTR = 'data-backdrop-covered'

let covers = 0

function sync(): void {
  if (typeof document === 'undefined') return
  if (covers > 0) document.documentElement.setAttribute(BACKDROP_COVERED_ATTR, '')
  else document.documentElement.removeAttribute(BACKDROP_COVERED_ATTR)
}

/** Marks the backdrop covered while the calling component is mounted and `covering` answers true. */
export function useBackdropCover(covering: () => boolean): void {
  let counted = false
  onMounted(() => {
    counted = covering()
    if (counted) covers += 1
    sync()
  })
  onBeforeUnmount(() => {
    if (counted) covers -= 1
    counted = false
    sync()
  })
}
