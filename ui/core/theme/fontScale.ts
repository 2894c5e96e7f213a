// Font scaling of the whole page. Each element's unscaled font size and line height are measured once and
// kept in data attributes; scaling then writes base x factor inline, so a later change of the factor is
// relative to the original size. Content that arrives later is scaled in batches, once per frame.
import { decimalText } from '../decimalText'

export const FONT_SIZE_BASE_ATTR = 'data-ui-font-size-base'
export const LINE_HEIGHT_BASE_ATTR = 'data-ui-line-height-base'
export const FONT_SCALE_ATTR = 'data-ui-font-scale'

const SKIPPED_TAGS = new Set(['SCRIPT', 'STYLE', 'LINK', 'META'])
const SKIPPED_INPUTS = new Set(['checkbox', 'radio', 'range'])

function isTarget(element: Element): boolean {
  if (SKIPPED_TAGS.has(element.tagName.toUpperCase())) return false
  if (element.tagName.toUpperCase() === 'INPUT') {
    const type = (element.getAttribute('type') ?? 'text').toLowerCase()
    if (SKIPPED_INPUTS.has(type)) return false
  }
  return true
}

function targetsOf(root: Element): Element[] {
  const out: Element[] = []
  if (isTarget(root)) out.push(root)
  for (const element of Array.from(root.querySelectorAll('*'))) if (isTarget(element)) out.push(element)
  return out
}

/** A positive pixel value, or null for "normal" and anything unreadable. */
export function readPixels(value: string | null | undefined): number | null {
  if (!value) return null
  const trimmed = value.trim()
  if (!trimmed || trimmed === 'normal') return null
  const parsed = Number.parseFloat(trimmed)
  return Number.isFinite(parsed) && parsed > 0 ? parsed : null
}

// The page's own inline sizes of the elements scaling wrote over, given back when scaling is cleared.
const ownInlineSizes = new WeakMap<Element, { fontSize: string; lineHeight: string }>()

function styleOf(element: Element): CSSStyleDeclaration | null {
  return (element as HTMLElement).style ?? null
}

/**
 * New content can land inside an element that is already scaled; it then inherits the scaled size. To
 * measure its own unscaled size, the scaled ancestors are put back to their recorded sizes while measuring.
 */
function withAncestorsUnscaled<T>(roots: Element[], measure: () => T): T {
  const restored: { style: CSSStyleDeclaration; fontSize: string; lineHeight: string }[] = []
  const seen = new Set<Element>()
  for (const root of roots) {
    for (let node = root.parentElement; node; node = node.parentElement) {
      if (seen.has(node)) break
      seen.add(node)
      const style = styleOf(node)
      if (!style || !(node.hasAttribute(FONT_SIZE_BASE_ATTR) || node.hasAttribute(LINE_HEIGHT_BASE_ATTR))) continue
      restored.push({ style, fontSize: style.fontSize, lineHeight: style.lineHeight })
      // The recorded base is the ancestor's own unscaled size (its inline size, if the page set one, was
      // replaced by the scaled value), so it is what the ancestor is put back to.
      const fontBase = readPixels(node.getAttribute(FONT_SIZE_BASE_ATTR))
      const lineBase = readPixels(node.getAttribute(LINE_HEIGHT_BASE_ATTR))
      if (fontBase !== null) style.fontSize = `${fontBase}px`
      if (lineBase !== null) style.lineHeight = `${lineBase}px`
    }
  }
  try {
    return measure()
  } finally {
    for (const entry of restored) {
      if (entry.fontSize) entry.style.fontSize = entry.fontSize
      if (entry.lineHeight) entry.style.lineHeight = entry.lineHeight
    }
  }
}

function measureBases(targets: Element[]): void {
  const view = targets[0]?.ownerDocument?.defaultView
  if (!view) return
  // Read everything first, then write, so that one element's record never sees another's new value.
  const readings: [Element, number | null, number | null][] = []
  for (const element of targets) {
    if (element.hasAttribute(FONT_SIZE_BASE_ATTR) && element.hasAttribute(LINE_HEIGHT_BASE_ATTR)) continue
    const computed = view.getComputedStyle(element)
    readings.push([element, readPixels(computed.fontSize), readPixels(computed.lineHeight)])
  }
  for (const [element, fontSize, lineHeight] of readings) {
    const style = styleOf(element)
    if (style && !ownInlineSizes.has(element)) ownInlineSizes.set(element, { fontSize: style.fontSize, lineHeight: style.lineHeight })
    if (fontSize !== null && !element.hasAttribute(FONT_SIZE_BASE_ATTR)) element.setAttribute(FONT_SIZE_BASE_ATTR, String(fontSize))
    if (lineHeight !== null && !element.hasAttribute(LINE_HEIGHT_BASE_ATTR)) element.setAttribute(LINE_HEIGHT_BASE_ATTR, String(lineHeight))
  }
}

