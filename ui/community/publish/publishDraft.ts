// The rules of the publishing dialog that need no page: which chosen files are taken, the footer hint,
// and the upload of the media in order, which keeps every finished upload for the next attempt.
import { fileSizeMessage } from '@/chat'
import { errorMessage } from '@/core/envelope'
import { MAX_IMAGE_BYTES, MAX_VIDEO_BYTES, mediaComposeRules } from '../mediaComposeRules'

export interface DraftMedia {
  id: string
  file: File
  isVideo: boolean
  previewUrl: string
  coverFile: File | null
  coverUrl: string
  processing: boolean
  uploading: boolean
  /** 0..1 */
  progress: number
  error: string
  ossId: string
  coverOssId: string
}

let counter = 0

export function draftMedia(file: File, isVideo: boolean, previewUrl: string): DraftMedia {
  counter += 1
  return { id: `media_${counter}`, file, isVideo, previewUrl, coverFile: null, coverUrl: '', processing: true, uploading: false, progress: 0, error: '', ossId: '', coverOssId: '' }
}

const counts = (media: readonly DraftMedia[]) => ({ images: media.filter((item) => !item.isVideo).length, videos: media.filter((item) => item.isVideo).length })

/** The pictures taken from a choice, or the refusal. */
export function takePictures(media: readonly DraftMedia[], files: readonly File[]): { files: File[]; refusal: string } {
  const { images, videos } = counts(media)
  if (videos > 0) return { files: [], refusal: '视频与图片不能同时发布' }
  const room = mediaComposeRules.remainingImages(images, videos)
  if (room === 0) return { files: [], refusal: '最多选择 9 张图片' }
  return { files: files.slice(0, room), refusal: '' }
}

/** Why a video cannot be added now, or an empty text. */
export function videoRefusal(media: readonly DraftMedia[]): string {
  const { images, videos } = counts(media)
  if (images > 0) return '视频与图片不能同时发布'
  if (videos > 0) return '只能发布 1 个视频'
  return ''
}

export interface PublishState {
  restricted: boolean
  publishing: boolean
  gameId: string
  text: string
  media: readonly DraftMedia[]
}

/** The footer's hint, in order of what blocks publishing first. */
export function publishHint(state: PublishState): string {
  if (state.restricted) return '当前被限制发布动态'
  if (!state.gameId) return '请先选择游戏'
  if (state.media.some((item) => item.processing)) return '正在处理图片，完成后即可发布'
  return ''
}

export function canPublish(state: PublishState): boolean {
  return !state.restricted && !state.publishing && !state.media.some((item) => item.processing) && Boolean(state.gameId) && (state.text.trim() !== '' || state.media.length > 0)
}

export function publishBody(state: PublishState) {
  const { images, videos } = counts(state.media)
  const text = state.text.trim()
  return {
    momentsType: mediaComposeRules.momentsTypeOf(text !== '', images, videos),
    content: text,
    gameId: state.gameId,
    mediaKind: mediaComposeRules.mediaKindOf(images, videos),
    media: state.media.map((item) => (item.coverOssId ? { ossId: item.ossId, coverOssId: item.coverOssId } : { ossId: item.ossId })),
  }
}

export type Uploader = (file: File, onProgress: (fraction: number) => void) => Promise<{ ossId: string }>

function sizeRefusal(item: DraftMedia): string {
  if (item.isVideo && item.file.size > MAX_VIDEO_BYTES) return fileSizeMessage('视频不能超过 50MB', item.file.size)
  if (!item.isVideo && item.file.size > MAX_IMAGE_BYTES) return fileSizeMessage('单张图片不能超过 10MB', item.file.size)
  return ''
}

/**
 * Uploads the media in order, skipping those already uploaded; a video's cover goes too when it is at
 * most 10 MB (its failure does not matter). Stops at the first failure with the text to show; the items
 * are updated in place, so uploads that finished keep their ids for the next attempt.
 */
export async function uploadDraftMedia(media: DraftMedia[], upload: Uploader, onStep: (uploaded: number) => void = () => {}): Promise<string> {
  let uploaded = media.filter((item) => item.ossId).length
  onStep(uploaded)
  for (const [index, item] of media.entries()) {
    if (item.ossId) continue
    const failure = (message: string) => (message ? `第 ${index + 1} 个媒体上传失败：${message}` : `第 ${index + 1} 个媒体上传失败，可再点发表重试`)
    const refusal = sizeRefusal(item)
    if (refusal) {
      item.error = refusal
      return failure(refusal)
    }
    item.uploading = true
    item.error = ''
    item.progress = 0
    try {
      const result = await upload(item.file, (fraction) => (item.progress = fraction))
      item.ossId = result.ossId
      item.progress = 1
      if (item.isVideo && item.coverFile && item.coverFile.size <= MAX_IMAGE_BYTES && !item.coverOssId) {
        try {
          item.coverOssId = (await upload(item.coverFile, () => {})).ossId
        } catch {
          // The server makes a cover of its own when none comes.
        }
      }
    } catch (error) {
      item.error = errorMessage(error, '')
      return failure(item.error)
    } finally {
      item.uploading = false
    }
    uploaded += 1
    onStep(uploaded)
  }
  return ''
}
