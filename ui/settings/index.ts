// The settings area's public face for the areas above it.
export { webAuthorizationStore } from './webAuthorizationStore'
// The chat's settings: the translation language, the message groups, the microphones and media permission.
export { translationLanguageSetting } from './translationLanguageSetting'
export { messageGroupingSettings } from './messageGroupingSettings'
export { audioDeviceCatalog } from './audioDeviceCatalog'
export { requestMediaPermission } from './mediaPermissionService'
// The settings and about panes, loaded when a window or the home first shows them.
export { loadAboutPane, loadSettingsPane } from './lazyViews'
// The feedback form, which the Me page shows as one of its sections.
export { loadFeedbackPanel } from './lazyViews'
// The emoji cache the storage section shows, which the app registers.
export { registerEmojiCache } from './emojiCacheSource'
export type { EmojiCache } from './emojiCacheSource'
// The main window's device watch and the desktop updater.
export { startMainWindowDeviceService } from './mainWindowDevices'
export { desktopUpdater, resetDesktopUpdaterForTests } from './desktopUpdater'
