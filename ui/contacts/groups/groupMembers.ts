// Reading a group's members from the chat service for the dialogs that need all of them: page after page
// of 100 (at most 30 pages), then members without a nickname or avatar completed from the user profiles
// (only the empty fields are filled).
import { imService, type GroupMember } from '@/im'
import { GROUP_MEMBER_MAX_PAGES, GROUP_MEMBER_PAGE_SIZE, mergeMembers } from './groupRules'

export async function completeMembers(members: GroupMember[]): Promise<GroupMember[]> {
  const missing = members.filter((member) => !member.nick.trim() || !member.avatar.trim()).map((member) => member.userID)
  if (missing.length === 0) return members
  const profiles = await imService.getUserProfiles(missing).catch(() => [])
  const byId = new Map(profiles.map((profile) => [profile.userID, profile]))
  return members.map((member) => {
    const profile = byId.get(member.userID)
    if (!profile) return member
    return { ...member, nick: member.nick.trim() ? member.nick : profile.nick, avatar: member.avatar.trim() ? member.avatar : profile.avatar }
  })
}

export async function loadAllMembers(groupId: string): Promise<GroupMember[]> {
  let list: GroupMember[] = []
  let offset: string | number = 0
  for (let page = 0; page < GROUP_MEMBER_MAX_PAGES; page += 1) {
    const answer = await imService.getGroupMemberList(groupId, GROUP_MEMBER_PAGE_SIZE, offset)
    list = mergeMembers(list, answer.list)
    if (answer.finished || !answer.nextSeq || answer.nextSeq === '0') break
    offset = answer.nextSeq
  }
  return completeMembers(list)
}

export function errorText(error: unknown, fallback: string): string {
  return error instanceof Error && error.message.trim() ? error.message : fallback
}
