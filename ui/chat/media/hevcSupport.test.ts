import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import {
  buildHevcPlayerConfig,
  canPlayHevcNatively,
  loadHevcKit,
  needsHevcFallback,
  probeMp4Codec,
  probeVideoCodec,
  rangedRead,
  resetHevcSupportForTests,
  setHevcProbeFetchForTests,
  type RangeFetch,
} from './hevcSupport'

// ---- Byte fixtures: MP4 boxes written by hand ----

function box(type: string, body: Uint8Array | number, options: { large?: boolean; size?: number } = {}): Uint8Array {
  const bodyLength = typeof body === 'number' ? body : body.length
  const headerLength = options.large ? 16 : 8
  const out = new Uint8Array(headerLength + bodyLength)
  const view = new DataView(out.buffer)
  const size = options.size ?? headerLength + bodyLength
  if (options.large) {
    view.setUint32(0, 1)
    view.setUint32(8, Math.floor(size / 2 ** 32))
    view.setUint32(12, size % 2 ** 32)
  } else view.setUint32(0, size)
  for (let i = 0; i < 4; i++) out[4 + i] = type.charCodeAt(i)
  if (typeof body !== 'number') out.set(body, headerLength)
  return out
}

/** A movie box whose sample description names `code`, after `padding` filler bytes. */
function moov(code: string, padding = 32): Uint8Array {
  const stsd = new Uint8Array(4 + 4 + 4 + 4 + 4 + 8)
  // "stsd" as the box type the probe searches for, then version/flags, entry count, entry size, code.
  stsd.set([0x73, 0x74, 0x73, 0x64], 0)
  for (let i = 0; i < 4; i++) stsd[16 + i] = code.charCodeAt(i)
  const inner = new Uint8Array(padding + stsd.length)
  inner.set(stsd, padding)
  return box('moov', inner)
}

function concat(...parts: Uint8Array[]): Uint8Array {
  const out = new Uint8Array(parts.reduce((sum, part) => sum + part.length, 0))
  let at = 0
  for (const part of parts) {
    out.set(part, at)
    at += part.length
  }
  return out
}

/** A file served with ranges (206) or without (200, whole body), counting requests. */
function serve(file: Uint8Array, options: { ignoreRange?: boolean; status?: number } = {}) {
  const requests: string[] = []
  const fetcher: RangeFetch = async (_url, init) => {
    const range = String((init.headers as Record<string, string>).Range)
    requests.push(range)
    expect(init.credentials).toBe('omit')
    if (options.status) return new Response(null, { status: options.status })
    if (options.ignoreRange) return new Response(file.slice(), { status: 200 })
    const [, from, to] = /bytes=(\d+)-(\d+)/.exec(range)!.map(Number)
    if (from >= file.length) return new Response(null, { status: 416 })
    return new Response(file.slice(from, Math.min(file.length, to + 1)), { status: 206 })
  }
  return { fetcher, requests }
}

const ftyp = box('ftyp', new Uint8Array(16))

describe('probeMp4Codec', () => {
  it.each([
    ['H.265 hvc1 with moov first', concat(ftyp, moov('hvc1'), box('mdat', 100)), 'hevc'],
    ['H.265 hev1', concat(ftyp, moov('hev1')), 'hevc'],
    ['H.264', concat(ftyp, moov('avc1')), 'avc'],
    ['AV1', concat(ftyp, moov('av01')), 'other'],
    ['a first box of an unknown type', concat(box('junk', 16), moov('hvc1')), 'unknown'],
    ['fewer than 16 bytes', new Uint8Array(12), 'unknown'],
    ['a box of size 0', concat(ftyp, box('mdat', 8, { size: 0 }), moov('hvc1')), 'unknown'],
    ['a box of size 7', concat(ftyp, box('free', 8, { size: 7 }), moov('hvc1')), 'unknown'],
    ['thirteen boxes before the movie', concat(...Array.from({ length: 13 }, () => box('free', 8)), moov('hvc1')), 'unknown'],
    ['a movie without a sample description that ends', concat(ftyp, box('moov', 64)), 'other'],
  ])('%s answers %s', async (_name, file, family) => {
    expect(await probeMp4Codec(serve(file).fetcher, 'http://h/v.mp4')).toBe(family)
  })

  it('finds a movie box after a large media box by reading its header at the offset', async () => {
    const file = concat(ftyp, box('mdat', 5_000_000), moov('hvc1'))
    const { fetcher, requests } = serve(file)
    expect(await probeMp4Codec(fetcher, 'http://h/v.mp4')).toBe('hevc')
    expect(requests).toEqual(['bytes=0-4095', `bytes=${ftyp.length + 5_000_008}-${ftyp.length + 5_000_008 + 4095}`])
  })

  it('reads a 64-bit box size', async () => {
    const big = box('mdat', 40, { large: true, size: 2 ** 33 })
    const file = concat(ftyp, big)
    const requests: string[] = []
    const fetcher: RangeFetch = async (_url, init) => {
      const range = String((init.headers as Record<string, string>).Range)
      requests.push(range)
      if (range === 'bytes=0-4095') return new Response(file.slice(), { status: 206 })
      const movie = moov('hev1')
      return new Response(movie.slice(), { status: 206 })
    }
    expect(await probeMp4Codec(fetcher, 'http://h/v.mp4')).toBe('hevc')
    expect(requests[1]).toBe(`bytes=${ftyp.length + 2 ** 33}-${ftyp.length + 2 ** 33 + 4095}`)
  })

  it('answers "other" for a 3 MiB movie without a sample description within its first 2 MiB', async () => {
    const inner = new Uint8Array(3 * 1024 * 1024)
    const file = concat(ftyp, box('moov', inner))
    const { fetcher, requests } = serve(file)
    expect(await probeMp4Codec(fetcher, 'http://h/v.mp4')).toBe('other')
    // 4 KiB, then four times more each round, never past the 2 MiB examined.
    const last = requests.at(-1)!
    expect(Number(/-(\d+)$/.exec(last)![1]) + 1).toBe(ftyp.length + 2_097_152)
    expect(requests.length).toBeLessThanOrEqual(8)
  })

  it('finds a sample description that straddles two reads', async () => {
    const file = concat(ftyp, moov('hvc1', 4096 - ftyp.length - 8 - 10))
    expect(await probeMp4Codec(serve(file).fetcher, 'http://h/v.mp4')).toBe('hevc')
  })

  it('answers "unknown" when a server that ignores ranges is asked at an offset, and reads only 4 KiB of it', async () => {
    const file = concat(ftyp, box('mdat', 50_000), moov('hvc1'))
    const { fetcher, requests } = serve(file, { ignoreRange: true })
    expect(await probeMp4Codec(fetcher, 'http://h/v.mp4')).toBe('unknown')
    expect(requests).toHaveLength(2)
    expect(await rangedRead(fetcher, 'http://h/v.mp4', 0, 4096)).toHaveLength(4096)
  })

  it('answers "unknown" for an error status', async () => {
    expect(await probeMp4Codec(serve(ftyp, { status: 404 }).fetcher, 'http://h/v.mp4')).toBe('unknown')
  })
})

