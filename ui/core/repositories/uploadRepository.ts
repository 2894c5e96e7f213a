// File upload to the platform's object store.
import { ApiPath } from '../apiPath'
import { asObject, envelopeCode, isSuccessCode, text } from '../envelope'
import { http } from '../http'
import { ApiError, toApiError } from '../envelope'

export interface UploadResult {
  url: string
  fileName: string
  ossId: string
}

export const UPLOAD_FAILED = '上传失败'
export const UPLOAD_MISSING_FIELDS = '上传接口缺少 url 或 ossId'

export const uploadRepository = {
  async uploadFile(file: Blob & { name?: string }, options: { onProgress?: (fraction: number) => void } = {}): Promise<UploadResult> {
    const form = new FormData()
    form.append('file', file, file.name ?? 'file')
    let raw: unknown
    try {
      const response = await http.post(ApiPath.appOssUpload, form, {
        onUploadProgress: options.onProgress
          ? (loaded, total) => options.onProgress?.(total > 0 ? Math.min(1, loaded / total) : 0)
          : undefined,
      })
      raw = response.data
    } catch (error) {
      throw toApiError(error, UPLOAD_FAILED)
    }
    const envelope = asObject(raw)
    const code = envelopeCode(envelope)
    if (!envelope || !isSuccessCode(code)) {
      const msg = envelope && typeof envelope.msg === 'string' ? envelope.msg.trim() : ''
      throw new ApiError(msg || UPLOAD_FAILED, code)
    }
    const data = asObject(envelope.data) ?? {}
    const result = { url: text(data.url), fileName: text(data.fileName), ossId: text(data.ossId) }
    if (!result.url || !result.ossId) throw new ApiError(UPLOAD_MISSING_FIELDS)
    return result
  },
}
