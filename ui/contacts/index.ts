// The contacts area's public face for the areas above it.
export { canCreateGroup, loadGroupCreatePermission, resetGroupCreatePermission } from './groupCreatePermission'
// Relations with other accounts: follows and the relation cache.
export { relationStore } from './contactsSession'
export { followRepository } from './followRepository'
// Groups: their calls and the members' roles.
export { groupRepository } from './groupRepository'
export { GROUP_NOTICE_MAX_CHARS, fullGroupText, groupPermissions, isAdminRole, isOwnerRole } from './groups/groupRules'
export type { FriendLike } from './groups/groupRules'
// The contacts session the home installs: badges, group applications, the profile controller and its reset.
export {
  contactsBadgeCount,
  createHomeProfileController,
  groupApplicationCount,
  installContactsSession,
  resetContactsSession,
  scheduleApplicationRecount,
  setGroupApplicationCount,
} from './contactsSession'
export { newFollowerStore } from './newFollowerStore'
export { HOME_PROFILE_CARD } from './profilePaneController'
export type { OpenProfileRequest } from './profilePaneController'
// Requests to refresh the contact lists, and the panels and scopes they name.
export { planContactRefresh, readContactRefreshRequest, requestContactRefresh } from './contactRefresh'
export type { ContactPanel, ContactScope } from './types'
export type { MiniProgramOpenRequest } from './miniPrograms/miniProgramRepository'
// Group chips and the join dialog the community's group pane shows, and the records they take.
export { default as JoinGroupDialog } from './groups/components/JoinGroupDialog.vue'
export type { BusinessGroup } from './groupRepository'
// Mini programs opened from chat cards.
export { matchMiniProgramEntry, miniProgramRepository, openMiniProgram } from './miniPrograms/miniProgramRepository'
// The open group's profile and notice, and the group and friend dialogs the chat shows.
export { dismissGroupNotice, isGroupNoticeDismissed, useActiveGroupProfile } from './groups/activeGroupProfile'
export { default as GroupChatSidebar } from './groups/components/GroupChatSidebar.vue'
export { default as GroupManageDialog } from './groups/components/GroupManageDialog.vue'
export { default as GroupProfileDetailModal } from './groups/components/GroupProfileDetailModal.vue'
export { default as GroupAvatarPickerDialog } from './groups/components/GroupAvatarPickerDialog.vue'
export { default as GroupMemberActionDialog } from './groups/components/GroupMemberActionDialog.vue'
export { default as GroupTransferOwnerDialog } from './groups/components/GroupTransferOwnerDialog.vue'
export { default as GroupMuteDurationDialog } from './groups/components/GroupMuteDurationDialog.vue'
export { default as FriendRemarkDialog } from './components/FriendRemarkDialog.vue'
// The contacts' views the home loads when it first shows them.
export { loadContactsView, loadFriendProfilePane, loadGlobalSearchModal, loadMiniProgramPane } from './lazyViews'
// How long a member stays muted, as the group views and the chat say it.
export { formatMuteDuration } from './groups/groupRules'
// The group entry dialogs and the global search the chats workspace shows.
export { default as GroupEntryDialogs } from './groups/components/GroupEntryDialogs.vue'
export { default as GlobalSearchModal } from './search/components/GlobalSearchModal.vue'
export type { SearchConversationTarget } from './search/components/GlobalSearchModal.vue'
