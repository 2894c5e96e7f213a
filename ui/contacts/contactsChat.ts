// What the contacts area asks of the chat service: the group applications it answers and the chat
// profiles of users. The calls are `imService`'s; tests put a fake in their place.
import { imService, type GroupApplication } from '@/im'
import type { ChatUserProfile } from './profilePane'

export type { GroupApplication }

export interface ContactsChat {
  getGroupApplications(): Promise<GroupApplication[]>
  handleGroupApplication(application: GroupApplication, action: 'agree' | 'reject', message?: string): Promise<void>
  onGroupApplicationChanged(listener: () => void): () => void
  getUserProfiles(ids: string[]): Promise<ChatUserProfile[]>
}

const fromService: ContactsChat = {
  getGroupApplications: () => imService.getGroupApplications(),
  handleGroupApplication: (application, action, message) => imService.handleGroupApplication(application, action, message),
  onGroupApplicationChanged: (listener) => imService.onGroupApplicationChanged(listener),
  getUserProfiles: (ids) => imService.getUserProfiles(ids),
}

let current: ContactsChat = fromService

export function contactsChat(): ContactsChat {
  return current
}

/** Tests put a fake in place; null restores the chat service. */
export function setContactsChatForTests(fake: ContactsChat | null): void {
  current = fake ?? fromService
}
