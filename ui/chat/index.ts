// The chat area's public face for the areas above it.
export { attentionSuppressedUntil, resetAttentionHoldBack } from './muteOperation'
export { endStatusSubscriptions, refreshStatuses, resetStatusState } from './statusRefresh'
// The chat state and how the home connects it to the session, the relations and the received messages.
export { chatState } from './state/chatState'
export { chatRelationHooks, chatVipMarks, connectChatState, onReceivedBatch } from './state/homeConnection'
// What a received message is, for the attention it draws.
export { groupTipKind, isWalletAppMessage, isWalletOrGiftMessage, isWalletTipMessage, walletMessagePreview } from './messageModel'
// Sharing into a chat, the emoji centre's requests and the quick phrases kept per account.
export { resetShareToChat, shareToChat } from './forward/shareToChat'
export { openPackRequest } from './emoji/emojiCenterRequest'
export { quickPhraseStore } from './quickPhrases/quickPhraseStore'
// The emoji cache as the storage settings show and clear it.
export { emojiCacheControl } from './emoji/emojiCacheControl'
// The chats workspace and the chat's overlays, loaded when the home first shows them.
export { loadChatsWorkspace, loadEmojiCenterPane, loadMediaPreviewOverlay, loadShareToChatHost } from './lazyViews'
// Media the community shares with the chat: previews, downloads, image files, video covers and H.265 playback.
export { isAudioPlaying, openImageGallery, openImagePreview, openVideoPreview, toggleAudioPlayback } from '@/kit/useMediaPreview'
export { requestFileDownload } from './media/useFileDownload'
export { default as FileDownloadPopover } from './media/FileDownloadPopover.vue'
export { compactImageFile, fileSizeMessage } from '@/kit/imageFiles'
export { captureVideoCover, coverSeekTimes } from './media/videoCover'
export { default as HevcVideoPlayer } from './media/HevcVideoPlayer.vue'
export { canPlayHevcNatively, needsHevcFallback, probeVideoCodec } from './media/hevcSupport'
// The online status line of a contact.
export { onlineStatusLabel } from './conversationRows'
// The card of a community moment shared into a chat.
export { buildMomentShareCard } from './forward/momentShareCard'
// The panes of the system entries that other areas draw.
export { registerSystemEntryPanes } from './systemEntryPanes'
// The platform announcements, listed among the conversations and shown by the community.
export { announcementReadRevision, announcementRepository, AnnouncementStorage, DETAIL_CACHE_MS } from './announcementRepository'
export type { Announcement, AnnouncementBanner, AnnouncementSummary } from './announcementRepository'
