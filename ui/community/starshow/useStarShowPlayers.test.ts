import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { FALLBACK_READY_TIMEOUT_MS, READY_TIMEOUT_MS, type ShortVideo } from './starShowRules'
import { resetStarShowSoundForTests, starShowSound } from './starShowSound'
import { playElement, useStarShowPlayers, type HevcSupport, type MediaHandle } from './useStarShowPlayers'

const video = (id: string) => ({ id, url: `https://v.test/${id}.mp4` }) as ShortVideo

function setUp(hevc: Partial<HevcSupport> = {}) {
  let generation = 0
  const control = useStarShowPlayers({
    hevc: { needsFallback: async () => false, canPlayNatively: () => true, probeCodec: async () => 'avc', ...hevc },
    generation: () => generation,
  })
  return { control, bump: () => (generation += 1) }
}

/** A video element that reports the given picture size once loaded. */
function metadata(width: number, height: number): Event {
  const element = document.createElement('video')
  Object.defineProperty(element, 'videoWidth', { value: width })
  Object.defineProperty(element, 'videoHeight', { value: height })
  const event = new Event('loadedmetadata')
  Object.defineProperty(event, 'target', { value: element })
  return event
}

beforeEach(() => {
  vi.useFakeTimers()
  resetStarShowSoundForTests()
})
afterEach(() => vi.useRealTimers())

describe('the star show players', () => {
  it('are ready once the video knows its size, and know a landscape picture', async () => {
    const { control } = setUp()
    const item = video('a')
    const ready = control.prepare(item, true)
    await vi.advanceTimersByTimeAsync(0)
    await control.onMetadata(item, metadata(1920, 1080))
    await expect(ready).resolves.toBeUndefined()
    expect(control.players.get('a')).toMatchObject({ ready: true, landscape: true, software: false })
  })

  it('give up on a video not ready in time', async () => {
    const { control } = setUp()
    const ready = control.prepare(video('a'), true)
    const failed = expect(ready).rejects.toThrow('视频加载失败')
    await vi.advanceTimersByTimeAsync(READY_TIMEOUT_MS)
    await failed
  })

  it('hand a video without a picture that turns out to be H.265 to the software player, with the longer time', async () => {
    const { control } = setUp({ canPlayNatively: () => false, probeCodec: async () => 'hevc' })
    const item = video('a')
    const ready = control.prepare(item, true)
    await vi.advanceTimersByTimeAsync(0)
    await control.onMetadata(item, metadata(0, 0))
    expect(control.players.get('a')?.software).toBe(true)
    await vi.advanceTimersByTimeAsync(READY_TIMEOUT_MS)
    control.onSoftwareReady(item, { width: 720, height: 1280 })
    await expect(ready).resolves.toBeUndefined()
    expect(control.players.get('a')).toMatchObject({ ready: true, landscape: false })
    expect(FALLBACK_READY_TIMEOUT_MS).toBeGreaterThan(READY_TIMEOUT_MS)
  })

  it('never make a software player for a preload', async () => {
    const { control } = setUp({ needsFallback: async () => true })
    await control.prepare(video('a'), false)
    expect(control.players.has('a')).toBe(false)
  })

  it('drop a preparation the feed reloaded under', async () => {
    const { control, bump } = setUp()
    const ready = control.prepare(video('a'), true)
    bump()
    await expect(ready).rejects.toThrow('视频加载失败')
    expect(control.players.size).toBe(0)
  })

  it('keep the previous, current and next item, and a software player only for the current one', async () => {
    const { control } = setUp({ needsFallback: async (url) => url.includes('/b.') })
    const ids = ['a', 'b', 'c', 'd']
    // The players dropped by the pruning reject their preparation, as the feed expects.
    for (const id of ids) control.prepare(video(id), true).catch(() => {})
    await vi.advanceTimersByTimeAsync(0)
    control.prune(ids, 2)
    expect([...control.players.keys()].sort()).toEqual(['c', 'd'])
  })
})

describe('playing with the star show sound', () => {
  it('mutes the star show and plays again when sound is refused without a gesture', async () => {
    const play = vi.fn().mockRejectedValueOnce(Object.assign(new Error('refused'), { name: 'NotAllowedError' })).mockResolvedValueOnce(undefined)
    const element = { play, pause: () => {}, currentTime: 0, duration: 10, paused: true, muted: false, volume: 1 } satisfies MediaHandle
    await playElement(element)
    expect(play).toHaveBeenCalledTimes(2)
    expect(element.muted).toBe(true)
    expect(starShowSound.muted).toBe(true)
  })
})
