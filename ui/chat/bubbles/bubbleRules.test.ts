import { describe, expect, it } from 'vitest'
import { fileIconOf } from './bubbleRules'

describe('file icons', () => {
  // One file of each kind the table knows; each kind is drawn with a symbol no other kind uses.
  const kinds = [
    ['report.pdf', 'pdf'],
    ['notes.docx', 'document'],
    ['deck.pptx', 'slides'],
    ['sheet.xlsx', 'spreadsheet'],
    ['bundle.zip', 'archive'],
    ['cover.psd', 'design'],
    ['clip.mp3', 'audio'],
    ['movie.mp4', 'video'],
    ['photo.png', 'picture'],
    ['data.json', 'code'],
  ] as const

  it.each(kinds)('%s gets the symbol of its own kind (%s)', (name) => {
    const others = kinds.filter(([other]) => other !== name).map(([other]) => fileIconOf(other).icon)
    expect(others).not.toContain(fileIconOf(name).icon)
  })

  it.each([
    ['REPORT.PDF', 'report.pdf'],
    ['archive.tar.gz', 'bundle.zip'],
  ])('%s is read by its last extension in any case, like %s', (name, like) => {
    expect(fileIconOf(name)).toEqual(fileIconOf(like))
  })

  it.each(['README', '.pdf', 'note.', 'setup.exe'])('%s without a known extension is a plain text file', (name) => {
    expect(fileIconOf(name)).toEqual({ icon: 'file-text', color: '#9CA3AF' })
  })
})
