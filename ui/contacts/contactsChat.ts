// What the contacts area asks of the chat service: the group applications it answers and the chat
// profiles of users. The calls belong to `imService`; this port reaches them there and stands in with
// empty answers while a method is not available, so the panes work with or without a chat session.
import { imService } from '@/im/imService'
import type { ChatUserProfile } from './profilePane'

export interface GroupApplication {
  groupID: string
  groupName: string
  applicant: string
  applicantNick: string
  applicantAvatar: string
  requestMsg: string
  applicationType: number
  addTime: number
  rawApplication?: unknown
}

export interface ContactsChat {
  getGroupApplications(): Promise<GroupApplication[]>
  handleGroupApplication(application: GroupApplication, action: 'agree' | 'reject', message?: string): Promise<void>
  onGroupApplicationChanged(listener: () => void): () => void
  getUserProfiles(ids: string[]): Promise<ChatUserProfile[]>
}

type Maybe = Partial<ContactsChat>

const service = imService as unknown as Maybe

const fromService: ContactsChat = {
  getGroupApplications: () => (service.getGroupApplications ? service.getGroupApplications.call(imService) : Promise.resolve([])),
  handleGroupApplication: (application, action, message) =>
    service.handleGroupApplication ? service.handleGroupApplication.call(imService, application, action, message) : Promise.reject(new Error('IM未初始化')),
  onGroupApplicationChanged: (listener) => (service.onGroupApplicationChanged ? service.onGroupApplicationChanged.call(imService, listener) : () => {}),
  getUserProfiles: (ids) => (service.getUserProfiles ? service.getUserProfiles.call(imService, ids) : Promise.resolve([])),
}

let current: ContactsChat = fromService

export function contactsChat(): ContactsChat {
  return current
}

/** Tests put a fake in place; null restores the chat service. */
export function setContactsChatForTests(fake: ContactsChat | null): void {
  current = fake ?? fromService
}
