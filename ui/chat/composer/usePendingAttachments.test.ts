import { beforeEach, describe, expect, it, vi } from 'vitest'
import { resetToastsForTests, toast } from '@/core/toast'
import { ATTACHMENT_LIMIT_NOTICE, MAX_ATTACHMENTS } from './attachments'
import { usePendingAttachments } from './usePendingAttachments'

const picture = (name: string) => new File(['x'], name, { type: 'image/png' })

beforeEach(() => resetToastsForTests())

describe('the files waiting in the composer', () => {
  it('releases the preview of a file taken out, and of every file on clearing', () => {
    const revoked: string[] = []
    const pending = usePendingAttachments((url) => revoked.push(url))
    expect(pending.add([picture('a.png'), picture('b.png'), picture('c.png')])).toBe(true)
    const [a, b, c] = pending.attachments.value
    pending.remove(b.id)
    expect(revoked).toEqual([b.previewUrl])
    expect(pending.attachments.value.map((item) => item.id)).toEqual([a.id, c.id])
    pending.clear()
    expect(revoked).toEqual([b.previewUrl, a.previewUrl, c.previewUrl])
    expect(pending.attachments.value).toEqual([])
  })

  it('tells the limit and reports that nothing joined once it is full', () => {
    const info = vi.spyOn(toast, 'info')
    const pending = usePendingAttachments(() => {})
    pending.add(Array.from({ length: MAX_ATTACHMENTS }, (_, at) => picture(`${at}.png`)))
    expect(pending.add([picture('more.png')])).toBe(false)
    expect(pending.attachments.value).toHaveLength(MAX_ATTACHMENTS)
    expect(info).toHaveBeenCalledWith(ATTACHMENT_LIMIT_NOTICE)
  })
})
