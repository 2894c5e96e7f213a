// The account's notification setting and the platform's list of message sounds. On the wire the
// switches are inverted: "0" means on and "1" means off.
import { ApiPath } from '@/core/apiPath'
import { asObject, envelopeBody, text, toApiError } from '@/core/envelope'
import { requestData } from '@/core/apiCall'
import { http } from '@/core/http'

export interface NotificationSettings {
  soundKey: string
  callSoundKey: string
  systemPushEnabled: boolean
  inAppBannerEnabled: boolean
  inAppSoundEnabled: boolean
  inAppVibrateEnabled: boolean
}

export interface SoundOption {
  soundKey: string
  name: string
  callName: string
  iosSoundFile: string
  androidChannelId: string
  iosCallSoundFile: string
  androidCallChannelId: string
  status: string
}

export const DEFAULT_SOUND_KEY = 'sound_8'

export const DEFAULT_REMOTE_SETTINGS: Readonly<NotificationSettings> = Object.freeze({
  soundKey: DEFAULT_SOUND_KEY,
  callSoundKey: DEFAULT_SOUND_KEY,
  systemPushEnabled: true,
  inAppBannerEnabled: true,
  inAppSoundEnabled: true,
  inAppVibrateEnabled: true,
})

const FLAG_FIELDS = ['systemPushEnabled', 'inAppBannerEnabled', 'inAppSoundEnabled', 'inAppVibrateEnabled'] as const

/** A switch as the server sends it: true, 0, "0" and "true" are on; false, 1, "1" and "false" off; anything else the default. */
export function decodeSwitch(value: unknown, fallback = true): boolean {
  if (value === true || value === 0) return true
  if (value === false || value === 1) return false
  if (typeof value === 'string') {
    const t = value.trim().toLowerCase()
    if (t === '0' || t === 'true') return true
    if (t === '1' || t === 'false') return false
  }
  return fallback
}

export function encodeSwitch(on: boolean): '0' | '1' {
  return on ? '0' : '1'
}

export function readNotificationSettings(raw: unknown): NotificationSettings {
  const obj = asObject(raw) ?? {}
  const settings: NotificationSettings = {
    ...DEFAULT_REMOTE_SETTINGS,
    soundKey: text(obj.soundKey) || DEFAULT_SOUND_KEY,
    callSoundKey: text(obj.callSoundKey ?? obj.call_sound_key) || DEFAULT_SOUND_KEY,
  }
  for (const field of FLAG_FIELDS) settings[field] = decodeSwitch(obj[field], DEFAULT_REMOTE_SETTINGS[field])
  return settings
}

/** The body of an update: the keys as they are, the switches inverted. */
export function settingsBody(settings: NotificationSettings): Record<string, string> {
  return {
    soundKey: settings.soundKey,
    callSoundKey: settings.callSoundKey,
    systemPushEnabled: encodeSwitch(settings.systemPushEnabled),
    inAppBannerEnabled: encodeSwitch(settings.inAppBannerEnabled),
    inAppSoundEnabled: encodeSwitch(settings.inAppSoundEnabled),
    inAppVibrateEnabled: encodeSwitch(settings.inAppVibrateEnabled),
  }
}

/** One server sound; entries without a key or with a status other than empty or "0" are none. */
export function readSoundOption(raw: unknown): SoundOption | null {
  const obj = asObject(raw)
  if (!obj) return null
  const option: SoundOption = {
    soundKey: text(obj.soundKey),
    name: text(obj.name),
    callName: text(obj.callName ?? obj.call_name),
    iosSoundFile: text(obj.iosSoundFile),
    androidChannelId: text(obj.androidChannelId),
    iosCallSoundFile: text(obj.iosCallSoundFile),
    androidCallChannelId: text(obj.androidCallChannelId),
    status: text(obj.status),
  }
  if (!option.soundKey || (option.status !== '' && option.status !== '0')) return null
  return option
}

export const notificationSettingsRepository = {
  listSounds(): Promise<SoundOption[]> {
    return requestData('获取提示音列表失败', () => http.get(ApiPath.appUserNotificationSounds), (data) =>
      Array.isArray(data) ? data.map(readSoundOption).filter((item): item is SoundOption => item !== null) : [],
    )
  },
  getSetting(): Promise<NotificationSettings> {
    return requestData('获取通知设置失败', () => http.get(ApiPath.appUserNotificationSetting), readNotificationSettings)
  },
  async updateSetting(settings: NotificationSettings): Promise<void> {
    try {
      const response = await http.put(ApiPath.appUserNotificationSetting, settingsBody(settings))
      envelopeBody(response.data, '更新通知设置失败')
    } catch (error) {
      throw toApiError(error, '更新通知设置失败')
    }
  },
}
