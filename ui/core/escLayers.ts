// Escape closes the topmost layer. A closable layer is marked `data-esc-layer`; its descendant marked
// `data-esc-close` is the control that closes it. Components that handle Escape themselves prevent the
// event's default; the fallback installed per window acts only when nobody did.
import { isShellRuntime, windowApi } from './shell'

export const ESC_PRIORITY_LAYER_SELECTORS: readonly string[] = Object.freeze([
  '[aria-modal="true"]',
  '[data-esc-layer]',
  '.policy-modal',
  '.protocol-confirm-modal',
  '.global-search-mask',
  '.location-preview-overlay',
  '.media-preview-overlay',
  '.relay-detail-mask',
  '.group-call-overlay',
  '.call-session-overlay',
  '.web-profile-modal-mask',
  '.close-prompt-mask',
  '.im-kicked-mask',
  '.lock-modal-mask',
  '.update-modal-mask',
  '.confirm-mask',
  '.crop-mask',
  '.group-manage-dialog-mask',
  '.group-profile-modal-mask',
  '.group-mute-duration-mask',
  '.danger-dialog-mask',
  '.forward-dialog-mask',
  '.friend-dialog-mask',
  '.group-avatar-picker-mask',
  '.group-member-action-mask',
  '.group-transfer-owner-mask',
  '.friend-profile-popup',
  '.head-menu',
  '.conversation-context-menu',
  '.message-context-menu-mask',
  '.composer-emoji-popover',
  '.mention-panel',
  '.voice-composer-panel',
])

export const GENERIC_ESC_LAYER_SELECTOR = '[role="dialog"], [role="alertdialog"], [role="menu"]'

const PRIORITY_SELECTOR = ESC_PRIORITY_LAYER_SELECTORS.join(', ')

function isRendered(element: Element): boolean {
  if (!(element instanceof HTMLElement)) return element.getClientRects().length > 0
  if (element.hidden) return false
  const style = getComputedStyle(element)
  if (style.display === 'none' || style.visibility === 'hidden') return false
  return element.isConnected
}

/** Any element in the document matches a priority selector (rendered or not). */
export function hasHigherPriorityEscLayerOpen(): boolean {
  return document.querySelector(PRIORITY_SELECTOR) !== null
}

/** A priority layer, or a rendered dialog, alert dialog or menu. */
export function hasAnyEscLayerOpen(): boolean {
  if (hasHigherPriorityEscLayerOpen()) return true
  return [...document.querySelectorAll(GENERIC_ESC_LAYER_SELECTOR)].some(isRendered)
}

/** Another priority layer is open that neither is, contains, nor lies inside `element`. */
export function hasEscLayerAbove(element?: Element | null): boolean {
  if (!element) return hasHigherPriorityEscLayerOpen()
  return [...document.querySelectorAll(PRIORITY_SELECTOR)].some(
    (layer) => layer !== element && !element.contains(layer) && !layer.contains(element),
  )
}

/** The last rendered marked layer, in document order, that contains the element at the window's centre. */
export function topmostMarkedLayer(): HTMLElement | null {
  const layers = [...document.querySelectorAll<HTMLElement>('[data-esc-layer]')].filter(isRendered)
  if (layers.length === 0) return null
  const centre = typeof document.elementFromPoint === 'function' ? document.elementFromPoint(window.innerWidth / 2, window.innerHeight / 2) : null
  if (!centre) return null
  let topmost: HTMLElement | null = null
  for (const layer of layers) if (layer.contains(centre)) topmost = layer
  return topmost
}

/** Clicks the close control of the topmost marked layer; false when there is none or it is disabled. */
export function closeTopmostMarkedLayer(): boolean {
  const layer = topmostMarkedLayer()
  if (!layer) return false
  const control = layer.querySelector<HTMLElement>('[data-esc-close]')
  if (!control || (control as HTMLButtonElement).disabled || control.getAttribute('aria-disabled') === 'true') return false
  control.click()
  return true
}

async function closeCurrentWindow(): Promise<void> {
  if (!isShellRuntime()) return
  try {
    await windowApi().close()
  } catch {
    // Closing is best effort.
  }
}

/**
 * Installs the window's Escape fallback. `mayCloseWindow` says whether this window closes when Escape
 * meets no layer at all (popup windows); `closeWindow` closes it. Answers the uninstall function.
 */
export function installEscFallback(mayCloseWindow: () => boolean = () => false, closeWindow: () => void | Promise<void> = closeCurrentWindow): () => void {
  const onKeyDown = (event: KeyboardEvent) => {
    if (event.key !== 'Escape' || event.isComposing || event.repeat) return
    const layerWasOpen = hasAnyEscLayerOpen()
    // Decide after every handler of this event has run, so that a component's own handling wins.
    setTimeout(() => {
      if (event.defaultPrevented) return
      if (topmostMarkedLayer()) {
        closeTopmostMarkedLayer()
        return
      }
      if (!layerWasOpen && mayCloseWindow()) void closeWindow()
    }, 0)
  }
  window.addEventListener('keydown', onKeyDown)
  return () => window.removeEventListener('keydown', onKeyDown)
}

// ---- The stack of open dialogs ----
// Dialogs drawn by the base dialog enter this stack when they open and leave it when they close; the one
// opened last takes Escape, unless a layer of another kind (a menu, a popover, an older dialog) is shown
// in front of it: inside it, or outside it with a higher stacking level or, at the same level, later in
// the document. A layer that holds the dialog is behind it.

const dialogStack: HTMLElement[] = []

/** Puts a dialog's outermost element on top of the stack; answers the function that takes it off. */
export function pushDialogLayer(element: HTMLElement): () => void {
  dialogStack.push(element)
  return () => {
    const at = dialogStack.lastIndexOf(element)
    if (at >= 0) dialogStack.splice(at, 1)
  }
}

function belongsToStackedDialog(layer: Element): boolean {
  return dialogStack.some((dialog) => dialog === layer || layer.parentElement === dialog)
}

/** The stacking level of the outermost element around (or at) `element` that sets one. */
function outerZIndex(element: Element): number {
  let level = 0
  for (let node: Element | null = element; node && node !== document.body; node = node.parentElement) {
    const value = Number.parseInt(getComputedStyle(node).zIndex, 10)
    if (Number.isFinite(value)) level = value
  }
  return level
}

function inFrontOf(layer: Element, dialog: HTMLElement): boolean {
  if (layer.contains(dialog)) return false
  if (dialog.contains(layer)) return true
  const layerLevel = outerZIndex(layer)
  const dialogLevel = outerZIndex(dialog)
  if (layerLevel !== dialogLevel) return layerLevel > dialogLevel
  return Boolean(dialog.compareDocumentPosition(layer) & Node.DOCUMENT_POSITION_FOLLOWING)
}

/** The dialog is the last one opened, and no other rendered layer is in front of it. */
export function isTopDialogLayer(element: HTMLElement): boolean {
  if (dialogStack[dialogStack.length - 1] !== element) return false
  return ![...document.querySelectorAll(PRIORITY_SELECTOR)].some(
    (layer) => !belongsToStackedDialog(layer) && isRendered(layer) && inFrontOf(layer, element),
  )
}
