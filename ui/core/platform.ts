// Which platform the page runs on. Inside the desktop shell the Linux build plays the macOS desktop, so
// the answer is "macos" unless the user agent names Windows; outside the shell it is always "web".
import { isShellRuntime as bridgePresent } from './shell'

export type RuntimePlatform = 'windows' | 'macos' | 'web'

interface NavigatorWithUaData {
  userAgentData?: { platform?: string }
  platform?: string
  userAgent?: string
}

function navigatorText(): string {
  if (typeof navigator === 'undefined') return ''
  const nav = navigator as unknown as NavigatorWithUaData
  return [nav.userAgentData?.platform ?? '', nav.platform ?? '', nav.userAgent ?? ''].join(' ').toLowerCase()
}

/** True when the host's bridge object is present. The page's host name never decides this. */
export function isShellRuntime(): boolean {
  return bridgePresent()
}

/** The narrower test used to choose the shell's URL opener over a browser tab; the bridge is the marker. */
export function isDesktopShellRuntime(): boolean {
  return bridgePresent()
}

/**
 * Windows is recognised by its own words only: a bare "win" would also match "darwin" and send a
 * macOS-like system down the Windows paths.
 */
export function detectRuntimePlatform(): RuntimePlatform {
  if (!isShellRuntime()) return 'web'
  const text = navigatorText()
  if (/\bwin(dows|32|64)\b/.test(text)) return 'windows'
  return 'macos'
}

export function isMacLikePlatformText(): boolean {
  return navigatorText().includes('mac')
}

/** "⌘ Enter <action>" on a Mac keyboard, "Ctrl Enter <action>" on every other (the Linux desktop included). */
export function enterShortcutText(action: string, platform: string = typeof navigator !== 'undefined' ? (navigator.platform ?? '') : ''): string {
  return `${/mac|iphone|ipad|ipod/i.test(platform) ? '⌘' : 'Ctrl'} Enter ${action}`
}