describe('probeVideoCodec and the fallback decision', () => {
  beforeEach(() => resetHevcSupportForTests(false))
  afterEach(() => setHevcProbeFetchForTests(null))

  it('reads the network once per URL and never for other schemes', async () => {
    const { fetcher, requests } = serve(concat(ftyp, moov('hvc1')))
    setHevcProbeFetchForTests(fetcher)
    expect(await probeVideoCodec('http://h/a.mp4')).toBe('hevc')
    expect(await probeVideoCodec('http://h/a.mp4')).toBe('hevc')
    expect(await probeVideoCodec('file:///tmp/a.mp4')).toBe('unknown')
    expect(await probeVideoCodec('not a url')).toBe('unknown')
    expect(requests).toHaveLength(1)
  })

  it('forgets the oldest of more than 300 answers', async () => {
    const { fetcher, requests } = serve(concat(ftyp, moov('avc1')))
    setHevcProbeFetchForTests(fetcher)
    for (let i = 0; i <= 300; i++) await probeVideoCodec(`http://h/${i}.mp4`)
    await probeVideoCodec('http://h/300.mp4')
    await probeVideoCodec('http://h/0.mp4')
    expect(requests).toHaveLength(302)
  })

  it('needs the fallback only for H.265 and counts a late probe as unknown', async () => {
    vi.useFakeTimers()
    try {
      setHevcProbeFetchForTests(() => new Promise(() => {}))
      const decision = needsHevcFallback('http://h/slow.mp4')
      await vi.advanceTimersByTimeAsync(1_500)
      expect(await decision).toBe(false)
    } finally {
      vi.useRealTimers()
    }
    setHevcProbeFetchForTests(serve(concat(ftyp, moov('hev1'))).fetcher)
    expect(await needsHevcFallback('http://h/h265.mp4')).toBe(true)
    resetHevcSupportForTests(true)
    expect(await needsHevcFallback('http://h/h265.mp4')).toBe(false)
  })

  it('asks the video element and the media source once per page', () => {
    resetHevcSupportForTests(null)
    const canPlay = vi.spyOn(HTMLMediaElement.prototype, 'canPlayType').mockReturnValue('maybe')
    expect(canPlayHevcNatively()).toBe(false)
    canPlay.mockReturnValue('probably')
    expect(canPlayHevcNatively()).toBe(false)
    resetHevcSupportForTests(null)
    expect(canPlayHevcNatively()).toBe(true)
    canPlay.mockRestore()
  })
})

describe('the kit', () => {
  beforeEach(() => resetHevcSupportForTests(false))

  it('builds the player configuration with the exact keys', () => {
    expect(buildHevcPlayerConfig('hevc-host-1', 359.6, 0)).toEqual({
      player_id: 'hevc-host-1',
      base_url: `${window.location.origin}/vendor/hevc/`,
      wasm_js_uri: `${window.location.origin}/vendor/hevc/hevc-kit-wasm.js`,
      wasm_wasm_uri: `${window.location.origin}/vendor/hevc/hevc-kit.wasm`,
      width: 360,
      height: 1,
      color: '#000000',
      auto_play: false,
      readframe_multi_times: -1,
      ignore_audio: false,
      core: 'wasm_hevc',
      format_type: 'mp4',
    })
  })

  it('fails "视频解码组件加载失败" without a kit and tries again on the next call', async () => {
    const appended: HTMLScriptElement[] = []
    const append = vi.spyOn(document.head, 'appendChild').mockImplementation((node) => {
      appended.push(node as HTMLScriptElement)
      queueMicrotask(() => (node as HTMLScriptElement).onerror?.(new Event('error')))
      return node
    })
    await expect(loadHevcKit()).rejects.toThrow('视频解码组件加载失败')
    await expect(loadHevcKit()).rejects.toThrow('视频解码组件加载失败')
    expect(appended).toHaveLength(2)
    expect(appended[0].src).toMatch(/\/vendor\/hevc\/hevc-kit\.js$/)
    append.mockRestore()
  })

  it('takes a factory the page already has', async () => {
    const factory = () => ({}) as never
    ;(window as unknown as Record<string, unknown>).createHevcKitPlayer = factory
    try {
      expect(await loadHevcKit()).toBe(factory)
    } finally {
      delete (window as unknown as Record<string, unknown>).createHevcKitPlayer
    }
  })
})
