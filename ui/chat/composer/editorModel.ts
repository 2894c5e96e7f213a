// The composer's editable element and the draft text it stands for. The editor holds only text nodes,
// emoji pieces, mention chips, line breaks and at most one trailing break; every position in it maps to
// an offset in the draft and back. A text node counts by its length, an emoji piece by its token, a chip
// by its mention text, a line break as 1 and the trailing break as 0. Positions inside a piece snap to
// just before or after it, so the caret never lands inside one.
import { buildDefaultEmojiToken, defaultEmojiAssetUrl, splitDefaultEmojiText } from '@/im'

export interface MentionTarget {
  userId: string
  label: string
  all: boolean
}

export interface EditorPosition {
  node: Node
  offset: number
}

const ZERO_WIDTH_SPACE = /\u200b/g
const NO_BREAK_SPACE = /\u00a0/g

/** The form every draft is compared and emitted in: no U+200B, line feeds only. */
export function normalizeDraftText(text: string): string {
  return String(text ?? '').replace(ZERO_WIDTH_SPACE, '').replace(/\r\n/g, '\n')
}

function isElement(node: Node | null | undefined): node is HTMLElement {
  return !!node && node.nodeType === 1
}

export function isEmojiPiece(node: Node | null | undefined): node is HTMLElement {
  return isElement(node) && node.dataset.emojiId !== undefined
}

export function isMentionChip(node: Node | null | undefined): node is HTMLElement {
  return isElement(node) && node.dataset.mentionText !== undefined
}

/** Emoji pieces and chips: edited only as a whole. */
export function isAtom(node: Node | null | undefined): node is HTMLElement {
  return isEmojiPiece(node) || isMentionChip(node)
}

export function isTrailingBreak(node: Node | null | undefined): node is HTMLElement {
  return isElement(node) && node.tagName === 'BR' && node.dataset.composerTrailingBreak === '1'
}

function isBreak(node: Node): boolean {
  return isElement(node) && node.tagName === 'BR'
}

/** Nodes that count on their own: text nodes, pieces, chips and line breaks. */
function isUnit(node: Node): boolean {
  return node.nodeType === 3 || isAtom(node) || isBreak(node)
}

function unitText(node: Node): string {
  if (node.nodeType === 3) return (node.nodeValue ?? '').replace(NO_BREAK_SPACE, ' ')
  if (isEmojiPiece(node)) return buildDefaultEmojiToken(node.dataset.emojiId ?? '')
  if (isMentionChip(node)) return node.dataset.mentionText ?? ''
  if (isBreak(node)) return isTrailingBreak(node) ? '' : '\n'
  return ''
}

/** The units of the editor in document order (pieces are not entered). */
export function editorUnits(root: Node): Node[] {
  const units: Node[] = []
  const visit = (node: Node) => {
    if (isUnit(node)) {
      units.push(node)
      return
    }
    node.childNodes.forEach(visit)
  }
  root.childNodes.forEach(visit)
  return units
}

/** The draft text the editor stands for. */
export function readEditorText(root: Node): string {
  return normalizeDraftText(editorUnits(root).map(unitText).join(''))
}

interface UnitSpan {
  node: Node
  start: number
  end: number
}

function unitSpans(root: Node): UnitSpan[] {
  let total = 0
  return editorUnits(root).map((node) => {
    const length = unitText(node).length
    const span = { node, start: total, end: total + length }
    total += length
    return span
  })
}

function atomAncestor(root: Node, node: Node | null): HTMLElement | null {
  for (let current = node; current && current !== root; current = current.parentNode) {
    if (isAtom(current)) return current
  }
  return null
}

function lengthBefore(root: Node, target: Node): number {
  let total = 0
  const visit = (node: Node): boolean => {
    if (node === target) return true
    if (isUnit(node)) {
      total += unitText(node).length
      return false
    }
    for (const child of Array.from(node.childNodes)) if (visit(child)) return true
    return false
  }
  for (const child of Array.from(root.childNodes)) if (visit(child)) break
  return total
}

/** The draft offset of a DOM position inside the editor. */
export function offsetAt(root: Node, container: Node, offset: number): number {
  const atom = atomAncestor(root, container)
  if (atom) {
    const before = lengthBefore(root, atom)
    return offset === 0 && (container === atom || container === atom.firstChild) ? before : before + unitText(atom).length
  }
  if (container.nodeType === 3) {
    const length = (container.nodeValue ?? '').length
    return lengthBefore(root, container) + Math.max(0, Math.min(offset, length))
  }
  const children = container.childNodes
  if (offset < children.length) return lengthBefore(root, children[offset])
  if (container === root) return readEditorText(root).length
  return lengthBefore(root, container) + readEditorText(container).length
}

function indexInParent(node: Node): number {
  return Array.prototype.indexOf.call(node.parentNode?.childNodes ?? [], node) as number
}

/** The DOM position of a draft offset; an offset inside a piece lands after it. */
export function positionAt(root: Node, offset: number): EditorPosition {
  let total = 0
  for (const node of editorUnits(root)) {
    const length = unitText(node).length
    if (node.nodeType === 3) {
      if (offset <= total + length) return { node, offset: Math.max(0, offset - total) }
    } else {
      if (offset <= total) return { node: node.parentNode as Node, offset: indexInParent(node) }
      if (offset < total + length) return { node: node.parentNode as Node, offset: indexInParent(node) + 1 }
    }
    total += length
  }
  const last = root.lastChild
  if (isTrailingBreak(last)) return { node: root, offset: root.childNodes.length - 1 }
  return { node: root, offset: root.childNodes.length }
}

