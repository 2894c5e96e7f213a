// The composer's height while the user drags its top edge: between the base height and one and a half
// times it, saved a moment after the last move so a drag writes the storage once.
import { ref } from 'vue'
import { clampComposerHeight, HEIGHT_SAVE_DELAY_MS, readComposerHeight, writeComposerHeight } from './composerHeight'

export interface ComposerHeightOptions {
  /** The natural height the drag starts from and never goes below. */
  base: number
  /** Whether dragging is refused (a locked composer keeps its height). */
  locked: () => boolean
}

export function useComposerHeight(options: ComposerHeightOptions) {
  const { base } = options
  const height = ref(base)
  let saveTimer: ReturnType<typeof setTimeout> | null = null
  let drag: { startY: number; startHeight: number } | null = null

  function setHeight(next: number): void {
    height.value = clampComposerHeight(next, base)
    if (saveTimer) clearTimeout(saveTimer)
    saveTimer = setTimeout(() => {
      saveTimer = null
      writeComposerHeight(height.value)
    }, HEIGHT_SAVE_DELAY_MS)
  }

  function onResizeMove(event: PointerEvent): void {
    // Dragging up (a smaller clientY) makes the composer taller.
    if (drag) setHeight(drag.startHeight + (drag.startY - event.clientY))
  }

  function onResizeEnd(): void {
    drag = null
    window.removeEventListener('pointermove', onResizeMove)
    window.removeEventListener('pointerup', onResizeEnd)
    window.removeEventListener('pointercancel', onResizeEnd)
  }

  function onResizeStart(event: PointerEvent): void {
    if (options.locked()) return
    drag = { startY: event.clientY, startHeight: height.value }
    window.addEventListener('pointermove', onResizeMove)
    window.addEventListener('pointerup', onResizeEnd)
    window.addEventListener('pointercancel', onResizeEnd)
  }

  /** Takes the saved height again, as when the composer shows another conversation. */
  function restore(): void {
    height.value = readComposerHeight(base)
  }

  function dispose(): void {
    if (saveTimer) clearTimeout(saveTimer)
    onResizeEnd()
  }

  return { height, onResizeStart, restore, dispose }
}
