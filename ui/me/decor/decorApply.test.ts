import { describe, expect, it, vi } from 'vitest'
import { createDecorApplier, decorUpdate, sameUrl, type DecorChoice } from './decorApply'

const cover = (ossId: string | null): DecorChoice => ({ field: 'momentsCover', id: 'c1', url: 'http://x/c1.png', ossId })

describe('decor applying', () => {
  it.each<[string, DecorChoice, unknown]>([
    ['an avatar by oss id', { field: 'avatar', id: 'a', url: 'http://x/a.png', ossId: '12' }, { avatarOssId: '12' }],
    ['an avatar without oss id by URL', { field: 'avatar', id: 'a', url: 'http://x/a.png', ossId: null }, { avatarOssId: 'http://x/a.png' }],
    ['a community cover', cover('345'), { momentsCoverOssId: '345' }],
    ['a profile card cover', { ...cover('9'), field: 'profileCardCover' }, { profileCardCoverOssId: '9' }],
    ['a cover with a non-numeric oss id', cover('cover-x'), null],
    ['a cover without oss id', cover(null), null],
  ])('%s', (_name, choice, expected) => {
    expect(decorUpdate(choice)).toEqual(expected)
  })

  it('refuses a bad cover without touching the record', async () => {
    const error = vi.fn()
    const commit = vi.fn()
    const applier = createDecorApplier({ update: vi.fn(), success: vi.fn(), error })
    expect(await applier.apply({}, cover('abc'), commit)).toBe(false)
    expect(error).toHaveBeenCalledWith('该封面资源无效')
    expect(commit).not.toHaveBeenCalled()
  })

  it('applies one at a time and rolls back a failure', async () => {
    let fail: (reason: Error) => void = () => {}
    const update = vi.fn(() => new Promise<Record<string, unknown>>((_resolve, reject) => (fail = reject)))
    const error = vi.fn()
    const shown: Record<string, unknown>[] = []
    const applier = createDecorApplier({ update, success: vi.fn(), error })
    const record = { avatar: 'http://x/old.png' }
    const first = applier.apply(record, { field: 'avatar', id: 'a1', url: 'http://x/a1.png', ossId: '1' }, (next) => shown.push(next))
    expect(await applier.apply(record, { field: 'avatar', id: 'a2', url: 'http://x/a2.png', ossId: '2' }, (next) => shown.push(next))).toBe(false)
    expect(update).toHaveBeenCalledTimes(1)
    fail(new Error('网络错误'))
    expect(await first).toBe(false)
    expect(shown.map((item) => item.avatar)).toEqual(['http://x/a1.png', 'http://x/old.png'])
    expect(error).toHaveBeenCalledWith('网络错误')
  })

  it.each([
    ['http://x/a.png?v=1', 'http://x/a.png#top', true],
    ['http://x/a.png', 'http://x/b.png', false],
    ['', '', false],
  ])('%s same as %s: %s', (a, b, expected) => {
    expect(sameUrl(a, b)).toBe(expected)
  })
})
