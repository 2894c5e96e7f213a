// The state behind the "找人 / 找群" dialog: whether it is open and the profile preview of the user it
// found, with the preview's chat and follow actions. The chats toolbar and the contacts toolbar both
// open the same dialog, so both hold it through this one place; only where a chosen conversation
// opens differs, and the caller says that. The preview is the home view's profile controller's: it is
// built from the found profile and refreshed from the relation, the profile by id and the chat service,
// and its actions are the profile card's own.
import { inject, ref } from 'vue'
import { requestContactRefresh } from '@/contacts/contactRefresh'
import { HOME_PROFILE_CARD, type ProfilePaneController } from '@/contacts/profilePaneController'
import type { UserProfile } from '@/core/repositories/userQueryRepository'

export interface FindDialogOptions {
  /** Where a group chosen in the dialog (or a group just created) opens. */
  openConversation(conversationId: string): void
  /** Whether the dialog belongs to the contacts tab, where an open profile card stays when it closes. */
  insideContacts: boolean
  /** The profile controller; the home view's by default. */
  profiles?: ProfilePaneController
}

export function useFindDialog(options: FindDialogOptions) {
  const card = options.profiles ?? inject(HOME_PROFILE_CARD, null)
  if (!card) throw new Error('the find dialog needs the home view’s profile controller')
  const open = ref(false)

  function loadPreview(payload: { user: UserProfile }): void {
    card!.loadPreview(payload.user)
  }

  function clearPreview(): void {
    card!.clearPreview()
  }

  function close(): void {
    open.value = false
    card!.clearPreview()
    // Outside the contacts tab a profile card has no list to stay beside: it leaves with the dialog.
    if (!options.insideContacts && card!.state.open) card!.close()
  }

  async function primary(): Promise<void> {
    if (await card!.previewPrimary()) {
      open.value = false
      card!.clearPreview()
    }
  }

  function secondary(): Promise<void> {
    return card!.previewSecondary()
  }

  /**
   * A group just created or joined: the profile card closes, the joined groups are read again (the
   * new one is among them) and its conversation opens in the chats tab.
   */
  function enterGroup(imGroupId: string): void {
    if (card!.state.open) card!.close()
    void requestContactRefresh({ scopes: ['groups'], reason: 'group-entered' })
    options.openConversation(`GROUP${imGroupId}`)
  }

  function openGroup(imGroupId: string): void {
    open.value = false
    card!.clearPreview()
    enterGroup(imGroupId)
  }

  return { open, preview: card.preview, loadPreview, clearPreview, close, primary, secondary, openGroup, enterGroup }
}
