// The chat's views that load when first shown. They sit apart from the area's face, so that taking
// one of these loaders through the face does not bring the rest of the face with it.
export const loadChatsWorkspace = () => import('./components/ChatsWorkspace.vue')
export const loadShareToChatHost = () => import('./forward/ShareToChatHost.vue')
export const loadEmojiCenterPane = () => import('./emoji/EmojiCenterPane.vue')
export const loadMediaPreviewOverlay = () => import('./media/MediaPreviewOverlay.vue')
