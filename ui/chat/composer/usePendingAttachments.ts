// The files waiting in the composer: each checked as it joins (the errors and the limit told as
// notices), its preview address released when it leaves.
import { ref } from 'vue'
import { toast } from '@/core/toast'
import { acceptFiles, ATTACHMENT_LIMIT_NOTICE, makeAttachment, type PendingAttachment } from './attachments'

export function usePendingAttachments(revokeUrl: (url: string) => void = (url) => URL.revokeObjectURL(url)) {
  const attachments = ref<PendingAttachment[]>([])

  function revoke(list: readonly PendingAttachment[]): void {
    for (const item of list) if (item.previewUrl) revokeUrl(item.previewUrl)
  }

  /** Adds what may join; returns whether anything did. */
  function add(files: readonly File[]): boolean {
    const result = acceptFiles(files, attachments.value.length)
    for (const error of result.errors) toast.error(error)
    if (result.limitReached) toast.info(ATTACHMENT_LIMIT_NOTICE)
    if (result.accepted.length === 0) return false
    attachments.value = [...attachments.value, ...result.accepted.map((file) => makeAttachment(file))]
    return true
  }

  function remove(id: string): void {
    revoke(attachments.value.filter((item) => item.id === id))
    attachments.value = attachments.value.filter((item) => item.id !== id)
  }

  function clear(): void {
    revoke(attachments.value)
    attachments.value = []
  }

  return { attachments, add, remove, clear }
}
