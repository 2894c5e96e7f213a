// Settings the home view mirrors from storage (privacy, send shortcut, menu text) and the listeners
// through which the settings window changes them: each change arrives as a DOM event in the sending
// window and as a shell event in the others, and both go through the same handler.
import { reactive } from 'vue'
import {
  AUDIO_CATALOG_REFRESH_REQUESTED_EVENT,
  AUDIO_DEVICE_SETTINGS_UPDATED_EVENT,
  CONTACT_REFRESH_REQUESTED_EVENT,
  NOTIFICATION_SOUND_SETTINGS_UPDATED_EVENT,
  PRIVACY_SETTINGS_UPDATED_EVENT,
  SHORTCUT_SETTINGS_UPDATED_EVENT,
  UI_SETTINGS_UPDATED_EVENT,
  USER_PROFILE_UPDATED_EVENT,
} from '@/core/events'
import { appBootstrapConfigService } from '@/core/services/appBootstrapConfigService'
import { listen, type Unlisten } from '@/core/shell'
import { storage, StorageKeys } from '@/core/storage'
import { applyUiSettingsToDom, loadUiSettings } from '@/core/theme/uiSettings'
import { decimalText } from '@/core/decimalText'

export type SendShortcut = 'Enter' | 'Ctrl+Enter'

export const homeSettings = reactive({
  showReadStatus: true,
  showOnlineStatus: true,
  showSelfAvatarInChat: true,
  sendShortcut: 'Enter' as SendShortcut,
  menuTextEnabled: true,
})

const flagOn = (key: string) => (storage.get(key) ?? '1') !== '0'

/** The trial edition of the chat service has no read receipts or online status: both off and stored so. */
function applyTrialRule(): void {
  if (!appBootstrapConfigService.isImTrial) return
  homeSettings.showReadStatus = false
  homeSettings.showOnlineStatus = false
  storage.set(StorageKeys.privacyShowReadStatus, '0')
  storage.set(StorageKeys.privacyShowOnlineStatus, '0')
}

export function loadHomeSettings(): void {
  homeSettings.showReadStatus = flagOn(StorageKeys.privacyShowReadStatus)
  homeSettings.showOnlineStatus = flagOn(StorageKeys.privacyShowOnlineStatus)
  homeSettings.showSelfAvatarInChat = flagOn(StorageKeys.privacyShowSelfAvatar)
  homeSettings.sendShortcut = storage.get(StorageKeys.messageSendShortcut) === 'Ctrl+Enter' ? 'Ctrl+Enter' : 'Enter'
  homeSettings.menuTextEnabled = loadUiSettings().menuTextEnabled
  applyTrialRule()
}

function detailObject(detail: unknown): Record<string, unknown> {
  return detail && typeof detail === 'object' ? (detail as Record<string, unknown>) : {}
}

export function applyPrivacySettings(detail: unknown): void {
  const o = detailObject(detail)
  const fields: [keyof typeof homeSettings, string, string][] = [
    ['showReadStatus', 'showReadStatus', StorageKeys.privacyShowReadStatus],
    ['showOnlineStatus', 'showOnlineStatus', StorageKeys.privacyShowOnlineStatus],
    ['showSelfAvatarInChat', 'showSelfAvatarInChat', StorageKeys.privacyShowSelfAvatar],
  ]
  for (const [field, name, key] of fields) {
    if (typeof o[name] !== 'boolean') continue
    ;(homeSettings as Record<string, unknown>)[field] = o[name]
    storage.set(key, o[name] ? '1' : '0')
  }
  applyTrialRule()
}

export function applyShortcutSettings(detail: unknown): void {
  const value = detailObject(detail).sendShortcut
  if (value === 'Enter' || value === 'Ctrl+Enter') homeSettings.sendShortcut = value
  else homeSettings.sendShortcut = storage.get(StorageKeys.messageSendShortcut) === 'Ctrl+Enter' ? 'Ctrl+Enter' : 'Enter'
}

