// The contacts state of the signed-in session as the home view holds it: the relation store, the
// profile card's controller, the group-application count of the contacts badge, and the chat service's
// follow-list and blacklist events. The home view installs it once and resets it on leaving.
import { computed, ref } from 'vue'
import { storage, StorageKeys } from '@/core/storage'
import { imService } from '@/im'
import { requestContactRefresh } from './contactRefresh'
import { contactsChat } from './contactsChat'
import { followOverlayCache } from './followOverlayCache'
import { followRepository } from './followRepository'
import { newFollowerStore } from './newFollowerStore'
import { createProfilePaneController, type ProfileControllerDeps } from './profilePaneController'
import { createRelationStore, defaultRelationDeps, type RelationStoreDeps } from './relationStore'

export const APPLICATION_RECOUNT_MS = 300

export interface ContactsSessionHooks extends Partial<RelationStoreDeps> {
  /** Whether the contacts tab is shown (follow-list changes then ask the pane to reload). */
  contactsShown(): boolean
}

let hooks: ContactsSessionHooks = { contactsShown: () => false }

export const relationStore = createRelationStore(
  defaultRelationDeps({
    repository: followRepository,
    cache: followOverlayCache,
    followers: newFollowerStore,
    isLoggedIn: () => imService.isLoggedIn,
    account: () => imService.getLoginUserId() || (storage.get(StorageKeys.imUserId) ?? ''),
    peerIds: () => hooks.peerIds?.() ?? [],
    applyRemarks: () => hooks.applyRemarks?.(),
    lookupVip: (ids) => hooks.lookupVip?.(ids),
    vipOf: (id) => hooks.vipOf?.(id) ?? { level: null, iconUrl: '' },
    refreshConversations: () => hooks.refreshConversations?.() ?? Promise.resolve(),
    refreshOnlineStates: () => hooks.refreshOnlineStates?.() ?? Promise.resolve(),
  }),
)

// ---- Group applications of the contacts badge ----

export const groupApplicationCount = ref(0)
let recountTimer: ReturnType<typeof setTimeout> | null = null
let recountSeq = 0

/** Counts the pending applications 300 ms after the last ask; a newer count wins. */
export function scheduleApplicationRecount(): void {
  if (recountTimer !== null) clearTimeout(recountTimer)
  recountTimer = setTimeout(() => {
    recountTimer = null
    const mine = ++recountSeq
    void contactsChat()
      .getGroupApplications()
      .then((list) => {
        if (mine === recountSeq) groupApplicationCount.value = list.length
      })
      .catch(() => {})
  }, APPLICATION_RECOUNT_MS)
}

/** The pane reported how many applications it holds. */
export function setGroupApplicationCount(count: number): void {
  recountSeq += 1
  groupApplicationCount.value = Math.max(0, Math.floor(count))
}

export const contactsBadgeCount = computed(() => newFollowerStore.count.value + groupApplicationCount.value)

// ---- Install and reset ----

export function createHomeProfileController(deps: Omit<ProfileControllerDeps, 'relations' | 'ownId'>) {
  return createProfilePaneController({ ...deps, relations: relationStore, ownId: () => imService.getLoginUserId() || (storage.get(StorageKeys.imUserId) ?? '') })
}

/** Connects the chat service's events; answers the release. */
export function installContactsSession(next: ContactsSessionHooks): () => void {
  hooks = next
  imService.setOnFollowListUpdatedCallback((change) => {
    relationStore.handleFollowListChange(change)
    if (hooks.contactsShown()) void requestContactRefresh({ scopes: ['friends'] })
  })
  imService.setOnBlacklistUpdatedCallback(() => {
    relationStore.handleBlacklistChange()
    void requestContactRefresh({ scopes: ['blocks'], delayMs: 80, reason: 'blacklist-updated' })
  })
  const stopApplications = contactsChat().onGroupApplicationChanged(scheduleApplicationRecount)
  return () => {
    imService.setOnFollowListUpdatedCallback(null)
    imService.setOnBlacklistUpdatedCallback(null)
    stopApplications()
    hooks = { contactsShown: () => false }
  }
}

export function resetContactsSession(): void {
  relationStore.reset()
  if (recountTimer !== null) clearTimeout(recountTimer)
  recountTimer = null
  recountSeq += 1
  groupApplicationCount.value = 0
}
