import { describe, expect, it, vi } from 'vitest'
import { droppedFiles, useFileDrop } from './useFileDrop'

const file = (name: string) => ({ name }) as File

function drag(types: string[], extra: { files?: File[]; items?: { getAsFile(): File | null }[] } = {}) {
  const dataTransfer = { types, dropEffect: '', files: extra.files ?? [], items: extra.items ?? [] }
  return { dataTransfer, preventDefault: vi.fn() } as unknown as DragEvent & { dataTransfer: { dropEffect: string } }
}

describe('dropping files', () => {
  it('shows the overlay while files are over the area, across entering and leaving its children', () => {
    const drop = useFileDrop({ accepts: () => true, onFiles: () => {} })
    drop.onDragEnter(drag(['Files']))
    drop.onDragEnter(drag(['Files']))
    drop.onDragLeave(drag(['Files']))
    expect(drop.dragging.value).toBe(true)
    drop.onDragLeave(drag(['Files']))
    drop.onDragLeave(drag(['Files']))
    expect(drop.dragging.value).toBe(false)
  })

  it('ignores drags that carry no files, and lets the page handle them', () => {
    const onFiles = vi.fn()
    const drop = useFileDrop({ accepts: () => true, onFiles })
    const text = drag(['text/plain'])
    drop.onDragEnter(text)
    drop.onDrop(text)
    expect(drop.dragging.value).toBe(false)
    expect(text.preventDefault).not.toHaveBeenCalled()
    expect(onFiles).not.toHaveBeenCalled()
  })

  it.each([
    [true, 'copy'],
    [false, 'none'],
  ])('offers the drop effect for accepting %s as %s', (accepts, effect) => {
    const drop = useFileDrop({ accepts: () => accepts, onFiles: () => {} })
    const over = drag(['Files'])
    drop.onDragOver(over)
    expect(over.dataTransfer.dropEffect).toBe(effect)
  })

  it('hands on the dropped files and hides the overlay', () => {
    const onFiles = vi.fn()
    const drop = useFileDrop({ accepts: () => true, onFiles })
    drop.onDragEnter(drag(['Files']))
    drop.onDrop(drag(['Files'], { files: [file('a.png')] }))
    expect(onFiles).toHaveBeenCalledWith([file('a.png')])
    expect(drop.dragging.value).toBe(false)
  })

  it.each([
    ['the file list', { files: [file('a'), file('b')] }, ['a', 'b']],
    ['the items that are files when the list is empty', { items: [{ getAsFile: () => file('c') }, { getAsFile: () => null }] }, ['c']],
    ['nothing', {}, []],
  ])('reads the dropped files from %s', (_name, extra, names) => {
    expect(droppedFiles(drag(['Files'], extra).dataTransfer as unknown as DataTransfer).map((f) => f.name)).toEqual(names)
  })
})
