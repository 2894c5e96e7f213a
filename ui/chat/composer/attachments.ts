// Files waiting in the composer to be sent: at most 9, each checked before it joins.
import { isSendableImageFile, isVideoMessageFile, validatePickedFile } from '@/im'
import { decimalText } from '@/core/decimalText'

export const MAX_ATTACHMENTS = 9
export const ATTACHMENT_LIMIT_NOTICE = `一次最多发送 ${MAX_ATTACHMENTS} 个附件`

export type AttachmentKind = 'image' | 'video' | 'file'

export interface PendingAttachment {
  id: string
  kind: AttachmentKind
  file: File
  previewUrl: string
}

export function attachmentKind(file: File): AttachmentKind {
  if (isSendableImageFile(file)) return 'image'
  if (isVideoMessageFile(file)) return 'video'
  return 'file'
}

export interface AcceptResult {
  accepted: File[]
  errors: string[]
  limitReached: boolean
}

/** Which of `files` may join `pending` already waiting files; the errors and the limit notice to show. */
export function acceptFiles(files: readonly File[], pending: number): AcceptResult {
  const result: AcceptResult = { accepted: [], errors: [], limitReached: false }
  let room = MAX_ATTACHMENTS - pending
  if (room <= 0) {
    result.limitReached = files.length > 0
    return result
  }
  for (const file of files) {
    if (room <= 0) {
      result.limitReached = true
      break
    }
    try {
      validatePickedFile(file)
    } catch (error) {
      const reason = error instanceof Error && error.message ? error.message : '文件无法发送'
      result.errors.push(`${file.name || '文件'}：${reason}`)
      continue
    }
    result.accepted.push(file)
    room -= 1
  }
  return result
}

let counter = 0

export function makeAttachment(file: File, createUrl: (file: File) => string = (f) => URL.createObjectURL(f)): PendingAttachment {
  const kind = attachmentKind(file)
  counter += 1
  return { id: `att-${Date.now()}-${counter}`, kind, file, previewUrl: kind === 'file' ? '' : createUrl(file) }
}

export function formatAttachmentSize(bytes: number): string {
  if (bytes < 1024) return `${bytes} B`
  if (bytes < 1024 * 1024) return `${decimalText(bytes / 1024, 1)} KB`
  return `${decimalText(bytes / 1024 / 1024, 1)} MB`
}
