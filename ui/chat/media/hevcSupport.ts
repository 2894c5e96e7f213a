// Deciding per video whether it is H.265 in an MP4 container that this web view cannot decode, by reading
// a few kilobytes of the file, and loading the software player kit for those videos.
//
// The kit is a separate set of files served with the interface from `/vendor/hevc/`: a script that
// defines the player factory, its WebAssembly loader script and the module. None is shipped with the
// app today (no decoder with a licence we can ship was found); without it `loadHevcKit` fails and the
// views show their fallbacks. A kit added later must run under the app's content policy, which allows
// 'wasm-unsafe-eval' but not 'unsafe-eval'.

export type VideoCodecFamily = 'hevc' | 'avc' | 'other' | 'unknown'

export const HEVC_MIME_TYPES = ['video/mp4; codecs="hvc1.1.6.L93.B0"', 'video/mp4; codecs="hev1.1.6.L93.B0"'] as const
export const RANGE_READ_BYTES = 4096
export const TOP_BOXES_EXAMINED = 12
export const MOOV_BYTES_EXAMINED = 2_097_152
export const PROBE_ANSWERS_KEPT = 300
export const FALLBACK_DECISION_MS = 1_500

const SAMPLE_ENTRIES: Readonly<Record<string, VideoCodecFamily>> = {
  hvc1: 'hevc',
  hev1: 'hevc',
  avc1: 'avc',
  avc3: 'avc',
  av01: 'other',
  vp09: 'other',
  mp4v: 'other',
}

const FIRST_BOX_TYPES = new Set(['ftyp', 'moov', 'wide', 'mdat', 'free'])

// ---- Native support ----

let nativeAnswer: boolean | null = null

export function canPlayHevcNatively(): boolean {
  if (nativeAnswer !== null) return nativeAnswer
  let answer = false
  try {
    const video = document.createElement('video')
    const source = (globalThis as { MediaSource?: { isTypeSupported?: (type: string) => boolean } }).MediaSource
    answer = HEVC_MIME_TYPES.some((type) => video.canPlayType(type) === 'probably' || source?.isTypeSupported?.(type) === true)
  } catch {
    answer = false
  }
  nativeAnswer = answer
  return answer
}

// ---- Ranged reads ----

export type RangeFetch = (url: string, init: RequestInit) => Promise<Response>

/** At most `length` bytes of the file from `offset`, or null. A server that ignores ranges is read from
 *  the start only, and never for more than `length` bytes. */
export async function rangedRead(fetcher: RangeFetch, url: string, offset: number, length: number): Promise<Uint8Array | null> {
  const response = await fetcher(url, { headers: { Range: `bytes=${offset}-${offset + length - 1}` }, credentials: 'omit', cache: 'no-store' })
  if (!response.ok) {
    void response.body?.cancel().catch(() => {})
    return null
  }
  if (response.status !== 206 && offset > 0) {
    void response.body?.cancel().catch(() => {})
    return null
  }
  const reader = response.body?.getReader()
  if (!reader) {
    const whole = new Uint8Array(await response.arrayBuffer())
    return whole.subarray(0, length)
  }
  const out = new Uint8Array(length)
  let filled = 0
  while (filled < length) {
    const { done, value } = await reader.read()
    if (done) break
    if (!value) continue
    const take = Math.min(value.byteLength, length - filled)
    out.set(value.subarray(0, take), filled)
    filled += take
  }
  if (filled >= length) void reader.cancel().catch(() => {})
  return out.subarray(0, filled)
}

// ---- The probe ----

const ascii = (bytes: Uint8Array, at: number) => String.fromCharCode(bytes[at], bytes[at + 1], bytes[at + 2], bytes[at + 3])

function readUint32(bytes: Uint8Array, at: number): number {
  return ((bytes[at] << 24) >>> 0) + (bytes[at + 1] << 16) + (bytes[at + 2] << 8) + bytes[at + 3]
}

function indexOfStsd(bytes: Uint8Array, from: number): number {
  for (let i = from; i + 4 <= bytes.length; i += 1) {
    if (bytes[i] === 0x73 && bytes[i + 1] === 0x74 && bytes[i + 2] === 0x73 && bytes[i + 3] === 0x64) return i
  }
  return -1
}