function writeScaled(targets: Element[], scale: number): void {
  for (const element of targets) {
    const style = styleOf(element)
    if (!style) continue
    const fontSize = readPixels(element.getAttribute(FONT_SIZE_BASE_ATTR))
    const lineHeight = readPixels(element.getAttribute(LINE_HEIGHT_BASE_ATTR))
    if (fontSize !== null) style.fontSize = `${decimalText(fontSize * scale, 3)}px`
    if (lineHeight !== null) style.lineHeight = `${decimalText(lineHeight * scale, 3)}px`
  }
}

/** Scales the tree under each root (roots must not contain one another). */
export function scaleElementTrees(roots: Element[], scale: number): void {
  if (roots.length === 0) return
  const perRoot = roots.map(targetsOf)
  const all = perRoot.flat()
  withAncestorsUnscaled(roots, () => measureBases(all))
  writeScaled(all, scale)
}

export function scaleElementTree(root: Element, scale: number): void {
  scaleElementTrees([root], scale)
}

/** Removes every trace of scaling under (and including) the root; sizes the page set inline come back. */
export function clearFontScaling(root: Element): void {
  const marked = [root, ...Array.from(root.querySelectorAll(`[${FONT_SIZE_BASE_ATTR}], [${LINE_HEIGHT_BASE_ATTR}]`))]
  for (const element of marked) {
    if (!element.hasAttribute(FONT_SIZE_BASE_ATTR) && !element.hasAttribute(LINE_HEIGHT_BASE_ATTR)) continue
    const style = styleOf(element)
    const own = ownInlineSizes.get(element)
    ownInlineSizes.delete(element)
    if (style) {
      if (own?.fontSize) style.fontSize = own.fontSize
      else style.removeProperty('font-size')
      if (own?.lineHeight) style.lineHeight = own.lineHeight
      else style.removeProperty('line-height')
    }
    element.removeAttribute(FONT_SIZE_BASE_ATTR)
    element.removeAttribute(LINE_HEIGHT_BASE_ATTR)
  }
}

export interface FontScaleObserverOptions {
  /** Defaults to requestAnimationFrame (a 16 ms timer where there is none). */
  schedule?: (run: () => void) => void
}

/**
 * Watches the body for added elements while the scale differs from 1 and scales them at most once per frame:
 * only elements still in the document, and only the outermost of those collected.
 */
export class FontScaleObserver {
  private observer: MutationObserver | null = null
  private pending = new Set<Element>()
  private scheduled = false
  private generation = 0
  private readonly schedule: (run: () => void) => void

  constructor(
    private readonly doc: Document,
    options: FontScaleObserverOptions = {},
  ) {
    this.schedule =
      options.schedule ??
      ((run) => {
        const view = doc.defaultView
        if (view && typeof view.requestAnimationFrame === 'function') view.requestAnimationFrame(() => run())
        else setTimeout(run, 16)
      })
  }

  get active(): boolean {
    return this.observer !== null
  }

  /** Connects for a scale other than 1, disconnects (dropping pending work) at 1. */
  sync(scale: number): void {
    if (scale === 1 || !this.doc.body) {
      this.disconnect()
      return
    }
    if (this.observer) return
    const View = this.doc.defaultView?.MutationObserver ?? (typeof MutationObserver !== 'undefined' ? MutationObserver : null)
    if (!View) return
    this.observer = new View((records) => this.collect(records))
    this.observer.observe(this.doc.body, { childList: true, subtree: true })
  }

  disconnect(): void {
    this.observer?.disconnect()
    this.observer = null
    this.pending.clear()
    this.generation += 1
    this.scheduled = false
  }

  private collect(records: MutationRecord[]): void {
    for (const record of records) {
      for (const node of Array.from(record.addedNodes)) if (node.nodeType === 1) this.pending.add(node as Element)
    }
    if (this.pending.size === 0 || this.scheduled) return
    this.scheduled = true
    const generation = this.generation
    this.schedule(() => {
      if (generation !== this.generation) return
      this.scheduled = false
      this.flush()
    })
  }

  /** Scales what was collected since the last flush. */
  flush(): void {
    const collected = [...this.pending].filter((element) => element.isConnected)
    this.pending.clear()
    const set = new Set(collected)
    const roots = collected.filter((element) => {
      for (let node = element.parentElement; node; node = node.parentElement) if (set.has(node)) return false
      return true
    })
    const scale = Number.parseFloat(this.doc.documentElement.getAttribute(FONT_SCALE_ATTR) ?? '')
    if (!Number.isFinite(scale) || scale <= 0 || scale === 1) return
    scaleElementTrees(roots, scale)
  }
}
