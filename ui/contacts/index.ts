// The contacts area's public face for the areas above it.
export { userQueryRepository } from './userQueryRepository'
export { canCreateGroup, loadGroupCreatePermission, resetGroupCreatePermission } from './groupCreatePermission'
// Relations with other accounts: follows and the relation cache.
export { relationStore } from './contactsSession'
export { followRepository } from './followRepository'
// Groups: their calls and the members' roles.
export { groupRepository } from './groupRepository'
export { GROUP_NOTICE_MAX_CHARS, fullGroupText, groupPermissions, isAdminRole, isOwnerRole } from './groups/groupRules'
export type { FriendLike } from './groups/groupRules'
