import { describe, expect, it } from 'vitest'
import { composerKeyAction, type ComposerKeyAction, type ComposerKeyState } from './composerKeys'
import type { EnterKeyState } from './sendKeys'

const idle: ComposerKeyState = {
  editable: true,
  phase: 'none',
  slashEntries: null,
  emojiOpen: false,
  mentionCandidates: null,
  mentionHighlighted: false,
  attachments: 0,
  textEmpty: false,
  shortcut: 'Enter',
  mac: false,
}

const key = (name: string, modifiers: Partial<EnterKeyState> = {}): EnterKeyState => ({ key: name, shiftKey: false, ctrlKey: false, metaKey: false, altKey: false, ...modifiers })

describe('a key in the composer', () => {
  it.each<[string, EnterKeyState, Partial<ComposerKeyState>, ComposerKeyAction]>([
    ['a locked composer swallows every key', key('a'), { editable: false }, { kind: 'swallow' }],
    ['Escape dismisses the "/" pop-up', key('Escape'), { slashEntries: 0, emojiOpen: true }, { kind: 'slashDismiss' }],
    ['arrows move in the "/" pop-up', key('ArrowUp'), { slashEntries: 2 }, { kind: 'slashMove', delta: -1 }],
    ['Enter sends the highlighted phrase', key('Enter'), { slashEntries: 2 }, { kind: 'slashCommit', fill: false }],
    ['Tab fills the highlighted phrase in', key('Tab'), { slashEntries: 2 }, { kind: 'slashCommit', fill: true }],
    ['an empty "/" pop-up leaves Enter to sending', key('Enter'), { slashEntries: 0 }, { kind: 'send' }],
    ['Shift + Enter in the "/" pop-up breaks the line', key('Enter', { shiftKey: true }), { slashEntries: 2 }, { kind: 'newline' }],
    ['the "/" pop-up lets a composing input method have its keys', key('ArrowDown'), { slashEntries: 2, phase: 'composing' }, { kind: 'none' }],
    ['Escape closes the emoji panel', key('Escape'), { emojiOpen: true }, { kind: 'emojiClose' }],
    ['Escape closes the mention picker before the emoji panel', key('Escape'), { emojiOpen: true, mentionCandidates: 3 }, { kind: 'mentionClose' }],
    ['arrows move in the mention picker, even an empty one', key('ArrowDown'), { mentionCandidates: 0 }, { kind: 'mentionMove', delta: 1 }],
    ['Tab picks the highlighted member', key('Tab'), { mentionCandidates: 3, mentionHighlighted: true }, { kind: 'mentionPick' }],
    ['Enter with nothing highlighted sends', key('Enter'), { mentionCandidates: 0 }, { kind: 'send' }],
    ['Backspace in an empty text takes back the last attachment', key('Backspace'), { attachments: 2, textEmpty: true }, { kind: 'removeLastAttachment' }],
    ['Backspace in a text deletes backward', key('Backspace'), { attachments: 2 }, { kind: 'delete', direction: 'backward' }],
    ['Delete deletes forward', key('Delete'), {}, { kind: 'delete', direction: 'forward' }],
    ['Backspace while composing is the input method’s', key('Backspace'), { phase: 'composing' }, { kind: 'none' }],
    ['other keys are the browser’s', key('a'), {}, { kind: 'none' }],
    ['Enter that an input method still owns is left alone', key('Enter'), { phase: 'composing' }, { kind: 'none' }],
    ['Enter that closes an ended composition does nothing at all', key('Enter'), { phase: 'tail' }, { kind: 'swallow' }],
    ['Ctrl + Enter sends in "Ctrl + Enter" mode', key('Enter', { ctrlKey: true }), { shortcut: 'Ctrl+Enter' }, { kind: 'send' }],
    ['Enter breaks the line in "Ctrl + Enter" mode', key('Enter'), { shortcut: 'Ctrl+Enter' }, { kind: 'newline' }],
    ['an Enter combination without a use is swallowed', key('Enter', { altKey: true }), {}, { kind: 'swallow' }],
  ])('%s', (_name, event, state, expected) => {
    expect(composerKeyAction(event, { ...idle, ...state })).toEqual(expected)
  })
})
