import { describe, expect, it } from 'vitest'
import { createCreationDraft, type DraftContent } from './creationDraft'

const base: DraftContent = { gameId: '101', serviceType: 'COMPANION', zoneId: '1011', packageId: 'P1', schedule: '今晚', note: '' }

function minter() {
  let n = 0
  return () => `id-${++n}`
}

describe('a creation draft', () => {
  it.each([
    ['nothing', {}, false],
    ['only spaces around the note', { note: '  ' }, false],
    ['the game', { gameId: '102' }, true],
    ['the type', { serviceType: 'COACHING' }, true],
    ['the zone', { zoneId: '1012' }, true],
    ['the package', { packageId: 'P2' }, true],
    ['the preference', { preference: 'OTHER' }, true],
    ['the schedule', { schedule: '明早' }, true],
    ['the note', { note: '带我' }, true],
  ])('a change of %s draws a new id: %s', (_name, change, fresh) => {
    const draft = createCreationDraft(minter())
    const first = draft.requestIdFor(base)
    expect(draft.requestIdFor(base)).toBe(first)
    expect(draft.requestIdFor({ ...base, ...change }) !== first).toBe(fresh)
  })

  it('keeps the created order until the order itself changes, and frees it once paid', () => {
    const draft = createCreationDraft<{ id: string }>(minter())
    const id = draft.requestIdFor(base)
    draft.remember(base, { id: 'o1' })
    expect(draft.createdFor({ ...base, note: 'later' })).toEqual({ id: 'o1' })
    expect(draft.createdFor({ ...base, zoneId: '1012' })).toBeNull()
    expect(draft.requestIdFor(base)).not.toBe(id)
    draft.paid()
    expect(draft.createdFor(base)).toBeNull()
  })

  it('draws a new id for the same content when asked to retry', () => {
    const draft = createCreationDraft(minter())
    const first = draft.requestIdFor(base)
    draft.renewRequestId()
    expect(draft.requestIdFor(base)).not.toBe(first)
  })
})
