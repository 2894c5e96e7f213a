// Which addresses a third-party page may be embedded from, and how the frame around it is built. The
// page keeps its own origin (never the app's), gets no referrer and no bridge, and reaches a device only
// when the user allowed it for the page's host.
declare const __ORVANE_DEVELOPMENT_BUILD__: boolean | undefined

export const MINI_PROGRAM_SANDBOX = 'allow-scripts allow-same-origin allow-forms allow-popups'

/** Development and test builds (against the stand-in) also embed http pages; release builds https only. */
export function developmentBuild(): boolean {
  return typeof __ORVANE_DEVELOPMENT_BUILD__ === 'boolean' && __ORVANE_DEVELOPMENT_BUILD__
}

/**
 * The URL a web entry may be embedded from, or "" when it may not: an absolute https URL (http too in a
 * development build) whose host is not the app's own. `javascript:`, `data:`, `blob:`, `file:`, the app's
 * scheme and anything relative never qualify.
 */
export function embeddableUrl(raw: string, options: { allowHttp?: boolean; appOrigin?: string } = {}): string {
  const text = (raw ?? '').trim()
  if (!text) return ''
  let url: URL
  try {
    url = new URL(text)
  } catch {
    return ''
  }
  const allowHttp = options.allowHttp ?? developmentBuild()
  const schemeOk = url.protocol === 'https:' || (allowHttp && url.protocol === 'http:')
  if (!schemeOk || !url.hostname) return ''
  // A page served from the app's own origin would run with the app's rights inside the frame.
  const appOrigin = options.appOrigin ?? (typeof location !== 'undefined' ? location.origin : '')
  if (appOrigin && appOrigin !== 'null' && url.origin === appOrigin) return ''
  return url.href
}
