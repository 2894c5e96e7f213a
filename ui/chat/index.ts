// The chat area's public face for the areas above it.
export { attentionSuppressedUntil, resetAttentionHoldBack } from './muteOperation'
export { endStatusSubscriptions, refreshStatuses, resetStatusState } from './statusRefresh'
