// Whether the chats tab shows the platform notice entry instead of a conversation; the chats view sets
// it, the attention of new notices reads it. The notice sender's own conversation stays out of the
// list: the entry stands for it.
import { ref } from 'vue'
import { appBootstrapConfigService } from '@/core/services/appBootstrapConfigService'

export const platformEntryShown = ref(false)

export function isNoticeSenderRow(row: { kind: string; userId?: string }): boolean {
  return row.kind === 'c2c' && appBootstrapConfigService.isBusinessNoticeSender(row.userId ?? '')
}
