// Video covers taken from the videos themselves, for videos whose snapshot is missing or unusable: the web
// view's own decoder first, the H.265 kit for H.265 videos it cannot decode. One capture runs at a time;
// the 60 most recent covers are kept as JPEG object URLs and released when they leave.
import { buildHevcPlayerConfig, loadHevcKit, probeVideoCodec } from './hevcSupport'

export interface VideoCoverFrame {
  /** An object URL of a JPEG picture. */
  url: string
  /** The video's own size, not the picture's. */
  width: number
  height: number
}

export const COVERS_KEPT = 60
export const COVER_MAX_SIDE = 520
export const COVER_QUALITY = 0.82
export const NATIVE_CAPTURE_MS = 10_000
export const HEVC_CAPTURE_MS = 15_000
const SEEK_TO = 0.001

const covers = new Map<string, VideoCoverFrame>()
let queue: Promise<unknown> = Promise.resolve()
let captureContainers = 0

export interface CoverEnvironment {
  createObjectUrl: (blob: Blob) => string
  revokeObjectUrl: (url: string) => void
  /** Encodes a canvas as JPEG. */
  toJpeg: (canvas: HTMLCanvasElement, quality: number) => Promise<Blob | null>
}

const browserEnvironment: CoverEnvironment = {
  createObjectUrl: (blob) => URL.createObjectURL(blob),
  revokeObjectUrl: (url) => URL.revokeObjectURL(url),
  toJpeg: (canvas, quality) => new Promise((resolve) => canvas.toBlob((blob) => resolve(blob), 'image/jpeg', quality)),
}

let env = browserEnvironment

function remember(url: string, frame: VideoCoverFrame): VideoCoverFrame {
  const old = covers.get(url)
  if (old && old.url !== frame.url) env.revokeObjectUrl(old.url)
  covers.delete(url)
  covers.set(url, frame)
  while (covers.size > COVERS_KEPT) {
    const [oldestKey, oldest] = covers.entries().next().value as [string, VideoCoverFrame]
    covers.delete(oldestKey)
    env.revokeObjectUrl(oldest.url)
  }
  return frame
}

export function peekVideoCover(url: string): VideoCoverFrame | null {
  const key = (url ?? '').trim()
  const frame = covers.get(key)
  if (!frame) return null
  covers.delete(key)
  covers.set(key, frame)
  return frame
}

/** The longer side scaled to at most 520 pixels, never enlarged. */
export function coverCanvasSize(width: number, height: number): { width: number; height: number } {
  const scale = Math.min(1, COVER_MAX_SIDE / Math.max(width, height))
  return { width: Math.max(1, Math.round(width * scale)), height: Math.max(1, Math.round(height * scale)) }
}

/**
 * The moments tried for a cover, in order: a frame a second in (half of a shorter video), then three
 * seconds in and the middle. The very first frame is often black (a fade-in, a dark title).
 */
export function coverSeekTimes(duration: number): number[] {
  if (!(Number.isFinite(duration) && duration > 0)) return [SEEK_TO]
  const times = [Math.min(1, duration / 2), 3, duration / 2].filter((time) => time < duration)
  return [...new Set(times)].sort((a, b) => a - b)
}

/** A frame whose pixels (RGBA) are nearly all black: fewer than 1 in 100 is brighter than a dark grey. */
export function frameLooksBlank(pixels: Uint8ClampedArray): boolean {
  let lit = 0
  const count = Math.floor(pixels.length / 4)
  for (let at = 0; at < count * 4; at += 4) {
    if (0.299 * pixels[at] + 0.587 * pixels[at + 1] + 0.114 * pixels[at + 2] > 32) lit += 1
  }
  return lit * 100 < count
}

function canvasLooksBlank(context: CanvasRenderingContext2D, width: number, height: number): boolean {
  try {
    return frameLooksBlank(context.getImageData(0, 0, width, height).data)
  } catch {
    // A canvas the video's origin taints cannot be read: its frame is taken as it is.
    return false
  }
}

const BLANK = 'blank' as const

async function drawFrame(source: CanvasImageSource, width: number, height: number, refuseBlank = false): Promise<VideoCoverFrame | typeof BLANK | null> {
  if (!(width > 0 && height > 0)) return null
  const canvas = document.createElement('canvas')
  try {
    const size = coverCanvasSize(width, height)
    canvas.width = size.width
    canvas.height = size.height
    const context = canvas.getContext('2d')
    if (!context) return null
    context.drawImage(source, 0, 0, size.width, size.height)
    if (refuseBlank && canvasLooksBlank(context, size.width, size.height)) return BLANK
    const blob = await env.toJpeg(canvas, COVER_QUALITY)
    if (!blob) return null
    return { url: env.createObjectUrl(blob), width, height }
  } catch {
    return null
  } finally {
    canvas.width = 0
    canvas.height = 0
  }
}

const HAVE_CURRENT_DATA = 2

export async function captureCoverFromElement(url: string, video: HTMLVideoElement): Promise<VideoCoverFrame | null> {
  const cached = peekVideoCover(url)
  if (cached) return cached
  if (!(video.videoWidth > 0 && video.videoHeight > 0) || video.readyState < HAVE_CURRENT_DATA) return null
  const frame = await drawFrame(video, video.videoWidth, video.videoHeight)
  return frame && frame !== BLANK ? remember(url.trim(), frame) : null
}

type NativeResult = { frame: VideoCoverFrame | null; undecodable: boolean }

