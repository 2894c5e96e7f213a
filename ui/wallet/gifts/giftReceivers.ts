// The members of a group a gift can go to: loaded 100 at a time, at most 2000, the user left out and
// every member taken once. A load stops when the chat service says it is finished, a page comes back
// empty, the cap is reached, or the next position does not move (which would loop forever).
import type { GroupMemberPage } from '@/im'
import type { GiftReceiver } from './giftRequests'

export const RECEIVER_PAGE = 100
export const MAX_MEMBERS = 2000

export type MemberPager = (groupId: string, count: number, offset: number | string) => Promise<GroupMemberPage>

export async function loadGiftReceivers(groupId: string, selfUserId: string, page: MemberPager, stale: () => boolean = () => false): Promise<GiftReceiver[] | null> {
  const seen = new Set<string>()
  const out: GiftReceiver[] = []
  let offset: number | string = 0
  for (;;) {
    const answer = await page(groupId, RECEIVER_PAGE, offset)
    if (stale()) return null
    for (const member of answer.list) {
      const id = String(member.userID ?? '').trim()
      if (!id || id === selfUserId || seen.has(id)) continue
      seen.add(id)
      out.push({ imUserId: id, displayName: member.nameCard || member.nick || id, avatar: member.avatar })
      if (out.length >= MAX_MEMBERS) return out
    }
    if (answer.finished || answer.list.length === 0 || String(answer.nextSeq) === String(offset)) return out
    offset = answer.nextSeq
  }
}
