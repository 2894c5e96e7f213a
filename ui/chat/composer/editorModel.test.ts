import { describe, expect, it } from 'vitest'
import {
  collectMentions,
  createEmojiPiece,
  createMentionChip,
  createTrailingBreak,
  deleteSpan,
  ensureTrailingBreak,
  mentionQueryBefore,
  normalizeDraftText,
  offsetAt,
  positionAt,
  readEditorText,
  renderDraft,
  tokenSpanAt,
  widenOverAtoms,
} from './editorModel'

function editor(): HTMLElement {
  const root = document.createElement('div')
  root.contentEditable = 'true'
  return root
}

/** hi[e:smile]@Lee\nyo + trailing break */
function sample(): HTMLElement {
  const root = editor()
  root.append(
    document.createTextNode('hi'),
    createEmojiPiece(document, 'smile'),
    createMentionChip(document, { userId: 'u1', label: 'Lee', all: false }),
    document.createElement('br'),
    document.createTextNode('yo'),
    document.createElement('br'),
    createTrailingBreak(document),
  )
  return root
}

describe('reading the editor', () => {
  it('counts text, pieces, chips and breaks, and the trailing break as nothing', () => {
    expect(readEditorText(sample())).toBe('hi[e:smile]@Lee\nyo\n')
  })

  it('reads no-break spaces as spaces and drops zero-width spaces', () => {
    const root = editor()
    root.append(document.createTextNode('a\u00a0b\u200bc'))
    expect(readEditorText(root)).toBe('a bc')
  })

  it.each([
    ['a\r\nb', 'a\nb'],
    ['\u200b\u200b', ''],
    ['x\u200by\r\n', 'xy\n'],
  ])('normalises %j to %j', (input, expected) => {
    expect(normalizeDraftText(input)).toBe(expected)
  })
})

describe('offsets between editor and draft', () => {
  const root = sample()
  const [hi, piece, chip, br, yo] = Array.from(root.childNodes)

  it.each([
    ['inside the first text', hi, 1, 1],
    ['end of the first text', hi, 2, 2],
    ['before the emoji piece', root, 1, 2],
    ['after the emoji piece', root, 2, 11],
    ['after the chip', root, 3, 15],
    ['inside the second line', yo, 1, 17],
    ['after the last line break', root, 6, 19],
    ['end of the editor', root, 7, 19],
    ['inside the chip, at its start', chip.firstChild as Node, 0, 11],
    ['inside the chip, in the middle', chip.firstChild as Node, 2, 15],
    ['on the piece image', piece, 1, 11],
  ])('%s', (_name, node, offset, expected) => {
    expect(offsetAt(root, node, offset)).toBe(expected)
  })

  it.each([
    [0, hi, 0],
    [2, hi, 2],
    [11, root, 2],
    [15, root, 3],
    [16, yo, 0],
    [18, yo, 2],
  ])('draft offset %i maps back into the editor', (offset, node, at) => {
    const position = positionAt(root, offset)
    expect(position.node).toBe(node)
    expect(position.offset).toBe(at)
  })

  it('an offset inside a piece lands just after it', () => {
    expect(positionAt(root, 5)).toEqual({ node: root, offset: 2 })
    expect(br).toBeDefined()
  })

  it('the caret at the very end stands before the trailing break, on the empty last line', () => {
    expect(positionAt(root, 19)).toEqual({ node: root, offset: 6 })
  })

  it('round-trips every offset of the draft', () => {
    const text = readEditorText(root)
    for (let offset = 0; offset <= text.length; offset += 1) {
      const position = positionAt(root, offset)
      const back = offsetAt(root, position.node, position.offset)
      const insidePiece = (offset > 2 && offset < 11) || (offset > 11 && offset < 15)
      if (!insidePiece) expect(back).toBe(offset)
    }
  })
})

describe('building the editor from a draft', () => {
  it.each([
    ['plain', 'hello'],
    ['emoji', 'a[e:smile]b[e:wink]'],
    ['lines', 'one\ntwo\n\nthree'],
    ['trailing line break', 'end\n'],
    ['mention text stays text', '@Lee hi'],
    ['empty', ''],
  ])('%s reads back unchanged', (_name, draft) => {
    const root = editor()
    renderDraft(root, draft)
    expect(readEditorText(root)).toBe(draft)
  })

  it('turns tokens into pieces and keeps markup as text', () => {
    const root = editor()
    renderDraft(root, '<img src=x onerror=alert(1)>[e:smile]')
    expect(root.querySelector('img[onerror]')).toBeNull()
    expect(root.querySelectorAll('[data-emoji-id]')).toHaveLength(1)
    expect(root.firstChild?.nodeType).toBe(3)
  })

  it('adds a trailing break after a final line break', () => {
    const root = editor()
    renderDraft(root, 'a\n')
    expect((root.lastChild as HTMLElement).dataset.composerTrailingBreak).toBe('1')
  })
})

