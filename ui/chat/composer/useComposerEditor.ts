// The composer's editable element kept in step with the draft: the caret as an offset into the draft text
// (so it survives a re-render), the edits that put text, emoji pieces and mention chips at the caret, and
// the deletion that removes a piece or chip as a whole. The element itself is the view's; this module only
// reads and changes what is inside it.
import { ref, type Ref } from 'vue'
import {
  createEmojiPiece,
  createMentionChip,
  deleteSpan,
  ensureTrailingBreak,
  normalizeDraftText,
  offsetAt,
  positionAt,
  readEditorText,
  renderDraft,
  tokenSpanAt,
  widenOverAtoms,
  type EditorPosition,
  type MentionTarget,
} from './editorModel'

export interface ComposerEditorOptions {
  editorEl: Ref<HTMLElement | null>
  /** Whether the editor has the focus; the caret is scrolled into view only then. */
  focused: Ref<boolean>
  /** The draft the editor shows. */
  draft: () => string
  /** Called after an edit that changed the text, with the new text. */
  onChange: (text: string) => void
  /** Called after an edit that left non-empty text as it was while the editor has the focus. */
  onStillTyping?: () => void
}

/** Keeps the caret this far inside the editor's top and bottom edges and its sides. */
const CARET_MARGIN_Y = 12
const CARET_MARGIN_X = 18

