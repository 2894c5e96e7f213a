// Which presses move the window. On Windows the frame has no system title bar: elements marked as drag
// regions move the window, and so does the 36 px strip at the top of the workspace on every desktop.
import { windowApi } from '@/core/shell'

export const DRAG_REGION_ATTR = 'data-shell-drag-region'
export const DRAG_STRIP_HEIGHT = 36

const INTERACTIVE = 'input, textarea, select, button, a, label, video, [contenteditable=""], [contenteditable="true"], [role="button"], [role="tab"], [role="menuitem"], [role="option"], [role="slider"]'

function startDrag(event: MouseEvent): void {
  event.preventDefault()
  const win = windowApi()
  const run = event.detail >= 2 ? win.toggleMaximize() : win.startDragging()
  void run.catch(() => {})
}

/** Whether a press on `target` should move the window by the drag-region rule. */
export function pressStartsRegionDrag(target: Element, clientX: number, clientY: number): boolean {
  if (target.hasAttribute(DRAG_REGION_ATTR)) return false
  const region = target.closest(`[${DRAG_REGION_ATTR}]`)
  if (!region || region.getAttribute(DRAG_REGION_ATTR) === 'false') return false
  if (target.closest(INTERACTIVE) || target.closest(`[${DRAG_REGION_ATTR}="false"]`)) return false
  if (target instanceof HTMLElement) {
    const rect = target.getBoundingClientRect()
    if (clientX - rect.left > target.clientLeft + target.clientWidth || clientY - rect.top > target.clientTop + target.clientHeight) return false
  }
  return getComputedStyle(target).cursor !== 'pointer'
}

/** Installs the window-wide press handler for drag regions (Windows); answers its removal. */
export function installDragRegionHandler(): () => void {
  const onMouseDown = (event: MouseEvent) => {
    if (event.button !== 0 || event.defaultPrevented || !(event.target instanceof Element)) return
    if (pressStartsRegionDrag(event.target, event.clientX, event.clientY)) startDrag(event)
  }
  window.addEventListener('mousedown', onMouseDown)
  return () => window.removeEventListener('mousedown', onMouseDown)
}

const STRIP_EXCLUDED = `${INTERACTIVE}, [role="dialog"], [aria-modal="true"], [data-esc-layer], [${DRAG_REGION_ATTR}]`

/** Whether a press inside the workspace lies in the drag strip at its top. */
export function pressInDragStrip(target: Element, workspace: Element, clientY: number): boolean {
  if (clientY - workspace.getBoundingClientRect().top > DRAG_STRIP_HEIGHT) return false
  return !target.closest(STRIP_EXCLUDED)
}

export function onWorkspaceMouseDown(event: MouseEvent, workspace: Element): void {
  if (event.button !== 0 || event.defaultPrevented || !(event.target instanceof Element)) return
  if (pressInDragStrip(event.target, workspace, event.clientY)) startDrag(event)
}
