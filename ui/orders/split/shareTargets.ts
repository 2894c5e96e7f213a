// The private conversations a share can go to: up to five pages of a hundred conversations, private ones
// with a user id only, newest first; and the search over their titles and user ids.
import type { ChatConversation, ConversationPage } from '@/im'

export interface ShareTarget {
  userId: string
  title: string
  avatar: string
  sortTimeMs: number
}

export const SHARE_PAGES = 5
export const SHARE_PAGE_SIZE = 100

export async function loadShareTargets(getConversationList: (options: { cursor?: string; count?: number }) => Promise<ConversationPage>): Promise<ShareTarget[]> {
  const found: ChatConversation[] = []
  let cursor = ''
  for (let page = 0; page < SHARE_PAGES; page += 1) {
    const answer = await getConversationList({ cursor, count: SHARE_PAGE_SIZE })
    found.push(...answer.list)
    if (answer.finished || !answer.nextCursor) break
    cursor = answer.nextCursor
  }
  const seen = new Set<string>()
  return found
    .filter((conversation) => conversation.kind === 'c2c' && Boolean(conversation.userId))
    .filter((conversation) => !seen.has(conversation.userId!) && Boolean(seen.add(conversation.userId!)))
    .map((conversation) => ({ userId: conversation.userId!, title: conversation.title, avatar: conversation.avatar, sortTimeMs: conversation.sortTimeMs }))
    .sort((a, b) => b.sortTimeMs - a.sortTimeMs)
}

export function filterShareTargets(targets: readonly ShareTarget[], query: string): ShareTarget[] {
  const needle = query.trim().toLowerCase()
  if (!needle) return [...targets]
  return targets.filter((target) => target.title.toLowerCase().includes(needle) || target.userId.toLowerCase().includes(needle))
}
