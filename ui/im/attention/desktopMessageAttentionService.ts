// The message attention service: here only its notification permission operations, which the settings
// page shows; the foreground tracking, the notifications, the badge and the tray join them.
import { detectRuntimePlatform } from '@/core/platform'
import { invoke, isShellRuntime } from '@/core/shell'

export type NotificationPermissionState = 'enabled' | 'disabled' | 'not_determined' | 'unsupported'

export interface NotificationPermissionStatus {
  state: NotificationPermissionState
  supported: boolean
  canOpenSettings: boolean
}

const UNSUPPORTED: NotificationPermissionStatus = Object.freeze({ state: 'unsupported', supported: false, canOpenSettings: false })
const AUTHORISED = new Set(['authorized', 'provisional', 'ephemeral'])

function macShell(): boolean {
  return isShellRuntime() && detectRuntimePlatform() === 'macos'
}

type Summary = Record<string, unknown>

async function summary(): Promise<Summary> {
  const raw = await invoke<unknown>('get_macos_notification_settings_summary')
  return raw && typeof raw === 'object' ? (raw as Summary) : {}
}

/** The state a settings summary stands for. */
export function stateFromSummary(s: Summary): NotificationPermissionState {
  if (s.available !== true) return 'unsupported'
  const status = typeof s.authorization_status === 'string' ? s.authorization_status : ''
  if (AUTHORISED.has(status)) {
    const alerts = s.alert_setting === 'enabled' && s.alert_style !== 'none'
    return alerts || s.notification_center_setting === 'enabled' ? 'enabled' : 'disabled'
  }
  if (status === 'denied') return 'disabled'
  if (status === 'not_determined') return 'not_determined'
  return 'unsupported'
}

function webStatus(): NotificationPermissionStatus {
  if (typeof Notification === 'undefined') return { ...UNSUPPORTED }
  const permission = Notification.permission
  return { state: permission === 'granted' ? 'enabled' : permission === 'denied' ? 'disabled' : 'not_determined', supported: true, canOpenSettings: false }
}

let checking: Promise<boolean> | null = null
let macAvailable: boolean | null = null

/** macOS: whether native notifications may be shown, asking the user when not decided (one at a time). */
function permissionCheck(): Promise<boolean> {
  if (!macShell()) return Promise.resolve(false)
  checking ??= (async () => {
    try {
      macAvailable ??= (await invoke<boolean>('can_use_macos_user_notifications')) === true
      if (!macAvailable) return true
      const before = await summary()
      if (AUTHORISED.has(String(before.authorization_status ?? ''))) return true
      const granted = (await invoke<boolean>('request_macos_notification_permission')) === true
      const after = await summary()
      return granted || AUTHORISED.has(String(after.authorization_status ?? ''))
    } catch {
      return false
    } finally {
      checking = null
    }
  })()
  return checking
}

export const desktopMessageAttentionService = {
  async getNotificationPermissionStatus(): Promise<NotificationPermissionStatus> {
    if (macShell()) {
      try {
        const s = await summary()
        return { state: stateFromSummary(s), supported: s.available === true, canOpenSettings: s.available === true }
      } catch {
        return { ...UNSUPPORTED }
      }
    }
    if (!isShellRuntime()) return webStatus()
    return { ...UNSUPPORTED }
  },
  requestNotificationPermissionWhenReady: permissionCheck,
  async requestNotificationPermissionFromUserGesture(): Promise<NotificationPermissionStatus> {
    if (macShell()) {
      await permissionCheck()
    } else if (!isShellRuntime() && typeof Notification !== 'undefined') {
      try {
        await Notification.requestPermission()
      } catch {
        // The status below tells what the browser decided.
      }
    }
    return this.getNotificationPermissionStatus()
  },
  async openNotificationSettings(): Promise<boolean> {
    if (!macShell()) return false
    return (await invoke<boolean>('open_macos_notification_settings').catch(() => false)) === true
  },
}
