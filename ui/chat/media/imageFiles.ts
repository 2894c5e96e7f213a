// Picture files before they are uploaded: a JPEG, PNG, WebP or BMP is redrawn on white and written as
// JPEG when that makes it smaller; and the size message that names a file's size.

const COMPACTABLE = new Set(['image/jpeg', 'image/png', 'image/webp', 'image/bmp'])

/** "<message>，当前 <size>": bytes in B, KB, MB or GB (1024 steps), one decimal below 100. */
export function fileSizeMessage(message: string, bytes: number): string {
  return `${message}，当前 ${formatFileSize(bytes)}`
}

export function formatFileSize(bytes: number): string {
  if (!Number.isFinite(bytes) || bytes <= 0) return '0B'
  const units = ['B', 'KB', 'MB', 'GB']
  let value = bytes
  let unit = 0
  while (value >= 1024 && unit < units.length - 1) {
    value /= 1024
    unit += 1
  }
  return `${value < 100 ? value.toFixed(1) : Math.round(value)}${units[unit]}`
}

async function decode(file: Blob): Promise<{ width: number; height: number; draw: (ctx: CanvasRenderingContext2D) => void; close: () => void }> {
  if (typeof createImageBitmap === 'function') {
    const bitmap = await createImageBitmap(file)
    return { width: bitmap.width, height: bitmap.height, draw: (ctx) => ctx.drawImage(bitmap, 0, 0), close: () => bitmap.close() }
  }
  const url = URL.createObjectURL(file)
  const image = new Image()
  await new Promise<void>((resolve, reject) => {
    image.onload = () => resolve()
    image.onerror = () => reject(new Error('decode'))
    image.src = url
  })
  return { width: image.naturalWidth, height: image.naturalHeight, draw: (ctx) => ctx.drawImage(image, 0, 0), close: () => URL.revokeObjectURL(url) }
}

/** The smaller of the file and its JPEG re-encoding; any other type, or any failure, gives the file back. */
export async function compactImageFile(file: File, quality = 0.88): Promise<File> {
  if (!COMPACTABLE.has(file.type)) return file
  try {
    const picture = await decode(file)
    try {
      const canvas = document.createElement('canvas')
      canvas.width = picture.width
      canvas.height = picture.height
      const ctx = canvas.getContext('2d')
      if (!ctx) return file
      ctx.fillStyle = '#fff'
      ctx.fillRect(0, 0, canvas.width, canvas.height)
      picture.draw(ctx)
      const blob = await new Promise<Blob | null>((resolve) => canvas.toBlob(resolve, 'image/jpeg', quality))
      if (!blob || blob.size >= file.size) return file
      const name = file.name.replace(/\.[^./]*$/, '') + '.jpg'
      return new File([blob], name, { type: 'image/jpeg', lastModified: Date.now() })
    } finally {
      picture.close()
    }
  } catch {
    return file
  }
}
