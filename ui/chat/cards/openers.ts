// Opening what a card in chat points at, shared by the bubbles and the quotes that show them.
import { errorMessage } from '@/core/envelope'
import { toast } from '@/core/toast'
import { matchMiniProgramEntry, miniProgramRepository, openMiniProgram } from '@/contacts'
import type { MiniProgramPayload } from '@/im'

let openingMiniProgram = false

/** Opens a shared mini program after checking that it is still listed; one open at a time. */
export async function openSharedMiniProgram(record: MiniProgramPayload | null | undefined): Promise<void> {
  if (!record || openingMiniProgram) return
  openingMiniProgram = true
  try {
    const entries = await miniProgramRepository.fetchEnabled({ force: true })
    const entry = matchMiniProgramEntry(entries, record)
    if (!entry) toast.info('该小程序已下架')
    else openMiniProgram(entry)
  } catch (error) {
    toast.error(errorMessage(error, '打开小程序失败'))
  } finally {
    openingMiniProgram = false
  }
}

export function firstLetter(text: string, fallback = ''): string {
  const first = Array.from(String(text ?? '').trim())[0]
  return first ? first.toUpperCase() : fallback
}
