// Page-wide guards installed once when the entry module loads: the input-modality marker that decides
// whether focus rings show, and the guard that keeps a stray file drop from navigating the window.

const KEYBOARD_NAV_KEYS = new Set(['Tab', 'ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight', 'Home', 'End', 'PageUp', 'PageDown'])

export function installFocusModalityMarker(root: HTMLElement = document.documentElement): () => void {
  root.dataset.inputModality = 'pointer'
  const onPointer = () => {
    root.dataset.inputModality = 'pointer'
  }
  const onKey = (event: KeyboardEvent) => {
    if (KEYBOARD_NAV_KEYS.has(event.key)) root.dataset.inputModality = 'keyboard'
  }
  window.addEventListener('pointerdown', onPointer, true)
  window.addEventListener('keydown', onKey, true)
  return () => {
    window.removeEventListener('pointerdown', onPointer, true)
    window.removeEventListener('keydown', onKey, true)
  }
}

function carriesFiles(event: DragEvent): boolean {
  return Array.from(event.dataTransfer?.types ?? []).includes('Files')
}

/** A file dragged or dropped where no drop zone took it is refused instead of opening in the window. */
export function installFileDropGuard(): () => void {
  const guard = (event: DragEvent) => {
    if (event.defaultPrevented || !carriesFiles(event)) return
    event.preventDefault()
    if (event.dataTransfer) event.dataTransfer.dropEffect = 'none'
  }
  window.addEventListener('dragover', guard)
  window.addEventListener('drop', guard)
  return () => {
    window.removeEventListener('dragover', guard)
    window.removeEventListener('drop', guard)
  }
}