function captureNative(url: string): Promise<NativeResult> {
  return new Promise((resolve) => {
    const video = document.createElement('video')
    let settled = false
    let timer: ReturnType<typeof setTimeout> | null = null
    const finish = (result: NativeResult) => {
      if (settled) return
      settled = true
      if (timer) clearTimeout(timer)
      video.removeAttribute('src')
      try {
        video.load()
      } catch {
        // Releasing an element that never loaded is fine.
      }
      resolve(result)
    }
    let times: number[] = []
    let drawing = false
    const seekNext = (): boolean => {
      const next = times.shift()
      if (next === undefined) return false
      try {
        video.currentTime = next
        return true
      } catch {
        // A video that cannot seek is drawn where it stands.
        return false
      }
    }
    const tryDraw = () => {
      if (settled || drawing) return
      if (!(video.videoWidth > 0 && video.videoHeight > 0)) {
        finish({ frame: null, undecodable: true })
        return
      }
      if (video.readyState < HAVE_CURRENT_DATA || video.seeking) return
      drawing = true
      // A black frame is passed over while later moments remain; the last one is taken as it is.
      void drawFrame(video, video.videoWidth, video.videoHeight, times.length > 0).then((frame) => {
        drawing = false
        if (frame !== BLANK) finish({ frame, undecodable: false })
        else if (!seekNext()) finish({ frame: null, undecodable: false })
      })
    }
    video.muted = true
    video.playsInline = true
    video.preload = 'auto'
    if (!url.startsWith('blob:')) video.crossOrigin = 'anonymous'
    video.addEventListener('loadedmetadata', () => {
      if (!(video.videoWidth > 0 && video.videoHeight > 0)) {
        finish({ frame: null, undecodable: true })
        return
      }
      times = coverSeekTimes(video.duration)
      seekNext()
    })
    video.addEventListener('loadeddata', tryDraw)
    video.addEventListener('seeked', tryDraw)
    video.addEventListener('error', () => finish({ frame: null, undecodable: false }))
    timer = setTimeout(() => finish({ frame: null, undecodable: false }), NATIVE_CAPTURE_MS)
    video.src = url
  })
}

function captureWithKit(url: string, signal?: AbortSignal): Promise<VideoCoverFrame | null> {
  return loadHevcKit()
    .then(
      (factory) =>
        new Promise<VideoCoverFrame | null>((resolve) => {
          captureContainers += 1
          const container = document.createElement('div')
          container.id = `hevc-capture-${captureContainers}`
          container.setAttribute('aria-hidden', 'true')
          Object.assign(container.style, { position: 'fixed', left: '-10000px', top: '0', width: '360px', height: '640px', pointerEvents: 'none' })
          document.body.appendChild(container)
          let settled = false
          let size = { width: 0, height: 0 }
          let player: ReturnType<typeof factory> | null = null
          let timer: ReturnType<typeof setTimeout> | null = null
          const finish = (frame: VideoCoverFrame | null) => {
            if (settled) return
            settled = true
            if (timer) clearTimeout(timer)
            signal?.removeEventListener('abort', onAbort)
            try {
              player?.release()
            } catch {
              // As in the player component.
            }
            container.remove()
            resolve(frame)
          }
          const onAbort = () => finish(null)
          signal?.addEventListener('abort', onAbort)
          timer = setTimeout(() => finish(null), HEVC_CAPTURE_MS)
          try {
            player = factory()
            player.video_probe_callback = (info) => {
              size = { width: Number(info?.w) || 0, height: Number(info?.h) || 0 }
            }
            player.on_ready_show_done_callback = () => {
              requestAnimationFrame(() => {
                const canvas = container.querySelector('canvas')
                if (!canvas) {
                  finish(null)
                  return
                }
                const width = size.width || canvas.width
                const height = size.height || canvas.height
                void drawFrame(canvas, width, height).then((frame) => finish(frame === BLANK ? null : frame))
              })
            }
            player.on_error_callback = (error) => {
              if (error?.fatal !== false) finish(null)
            }
            if (!player.build(buildHevcPlayerConfig(container.id, 360, 640, true)) || player.load_media(url) === false) finish(null)
          } catch {
            finish(null)
          }
        }),
    )
    .catch(() => null)
}

export function captureVideoCover(url: string, options: { signal?: AbortSignal; skipNative?: boolean } = {}): Promise<VideoCoverFrame | null> {
  const key = (url ?? '').trim()
  if (!key) return Promise.resolve(null)
  const cached = peekVideoCover(key)
  if (cached) return Promise.resolve(cached)
  const run = async (): Promise<VideoCoverFrame | null> => {
    if (options.signal?.aborted) return null
    const meanwhile = peekVideoCover(key)
    if (meanwhile) return meanwhile
    let undecodable = !!options.skipNative
    if (!options.skipNative) {
      const native = await captureNative(key)
      if (native.frame) return remember(key, native.frame)
      undecodable = native.undecodable
    }
    if (!undecodable || options.signal?.aborted) return null
    if ((await probeVideoCodec(key)) !== 'hevc') return null
    const frame = await captureWithKit(key, options.signal)
    return frame ? remember(key, frame) : null
  }
  const result = queue.then(run, run)
  queue = result.catch(() => null)
  return result.catch(() => null)
}

export function resetVideoCoversForTests(environment: CoverEnvironment | null = null): void {
  for (const frame of covers.values()) env.revokeObjectUrl(frame.url)
  covers.clear()
  queue = Promise.resolve()
  env = environment ?? browserEnvironment
}

export function storeVideoCoverForTests(url: string, frame: VideoCoverFrame): void {
  remember(url, frame)
}
