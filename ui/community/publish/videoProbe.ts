// What the publishing dialog learns of a chosen video: its length and a cover drawn from an early frame.
// The video is opened muted and hidden; when no frame can be drawn in time, the poster service is asked.
import { captureVideoCover, coverSeekTimes } from '@/chat'

export const PROBE_TIMEOUT_MS = 8000
const COVER_QUALITY = 0.88

export interface VideoProbe {
  /** Seconds; 0 when not known. */
  duration: number
  cover: File | null
}

function drawCover(video: HTMLVideoElement): Promise<File | null> {
  return new Promise((resolve) => {
    try {
      const canvas = document.createElement('canvas')
      canvas.width = video.videoWidth || 640
      canvas.height = video.videoHeight || 360
      const context = canvas.getContext('2d')
      if (!context) return resolve(null)
      context.drawImage(video, 0, 0, canvas.width, canvas.height)
      canvas.toBlob((blob) => resolve(blob && blob.size > 0 ? new File([blob], 'cover.jpg', { type: 'image/jpeg' }) : null), 'image/jpeg', COVER_QUALITY)
    } catch {
      resolve(null)
    }
  })
}

/** Opens the file in a hidden video element: its length and a frame at 0.1 s (or half a shorter video). */
export function probeVideoElement(url: string, timeoutMs = PROBE_TIMEOUT_MS): Promise<VideoProbe> {
  return new Promise((resolve) => {
    const video = document.createElement('video')
    video.muted = true
    video.preload = 'auto'
    video.playsInline = true
    video.style.cssText = 'position:fixed;left:-9999px;width:1px;height:1px;opacity:0'
    let duration = 0
    let settled = false
    const finish = (cover: File | null) => {
      if (settled) return
      settled = true
      clearTimeout(timer)
      video.removeAttribute('src')
      video.load()
      video.remove()
      resolve({ duration, cover })
    }
    const timer = setTimeout(() => finish(null), timeoutMs)
    video.addEventListener('loadedmetadata', () => {
      duration = Number.isFinite(video.duration) ? video.duration : 0
      video.currentTime = coverSeekTimes(duration)[0]
    })
    video.addEventListener('seeked', () => void drawCover(video).then(finish))
    video.addEventListener('error', () => finish(null))
    document.body.appendChild(video)
    video.src = url
  })
}

/** The probe, with the poster service as the fallback for the cover. */
export async function probeVideo(url: string): Promise<VideoProbe> {
  const probe = await probeVideoElement(url)
  if (probe.cover) return probe
  try {
    const frame = await captureVideoCover(url, { skipNative: true })
    if (frame) {
      const blob = await (await fetch(frame.url)).blob()
      return { duration: probe.duration, cover: new File([blob], 'cover.jpg', { type: 'image/jpeg' }) }
    }
  } catch {
    // Published without a cover: the server makes one.
  }
  return probe
}
