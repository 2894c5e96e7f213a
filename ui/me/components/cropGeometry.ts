// The geometry of the pan-and-zoom crop: the frame inside the stage, the image's scale and offset, and
// the part of the picture (in its own pixels) that the frame shows.

export interface Size {
  width: number
  height: number
}

export interface Rect extends Size {
  left: number
  top: number
}

const MARGIN = 40
const MIN_FRAME = 120
export const MIN_OUTPUT_WIDTH = 320

export function normalizeAspect(aspect: unknown): number {
  return typeof aspect === 'number' && Number.isFinite(aspect) && aspect > 0 ? aspect : 1
}

/** The largest frame of the aspect inside the stage less the margin, centred. */
export function frameFor(stage: Size, aspect: number): Rect {
  let width = Math.max(MIN_FRAME, stage.width - MARGIN)
  let height = width / aspect
  const maxHeight = Math.max(MIN_FRAME, stage.height - MARGIN)
  if (height > maxHeight) {
    height = maxHeight
    width = height * aspect
  }
  return { width, height, left: (stage.width - width) / 2, top: (stage.height - height) / 2 }
}

/** The scale at which the image covers the frame at zoom 1. */
export function baseScale(natural: Size, frame: Size): number {
  return Math.max(frame.width / natural.width, frame.height / natural.height)
}

/** The offset kept so that the image always covers the frame. */
export function clampOffset(offset: { x: number; y: number }, shown: Size, frame: Size): { x: number; y: number } {
  const maxX = Math.max(0, (shown.width - frame.width) / 2)
  const maxY = Math.max(0, (shown.height - frame.height) / 2)
  const clamp = (value: number, max: number) => Math.min(max, Math.max(-max, value)) || 0
  return { x: clamp(offset.x, maxX), y: clamp(offset.y, maxY) }
}

/** Where the image lies on the stage: centred on the frame plus the offset. */
export function imageRect(frame: Rect, shown: Size, offset: { x: number; y: number }): Rect {
  return {
    width: shown.width,
    height: shown.height,
    left: frame.left + frame.width / 2 - shown.width / 2 + offset.x,
    top: frame.top + frame.height / 2 - shown.height / 2 + offset.y,
  }
}

/** The frame's part of the picture, in the picture's own pixels. */
export function sourceRect(frame: Rect, image: Rect, scale: number, natural: Size): Rect {
  const left = Math.max(0, (frame.left - image.left) / scale)
  const top = Math.max(0, (frame.top - image.top) / scale)
  return {
    left,
    top,
    width: Math.min(natural.width - left, frame.width / scale),
    height: Math.min(natural.height - top, frame.height / scale),
  }
}

export function outputSize(outputWidth: unknown, aspect: number): Size {
  const wanted = typeof outputWidth === 'number' && Number.isFinite(outputWidth) && outputWidth > 0 ? outputWidth : 1024
  const width = Math.max(MIN_OUTPUT_WIDTH, Math.round(wanted))
  return { width, height: Math.max(MIN_OUTPUT_WIDTH, Math.round(width / aspect)) }
}

/** Draws the frame's part of the picture at the output size and encodes it as JPEG. */
export async function cropToFile(image: CanvasImageSource, source: Rect, output: Size, now = Date.now()): Promise<File | null> {
  const canvas = document.createElement('canvas')
  canvas.width = output.width
  canvas.height = output.height
  const context = canvas.getContext('2d')
  if (!context) return null
  context.imageSmoothingEnabled = true
  context.imageSmoothingQuality = 'high'
  context.drawImage(image, source.left, source.top, source.width, source.height, 0, 0, output.width, output.height)
  const blob = await new Promise<Blob | null>((resolve) => canvas.toBlob(resolve, 'image/jpeg', 0.92))
  if (!blob) return null
  return new File([blob], `crop-${now}.jpg`, { type: 'image/jpeg' })
}
