// The home area's public face: the pieces of the signed-in main window's frame that the app puts
// together (ui/app/frame): the side rail and its table of tabs, the account switch, the close prompt and
// the window's behaviour, the mirrored settings and the own profile summary.
export { default as AccountSwitchDialog } from './components/AccountSwitchDialog.vue'
export { default as HomeSideNav } from './components/HomeSideNav.vue'
export { default as PlaceholderPane } from './components/PlaceholderPane.vue'
export { default as WindowClosePrompt } from './components/WindowClosePrompt.vue'
export { installDragRegionHandler, onWorkspaceMouseDown } from './dragRegion'
export {
  applyPrivacySettings,
  applyShortcutSettings,
  applyUiSettingsUpdate,
  homeSettings,
  installDomSettingsListeners,
  installShellSettingsListeners,
  loadHomeSettings,
  type SettingsHandlers,
} from './homeSettings'
export { applyRoleGuards, INITIAL_TAB, isHomeTab, KEPT_TABS, type GuardState, type HomeTab } from './homeTabs'
export { applyChatProfile, emptyProfileSummary, readProfileSummary, readProfileSummaryFromText, type ProfileSummary } from './profileSummary'
export { useHomeWindow } from './useHomeWindow'
