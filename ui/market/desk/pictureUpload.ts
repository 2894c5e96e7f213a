// The upload of one picture of the provider page (cover, page pictures, skill pictures) and of contract
// copies: the checks before and after the upload, with the texts the editor shows.
import { ApiError } from '@/core/envelope'
import { uploadRepository, type UploadResult } from '@/core/repositories/uploadRepository'
import { openImagePreview } from '@/kit/useMediaPreview'
import { compactImageFile, fileSizeMessage } from '@/kit/imageFiles'
import { CONTRACT_FILE_MAX_BYTES } from './contractRecords'

export const PICTURE_MAX_BYTES = 5 * 1024 * 1024

export interface PictureUploadDeps {
  compact: (file: File) => Promise<File>
  upload: (file: File, onProgress?: (fraction: number) => void) => Promise<UploadResult>
}

const defaults: PictureUploadDeps = {
  compact: (file) => compactImageFile(file),
  upload: (file, onProgress) => uploadRepository.uploadFile(file, { onProgress }),
}

/** Checks, re-encodes and uploads one picture; the answer's storage id must be a real one. */
export async function uploadPicture(file: File, onProgress?: (fraction: number) => void, deps: PictureUploadDeps = defaults): Promise<{ ossId: string; url: string }> {
  if (!file.type.startsWith('image/')) throw new ApiError('请选择图片文件')
  const prepared = await deps.compact(file)
  if (prepared.size > PICTURE_MAX_BYTES) throw new ApiError(fileSizeMessage('单张图片不能超过 5MB', prepared.size))
  const result = await deps.upload(prepared, onProgress)
  const ossId = result.ossId.trim()
  if (!ossId || ossId === '0') throw new ApiError('上传返回的资源编号无效，请重新上传')
  return { ossId, url: result.url }
}

/** Uploads one contract copy (a picture or a PDF of at most 20 MB). */
export async function uploadContractFile(file: File, upload: PictureUploadDeps['upload'] = defaults.upload): Promise<{ ossId: string; url: string; name: string }> {
  if (file.size > CONTRACT_FILE_MAX_BYTES) throw new ApiError(fileSizeMessage('单个合同文件不能超过 20MB', file.size))
  const result = await upload(file)
  return { ossId: result.ossId, url: result.url, name: result.fileName || file.name || result.url }
}

/** Shows one picture of a list; the whole list steps through the page's gallery where it exists. */
export function openPictures(items: { src: string; title: string }[], index: number): void {
  const usable = items.filter((item) => item.src.trim() !== '')
  if (usable.length === 0) return
  openImagePreview(usable[Math.min(Math.max(0, index), usable.length - 1)])
}
