// The page-wide memory of group types. Whether a group offers read receipts depends on its type
// (community groups do not), and views that ask re-render when a type becomes known.

import { reactive } from 'vue'

export const COMMUNITY_GROUP_TYPE = 'Community'

const kinds = reactive(new Map<string, string>())

function groupIdOfConversation(conversation: { id?: string; kind?: string } | null | undefined): string {
  return String(conversation?.id ?? '').trim().replace(/^GROUP/, '')
}

export const groupKinds = {
  remember(groupId: unknown, type: unknown): void {
    const id = typeof groupId === 'string' ? groupId.trim() : ''
    const kind = typeof type === 'string' ? type.trim() : ''
    if (!id || !kind || kinds.get(id) === kind) return
    kinds.set(id, kind)
  },
  typeOf(groupId: string): string {
    return kinds.get(String(groupId ?? '').trim()) ?? ''
  },
  isCommunity(groupId: string): boolean {
    return kinds.get(String(groupId ?? '').trim()) === COMMUNITY_GROUP_TYPE
  },
  supportsReadReceipt(conversation: { id?: string; kind?: string } | null | undefined): boolean {
    if (conversation?.kind !== 'group') return true
    return !this.isCommunity(groupIdOfConversation(conversation))
  },
  reset(): void {
    kinds.clear()
  },
}
