// Whether the page is where the user looks: its window shown (not hidden or minimised) and in front (it
// has the focus). Outside a page (tests in Node) it counts as in front.
export function pageInFront(): boolean {
  if (typeof document === 'undefined') return true
  return document.visibilityState === 'visible' && (typeof document.hasFocus !== 'function' || document.hasFocus())
}
