// The page-wide media preview: at most one image, gallery or video shown full-window, and at most one
// voice message playing. Every caller shares the same state. Several views mount the preview overlay;
// the first registered copy draws it, so a preview shows once however many copies are mounted.
import { computed, reactive, readonly, ref, shallowRef } from 'vue'

export interface PreviewItem {
  src: string
  title: string
}

export type MediaPreview =
  | { kind: 'image'; src: string; poster: string; title: string; gallery: PreviewItem[]; index: number }
  | { kind: 'video'; src: string; poster: string; title: string }

const clean = (value: unknown): string => (typeof value === 'string' ? value.trim() : '')

const preview = shallowRef<MediaPreview | null>(null)
const activeAudioMessageId = ref('')
let audio: HTMLAudioElement | null = null

export function openImagePreview(request: { src: string; title?: string }): void {
  const src = clean(request.src)
  if (!src) return
  preview.value = { kind: 'image', src, poster: src, title: clean(request.title), gallery: [], index: 0 }
}

export function openImageGallery(request: { items: PreviewItem[]; index?: number }): void {
  const items = (request.items ?? []).map((item) => ({ src: clean(item.src), title: clean(item.title) })).filter((item) => item.src)
  if (items.length === 0) return
  const wanted = Math.trunc(Number(request.index) || 0)
  const index = Math.min(items.length - 1, Math.max(0, wanted))
  const shown = items[index]
  preview.value = { kind: 'image', src: shown.src, poster: shown.src, title: shown.title, gallery: items, index }
}

export function stepImageGallery(step: number): void {
  const current = preview.value
  if (!current || current.kind !== 'image' || current.gallery.length <= 1) return
  const count = current.gallery.length
  const index = (((current.index + Math.trunc(step)) % count) + count) % count
  const shown = current.gallery[index]
  preview.value = { ...current, src: shown.src, poster: shown.src, title: shown.title, index }
}

export function openVideoPreview(request: { src: string; poster?: string; title?: string }): void {
  const src = clean(request.src)
  if (!src) return
  preview.value = { kind: 'video', src, poster: clean(request.poster), title: clean(request.title) }
}

export function closeMediaPreview(): void {
  preview.value = null
}

export function stopAudioPlayback(): void {
  const current = audio
  audio = null
  activeAudioMessageId.value = ''
  if (!current) return
  try {
    current.pause()
    current.currentTime = 0
  } catch {
    // An element that never loaded cannot rewind; it is dropped either way.
  }
}

export function toggleAudioPlayback(request: { messageId: string; src: string }): void {
  const messageId = clean(request.messageId)
  const src = clean(request.src)
  if (!messageId || !src) return
  if (activeAudioMessageId.value === messageId) {
    stopAudioPlayback()
    return
  }
  stopAudioPlayback()
  const element = new Audio()
  element.preload = 'metadata'
  element.src = src
  audio = element
  activeAudioMessageId.value = messageId
  const settle = () => {
    if (audio !== element) return
    audio = null
    activeAudioMessageId.value = ''
  }
  element.addEventListener('ended', settle)
  element.addEventListener('error', settle)
  try {
    void Promise.resolve(element.play()).catch(settle)
  } catch {
    settle()
  }
}

export function isAudioPlaying(messageId: string): boolean {
  return !!messageId && activeAudioMessageId.value === messageId
}

/** The sources the preview holds, which the object URL sweep must keep. */
export function mediaPreviewSourcesInUse(): string[] {
  const current = preview.value
  if (!current) return []
  const out = [current.src, current.poster]
  if (current.kind === 'image') for (const item of current.gallery) out.push(item.src)
  return out.filter(Boolean)
}

// ---- Overlay registrations ----

const registrations = reactive<number[]>([])
let nextRegistration = 1

export interface PreviewLayerClaim {
  readonly active: boolean
  release(): void
}

export function claimPreviewLayer(): PreviewLayerClaim {
  const id = nextRegistration++
  registrations.push(id)
  const active = computed(() => registrations[0] === id)
  return {
    get active() {
      return active.value
    },
    release() {
      const at = registrations.indexOf(id)
      if (at >= 0) registrations.splice(at, 1)
    },
  }
}

// ---- The file name a saved preview gets ----

const EXTENSION = /\.([A-Za-z0-9]{2,6})$/

function pathOf(src: string): string {
  try {
    return new URL(src).pathname
  } catch {
    return src.split(/[?#]/)[0]
  }
}

function stamp(date: Date): string {
  const p = (n: number) => String(n).padStart(2, '0')
  return `${date.getFullYear()}${p(date.getMonth() + 1)}${p(date.getDate())}_${p(date.getHours())}${p(date.getMinutes())}${p(date.getSeconds())}`
}

/** Provider cover pictures are the platform's own art and are not offered for saving. */
export function isProviderCover(src: string): boolean {
  return /^\/provider_covers\/[^/]+\.svg$/.test(pathOf(clean(src)))
}

export function previewSaveFileName(current: Pick<MediaPreview, 'kind' | 'src' | 'title'> | null, now: Date = new Date()): string {
  if (!current) return 'media'
  const title = clean(current.title)
  if (EXTENSION.test(title)) return title
  const src = clean(current.src)
  const fromPath = EXTENSION.exec(pathOf(src))
  const extension = fromPath ? `.${fromPath[1].toLowerCase()}` : current.kind === 'image' ? '.jpg' : '.mp4'
  if (title && title !== '视频' && title !== '图片' && title !== '视频预览') return `${title}${extension}`
  if (/^https?:/i.test(src)) {
    try {
      const segment = new URL(src).pathname.split('/').pop() ?? ''
      const decoded = decodeURIComponent(segment)
      if (EXTENSION.test(decoded)) return decoded
    } catch {
      // A segment that does not decode falls through to the generated name.
    }
  }
  return `${current.kind === 'image' ? '图片' : '视频'}_${stamp(now)}${extension}`
}

export function useMediaPreview() {
  return {
    mediaPreview: readonly(preview),
    activeAudioMessageId: readonly(activeAudioMessageId),
    openImagePreview,
    openImageGallery,
    stepImageGallery,
    openVideoPreview,
    closeMediaPreview,
    toggleAudioPlayback,
    stopAudioPlayback,
    isAudioPlaying,
  }
}

export function resetMediaPreviewForTests(): void {
  stopAudioPlayback()
  preview.value = null
  registrations.splice(0)
}