export function useComposerEditor(options: ComposerEditorOptions) {
  const { editorEl, focused } = options
  /** The editor's text as last read, in draft form. */
  const text = ref('')
  let savedOffset: number | null = null
  let caretFrame = 0

  /** The selection's range when it starts inside the editor. */
  function rangeInside(): Range | null {
    const root = editorEl.value
    const selection = document.getSelection()
    if (!root || !selection || selection.rangeCount === 0) return null
    const range = selection.getRangeAt(0)
    return root.contains(range.startContainer) ? range : null
  }

  function select(range: Range): void {
    const selection = document.getSelection()
    selection?.removeAllRanges()
    selection?.addRange(range)
  }

  function saveSelection(): void {
    const root = editorEl.value
    const range = rangeInside()
    if (root && range) savedOffset = offsetAt(root, range.startContainer, range.startOffset)
  }

  function placeCaret(offset: number): void {
    const root = editorEl.value
    if (!root) return
    const position = positionAt(root, offset)
    const range = document.createRange()
    range.setStart(position.node, position.offset)
    range.collapse(true)
    select(range)
    savedOffset = offset
    keepCaretInView()
  }

  function caretOffset(): number {
    const root = editorEl.value
    const range = rangeInside()
    if (root && range) return offsetAt(root, range.startContainer, range.startOffset)
    return savedOffset ?? readEditorText(root ?? document.createElement('div')).length
  }

  /** Scrolls the editor so the caret stays inside its margins, after the layout settles. */
  function keepCaretInView(): void {
    if (!focused.value) return
    cancelAnimationFrame(caretFrame)
    caretFrame = requestAnimationFrame(() => {
      caretFrame = requestAnimationFrame(() => {
        const root = editorEl.value
        const selection = document.getSelection()
        if (!root || !selection || selection.rangeCount === 0) return
        const rect = selection.getRangeAt(0).getBoundingClientRect()
        const box = root.getBoundingClientRect()
        if (!rect.height && !rect.width) return
        if (rect.top < box.top + CARET_MARGIN_Y) root.scrollTop -= box.top + CARET_MARGIN_Y - rect.top
        else if (rect.bottom > box.bottom - CARET_MARGIN_Y) root.scrollTop += rect.bottom - (box.bottom - CARET_MARGIN_Y)
        if (rect.left < box.left + CARET_MARGIN_X) root.scrollLeft -= box.left + CARET_MARGIN_X - rect.left
        else if (rect.right > box.right - CARET_MARGIN_X) root.scrollLeft += rect.right - (box.right - CARET_MARGIN_X)
      })
    })
  }

  /** Reads the editor after an edit and reports the text when it changed. */
  function emitDraft(): void {
    const root = editorEl.value
    if (!root) return
    ensureTrailingBreak(root)
    const next = readEditorText(root)
    const changed = next !== text.value
    text.value = next
    if (changed) options.onChange(next)
    else if (focused.value && next.trim()) options.onStillTyping?.()
  }

  /** Rebuilds the editor only when its text differs from the draft, so typing never moves the caret. */
  function syncFromDraft(): void {
    const root = editorEl.value
    if (!root) return
    const draft = normalizeDraftText(options.draft() ?? '')
    if (readEditorText(root) === draft) {
      text.value = draft
      return
    }
    const restore = savedOffset
    renderDraft(root, draft)
    text.value = draft
    if (document.activeElement === root) placeCaret(Math.min(restore ?? draft.length, draft.length))
  }

  /** Replaces the whole text without reporting it. */
  function setText(value: string): void {
    const next = normalizeDraftText(value)
    const root = editorEl.value
    if (root) renderDraft(root, next)
    text.value = next
  }

  function focusEnd(): void {
    const root = editorEl.value
    if (!root) return
    root.focus()
    placeCaret(readEditorText(root).length)
  }

  /** Puts the nodes at a position (the caret when none is given) and the caret right after the last one. */
  function insertNodes(at: EditorPosition | null, nodes: Node[]): void {
    const root = editorEl.value
    if (!root) return
    const start = at ?? positionAt(root, caretOffset())
    const range = document.createRange()
    range.setStart(start.node, start.offset)
    range.collapse(true)
    for (const node of [...nodes].reverse()) range.insertNode(node)
    const after = document.createRange()
    after.setStartAfter(nodes[nodes.length - 1])
    after.collapse(true)
    select(after)
    saveSelection()
  }

  /** A mention chip followed by a space, at the position or the caret. */
  function insertMentionChip(at: EditorPosition | null, target: MentionTarget): void {
    insertNodes(at, [createMentionChip(document, target), document.createTextNode('\u00a0')])
  }

  /** A default emoji as an atom at the caret (at the end when the editor had no caret). */
  function insertEmojiPiece(id: string): void {
    const root = editorEl.value
    if (!root) return
    root.focus()
    // An empty text node after the piece gives the caret a place to stand that is not inside the atom.
    const rest = document.createTextNode('')
    insertNodes(null, [createEmojiPiece(document, id), rest])
    const inRest = document.createRange()
    inRest.setStart(rest, 0)
    inRest.collapse(true)
    select(inRest)
    ensureTrailingBreak(root)
    saveSelection()
    emitDraft()
  }

  /** Replaces the selection with plain text, line feeds becoming line breaks. */
  function insertText(value: string): void {
    const root = editorEl.value
    if (!root) return
    if (!rangeInside()) placeCaret(caretOffset())
    const range = document.getSelection()!.getRangeAt(0)
    range.deleteContents()
    const fragment = document.createDocumentFragment()
    let last: Node | null = null
    value.split('\n').forEach((line, index) => {
      if (index > 0) last = fragment.appendChild(document.createElement('br'))
      if (line) last = fragment.appendChild(document.createTextNode(line))
    })
    if (!last) return
    range.insertNode(fragment)
    const after = document.createRange()
    after.setStartAfter(last)
    after.collapse(true)
    select(after)
    ensureTrailingBreak(root)
    saveSelection()
  }

  /**
   * Deletes the selection, or the character, piece or chip beside a collapsed caret, widening over any
   * piece or chip it touches. Returns whether it deleted anything.
   */
  function deletePieces(direction: 'backward' | 'forward'): boolean {
    const root = editorEl.value
    const range = rangeInside()
    if (!root || !range) return false
    const start = offsetAt(root, range.startContainer, range.startOffset)
    const end = offsetAt(root, range.endContainer, range.endOffset)
    const span = start !== end ? widenOverAtoms(root, start, end) : tokenSpanAt(root, start, direction)
    if (!span) return false
    deleteSpan(root, span.start, span.end)
    placeCaret(span.start)
    emitDraft()
    return true
  }

  /** Forgets the remembered caret, as for a conversation just opened. */
  function forgetCaret(): void {
    savedOffset = null
  }

  function dispose(): void {
    cancelAnimationFrame(caretFrame)
  }

  return { text, saveSelection, placeCaret, caretOffset, emitDraft, syncFromDraft, setText, focusEnd, insertMentionChip, insertEmojiPiece, insertText, deletePieces, forgetCaret, dispose }
}

export type ComposerEditor = ReturnType<typeof useComposerEditor>
