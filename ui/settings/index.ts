// The settings area's public face for the areas above it.
export { webAuthorizationStore } from './webAuthorizationStore'
