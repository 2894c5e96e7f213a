// Page-wide memory of sticker pictures: stills made from animated stickers (the first frame drawn on a
// canvas and written as WebP), and which animated pictures have been decoded in full. Shared by every
// sticker image of the page so each picture is fetched, drawn and decoded once.

export const TRANSPARENT_PIXEL = 'data:image/gif;base64,R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAIBRAA7'

const stills = new Map<string, string>()
const pendingStills = new Map<string, Promise<string>>()
const decoded = new Set<string>()
const pendingDecodes = new Map<string, Promise<void>>()

/** Only pictures of the web, blobs and data images are loaded. */
export function isLoadableStickerUrl(url: string): boolean {
  return /^(https?:|blob:|data:image\/)/i.test(url.trim())
}

export function knownStill(src: string): string {
  return stills.get(src) ?? ''
}

async function drawStill(src: string): Promise<string> {
  const response = await fetch(src, { mode: 'cors', credentials: 'omit' })
  if (!response.ok) throw new Error(`HTTP ${response.status}`)
  const bitmap = await createImageBitmap(await response.blob())
  try {
    const canvas = document.createElement('canvas')
    canvas.width = Math.max(1, bitmap.width)
    canvas.height = Math.max(1, bitmap.height)
    const context = canvas.getContext('2d')
    if (!context) throw new Error('no canvas')
    context.drawImage(bitmap, 0, 0)
    const blob = await new Promise<Blob | null>((resolve) => canvas.toBlob(resolve, 'image/webp', 0.92))
    if (!blob) throw new Error('no still')
    return URL.createObjectURL(blob)
  } finally {
    bitmap.close?.()
  }
}

/** A still of the picture's first frame; callers for one `src` share one attempt; "" when it fails. */
export function makeStill(src: string): Promise<string> {
  const known = stills.get(src)
  if (known) return Promise.resolve(known)
  const pending = pendingStills.get(src)
  if (pending) return pending
  const attempt = drawStill(src)
    .then((url) => {
      stills.set(src, url)
      return url
    })
    .catch(() => '')
    .finally(() => pendingStills.delete(src))
  pendingStills.set(src, attempt)
  return attempt
}

export function isDecoded(src: string): boolean {
  return decoded.has(src)
}

/** Decodes the whole picture once; an error counts as done. */
export function decodeFully(src: string): Promise<void> {
  if (decoded.has(src)) return Promise.resolve()
  const pending = pendingDecodes.get(src)
  if (pending) return pending
  const image = new Image()
  image.decoding = 'async'
  image.src = src
  const done = (typeof image.decode === 'function' ? image.decode() : Promise.resolve())
    .catch(() => {})
    .then(() => {
      decoded.add(src)
    })
    .finally(() => pendingDecodes.delete(src))
  pendingDecodes.set(src, done)
  return done
}

export function resetStickerStillsForTests(): void {
  stills.clear()
  pendingStills.clear()
  decoded.clear()
  pendingDecodes.clear()
}
