import { describe, expect, it } from 'vitest'
import {
  createMoveGate,
  dampedEdgeDrag,
  favoriteBody,
  favoriteLabel,
  indexAfterRemoval,
  instantSlideDistance,
  keptPlayerIds,
  mapShortVideo,
  resourceIdOf,
  settleSlideDistance,
  wheelPixels,
} from './starShowRules'

const fixed = { now: () => 1_700_000_000_000, random: () => 0.5 }

describe('star-show items', () => {
  it.each([
    ['42', '42', 'sv-42-3'],
    [42, '42', 'sv-42-3'],
    ['-7', '-7', 'sv--7-3'],
    [' 9103 ', '9103', 'sv-9103-3'],
    ['clip-x', null, 'sv-1700000000000-3-4999'],
    ['4.5', null, 'sv-1700000000000-3-4999'],
    [4.5, null, 'sv-1700000000000-3-4999'],
    ['', null, 'sv-1700000000000-3-4999'],
    [undefined, null, 'sv-1700000000000-3-4999'],
  ])('reads the server id %j as resource id %j and item id %s', (id, resourceId, itemId) => {
    const item = mapShortVideo({ id, videoUrl: 'https://v.example/a.mp4' }, 3, fixed)
    expect(item.resourceId).toBe(resourceId)
    expect(item.id).toBe(itemId)
    expect(resourceIdOf(id)).toBe(resourceId)
  })

  it.each([null, 'text', [], { id: '1' }, { id: '1', videoUrl: '  ' }])('refuses %j with the no-video text', (raw) => {
    expect(() => mapShortVideo(raw, 0, fixed)).toThrow('暂无短视频资源')
  })

  it('fills an empty author and caption by position and invents a like count only for the screen', () => {
    const item = mapShortVideo({ id: '9', videoUrl: 'https://v.example/a.mp4' }, 7, fixed)
    expect(item.author).toBe('舞蹈小柔')
    expect(item.description).toBe('随手记录一段好看的舞蹈，快乐就要简单一点')
    expect(item.likes).toBeGreaterThanOrEqual(1200)
    expect(item.likes).toBeLessThanOrEqual(29199)
    expect(item.supplied).toEqual({ author: '', title: '', likeCount: null })
  })

  it('keeps the server values and reads favorited only from a true boolean', () => {
    const item = mapShortVideo({ id: '9', videoUrl: 'u', title: ' 标题 ', author: '作者', likeCount: '12', favorited: 'true', coverUrl: 'c' }, 0, fixed)
    expect(item).toMatchObject({ author: '作者', description: '标题', likes: 12, favorited: false, coverUrl: 'c' })
    expect(mapShortVideo({ id: '9', videoUrl: 'u', favorited: true }, 0, fixed).favorited).toBe(true)
  })
})

describe('the favourite body', () => {
  it.each([
    ['nothing supplied', {}, { resourceId: '9' }],
    ['everything supplied', { title: '标题', author: '作者', likeCount: 12, coverUrl: 'c' }, { resourceId: '9', title: '标题', author: '作者', likeCount: 12, coverUrl: 'c' }],
    ['a like count of zero', { likeCount: 0 }, { resourceId: '9', likeCount: 0 }],
    ['a negative like count', { likeCount: -3 }, { resourceId: '9' }],
    ['a like count that is no number', { likeCount: 'many' }, { resourceId: '9' }],
  ])('carries only what the server gave (%s)', (_name, fields, body) => {
    const item = mapShortVideo({ id: '9', videoUrl: 'u', ...fields }, 2, fixed)
    expect(favoriteBody(item)).toEqual(body)
  })

  it('is none for an item without an integer id', () => {
    expect(favoriteBody(mapShortVideo({ id: 'x', videoUrl: 'u' }, 0, fixed))).toBeNull()
  })

  it.each([
    [{ author: 'a', title: 't' }, '@a'],
    [{ author: '', title: 't' }, 't'],
    [{ author: '', title: '' }, '星秀'],
  ])('labels a favourite record %j as %s', (record, label) => {
    expect(favoriteLabel(record)).toBe(label)
  })
})

describe('navigation', () => {
  it('moves once for five ArrowDown presses within 200 ms', () => {
    const gate = createMoveGate()
    const moves = [0, 50, 100, 150, 200].filter((at) => gate.tryMove(1000 + at))
    expect(moves).toEqual([0])
    expect(gate.tryMove(1220)).toBe(true)
  })

  it.each([
    [0, ['a', 'b']],
    [2, ['b', 'c', 'd']],
    [4, ['d', 'e']],
  ])('keeps at most three players around index %i', (current, kept) => {
    const ids = ['a', 'b', 'c', 'd', 'e']
    const set = keptPlayerIds(ids, current)
    expect([...set]).toEqual(kept)
    expect(set.size).toBeLessThanOrEqual(3)
  })

  it.each([
    [3, 0, 800, 3],
    [3, 1, 800, 48],
    [1, 2, 800, 800],
  ])('turns a wheel delta %d in mode %d into pixels', (delta, mode, stage, pixels) => {
    expect(wheelPixels(delta, mode, stage)).toBe(pixels)
  })

  it.each([
    [400, 56, 40],
    [1000, 90, 70],
  ])('slides a stage of %d pixels at %d, or after rest at %d', (height, instant, settle) => {
    expect(instantSlideDistance(height)).toBeCloseTo(instant)
    expect(settleSlideDistance(height)).toBeCloseTo(settle)
  })

  it.each([
    [100, 30],
    [-100, -30],
    [500, 72],
    [-500, -72],
  ])('damps an edge drag of %d to %d', (drag, shown) => {
    expect(dampedEdgeDrag(drag)).toBeCloseTo(shown)
  })

  it.each([
    [3, 1, 5, 2],
    [3, 3, 5, 3],
    [3, 5, 5, 3],
    [4, 4, 4, 3],
    [0, 0, 0, 0],
  ])('keeps the current index %i when item %i leaves (%i left)', (current, removed, length, next) => {
    expect(indexAfterRemoval(current, removed, length)).toBe(next)
  })
})
