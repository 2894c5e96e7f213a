import { describe, expect, it } from 'vitest'
import { detailSheetView } from '@/core/detailSheetViews'
import { DETAIL_SHEET_KINDS } from '@/core/events'
import { registerDetailSheets } from './detailSheets'

describe('the detail sheets the app registers', () => {
  it('give every detail-sheet kind a view, whichever tab was visited, until released', () => {
    const release = registerDetailSheets()
    expect(DETAIL_SHEET_KINDS.filter((kind) => !detailSheetView(kind))).toEqual([])
    release()
    expect(DETAIL_SHEET_KINDS.filter((kind) => detailSheetView(kind))).toEqual([])
  })
})
