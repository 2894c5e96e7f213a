// Whether the account may create groups, as the chats toolbar offers it: asked when the home view
// mounts and whenever the chats tab is shown, kept for 60 s; an answer that arrives after the account
// was left is dropped.
import { ref } from 'vue'
import { groupRepository } from '@/contacts/groupRepository'

export const GROUP_PERMISSION_FRESH_MS = 60_000

export const canCreateGroup = ref(false)
/** The server's refusal text of the last answer ("" when it gave none or allowed). */
export const groupCreateRefusal = ref('')
let checkedAt = 0
let generation = 0

export async function loadGroupCreatePermission(force = false): Promise<boolean> {
  if (!force && checkedAt > 0 && Date.now() - checkedAt < GROUP_PERMISSION_FRESH_MS) return canCreateGroup.value
  const mine = ++generation
  let allowed = false
  let refusal = ''
  try {
    await groupRepository.canCreate()
    allowed = true
  } catch (error) {
    allowed = false
    refusal = error instanceof Error ? error.message.trim() : ''
  }
  if (mine !== generation) return false
  checkedAt = Date.now()
  canCreateGroup.value = allowed
  groupCreateRefusal.value = refusal
  return allowed
}

export function resetGroupCreatePermission(): void {
  generation += 1
  checkedAt = 0
  canCreateGroup.value = false
  groupCreateRefusal.value = ''
}