export function applyUiSettingsUpdate(detail: unknown): void {
  const o = detailObject(detail)
  const flags: [string, string][] = [
    ['blurEnabled', StorageKeys.uiBlurEnabled],
    ['shadowEnabled', StorageKeys.uiShadowEnabled],
    ['menuTextEnabled', StorageKeys.uiMenuTextEnabled],
  ]
  for (const [name, key] of flags) if (typeof o[name] === 'boolean') storage.set(key, o[name] ? '1' : '0')
  if (o.fontFamily === 'Default' || o.fontFamily === 'PingFang' || o.fontFamily === 'AliFangYuan') storage.set(StorageKeys.uiFontFamily, o.fontFamily)
  if (typeof o.fontScale === 'number' && Number.isFinite(o.fontScale)) storage.set(StorageKeys.uiFontScale, decimalText(o.fontScale, 2))
  if (o.themeMode === 'light' || o.themeMode === 'dark' || o.themeMode === 'system') storage.set(StorageKeys.uiThemeMode, o.themeMode)
  if (o.lightThemeId === 'default' || o.lightThemeId === 'green' || o.lightThemeId === 'yellow') storage.set(StorageKeys.uiLightThemeId, o.lightThemeId)
  const settings = loadUiSettings()
  homeSettings.menuTextEnabled = settings.menuTextEnabled
  applyUiSettingsToDom(settings)
}

export interface SettingsHandlers {
  privacy(detail: unknown): void
  shortcut(detail: unknown): void
  ui(detail: unknown): void
  notificationSound(detail: unknown): void
  audioDevice(detail: unknown): void
  audioCatalogRefresh(detail: unknown): void
  userProfile(detail: unknown): void
  contactRefresh(detail: unknown): void
}

/** The DOM events and their handlers; answers the removal of all of them. */
export function installDomSettingsListeners(handlers: SettingsHandlers): () => void {
  const pairs: [string, (detail: unknown) => void][] = [
    [PRIVACY_SETTINGS_UPDATED_EVENT, handlers.privacy],
    [SHORTCUT_SETTINGS_UPDATED_EVENT, handlers.shortcut],
    [UI_SETTINGS_UPDATED_EVENT, handlers.ui],
    [NOTIFICATION_SOUND_SETTINGS_UPDATED_EVENT, handlers.notificationSound],
    [AUDIO_DEVICE_SETTINGS_UPDATED_EVENT, handlers.audioDevice],
    [AUDIO_CATALOG_REFRESH_REQUESTED_EVENT, handlers.audioCatalogRefresh],
    [USER_PROFILE_UPDATED_EVENT, handlers.userProfile],
    [CONTACT_REFRESH_REQUESTED_EVENT, handlers.contactRefresh],
  ]
  const listeners = pairs.map(([name, handler]) => [name, (event: Event) => handler((event as CustomEvent).detail)] as const)
  for (const [name, listener] of listeners) window.addEventListener(name, listener)
  return () => {
    for (const [name, listener] of listeners) window.removeEventListener(name, listener)
  }
}

// Events whose DOM twin is re-dispatched, so the window's own listeners (and any other component's)
// see the shell event too; the others call the handler directly.
const REDISPATCHED = new Set([SHORTCUT_SETTINGS_UPDATED_EVENT, NOTIFICATION_SOUND_SETTINGS_UPDATED_EVENT, AUDIO_DEVICE_SETTINGS_UPDATED_EVENT, AUDIO_CATALOG_REFRESH_REQUESTED_EVENT])

/**
 * The shell events from other windows. A shell event and its DOM twin share one handler. When any
 * registration fails, the ones made so far are released and none is kept.
 */
export function installShellSettingsListeners(handlers: SettingsHandlers, extra: [string, (payload: unknown) => void][] = []): Unlisten[] {
  const direct: [string, (payload: unknown) => void][] = [
    [PRIVACY_SETTINGS_UPDATED_EVENT, handlers.privacy],
    [UI_SETTINGS_UPDATED_EVENT, handlers.ui],
    [USER_PROFILE_UPDATED_EVENT, handlers.userProfile],
    [CONTACT_REFRESH_REQUESTED_EVENT, handlers.contactRefresh],
  ]
  const all: [string, (payload: unknown) => void][] = [
    ...direct,
    ...[...REDISPATCHED].map((name) => [name, (payload: unknown) => window.dispatchEvent(new CustomEvent(name, { detail: payload }))] as [string, (payload: unknown) => void]),
    ...extra,
  ]
  const kept: Unlisten[] = []
  try {
    for (const [name, handler] of all) kept.push(listen(name, (payload) => handler(payload)))
  } catch {
    for (const release of kept) release()
    return []
  }
  return kept
}
