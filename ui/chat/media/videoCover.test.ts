import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import type { ChatMessage } from '@/im'
import { audioBubbleWidth, needsLocalFrame, snapshotCountsMissing, videoFrameSize, voiceDurationText } from '../bubbles/mediaBubbleRules'
import { setHevcProbeFetchForTests } from './hevcSupport'
import { captureVideoCover, coverCanvasSize, coverSeekTimes, frameLooksBlank, peekVideoCover, resetVideoCoversForTests, storeVideoCoverForTests } from './videoCover'

const video = (fields: Partial<ChatMessage>) => ({ videoUrl: 'http://h/v.mp4', videoSnapshotUrl: 'http://h/s.jpg', videoSnapshotWidth: 640, videoSnapshotHeight: 360, status: 'success', isSelf: false, ...fields }) as ChatMessage

describe('video bubble rules', () => {
  it.each([
    ['a usable snapshot', {}, false, false],
    ['an 8 x 8 snapshot', { videoSnapshotWidth: 8, videoSnapshotHeight: 8 }, true, true],
    ['a snapshot 15 pixels high', { videoSnapshotHeight: 15 }, true, true],
    ['a snapshot without a known size', { videoSnapshotWidth: 0, videoSnapshotHeight: 0 }, false, false],
    ['no snapshot URL at all', { videoSnapshotUrl: '', videoSnapshotWidth: 0, videoSnapshotHeight: 0 }, true, false],
    ['a local video', { videoUrl: 'blob:http://h/1' }, false, true],
    ['an own video being sent', { isSelf: true, status: 'unSend' }, false, true],
    ['an own video that failed', { isSelf: true, status: 'fail' }, false, true],
    ['another’s failed video', { status: 'fail' }, false, false],
  ])('%s: snapshot missing %s, local frame %s', (_name, fields, missing, local) => {
    expect(snapshotCountsMissing(video(fields))).toBe(missing)
    expect(needsLocalFrame(video(fields))).toBe(local)
  })

  it.each([
    [640, 360, { width: 320, height: 180 }],
    [200, 100, { width: 200, height: 100 }],
    [360, 640, { width: 146, height: 260 }],
    [0, 100, null],
  ])('fits %i x %i into 320 x 260 as %j', (w, h, size) => {
    expect(videoFrameSize(w, h)).toEqual(size)
  })

  it.each([
    [1, '1"', 148],
    [60, '60"', 0],
  ])('a voice of %i s reads %s', (seconds, text) => {
    expect(voiceDurationText(seconds)).toBe(text)
    const width = audioBubbleWidth(seconds, '9:05', 'none')
    expect(width).toBeGreaterThanOrEqual(148)
    expect(width).toBeLessThanOrEqual(320)
  })

  it('draws covers at most 520 pixels on the longer side and never enlarges', () => {
    expect(coverCanvasSize(1920, 1080)).toEqual({ width: 520, height: 293 })
    expect(coverCanvasSize(320, 240)).toEqual({ width: 320, height: 240 })
  })
})

describe('the frame a cover is taken from', () => {
  it.each([
    [120, [1, 3, 60]],
    [4, [1, 2, 3]],
    [1.2, [0.6]],
    [0, [0.001]],
    [Number.NaN, [0.001]],
  ])('a video of %s s is tried at %j, never at its black first frame', (duration, times) => {
    expect(coverSeekTimes(duration)).toEqual(times)
  })

  const frame = (pixels: number[][]) => new Uint8ClampedArray(pixels.flatMap(([r, g, b]) => [r, g, b, 255]))
  const black = Array.from({ length: 400 }, () => [4, 4, 6])
  it.each([
    ['an all-black frame', black, true],
    ['black with a few stray bright pixels', [...black.slice(3), [255, 255, 255], [200, 200, 200], [90, 90, 90]], true],
    ['a dark scene with a lit face', [...black.slice(40), ...Array.from({ length: 40 }, () => [180, 140, 120])], false],
    ['a bright frame', Array.from({ length: 400 }, () => [120, 160, 220]), false],
  ])('%s looks blank: %s', (_name, pixels, blank) => {
    expect(frameLooksBlank(frame(pixels))).toBe(blank)
  })
})

describe('the cover cache', () => {
  const revoked: string[] = []
  beforeEach(() => {
    revoked.length = 0
    resetVideoCoversForTests({ createObjectUrl: () => 'blob:x', revokeObjectUrl: (url) => revoked.push(url), toJpeg: async () => null })
    setHevcProbeFetchForTests(async () => new Response(null, { status: 404 }))
  })
  afterEach(() => {
    resetVideoCoversForTests()
    setHevcProbeFetchForTests(null)
  })

  it('keeps 60 covers, revoking the least recently used and a replaced one', () => {
    for (let i = 0; i < 60; i++) storeVideoCoverForTests(`v${i}`, { url: `blob:c${i}`, width: 1, height: 1 })
    peekVideoCover('v0')
    storeVideoCoverForTests('v60', { url: 'blob:c60', width: 1, height: 1 })
    expect(revoked).toEqual(['blob:c1'])
    storeVideoCoverForTests('v0', { url: 'blob:c0b', width: 1, height: 1 })
    expect(revoked).toEqual(['blob:c1', 'blob:c0'])
    expect(peekVideoCover('v1')).toBeNull()
  })

  it('answers a cached cover at once and nothing for a blank URL', async () => {
    storeVideoCoverForTests('http://h/a.mp4', { url: 'blob:a', width: 4, height: 3 })
    expect(await captureVideoCover('http://h/a.mp4')).toEqual({ url: 'blob:a', width: 4, height: 3 })
    expect(await captureVideoCover('  ')).toBeNull()
  })

  it('runs captures one at a time and skips an aborted one', async () => {
    const order: string[] = []
    const load = vi.spyOn(HTMLMediaElement.prototype, 'load').mockImplementation(() => {})
    const created = vi.spyOn(document, 'createElement')
    const controller = new AbortController()
    controller.abort()
    const aborted = captureVideoCover('http://h/b.mp4', { signal: controller.signal }).then((frame) => order.push(`b:${frame}`))
    const skipped = captureVideoCover('http://h/c.mp4', { skipNative: true }).then((frame) => order.push(`c:${frame}`))
    await Promise.all([aborted, skipped])
    // Neither started a video element: one was aborted, the other probes a URL that is no H.265 file.
    expect(created.mock.calls.filter(([tag]) => tag === 'video')).toHaveLength(0)
    expect(order).toEqual(['b:null', 'c:null'])
    load.mockRestore()
  })
})