describe('the trailing break', () => {
  const html = (root: HTMLElement) => root.innerHTML.replace(/ data-composer-trailing-break="1"/g, ' trailing')

  it.each([
    ['a final line break', ['第一行', 'br'], '第一行<br><br trailing>'],
    ['a final line break before the empty text an insertion split off', ['第一行', 'br', ''], '第一行<br><br trailing>'],
    ['text after the break', ['第一行', 'br', '第二行'], '第一行<br>第二行'],
    ['no break at all', ['第一行'], '第一行'],
  ])('after %s', (_name, nodes, expected) => {
    const root = editor()
    for (const node of nodes) root.append(node === 'br' ? document.createElement('br') : document.createTextNode(node))
    root.append(createTrailingBreak(document))
    ensureTrailingBreak(root)
    expect(html(root)).toBe(expected)
  })
})

describe('deleting pieces whole', () => {
  it('Backspace after an emoji removes the whole token', () => {
    const root = sample()
    const span = tokenSpanAt(root, 11, 'backward')
    expect(span).toEqual({ start: 2, end: 11 })
    deleteSpan(root, span!.start, span!.end)
    expect(readEditorText(root)).toBe('hi@Lee\nyo\n')
  })

  it('Delete before a chip removes the whole chip', () => {
    const root = sample()
    const span = tokenSpanAt(root, 11, 'forward')
    expect(span).toEqual({ start: 11, end: 15 })
    deleteSpan(root, span!.start, span!.end)
    expect(readEditorText(root)).toBe('hi[e:smile]\nyo\n')
  })

  it('Backspace after a line break removes it; inside text the browser deletes', () => {
    const root = sample()
    expect(tokenSpanAt(root, 16, 'backward')).toEqual({ start: 15, end: 16 })
    expect(tokenSpanAt(root, 1, 'backward')).toBeNull()
    expect(tokenSpanAt(root, 0, 'backward')).toBeNull()
  })

  it('widens a selection over the pieces it touches', () => {
    const root = sample()
    expect(widenOverAtoms(root, 1, 4)).toEqual({ start: 1, end: 11 })
    expect(widenOverAtoms(root, 13, 17)).toEqual({ start: 11, end: 17 })
    expect(widenOverAtoms(root, 16, 17)).toEqual({ start: 16, end: 17 })
  })
})

describe('mentions in the editor', () => {
  it('collects distinct user ids of chips, nested ones included, and the everyone chip', () => {
    const root = editor()
    const wrapper = document.createElement('span')
    wrapper.append(createMentionChip(document, { userId: 'u2', label: 'Ann', all: false }))
    root.append(
      createMentionChip(document, { userId: 'u1', label: 'Lee', all: false }),
      wrapper,
      createMentionChip(document, { userId: 'u1', label: 'Lee(0001)', all: false }),
      createMentionChip(document, { userId: '', label: '所有人', all: true }),
    )
    const mentions = collectMentions(root)
    expect(mentions.atUserList).toEqual(['u1', 'u2'])
    expect(mentions.atAll).toBe(true)
    expect(mentions.memberChipCount).toBe(3)
  })

  it('shows a label with markup as text', () => {
    const chip = createMentionChip(document, { userId: 'u1', label: '<b>x</b>', all: false })
    expect(chip.querySelector('b')).toBeNull()
    expect(chip.textContent).toBe('@<b>x</b>')
  })

  it.each([
    ['@', ''],
    ['@ab', 'ab'],
    ['hi @ab', 'ab'],
    ['line\n@李', '李'],
    ['a\u00a0@x', 'x'],
  ])('%j opens the picker with the query %j', (text, query) => {
    expect(mentionQueryBefore(text)?.query).toBe(query)
  })

  it.each(['mail@ab', '@a b', '@@', 'x@', '@ab@'])('%j opens nothing', (text) => {
    expect(mentionQueryBefore(text)).toBeNull()
  })
})
