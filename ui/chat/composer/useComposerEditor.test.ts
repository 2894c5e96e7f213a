import { ref } from 'vue'
import { afterEach, describe, expect, it } from 'vitest'
import { buildDefaultEmojiToken } from '@/im'
import { useComposerEditor } from './useComposerEditor'

function setUp(draft = '', focused = false) {
  const root = document.createElement('div')
  root.contentEditable = 'true'
  document.body.append(root)
  const drafts: string[] = []
  let stillTyping = 0
  const current = { draft }
  const editor = useComposerEditor({
    editorEl: ref<HTMLElement | null>(root),
    focused: ref(focused),
    draft: () => current.draft,
    onChange: (text) => drafts.push(text),
    onStillTyping: () => (stillTyping += 1),
  })
  editor.syncFromDraft()
  return { root, editor, drafts, current, stillTyping: () => stillTyping }
}

afterEach(() => {
  document.body.innerHTML = ''
})

describe('the composer editor', () => {
  it('puts pasted lines at the caret as line breaks and reports the draft once', () => {
    const { root, editor, drafts } = setUp('ab')
    root.focus()
    editor.placeCaret(1)
    editor.insertText('x\ny')
    editor.emitDraft()
    expect(drafts).toEqual(['ax\nyb'])
    expect(editor.caretOffset()).toBe(4)
  })

  it('puts an emoji piece at the caret with the caret after it, never inside', () => {
    const { editor, drafts } = setUp('ab')
    editor.placeCaret(1)
    editor.insertEmojiPiece('smile')
    const token = buildDefaultEmojiToken('smile')
    expect(drafts).toEqual([`a${token}b`])
    expect(editor.caretOffset()).toBe(1 + token.length)
  })

  it('Backspace right after a chip removes the whole chip', () => {
    const { editor, drafts } = setUp('hi ')
    editor.placeCaret(3)
    editor.insertMentionChip(null, { userId: 'u-1', label: 'Lee', all: false })
    editor.emitDraft()
    editor.placeCaret('hi @Lee'.length)
    expect(editor.deletePieces('backward')).toBe(true)
    expect(drafts.at(-1)).toBe('hi  ')
  })

  it.each([
    ['focused', true, 1],
    ['not focused', false, 0],
  ])('an edit that leaves the text as it was, %s, reports no draft and keeps typing alive %i times', (_name, focused, expected) => {
    const { editor, drafts, stillTyping } = setUp('ab', focused)
    editor.emitDraft()
    expect(drafts).toEqual([])
    expect(stillTyping()).toBe(expected)
  })

  it('follows a new draft without rebuilding for the draft it already shows', () => {
    const { root, editor, current } = setUp('ab')
    const first = root.firstChild
    editor.syncFromDraft()
    expect(root.firstChild).toBe(first)
    current.draft = 'changed'
    editor.syncFromDraft()
    expect(editor.text.value).toBe('changed')
    expect(root.textContent).toBe('changed')
  })
})
