// Shared helpers for pictures the user picks: a smaller JPEG copy of a photo, and the size notice of a
// file that is too large.
import { decimalText } from '@/core/decimalText'

const REDRAWN_TYPES = new Set(['image/jpeg', 'image/png', 'image/webp', 'image/bmp'])

async function drawAsJpeg(file: File, quality: number): Promise<Blob | null> {
  const bitmap = await createImageBitmap(file)
  try {
    const canvas = document.createElement('canvas')
    canvas.width = Math.max(1, bitmap.width)
    canvas.height = Math.max(1, bitmap.height)
    const context = canvas.getContext('2d')
    if (!context) return null
    // Transparent parts of a PNG or WebP become white rather than black in the JPEG.
    context.fillStyle = '#ffffff'
    context.fillRect(0, 0, canvas.width, canvas.height)
    context.drawImage(bitmap, 0, 0)
    return await new Promise<Blob | null>((resolve) => canvas.toBlob(resolve, 'image/jpeg', quality))
  } finally {
    bitmap.close?.()
  }
}

/**
 * A JPEG copy of a JPEG, PNG, WebP or BMP picture at the given quality, used only when it is smaller
 * than the file (the name then ends in ".jpg"). Other types and any failure give the file back.
 */
export async function compactImageFile(file: File, quality = 0.88): Promise<File> {
  if (!REDRAWN_TYPES.has(file.type)) return file
  try {
    const blob = await drawAsJpeg(file, quality)
    if (!blob || blob.size >= file.size) return file
    const stem = file.name.replace(/\.[^./\\]*$/, '') || 'image'
    return new File([blob], `${stem}.jpg`, { type: 'image/jpeg', lastModified: file.lastModified })
  } catch {
    return file
  }
}

/** A byte count as "0B", "512B", "1.5KB", "120MB": steps of 1024 up to GB, one decimal below 100. */
export function formatByteSize(bytes: number): string {
  let value = Number(bytes)
  if (!Number.isFinite(value) || value <= 0) return '0B'
  const units = ['B', 'KB', 'MB', 'GB']
  let unit = 0
  while (value >= 1024 && unit < units.length - 1) {
    value /= 1024
    unit += 1
  }
  const shown = value >= 100 ? String(Math.round(value)) : decimalText(value, 1)
  return `${shown}${units[unit]}`
}

/** "<message>，当前 <size>". */
export function fileSizeMessage(message: string, bytes: number): string {
  return `${message}，当前 ${formatByteSize(bytes)}`
}
