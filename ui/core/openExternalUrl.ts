// Opening a link outside the application: the system's handler inside the shell, else a new browsing
// context. Only web, mail and phone links are opened; anything else (javascript:, file:, custom schemes)
// is refused, because the text often comes from other users or the server.
import { isDesktopShellRuntime } from './platform'
import { opener } from './shell'

const ALLOWED_SCHEMES = new Set(['http:', 'https:', 'mailto:', 'tel:'])

export function isOpenableExternalUrl(url: string): boolean {
  try {
    return ALLOWED_SCHEMES.has(new URL(url.trim()).protocol)
  } catch {
    return false
  }
}

function openInBrowser(url: string): void {
  try {
    window.open(url, '_blank', 'noopener,noreferrer')
  } catch {
    // Nothing more can be done without a browsing context.
  }
}

/** Answers whether the link was handed on (false for blank or refused links). */
export async function openExternalUrl(url: string): Promise<boolean> {
  const target = (url ?? '').trim()
  if (!target || !isOpenableExternalUrl(target)) return false
  if (isDesktopShellRuntime()) {
    try {
      await opener.openUrl(target)
      return true
    } catch {
      // Fall through to a browsing context.
    }
  }
  openInBrowser(target)
  return true
}
