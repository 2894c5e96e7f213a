// The contacts area's public face for the areas above it.
export { userQueryRepository } from './userQueryRepository'
export { canCreateGroup, loadGroupCreatePermission, resetGroupCreatePermission } from './groupCreatePermission'