function append(a: Uint8Array, b: Uint8Array): Uint8Array {
  const out = new Uint8Array(a.length + b.length)
  out.set(a)
  out.set(b, a.length)
  return out
}

/** The codec family of an MP4 read through `fetcher`; every failure is "unknown". */
export async function probeMp4Codec(fetcher: RangeFetch, url: string): Promise<VideoCodecFamily> {
  const first = await rangedRead(fetcher, url, 0, RANGE_READ_BYTES)
  if (!first || first.length < 16 || !FIRST_BOX_TYPES.has(ascii(first, 4))) return 'unknown'
  let offset = 0
  for (let box = 0; box < TOP_BOXES_EXAMINED; box += 1) {
    let header: Uint8Array
    let headerFromFirst: boolean
    if (offset + 16 <= first.length) {
      header = first.subarray(offset)
      headerFromFirst = true
    } else {
      const read = await rangedRead(fetcher, url, offset, RANGE_READ_BYTES)
      if (!read || read.length < 8) return 'unknown'
      header = read
      headerFromFirst = false
    }
    let size = readUint32(header, 0)
    const type = ascii(header, 4)
    if (size === 1) {
      if (header.length < 16) return 'unknown'
      size = readUint32(header, 8) * 2 ** 32 + readUint32(header, 12)
    }
    if (!(size >= 8)) return 'unknown'
    if (type === 'moov') {
      const end = offset + Math.min(size, MOOV_BYTES_EXAMINED)
      const available = headerFromFirst ? first.subarray(offset) : header
      let bytes = available.subarray(0, Math.min(available.length, end - offset))
      let searched = 0
      let nextRead = RANGE_READ_BYTES
      for (;;) {
        let hit = indexOfStsd(bytes, searched)
        while (hit >= 0 && bytes.length - hit >= 20) {
          const family = SAMPLE_ENTRIES[ascii(bytes, hit + 16)]
          if (family) return family
          hit = indexOfStsd(bytes, hit + 1)
        }
        // Keep the last bytes in the search window: "stsd" and its entry may straddle two reads.
        searched = Math.max(0, hit >= 0 ? hit : bytes.length - 19)
        const have = offset + bytes.length
        if (have >= end) return 'other'
        const length = Math.min(nextRead, end - have)
        const more = await rangedRead(fetcher, url, have, length)
        if (!more || more.length === 0) return 'unknown'
        bytes = append(bytes, more)
        nextRead *= 4
      }
    }
    offset += size
  }
  return 'unknown'
}

const probes = new Map<string, Promise<VideoCodecFamily>>()
let probeFetch: RangeFetch = (url, init) => fetch(url, init)

export function probeVideoCodec(url: string): Promise<VideoCodecFamily> {
  const key = typeof url === 'string' ? url.trim() : ''
  let protocol = ''
  try {
    protocol = new URL(key).protocol
  } catch {
    protocol = ''
  }
  if (protocol !== 'http:' && protocol !== 'https:' && protocol !== 'blob:') return Promise.resolve('unknown')
  const known = probes.get(key)
  if (known) return known
  const answer = probeMp4Codec(probeFetch, key).catch((): VideoCodecFamily => 'unknown')
  probes.set(key, answer)
  if (probes.size > PROBE_ANSWERS_KEPT) probes.delete(probes.keys().next().value as string)
  return answer
}

export async function needsHevcFallback(url: string, timeLimitMs = FALLBACK_DECISION_MS): Promise<boolean> {
  if (canPlayHevcNatively()) return false
  let timer: ReturnType<typeof setTimeout> | undefined
  const late = new Promise<VideoCodecFamily>((resolve) => {
    timer = setTimeout(() => resolve('unknown'), timeLimitMs)
  })
  try {
    return (await Promise.race([probeVideoCodec(url), late])) === 'hevc'
  } finally {
    clearTimeout(timer)
  }
}

// ---- The kit ----

