// Picking, checking and preparing the media the composer sends: the desktop shell's open dialog and
// file access, a hidden file input in a browser, names for pasted images, re-encoding of very large
// photos, and the duration and size of videos.

import { detectRuntimePlatform } from '@/core/platform'
import { dialog, fs } from '@/core/shell'
import { createTrackedObjectUrl, trackObjectUrl } from './objectUrls'

export { createTrackedObjectUrl, hasTrackedObjectUrls, releaseUnreferencedObjectUrls, RELEASE_GRACE_MS } from './objectUrls'

export const FILE_PICKER_ACCEPT = '*/*'
export const MAX_FILE_SIZE_BYTES = 100 * 1024 * 1024
export const IMAGE_PICKER_ACCEPT = '.png,.jpg,.jpeg,.webp,.gif,.bmp,.heic,.heif,image/*'
export const ALLOWED_IMAGE_EXTENSIONS: readonly string[] = ['png', 'jpg', 'jpeg', 'webp', 'gif', 'bmp']
export const MAX_IMAGE_BYTES = 20 * 1024 * 1024
export const MAX_IMAGE_EDGE = 2560
export const JPEG_QUALITY = 0.85
export const IMAGE_METADATA_TIMEOUT_MS = 12_000
export const VIDEO_METADATA_TIMEOUT_MS = 12_000
export const VIDEO_PICKER_ACCEPT = '.mp4,.mov,.m4v,.webm,.ogv,.avi,.mkv,video/*'
export const ALLOWED_VIDEO_EXTENSIONS: readonly string[] = ['mp4', 'mov', 'm4v', 'webm', 'ogv', 'avi', 'mkv']
export const VIDEO_MESSAGE_EXTENSIONS: readonly string[] = ['mp4', 'mov', 'm4v']
export const VIDEO_MESSAGE_MIME_TYPES: readonly string[] = ['video/mp4', 'video/quicktime', 'video/x-m4v']

export interface PickedSource {
  file: File
  /** The local path on the desktop; "" in a browser. */
  sourcePath: string
  /** The browser's file input that supplied the file (the SDK can upload from it), else null. */
  inputElement: HTMLInputElement | null
  /** Removes that input; a no-op otherwise. */
  dispose: () => void
}

export interface VideoSource {
  file: File
  sourcePath: string
}

export interface PreparedFileAsset {
  file: File
  fileName: string
  fileSize: number
  mimeType: string
  extension: string
  sourcePath: string
}

export interface PreparedImageAsset extends PreparedFileAsset {
  imageWidth: number
  imageHeight: number
  localImageUrl: string
}

export interface PreparedVideoAsset extends PreparedFileAsset {
  durationSeconds: number
  videoWidth: number
  videoHeight: number
  snapshotFile: File
  snapshotUrl: string
  snapshotWidth: number
  snapshotHeight: number
  localVideoUrl: string
}

// ---- Names ----

