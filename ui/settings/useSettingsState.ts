// The values the settings pane edits, loaded once when it opens and saved by watchers, so that a change
// from any control takes one path: store the key, then announce it (a DOM event in this window, then the
// shell event to all windows).
import { inject, reactive, watch, type InjectionKey } from 'vue'
import { PRIVACY_SETTINGS_UPDATED_EVENT, SHORTCUT_SETTINGS_UPDATED_EVENT, UI_SETTINGS_UPDATED_EVENT } from '@/core/events'
import { appBootstrapConfigService } from '@/core/services/appBootstrapConfigService'
import { storage, StorageKeys } from '@/core/storage'
import { applyUiSettingsToDom, loadUiSettings, persistUiSettings, type UiSettings } from '@/core/theme/uiSettings'
import { announceSetting } from './announce'
import { translationLanguageSetting } from './translationLanguageSetting'

export type SendShortcut = 'Enter' | 'Ctrl+Enter'

export interface SettingsValues {
  showReadStatus: boolean
  showOnlineStatus: boolean
  showSelfAvatarInChat: boolean
  sendShortcut: SendShortcut
  translationLanguage: string
  ui: UiSettings
}

const flagOn = (key: string) => (storage.get(key) ?? '1') !== '0'

export function readSendShortcut(): SendShortcut {
  return storage.get(StorageKeys.messageSendShortcut) === 'Ctrl+Enter' ? 'Ctrl+Enter' : 'Enter'
}

export function useSettingsState(onShortcutChange: (shortcut: SendShortcut) => void) {
  const persisted = persistUiSettings(loadUiSettings())
  applyUiSettingsToDom(persisted)
  const values = reactive<SettingsValues>({
    showReadStatus: flagOn(StorageKeys.privacyShowReadStatus),
    showOnlineStatus: flagOn(StorageKeys.privacyShowOnlineStatus),
    showSelfAvatarInChat: flagOn(StorageKeys.privacyShowSelfAvatar),
    sendShortcut: readSendShortcut(),
    translationLanguage: translationLanguageSetting.get(),
    ui: { ...persisted },
  })
  const trial = () => appBootstrapConfigService.isImTrial

  function savePrivacy(): void {
    if (trial()) {
      values.showReadStatus = false
      values.showOnlineStatus = false
    }
    storage.set(StorageKeys.privacyShowReadStatus, values.showReadStatus ? '1' : '0')
    storage.set(StorageKeys.privacyShowOnlineStatus, values.showOnlineStatus ? '1' : '0')
    storage.set(StorageKeys.privacyShowSelfAvatar, values.showSelfAvatarInChat ? '1' : '0')
    announceSetting(PRIVACY_SETTINGS_UPDATED_EVENT, {
      showReadStatus: values.showReadStatus,
      showOnlineStatus: values.showOnlineStatus,
      showSelfAvatarInChat: values.showSelfAvatarInChat,
    })
  }

  watch(() => [values.showReadStatus, values.showOnlineStatus, values.showSelfAvatarInChat], savePrivacy)
  watch(
    () => ({ ...values.ui }),
    (next) => {
      const saved = persistUiSettings(next)
      applyUiSettingsToDom(saved)
      announceSetting(UI_SETTINGS_UPDATED_EVENT, saved)
    },
  )
  watch(
    () => values.sendShortcut,
    (shortcut) => {
      storage.set(StorageKeys.messageSendShortcut, shortcut)
      onShortcutChange(shortcut)
      announceSetting(SHORTCUT_SETTINGS_UPDATED_EVENT, { sendShortcut: shortcut })
    },
  )
  watch(
    () => values.translationLanguage,
    (code) => {
      values.translationLanguage = translationLanguageSetting.set(code)
    },
  )

  /** On the trial chat plan read status and online status are off, and stored so. */
  async function applyTrialPlan(): Promise<void> {
    await appBootstrapConfigService.init()
    if (!trial()) return
    values.showReadStatus = false
    values.showOnlineStatus = false
    storage.set(StorageKeys.privacyShowReadStatus, '0')
    storage.set(StorageKeys.privacyShowOnlineStatus, '0')
  }

  return { values, trial, applyTrialPlan }
}

export type SettingsState = ReturnType<typeof useSettingsState>
export const SETTINGS_STATE: InjectionKey<SettingsState> = Symbol('settings-state')

/** The pane's state inside its sections. */
export function injectSettingsState(): SettingsState {
  const state = inject(SETTINGS_STATE)
  if (!state) throw new Error('settings section outside the settings pane')
  return state
}
