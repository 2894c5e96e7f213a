// Files dragged onto an area: whether some are over it now (the overlay shows), the drop effect it
// offers, and the files handed on when they are dropped. Drags without files are left alone.
import { computed, ref } from 'vue'

export interface FileDropOptions {
  /** Whether a drop would be taken now; otherwise the pointer shows that it would not. */
  accepts(): boolean
  onFiles(files: File[]): void
}

function carriesFiles(event: DragEvent): boolean {
  return Array.from(event.dataTransfer?.types ?? []).includes('Files')
}

/** The dropped files, from the file list or else from the items that are files. */
export function droppedFiles(transfer: DataTransfer | null): File[] {
  const list = transfer?.files
  if (list && list.length) return Array.from(list)
  return Array.from(transfer?.items ?? [])
    .map((item) => item.getAsFile())
    .filter((file): file is File => !!file)
}

export function useFileDrop(options: FileDropOptions) {
  // Entering a child fires another enter before the leave of the parent: count them.
  const depth = ref(0)
  const dragging = computed(() => depth.value > 0)

  function onDragEnter(event: DragEvent): void {
    if (!carriesFiles(event)) return
    event.preventDefault()
    depth.value += 1
  }

  function onDragOver(event: DragEvent): void {
    if (!carriesFiles(event)) return
    event.preventDefault()
    if (event.dataTransfer) event.dataTransfer.dropEffect = options.accepts() ? 'copy' : 'none'
  }

  function onDragLeave(event: DragEvent): void {
    if (!carriesFiles(event)) return
    depth.value = Math.max(0, depth.value - 1)
  }

  function onDrop(event: DragEvent): void {
    if (!carriesFiles(event)) return
    event.preventDefault()
    depth.value = 0
    options.onFiles(droppedFiles(event.dataTransfer))
  }

  return { dragging, onDragEnter, onDragOver, onDragLeave, onDrop }
}
