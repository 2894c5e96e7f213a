// The settings area's public face for the areas above it.
export { webAuthorizationStore } from './webAuthorizationStore'
// The chat's settings: the translation language, the message groups, the microphones and media permission.
export { translationLanguageSetting } from './translationLanguageSetting'
export { messageGroupingSettings } from './messageGroupingSettings'
export { audioDeviceCatalog } from './audioDeviceCatalog'
export { requestMediaPermission } from './mediaPermissionService'
// The settings and about panes, loaded when a window or the home first shows them.
export { loadAboutPane, loadSettingsPane } from './lazyViews'
// The main window's device watch and the desktop updater.
export { startMainWindowDeviceService } from './mainWindowDevices'
export { desktopUpdater, resetDesktopUpdaterForTests } from './desktopUpdater'
