// The group profile of the open group conversation, kept current for the chat view, and the notices the
// user has closed in each group (for as long as the page lives), so that the notice bar stays away until
// the notice changes.
import { computed, onBeforeUnmount, reactive, shallowRef, watch, type Ref } from 'vue'
import { imService, type ChatMessage, type GroupProfile, type GroupSummary } from '@/im'

const dismissedGroupNotices = reactive(new Map<string, string>())

export function isGroupNoticeDismissed(groupId: string, text: string): boolean {
  const id = groupId.trim()
  return id !== '' && dismissedGroupNotices.get(id) === text
}

export function dismissGroupNotice(groupId: string, text: string): void {
  const id = groupId.trim()
  if (id && text) dismissedGroupNotices.set(id, text)
}

/** The group id of a conversation id ("GROUP" in any case), or "" for other conversations. */
export function groupIdOfConversation(conversationId: string): string {
  const id = String(conversationId ?? '').trim()
  return /^GROUP/i.test(id) ? id.replace(/^GROUP/i, '').trim() : ''
}

/**
 * The open group's profile, read again when the group changes, when the group list or a group tip says
 * so, and when a message the chat shows as a system row (`isSystemMessage`, the chat's own reading) arrives.
 */
export function useActiveGroupProfile(conversation: Ref<{ id: string } | null>, messages: Ref<readonly ChatMessage[]>, isSystemMessage: (message: ChatMessage) => boolean) {
  const groupProfile = shallowRef<GroupProfile | null>(null)
  const activeGroupId = computed(() => groupIdOfConversation(conversation.value?.id ?? ''))
  let heldId = ''
  let request = 0

  async function loadGroupProfile(force = false): Promise<void> {
    const id = activeGroupId.value
    if (!id) {
      request += 1
      groupProfile.value = null
      heldId = ''
      return
    }
    if (!force && heldId === id && groupProfile.value) return
    const mine = ++request
    try {
      const profile = await imService.getGroupProfile(id)
      if (mine !== request) return
      groupProfile.value = profile
      heldId = profile ? id : ''
    } catch {
      if (mine !== request) return
      groupProfile.value = null
      heldId = ''
    }
  }

  watch(activeGroupId, () => void loadGroupProfile(true), { immediate: true })
  watch(
    () => messages.value[messages.value.length - 1],
    (last) => {
      if (activeGroupId.value && last && isSystemMessage(last)) void loadGroupProfile(true)
    },
  )

  const onGroupList = (list: GroupSummary[]) => {
    if (activeGroupId.value && (list.length === 0 || list.some((group) => group.groupID === activeGroupId.value))) void loadGroupProfile(true)
  }
  const onGroupTip = (groupId: string) => {
    if (activeGroupId.value && groupId === activeGroupId.value) void loadGroupProfile(true)
  }
  imService.addOnGroupListUpdatedListener(onGroupList)
  imService.addOnGroupTipChangedListener(onGroupTip)
  onBeforeUnmount(() => {
    imService.removeOnGroupListUpdatedListener(onGroupList)
    imService.removeOnGroupTipChangedListener(onGroupTip)
  })

  return { groupProfile, activeGroupId, loadGroupProfile }
}
