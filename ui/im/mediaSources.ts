// Rules on files the user picks, drops or pastes for sending.

export const MAX_SEND_FILE_BYTES = 100 * 1024 * 1024

const IMAGE_EXTENSIONS = ['png', 'jpg', 'jpeg', 'webp', 'gif', 'bmp']
const IMAGE_MIME_EXTENSIONS: Record<string, string> = {
  'image/png': 'png',
  'image/jpeg': 'jpg',
  'image/webp': 'webp',
  'image/gif': 'gif',
  'image/bmp': 'bmp',
}
const VIDEO_EXTENSIONS = ['mp4', 'mov', 'm4v']
const VIDEO_MIME_TYPES = ['video/mp4', 'video/quicktime', 'video/x-m4v']

export function fileExtension(name: string): string {
  const text = String(name ?? '')
  const dot = text.lastIndexOf('.')
  if (dot <= 0 || dot === text.length - 1) return ''
  return text.slice(dot + 1).toLowerCase()
}

/** Fails for an empty file and for one above 100 MB. */
export function validatePickedFile(file: Pick<File, 'size'>): void {
  if (!file || file.size <= 0) throw new Error('文件为空，无法发送')
  if (file.size > MAX_SEND_FILE_BYTES) throw new Error('文件超过 100MB，暂不支持发送')
}

export function isSendableImageFile(file: Pick<File, 'name' | 'type'>): boolean {
  const type = String(file.type ?? '').toLowerCase()
  const fromName = fileExtension(file.name)
  const isImage = type.startsWith('image/') || IMAGE_EXTENSIONS.includes(fromName)
  if (!isImage) return false
  const extension = fromName || IMAGE_MIME_EXTENSIONS[type] || ''
  return IMAGE_EXTENSIONS.includes(extension)
}

export function isVideoMessageFile(file: Pick<File, 'name' | 'type'>): boolean {
  const extension = fileExtension(file.name)
  if (extension) return VIDEO_EXTENSIONS.includes(extension)
  return VIDEO_MIME_TYPES.includes(String(file.type ?? '').toLowerCase())
}
