// The main window's half of the device settings: it holds the microphone permission, so it answers the
// settings window's request for a fresh microphone catalogue (ask, enumerate, store, send), and after a
// permission reset and restart it asks for both permissions again.
import { AUDIO_CATALOG_REFRESH_REQUESTED_EVENT, AUDIO_CATALOG_UPDATED_EVENT, AUDIO_DEVICE_SETTINGS_UPDATED_EVENT } from '@/core/events'
import { isShellRuntime } from '@/core/shell'
import { storage, StorageKeys } from '@/core/storage'
import { announceSetting } from './announce'
import { audioDeviceCatalog, type AudioDeviceCatalog } from './audioDeviceCatalog'
import { requestMediaPermission } from './mediaPermissionService'

let refreshing: Promise<AudioDeviceCatalog> | null = null

/** Answers one refresh request; requests that arrive meanwhile share it. */
export function refreshMicrophoneCatalog(): Promise<AudioDeviceCatalog> {
  refreshing ??= (async () => {
    try {
      await requestMediaPermission('microphone')
      const catalog = audioDeviceCatalog.save(await audioDeviceCatalog.enumerate())
      announceSetting(AUDIO_CATALOG_UPDATED_EVENT, catalog)
      const preferred = audioDeviceCatalog.preferred().microphoneId
      if (preferred && !audioDeviceCatalog.validate(preferred, catalog.microphones)) {
        audioDeviceCatalog.setPreferred({ microphoneId: '' })
        announceSetting(AUDIO_DEVICE_SETTINGS_UPDATED_EVENT, { microphoneId: '' })
      }
      return catalog
    } finally {
      refreshing = null
    }
  })()
  return refreshing
}

/** Started by the home view; answers a function that stops it. */
export function startMainWindowDeviceService(): () => void {
  // The home view passes the settings window's shell event on as a DOM event of this window.
  const onRequest = () => void refreshMicrophoneCatalog().catch(() => {})
  window.addEventListener(AUDIO_CATALOG_REFRESH_REQUESTED_EVENT, onRequest)
  if (isShellRuntime()) {
    if (storage.get(StorageKeys.desktopMediaPermissionResetPending) === '1') {
      storage.remove(StorageKeys.desktopMediaPermissionResetPending)
      void requestMediaPermission('microphone')
        .then(() => requestMediaPermission('camera'))
        .catch(() => {})
    }
  }
  return () => window.removeEventListener(AUDIO_CATALOG_REFRESH_REQUESTED_EVENT, onRequest)
}
