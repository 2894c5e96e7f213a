// The chat session of the interface, as the areas above it see it. Reach im/ only through here.

// The service, its session and the dependencies the app hands it at start-up.
export { imService, ImService } from './imService'
export { emitImDebugLog, KICKED_ELSEWHERE_REASON, RENEWAL_FAILED_REASON } from './session'
export type { FollowListChange, GroupReadReceipt } from './listeners'
export { ensureImSession } from './ensureImSession'
export { setImDeps, type ImDeps } from './deps'
export { onRealtimeSignal, onRealtimeReconnected } from './realtime'

// Records (conversations, messages, groups, members) and the shapes of the service's operations.
export * from './records'
export type * from './ops/types'
export { groupKinds, COMMUNITY_GROUP_TYPE } from './groupKinds'
export { isRecord, parseJsonRecord, type AnyRecord } from './fields'

// Custom messages: cards, stickers, mini programs, typing status, red packet seals, realtime signals.
export * from './customMessage'
export * from './customDisplay'

// Texts: error messages, preview text and the default emoji tokens inside message text.
export { imErrorMessageFromCode, normalizeSdkErrorMessage, valueAddedErrorMessage, valueAddedFeatureUnavailableMessage } from './errors'
export { sanitizePreviewText } from './textRules'
export {
  buildDefaultEmojiToken,
  defaultEmojiAssetUrl,
  loadDefaultEmojiIds,
  pushRecentDefaultEmoji,
  readRecentDefaultEmojiIds,
  splitDefaultEmojiText,
  type DefaultEmojiRun,
} from './defaultEmoji'

// Media to send: picking, checking and preparing files, tracked object URLs, voice assets.
export * from './mediaSources'
export { createVoiceAsset } from './ops/sends'

// Desktop attention for new messages: the taskbar, the popup, notifications and their sound.
export { desktopMessageAttentionService, normalizeAttentionTarget, type AttentionItem, type NotificationPermissionStatus } from './attention/desktopMessageAttentionService'
export { messageNotificationSoundService } from './attention/messageNotificationSoundService'

// The notification popup window's view, loaded when that window opens.
export { loadNotifyPopupView } from './lazyViews'
