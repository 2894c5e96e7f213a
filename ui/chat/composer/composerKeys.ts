// What a key pressed in the composer's editor does. The pop-ups over the editor take their keys first
// (the "/" quick phrases, then the emoji panel and the mention picker), then a Backspace in an empty text
// takes back the last attachment, Backspace and Delete remove pieces and chips whole, and Enter sends or
// breaks the line by the chosen shortcut, never while an input method composes.
import { enterOutcome, type EnterKeyState, type SendShortcut } from './sendKeys'

export interface ComposerKeyState {
  /** The editor takes input (a conversation is open, nothing locks it, voice mode is off). */
  editable: boolean
  /** The input method's hold on the key (see imeState). */
  phase: 'composing' | 'tail' | 'none'
  /** Entries in the open "/" pop-up, or null when it is shut. */
  slashEntries: number | null
  emojiOpen: boolean
  /** Candidates in the open mention picker, or null when it is shut. */
  mentionCandidates: number | null
  /** Whether a candidate is highlighted (there may be none while a search runs). */
  mentionHighlighted: boolean
  attachments: number
  textEmpty: boolean
  shortcut: SendShortcut
  mac: boolean
}

export type ComposerKeyAction =
  | { kind: 'none' }
  /** Only the browser's own handling is held back. */
  | { kind: 'swallow' }
  | { kind: 'slashDismiss' }
  | { kind: 'slashMove'; delta: 1 | -1 }
  | { kind: 'slashCommit'; fill: boolean }
  | { kind: 'emojiClose' }
  | { kind: 'mentionClose' }
  | { kind: 'mentionMove'; delta: 1 | -1 }
  | { kind: 'mentionPick' }
  | { kind: 'removeLastAttachment' }
  /** The browser's deletion is held back only when the composer deleted something itself. */
  | { kind: 'delete'; direction: 'backward' | 'forward' }
  | { kind: 'send' }
  | { kind: 'newline' }

const NONE: ComposerKeyAction = { kind: 'none' }
const SWALLOW: ComposerKeyAction = { kind: 'swallow' }

const arrowDelta = (key: string): 1 | -1 | null => (key === 'ArrowDown' ? 1 : key === 'ArrowUp' ? -1 : null)

export function composerKeyAction(event: EnterKeyState, state: ComposerKeyState): ComposerKeyAction {
  if (!state.editable) return SWALLOW
  const composing = state.phase !== 'none'
  const { key } = event
  const delta = arrowDelta(key)
  if (state.slashEntries !== null && !composing) {
    if (key === 'Escape') return { kind: 'slashDismiss' }
    if (state.slashEntries > 0 && delta) return { kind: 'slashMove', delta }
    if (state.slashEntries > 0 && ((key === 'Enter' && !event.shiftKey) || key === 'Tab')) return { kind: 'slashCommit', fill: key === 'Tab' }
  }
  const mentionOpen = state.mentionCandidates !== null
  if (key === 'Escape' && state.emojiOpen && !mentionOpen) return { kind: 'emojiClose' }
  if (key === 'Escape' && mentionOpen) return { kind: 'mentionClose' }
  if (mentionOpen && !composing) {
    if (delta) return { kind: 'mentionMove', delta }
    if ((key === 'Enter' || key === 'Tab') && state.mentionHighlighted) return { kind: 'mentionPick' }
  }
  if (key === 'Backspace' && state.attachments > 0 && state.textEmpty) return { kind: 'removeLastAttachment' }
  if (key === 'Backspace' || key === 'Delete') return composing ? NONE : { kind: 'delete', direction: key === 'Backspace' ? 'backward' : 'forward' }
  if (key !== 'Enter') return NONE
  const outcome = enterOutcome(event, state.shortcut, state.mac, composing)
  // The key that closes an ended composition commits nothing more: no send, no line break.
  if (outcome === 'compose') return state.phase === 'tail' ? SWALLOW : NONE
  if (outcome === 'send') return { kind: 'send' }
  if (outcome === 'newline') return { kind: 'newline' }
  return SWALLOW
}