const UNSAFE_NAME_CHARS = /[\\/:*?"<>|]/g
// eslint-disable-next-line no-control-regex
const CONTROL_CHARS = /[\u0000-\u001f\u007f]/g

/** The trimmed name with separators, reserved and control characters made "_", or the fallback. */
export function normalizeFileName(name: unknown, fallback: () => string): string {
  const trimmed = typeof name === 'string' ? name.trim() : ''
  const base = trimmed || fallback()
  return base.replace(UNSAFE_NAME_CHARS, '_').replace(CONTROL_CHARS, '_')
}

export function baseNameOfPath(path: string): string {
  const parts = String(path ?? '').split(/[/\\]/)
  return parts[parts.length - 1] ?? ''
}

export function extensionOf(name: string): string {
  const n = String(name ?? '')
  const dot = n.lastIndexOf('.')
  if (dot <= 0 || dot === n.length - 1) return ''
  return n.slice(dot + 1).toLowerCase()
}

function stem(name: string): string {
  const ext = extensionOf(name)
  return ext ? name.slice(0, name.length - ext.length - 1) : name
}

const FILE_MIME: Record<string, string> = { txt: 'text/plain', pdf: 'application/pdf', json: 'application/json', zip: 'application/zip' }
const IMAGE_MIME: Record<string, string> = {
  png: 'image/png', jpg: 'image/jpeg', jpeg: 'image/jpeg', webp: 'image/webp', gif: 'image/gif', bmp: 'image/bmp', heic: 'image/heic', heif: 'image/heif',
}
const VIDEO_MIME: Record<string, string> = {
  mp4: 'video/mp4', mov: 'video/quicktime', m4v: 'video/x-m4v', webm: 'video/webm', ogv: 'video/ogg', avi: 'video/x-msvideo', mkv: 'video/x-matroska',
}
const PASTED_EXTENSION: Record<string, string> = { 'image/png': 'png', 'image/jpeg': 'jpg', 'image/webp': 'webp', 'image/gif': 'gif', 'image/bmp': 'bmp' }

export function fileMimeByName(name: string): string {
  return FILE_MIME[extensionOf(name)] ?? 'application/octet-stream'
}
export function imageMimeByName(name: string): string {
  return IMAGE_MIME[extensionOf(name)] ?? 'image/png'
}
export function videoMimeByName(name: string): string {
  return VIDEO_MIME[extensionOf(name)] ?? 'video/mp4'
}

function rewrap(file: File, name: string, type: string): File {
  if (file.name === name && file.type === type) return file
  return new File([file], name, { type, lastModified: file.lastModified })
}

// ---- Checks ----

export function validatePickedFile(file: Blob): void {
  if (!(file.size > 0)) throw new Error('文件为空，无法发送')
  if (file.size > MAX_FILE_SIZE_BYTES) throw new Error('文件超过 100MB，暂不支持发送')
}

export function isSendableImageFile(file: File): boolean {
  const ext = extensionOf(file.name) || PASTED_EXTENSION[file.type] || ''
  const looksImage = file.type.startsWith('image/') || ALLOWED_IMAGE_EXTENSIONS.includes(extensionOf(file.name))
  return looksImage && ALLOWED_IMAGE_EXTENSIONS.includes(ext)
}

function isAcceptableVideo(file: File): boolean {
  const ext = extensionOf(file.name)
  if (ext) return ALLOWED_VIDEO_EXTENSIONS.includes(ext)
  return file.type.startsWith('video/')
}

export function isVideoMessageFile(file: File): boolean {
  const ext = extensionOf(file.name)
  if (ext) return VIDEO_MESSAGE_EXTENSIONS.includes(ext)
  return VIDEO_MESSAGE_MIME_TYPES.includes(file.type)
}

// ---- Picking ----

interface PickKind {
  filter: { name: string; extensions: string[] } | null
  accept: string
  defaultName: () => string
  mimeByName: (name: string) => string
  /** Throws when a picked file is not acceptable. */
  check: (file: File) => void
  /** Whether the browser input stays until the caller disposes of the source. */
  keepInput: boolean
}

function isDesktop(): boolean {
  const platform = detectRuntimePlatform()
  return platform === 'macos' || platform === 'windows'
}

async function pickOnDesktop(kind: PickKind): Promise<PickedSource | null> {
  const answer = await dialog.open({ directory: false, multiple: false, ...(kind.filter ? { filters: [kind.filter] } : {}) })
  const path = Array.isArray(answer) ? answer[0] : answer
  if (!path) return null
  const name = normalizeFileName(baseNameOfPath(path), kind.defaultName)
  if (kind.filter && !kind.filter.extensions.includes(extensionOf(name))) kind.check(new File([], name))
  const bytes = await fs.readFile(path)
  const file = new File([bytes as BlobPart], name, { type: kind.mimeByName(name) })
  kind.check(file)
  return { file, sourcePath: path, inputElement: null, dispose: () => {} }
}

/**
 * A hidden single-file input, clicked. A chooser closed without a choice fires `cancel` where the
 * engine supports it; elsewhere the window regains focus with no file chosen, which ends the pick
 * a moment later (the change event, when there is one, comes first).
 */
function pickInBrowser(kind: PickKind): Promise<PickedSource | null> {
  return new Promise((resolve, reject) => {
    const input = document.createElement('input')
    input.type = 'file'
    input.accept = kind.accept
    input.multiple = false
    input.style.display = 'none'
    input.setAttribute('data-im-picker', '')
    document.body.appendChild(input)
    let settled = false
    const remove = () => input.remove()
    const cleanup = () => {
      window.removeEventListener('focus', onFocus)
    }
    const finishEmpty = () => {
      if (settled) return
      settled = true
      cleanup()
      remove()
      resolve(null)
    }
    const onFocus = () => {
      setTimeout(() => {
        if (!settled && !(input.files && input.files.length)) finishEmpty()
      }, 500)
    }
    input.addEventListener('change', () => {
      if (settled) return
      const file = input.files?.[0]
      if (!file) {
        finishEmpty()
        return
      }
      settled = true
      cleanup()
      try {
        kind.check(file)
      } catch (error) {
        remove()
        reject(error instanceof Error ? error : new Error(String(error)))
        return
      }
      if (!kind.keepInput) {
        remove()
        resolve({ file, sourcePath: '', inputElement: null, dispose: () => {} })
        return
      }
      resolve({ file, sourcePath: '', inputElement: input, dispose: remove })
    })
    input.addEventListener('cancel', finishEmpty)
    window.addEventListener('focus', onFocus)
    input.click()
  })
}

function pick(kind: PickKind): Promise<PickedSource | null> {
  return isDesktop() ? pickOnDesktop(kind) : pickInBrowser(kind)
}

const fileKind: PickKind = {
  filter: null,
  accept: FILE_PICKER_ACCEPT,
  defaultName: () => `file-${Date.now()}`,
  mimeByName: fileMimeByName,
  check: validatePickedFile,
  keepInput: true,
}

const imageKind: PickKind = {
  filter: { name: 'Image', extensions: [...ALLOWED_IMAGE_EXTENSIONS] },
  accept: IMAGE_PICKER_ACCEPT,
  defaultName: () => `image-${Date.now()}.png`,
  mimeByName: imageMimeByName,
  check: (file) => {
    if (!isSendableImageFile(file)) throw new Error('请选择图片文件')
  },
  keepInput: true,
}

const videoKind: PickKind = {
  filter: { name: 'Video', extensions: [...ALLOWED_VIDEO_EXTENSIONS] },
  accept: VIDEO_PICKER_ACCEPT,
  defaultName: () => `video-${Date.now()}.mp4`,
  mimeByName: videoMimeByName,
  check: (file) => {
    if (!isAcceptableVideo(file)) throw new Error('请选择视频文件')
  },
  keepInput: false,
}

export function pickFileMessageSource(): Promise<PickedSource | null> {
  return pick(fileKind)
}

export function pickImageMessageSource(): Promise<PickedSource | null> {
  return pick(imageKind)
}

export async function pickVideoMessageSource(): Promise<VideoSource | null> {
  const source = await pick(videoKind)
  return source ? { file: source.file, sourcePath: source.sourcePath } : null
}

// ---- Preparing ----

export function prepareFileMessageAsset(source: { file: File; sourcePath?: string }): PreparedFileAsset {
  const fileName = normalizeFileName(source.file.name, () => `file-${Date.now()}`)
  const mimeType = source.file.type || fileMimeByName(fileName) || 'application/octet-stream'
  const file = rewrap(source.file, fileName, mimeType)
  return { file, fileName, fileSize: file.size, mimeType, extension: extensionOf(fileName), sourcePath: source.sourcePath ?? '' }
}

/** Makes a source of a pasted or dropped image, naming it when it has no useful name. */
export function imageSourceFromFile(file: File, index = 0): PickedSource {
  const ext = extensionOf(file.name) || PASTED_EXTENSION[file.type] || 'png'
  const base = stem(file.name.trim())
  const name = !base || base === 'image' ? `paste-${Date.now()}-${index + 1}.${ext}` : `${base}.${ext}`
  const safe = normalizeFileName(name, () => `paste-${Date.now()}-${index + 1}.${ext}`)
  const wrapped = new File([file], safe, { type: file.type || imageMimeByName(safe), lastModified: file.lastModified })
  return { file: wrapped, sourcePath: '', inputElement: null, dispose: () => {} }
}

function loadImage(url: string): Promise<HTMLImageElement> {
  return new Promise((resolve, reject) => {
    const img = new Image()
    const timer = setTimeout(() => {
      img.onload = img.onerror = null
      reject(new Error('timeout'))
    }, IMAGE_METADATA_TIMEOUT_MS)
    img.onload = () => {
      clearTimeout(timer)
      resolve(img)
    }
    img.onerror = () => {
      clearTimeout(timer)
      reject(new Error('decode'))
    }
    img.src = url
  })
}

function emptyImage(img: HTMLImageElement): void {
  img.onload = img.onerror = null
  img.removeAttribute('src')
}

async function reencodeAsJpeg(img: HTMLImageElement, name: string): Promise<File | null> {
  const width = img.naturalWidth
  const height = img.naturalHeight
  if (!(width > 0 && height > 0)) return null
  const scale = Math.min(1, MAX_IMAGE_EDGE / Math.max(width, height))
  const w = Math.max(1, Math.round(width * scale))
  const h = Math.max(1, Math.round(height * scale))
  // An offscreen canvas encodes several times faster than a canvas of the page where it exists.
  let blob: Blob | null
  if (typeof OffscreenCanvas === 'function') {
    const canvas = new OffscreenCanvas(w, h)
    const ctx = canvas.getContext('2d')
    if (!ctx) return null
    ctx.fillStyle = '#ffffff'
    ctx.fillRect(0, 0, w, h)
    ctx.drawImage(img, 0, 0, w, h)
    blob = await canvas.convertToBlob({ type: 'image/jpeg', quality: JPEG_QUALITY })
  } else {
    const canvas = document.createElement('canvas')
    canvas.width = w
    canvas.height = h
    const ctx = canvas.getContext('2d')
    if (!ctx) return null
    ctx.fillStyle = '#ffffff'
    ctx.fillRect(0, 0, w, h)
    ctx.drawImage(img, 0, 0, w, h)
    blob = await new Promise<Blob | null>((resolve) => canvas.toBlob(resolve, 'image/jpeg', JPEG_QUALITY))
    canvas.width = canvas.height = 0
  }
  if (!blob) return null
  const base = stem(name) || `image-${Date.now()}`
  return new File([blob], `${base}.jpg`, { type: 'image/jpeg' })
}

export async function prepareImageMessageAsset(source: { file: File; sourcePath?: string }): Promise<PreparedImageAsset> {
  if (!(source.file.size > 0)) throw new Error('图片文件异常，请重试')
  const fileName = normalizeFileName(source.file.name, () => `image-${Date.now()}.png`)
  const mimeType = source.file.type || imageMimeByName(fileName) || 'image/png'
  let file = rewrap(source.file, fileName, mimeType)
  let url = URL.createObjectURL(file)
  let img: HTMLImageElement
  try {
    img = await loadImage(url)
  } catch {
    URL.revokeObjectURL(url)
    throw new Error('暂不支持该图片格式，请换一张再发')
  }
  let replaced = false
  if (file.size > MAX_IMAGE_BYTES && mimeType !== 'image/gif' && extensionOf(fileName) !== 'gif') {
    try {
      const jpeg = await reencodeAsJpeg(img, fileName)
      if (jpeg) {
        const jpegUrl = URL.createObjectURL(jpeg)
        try {
          const loaded = await loadImage(jpegUrl)
          emptyImage(img)
          URL.revokeObjectURL(url)
          img = loaded
          url = jpegUrl
          file = jpeg
          replaced = true
        } catch {
          URL.revokeObjectURL(jpegUrl)
        }
      }
    } catch {
      // Any failure of the re-encode keeps the picked file.
    }
  }
  const width = img.naturalWidth || 0
  const height = img.naturalHeight || 0
  emptyImage(img)
  trackObjectUrl(url)
  return {
    file,
    fileName: file.name,
    fileSize: file.size,
    mimeType: file.type,
    extension: extensionOf(file.name),
    sourcePath: replaced ? '' : (source.sourcePath ?? ''),
    imageWidth: width,
    imageHeight: height,
    localImageUrl: url,
  }
}

function waitForVideoMetadata(video: HTMLVideoElement): Promise<void> {
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => {
      done()
      reject(new Error('wait loadedmetadata timeout'))
    }, VIDEO_METADATA_TIMEOUT_MS)
    const onLoaded = () => {
      done()
      resolve()
    }
    const onError = () => {
      done()
      reject(new Error('wait loadedmetadata failed'))
    }
    const done = () => {
      clearTimeout(timer)
      video.removeEventListener('loadedmetadata', onLoaded)
      video.removeEventListener('error', onError)
    }
    video.addEventListener('loadedmetadata', onLoaded)
    video.addEventListener('error', onError)
  })
}

