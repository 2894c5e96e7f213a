// What Enter does in the composer. The send modifier follows the keyboard: ⌘ on a Mac keyboard, Ctrl
// everywhere else (the Linux desktop build included, although it plays the macOS desktop).

export type SendShortcut = 'Enter' | 'Ctrl+Enter'
export type EnterOutcome = 'send' | 'newline' | 'ignore' | 'compose'

export interface EnterKeyState {
  key: string
  shiftKey: boolean
  ctrlKey: boolean
  metaKey: boolean
  altKey: boolean
}

export function normalizeSendShortcut(value: unknown): SendShortcut {
  return value === 'Ctrl+Enter' ? 'Ctrl+Enter' : 'Enter'
}

/** True for a Mac keyboard, read from the navigator's platform. */
export function isMacKeyboard(platform: string = typeof navigator !== 'undefined' ? navigator.platform ?? '' : ''): boolean {
  return /mac|iphone|ipad|ipod/i.test(platform)
}

export function sendModifierLabel(mac: boolean): string {
  return mac ? '⌘ + Enter' : 'Ctrl + Enter'
}

export function shortcutHint(shortcut: SendShortcut, mac: boolean): string {
  const modifier = sendModifierLabel(mac)
  return shortcut === 'Ctrl+Enter' ? `${modifier} 发送 · Enter 换行` : `Enter 发送 · ${modifier} 换行`
}

/**
 * The outcome of an Enter key: "compose" while an input method composes (the key only commits the
 * composition), "send", "newline", or "ignore" for combinations the composer has no use for.
 */
export function enterOutcome(event: EnterKeyState, shortcut: SendShortcut, mac: boolean, composing: boolean): EnterOutcome {
  if (composing) return 'compose'
  const { shiftKey: shift, ctrlKey: ctrl, metaKey: meta, altKey: alt } = event
  const modifier = mac ? meta && !ctrl : ctrl && !meta
  const plain = !shift && !ctrl && !meta && !alt
  if (shortcut === 'Enter') {
    if (plain) return 'send'
    if (shift && !ctrl && !meta && !alt) return 'newline'
    if (modifier && !shift && !alt) return 'newline'
    return 'ignore'
  }
  if (modifier && !shift && !alt) return 'send'
  if (plain) return 'newline'
  if (shift && !ctrl && !meta && !alt) return 'newline'
  return 'ignore'
}