export function createEmojiPiece(doc: Document, id: string): HTMLElement {
  const piece = doc.createElement('span')
  piece.className = 'composer-emoji'
  piece.contentEditable = 'false'
  piece.draggable = false
  piece.dataset.emojiId = id
  const image = doc.createElement('img')
  image.src = defaultEmojiAssetUrl(id)
  image.alt = buildDefaultEmojiToken(id)
  image.draggable = false
  image.width = 18
  image.height = 18
  piece.appendChild(image)
  return piece
}

export function createMentionChip(doc: Document, target: MentionTarget): HTMLElement {
  const chip = doc.createElement('span')
  chip.className = 'composer-mention'
  chip.contentEditable = 'false'
  chip.draggable = false
  const text = `@${target.label}`
  chip.dataset.mentionText = text
  if (target.all) chip.dataset.mentionAll = '1'
  else chip.dataset.mentionUserId = target.userId
  // Labels come from other users' nicks and name cards: they go in as text, never as markup.
  chip.textContent = text
  return chip
}

export function createTrailingBreak(doc: Document): HTMLElement {
  const br = doc.createElement('br')
  br.dataset.composerTrailingBreak = '1'
  return br
}

/** Empties the editor and builds it from the draft: emoji tokens become pieces, lines are joined by breaks. */
export function renderDraft(root: HTMLElement, draft: string): void {
  const doc = root.ownerDocument
  root.replaceChildren()
  const lines = normalizeDraftText(draft).split('\n')
  lines.forEach((line, index) => {
    if (index > 0) root.appendChild(doc.createElement('br'))
    for (const run of splitDefaultEmojiText(line)) {
      if (run.type === 'emoji') root.appendChild(createEmojiPiece(doc, run.value))
      else if (run.value) root.appendChild(doc.createTextNode(run.value))
    }
  })
  if (lines.length > 1 && lines[lines.length - 1] === '') root.appendChild(createTrailingBreak(doc))
}

/** Makes sure a trailing break follows the last line break, so the caret can stand on an empty last line. */
export function ensureTrailingBreak(root: HTMLElement): void {
  // An empty text node (what inserting at the end of a text node leaves behind) shows nothing: the last
  // line is still empty.
  const units = editorUnits(root).filter((node) => (!isTrailingBreak(node) || node !== root.lastChild) && !(node.nodeType === 3 && !node.nodeValue))
  const last = units[units.length - 1]
  const hasTrailing = isTrailingBreak(root.lastChild)
  const needs = !!last && isBreak(last) && !isTrailingBreak(last)
  if (needs && !hasTrailing) root.appendChild(createTrailingBreak(root.ownerDocument))
  if (!needs && hasTrailing && root.lastChild) root.removeChild(root.lastChild)
}

/** The span of draft text that deleting around the caret must remove, when it is a piece or a break. */
export function tokenSpanAt(root: Node, offset: number, direction: 'backward' | 'forward'): { start: number; end: number } | null {
  const probe = direction === 'backward' ? offset - 1 : offset
  if (probe < 0) return null
  for (const span of unitSpans(root)) {
    if (span.start <= probe && probe < span.end) {
      if (span.node.nodeType === 3) return null
      return { start: span.start, end: span.end }
    }
  }
  return null
}

/** A selection widened so that it covers every piece it touches. */
export function widenOverAtoms(root: Node, start: number, end: number): { start: number; end: number } {
  let from = Math.min(start, end)
  let to = Math.max(start, end)
  for (const span of unitSpans(root)) {
    if (!isAtom(span.node)) continue
    if (span.start < to && span.end > from) {
      from = Math.min(from, span.start)
      to = Math.max(to, span.end)
    }
  }
  return { start: from, end: to }
}

/** Removes the draft text between two offsets from the editor. */
export function deleteSpan(root: HTMLElement, start: number, end: number): void {
  if (end <= start) return
  const range = root.ownerDocument.createRange()
  const from = positionAt(root, start)
  const to = positionAt(root, end)
  range.setStart(from.node, from.offset)
  range.setEnd(to.node, to.offset)
  range.deleteContents()
}

export interface EditorMentions {
  atUserList: string[]
  atAll: boolean
  memberChipCount: number
  userIds: Set<string>
  labels: string[]
}

/** The mention chips of the editor, nested ones included. */
export function collectMentions(root: ParentNode): EditorMentions {
  const userIds = new Set<string>()
  const labels: string[] = []
  let atAll = false
  let memberChipCount = 0
  root.querySelectorAll<HTMLElement>('[data-mention-text]').forEach((chip) => {
    labels.push((chip.dataset.mentionText ?? '').replace(/^@/, ''))
    if (chip.dataset.mentionAll === '1') {
      atAll = true
      return
    }
    memberChipCount += 1
    const id = (chip.dataset.mentionUserId ?? '').trim()
    if (id) userIds.add(id)
  })
  return { atUserList: [...userIds], atAll, memberChipCount, userIds, labels }
}

/**
 * The mention query when the text before the caret ends with "@" (at the start, or after a space or line
 * break) followed by anything but spaces and "@"; null otherwise. The query may be empty.
 */
export function mentionQueryBefore(textBefore: string): { query: string; start: number } | null {
  const text = textBefore.replace(NO_BREAK_SPACE, ' ')
  const match = /(^|[\s])@([^\s@]*)$/.exec(text)
  if (!match) return null
  return { query: match[2], start: match.index + match[1].length }
}