export async function prepareVideoMessageAsset(source: { file: File; sourcePath?: string }): Promise<PreparedVideoAsset> {
  const fileName = normalizeFileName(source.file.name, () => `video-${Date.now()}.mp4`)
  const mimeType = source.file.type || videoMimeByName(fileName) || 'video/mp4'
  const file = rewrap(source.file, fileName, mimeType)
  const url = createTrackedObjectUrl(file)
  const video = document.createElement('video')
  video.muted = true
  video.playsInline = true
  video.preload = 'metadata'
  video.style.display = 'none'
  document.body.appendChild(video)
  try {
    const waiting = waitForVideoMetadata(video)
    video.src = url
    await waiting
    const duration = Number.isFinite(video.duration) && video.duration > 0 ? Math.max(1, Math.round(video.duration)) : 1
    const width = video.videoWidth || 0
    const height = video.videoHeight || 0
    const posterBase = stem(fileName) || 'video-poster'
    return {
      file,
      fileName,
      fileSize: file.size,
      mimeType,
      extension: extensionOf(fileName),
      sourcePath: source.sourcePath ?? '',
      durationSeconds: duration,
      videoWidth: width,
      videoHeight: height,
      snapshotFile: new File([], `${posterBase}.jpg`, { type: 'image/jpeg' }),
      snapshotUrl: '',
      snapshotWidth: width,
      snapshotHeight: height,
      localVideoUrl: url,
    }
  } finally {
    video.removeAttribute('src')
    video.remove()
  }
}
