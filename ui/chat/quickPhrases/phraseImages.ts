// The pictures of a personal quick phrase while it is edited: each picked or pasted picture is made
// smaller where a JPEG copy is smaller, refused above 5 MiB with its size, and uploaded at once with its
// progress. A phrase is saved only when every picture has a resource id.
import { reactive } from 'vue'
import { compactImageFile, fileSizeMessage } from '@/kit/imageFiles'

export const PHRASE_IMAGE_MAX_BYTES = 5 * 1024 * 1024

export interface PhraseImage {
  key: number
  ossId: string
  url: string
  /** An object URL of the picked file, released when the editor closes. */
  localUrl: string
  file: File | null
  progress: number
  uploading: boolean
  failed: boolean
}

export interface PhraseImageDeps {
  upload(file: File, onProgress: (fraction: number) => void): Promise<{ ossId: string; url: string }>
  compact?: (file: File) => Promise<File>
  notify(text: string): void
  createUrl?: (file: File) => string
  revokeUrl?: (url: string) => void
}

const errorText = (error: unknown, fallback: string) => (error instanceof Error && error.message.trim() ? error.message.trim() : fallback)

export function createPhraseImages(deps: PhraseImageDeps) {
  const images = reactive<PhraseImage[]>([])
  let nextKey = 1
  const createUrl = deps.createUrl ?? ((file: File) => URL.createObjectURL(file))
  const revokeUrl = deps.revokeUrl ?? ((url: string) => URL.revokeObjectURL(url))
  const compact = deps.compact ?? ((file: File) => compactImageFile(file, 0.88))

  function load(pairs: ReadonlyArray<{ ossId: string; url: string }>): void {
    clear()
    for (const pair of pairs) {
      if (!pair.ossId || !pair.url) continue
      images.push({ key: nextKey++, ossId: pair.ossId, url: pair.url, localUrl: '', file: null, progress: 100, uploading: false, failed: false })
    }
  }

  async function upload(image: PhraseImage): Promise<void> {
    const picked = image.file
    if (!picked) return
    const target = () => images.find((item) => item.key === image.key)
    Object.assign(target() ?? image, { uploading: true, failed: false, progress: 0, ossId: '' })
    try {
      const file = await compact(picked)
      if (file.size > PHRASE_IMAGE_MAX_BYTES) throw new Error(fileSizeMessage('单张图片不能超过 5MB', file.size))
      const result = await deps.upload(file, (fraction) => {
        const item = target()
        if (item) item.progress = Math.round(fraction * 100)
      })
      const ossId = (result.ossId ?? '').trim()
      if (!ossId || ossId === '0') throw new Error('上传返回的资源编号无效，请重新上传')
      const item = target()
      if (item) Object.assign(item, { ossId, url: result.url, progress: 100, uploading: false })
    } catch (error) {
      const item = target()
      if (item) Object.assign(item, { uploading: false, failed: true })
      deps.notify(errorText(error, '图片上传失败'))
    }
  }

  /** Adds what fits of the files (pictures only) and uploads them. */
  function add(files: readonly File[], maxImages: number): void {
    const pictures = files.filter((file) => file.type.startsWith('image/'))
    if (pictures.length === 0) return
    const room = maxImages - images.length
    if (room <= 0) {
      deps.notify(`每条快捷语最多 ${maxImages} 张图片`)
      return
    }
    if (pictures.length > room) deps.notify(`每条快捷语最多 ${maxImages} 张图片，已保留前 ${room} 张`)
    for (const file of pictures.slice(0, room)) {
      const image: PhraseImage = { key: nextKey++, ossId: '', url: '', localUrl: createUrl(file), file, progress: 0, uploading: true, failed: false }
      images.push(image)
      void upload(image)
    }
  }

  function remove(key: number): void {
    const at = images.findIndex((image) => image.key === key)
    if (at < 0) return
    const [gone] = images.splice(at, 1)
    if (gone.localUrl) revokeUrl(gone.localUrl)
  }

  function clear(): void {
    for (const image of images) if (image.localUrl) revokeUrl(image.localUrl)
    images.splice(0)
  }

  /** Why the phrase cannot be saved yet, or "" when it can. */
  function blocker(text: string): string {
    if (images.some((image) => image.uploading)) return '图片上传中，请稍候'
    if (images.some((image) => !image.ossId)) return '有图片上传失败，请重试或删除'
    if (!text.trim() && images.length === 0) return '请输入快捷语内容或添加图片'
    return ''
  }

  return { images, load, add, remove, clear, blocker, retry: (key: number) => {
    const image = images.find((item) => item.key === key)
    if (image) void upload(image)
  } }
}
