// How senders look in the open conversation once the chat service tells more about them: a changed
// profile (nick, picture) replaces what cached messages carry, and in a group the user manages, the
// senders' roles and mute times are looked up so the message menu can offer muting them.
import { shallowRef } from 'vue'
import type { ChatMessage, GroupMember } from '@/im'
import type { GroupMemberState } from '../messageMenu'

export interface ProfilePatch {
  nick: string
  avatar: string
}

export interface ProfileChangeLike {
  userID: string
  nick: string
  avatar: string
}

/** The patches of a batch of profile changes; blank ids are dropped, blank fields are not patches. */
export function profilePatchesOf(changes: readonly ProfileChangeLike[]): Map<string, Partial<ProfilePatch>> {
  const out = new Map<string, Partial<ProfilePatch>>()
  for (const change of changes) {
    const id = String(change?.userID ?? '').trim()
    if (!id) continue
    const patch: Partial<ProfilePatch> = {}
    const nick = String(change.nick ?? '').trim()
    const avatar = String(change.avatar ?? '').trim()
    if (nick) patch.nick = nick
    if (avatar) patch.avatar = avatar
    if (patch.nick || patch.avatar) out.set(id, patch)
  }
  return out
}

/**
 * The messages with their senders' nick and picture replaced by the patches; the user's own messages
 * take `self` instead. The same array comes back when nothing changed.
 */
export function patchSenders(
  messages: readonly ChatMessage[],
  patches: ReadonlyMap<string, Partial<ProfilePatch>>,
  self: { id: string; patch?: Partial<ProfilePatch> } = { id: '' },
): readonly ChatMessage[] {
  let changed = false
  const out = messages.map((message) => {
    const own = message.isSelf || (self.id !== '' && message.from === self.id)
    const patch = own ? self.patch : patches.get(message.from)
    if (!patch) return message
    const nick = patch.nick ?? message.nick
    const avatar = patch.avatar ?? message.avatar
    if (nick === message.nick && avatar === message.avatar) return message
    changed = true
    return { ...message, nick, avatar }
  })
  return changed ? out : messages
}

export const MEMBER_STATE_DELAY_MS = 200

export interface MemberStateQuery {
  groupId: string
  /** The user manages the group (owner or administrator). */
  allowAdminActions: boolean
  groupType: string
  /** Senders of the messages shown. */
  senderIds: readonly string[]
  selfId: string
}

export interface MemberStateDeps {
  getGroupMemberProfiles(groupId: string, userIds: string[]): Promise<GroupMember[]>
  setTimer?: (run: () => void, ms: number) => unknown
  clearTimer?: (timer: unknown) => void
}

/**
 * The roles and mute times of the senders shown in a group the user manages (not a private group):
 * looked up 200 ms after the conversation, the admin flag or the messages change, only for senders not
 * yet known (never the chat service's own ids or the user); a change of group starts a new map.
 */
export function createGroupMemberStates(deps: MemberStateDeps) {
  const states = shallowRef<Record<string, GroupMemberState>>({})
  const setTimer = deps.setTimer ?? ((run: () => void, ms: number) => setTimeout(run, ms))
  const clearTimer = deps.clearTimer ?? ((timer: unknown) => clearTimeout(timer as ReturnType<typeof setTimeout>))
  let groupId = ''
  let timer: unknown = null
  let generation = 0
  const asked = new Set<string>()

  function forGroup(id: string): void {
    if (id === groupId) return
    groupId = id
    generation += 1
    asked.clear()
    states.value = {}
  }

  async function lookUp(query: MemberStateQuery): Promise<void> {
    const mine = generation
    const ids = [...new Set(query.senderIds.map((id) => String(id ?? '').trim()))].filter(
      (id) => id && !id.startsWith('@TIM#') && id !== query.selfId && !asked.has(id) && !(id in states.value),
    )
    if (ids.length === 0) return
    for (const id of ids) asked.add(id)
    let members: GroupMember[] = []
    try {
      members = await deps.getGroupMemberProfiles(query.groupId, ids)
    } catch {
      // Ids that failed may be asked again with the next change.
      for (const id of ids) asked.delete(id)
      return
    }
    if (mine !== generation) return
    const next = { ...states.value }
    for (const member of members) if (member?.userID) next[member.userID] = { role: member.role, muteTime: member.muteTime }
    states.value = next
  }

  function schedule(query: MemberStateQuery): void {
    forGroup(query.groupId)
    if (timer !== null) clearTimer(timer)
    timer = null
    if (!query.groupId || !query.allowAdminActions || query.groupType === 'Private') return
    timer = setTimer(() => {
      timer = null
      void lookUp(query)
    }, MEMBER_STATE_DELAY_MS)
  }

  /** A mute or its end changes a known member's time (an unknown member stays unknown). */
  function setMuteTime(forGroupId: string, userId: string, muteTime: number): void {
    if (forGroupId !== groupId || !(userId in states.value)) return
    states.value = { ...states.value, [userId]: { ...states.value[userId], muteTime } }
  }

  function reset(): void {
    if (timer !== null) clearTimer(timer)
    timer = null
    groupId = ''
    generation += 1
    asked.clear()
    states.value = {}
  }

  return { states, schedule, setMuteTime, reset }
}
