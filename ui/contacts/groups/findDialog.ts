// The state behind the "找人 / 找群" dialog: whether it is open and the profile preview of the user it
// found, with the preview's chat and follow actions. The chats toolbar and the contacts toolbar both
// open the same dialog, so both hold it through this one place; only where a chosen conversation
// opens differs, and the caller says that.
import { ref } from 'vue'
import { toast } from '@/core/toast'
import { relationStore } from '@/contacts/contactsSession'
import { followRepository } from '@/contacts/followRepository'
import { buildPaneData, type ProfilePaneData } from '@/contacts/profilePane'
import type { UserProfile } from '@/contacts/userQueryRepository'

export function useFindDialog(openConversation: (conversationId: string) => void) {
  const open = ref(false)
  const preview = ref<ProfilePaneData | null>(null)
  const previewUser = ref<UserProfile | null>(null)
  const acting = ref(false)

  function loadPreview(payload: { user: UserProfile }): void {
    const user = payload.user
    previewUser.value = user
    preview.value = buildPaneData({ userId: user.id, query: user, cached: relationStore.relationFor(user.id) ?? null })
  }

  function clearPreview(): void {
    preview.value = null
    previewUser.value = null
  }

  function primary(): void {
    const user = previewUser.value
    if (!user) return
    open.value = false
    openConversation(`C2C${user.id}`)
  }

  async function secondary(): Promise<void> {
    const user = previewUser.value
    const shown = preview.value
    if (!user || !shown || acting.value) return
    acting.value = true
    try {
      if (shown.following) await followRepository.unfollow(user.id)
      else await followRepository.follow(user.id)
      if (preview.value === shown) preview.value = { ...shown, following: !shown.following }
    } catch (error) {
      toast.error(error instanceof Error && error.message ? error.message : '操作失败')
    } finally {
      acting.value = false
    }
  }

  function openGroup(imGroupId: string): void {
    open.value = false
    openConversation(`GROUP${imGroupId}`)
  }

  return { open, preview, acting, loadPreview, clearPreview, primary, secondary, openGroup }
}