export const HEVC_KIT_DIR = '/vendor/hevc/'
export const HEVC_KIT_SCRIPT = 'hevc-kit.js'
export const HEVC_KIT_WASM_LOADER = 'hevc-kit-wasm.js'
export const HEVC_KIT_WASM_MODULE = 'hevc-kit.wasm'
/** The global name under which the kit's script defines its player factory. */
export const HEVC_KIT_FACTORY = 'createHevcKitPlayer'
export const HEVC_KIT_LOAD_FAILED = '视频解码组件加载失败'

export interface HevcProbeInfo {
  w: number
  h: number
  duration: number
}

/** What the program uses of a kit player: the callbacks it sets and the operations it calls. */
export interface HevcKitPlayer {
  video_probe_callback?: (info: HevcProbeInfo) => void
  on_ready_show_done_callback?: () => void
  on_error_callback?: (error: { fatal?: boolean; message?: string }) => void
  on_play_time?: (seconds: number) => void
  on_play_finished?: () => void
  build(config: HevcPlayerConfig): unknown
  load_media(url: string): unknown
  play(): void
  pause(): void
  seek(seconds: number): void
  set_voice(volume: number): void
  resize(width: number, height: number): void
  release(): void
  notify_user_gesture?: () => void
}

export type HevcKitFactory = () => HevcKitPlayer

export interface HevcPlayerConfig {
  player_id: string
  base_url: string
  wasm_js_uri: string
  wasm_wasm_uri: string
  width: number
  height: number
  color: string
  auto_play: boolean
  readframe_multi_times: number
  ignore_audio: boolean
  core: string
  format_type: string
}

let hostCounter = 0

/** The id of a new player host element: "hevc-host-" and a running number. */
export function nextHevcHostId(): string {
  hostCounter += 1
  return `hevc-host-${hostCounter}`
}

export function hevcKitBaseUrl(): string {
  return new URL(HEVC_KIT_DIR, window.location.href).href
}

export function buildHevcPlayerConfig(hostId: string, width: number, height: number, ignoreAudio = false): HevcPlayerConfig {
  const base = hevcKitBaseUrl()
  return {
    player_id: hostId,
    base_url: base,
    wasm_js_uri: base + HEVC_KIT_WASM_LOADER,
    wasm_wasm_uri: base + HEVC_KIT_WASM_MODULE,
    width: Math.max(1, Math.round(width)),
    height: Math.max(1, Math.round(height)),
    color: '#000000',
    auto_play: false,
    readframe_multi_times: -1,
    ignore_audio: ignoreAudio,
    core: 'wasm_hevc',
    format_type: 'mp4',
  }
}

function pageFactory(): HevcKitFactory | null {
  const candidate = (window as unknown as Record<string, unknown>)[HEVC_KIT_FACTORY]
  return typeof candidate === 'function' ? (candidate as HevcKitFactory) : null
}

let kitLoad: Promise<HevcKitFactory> | null = null

export function loadHevcKit(): Promise<HevcKitFactory> {
  const present = pageFactory()
  if (present) return Promise.resolve(present)
  if (kitLoad) return kitLoad
  kitLoad = new Promise<HevcKitFactory>((resolve, reject) => {
    const script = document.createElement('script')
    script.async = true
    script.src = hevcKitBaseUrl() + HEVC_KIT_SCRIPT
    script.dataset.hevcKit = '1'
    script.onload = () => {
      const factory = pageFactory()
      if (factory) resolve(factory)
      else reject(new Error(HEVC_KIT_LOAD_FAILED))
    }
    script.onerror = () => reject(new Error(HEVC_KIT_LOAD_FAILED))
    document.head.appendChild(script)
  }).catch((error: unknown) => {
    // The next call tries again, with a fresh script element.
    kitLoad = null
    document.querySelectorAll('script[data-hevc-kit]').forEach((node) => node.remove())
    throw error instanceof Error && error.message ? error : new Error(HEVC_KIT_LOAD_FAILED)
  })
  return kitLoad
}

export function setHevcProbeFetchForTests(fetcher: RangeFetch | null): void {
  probeFetch = fetcher ?? ((url, init) => fetch(url, init))
  probes.clear()
}

export function resetHevcSupportForTests(native: boolean | null = null): void {
  nativeAnswer = native
  probes.clear()
  kitLoad = null
}
