// The microphones that voice messages can record from, and the user's preferred one. The main window
// enumerates the devices (it holds the permission) and stores the catalogue; the settings window reads
// it from storage and from the catalogue event.
import { storage, StorageKeys } from '@/core/storage'

export interface AudioDevice {
  deviceId: string
  label: string
}

export interface AudioDeviceCatalog {
  microphones: AudioDevice[]
  defaultMicrophoneId: string
  refreshedAt: number
}

export const UNNAMED_DEVICE = '未命名设备'

export function emptyCatalog(): AudioDeviceCatalog {
  return { microphones: [], defaultMicrophoneId: '', refreshedAt: 0 }
}

/** Ids trimmed, empty and repeated ids dropped, labels trimmed or "未命名设备". */
export function normalizeMicrophones(list: unknown): AudioDevice[] {
  if (!Array.isArray(list)) return []
  const out: AudioDevice[] = []
  for (const item of list) {
    if (!item || typeof item !== 'object') continue
    const o = item as Record<string, unknown>
    const deviceId = typeof o.deviceId === 'string' ? o.deviceId.trim() : ''
    if (!deviceId || out.some((device) => device.deviceId === deviceId)) continue
    const label = typeof o.label === 'string' && o.label.trim() ? o.label.trim() : UNNAMED_DEVICE
    out.push({ deviceId, label })
  }
  return out
}

/** The device whose id is "default" wherever it stands, else the first, else "". */
export function defaultMicrophoneOf(microphones: AudioDevice[]): string {
  return microphones.find((device) => device.deviceId === 'default')?.deviceId ?? microphones[0]?.deviceId ?? ''
}

export function validateMicrophone(id: string, microphones: AudioDevice[]): string {
  const wanted = id.trim()
  return microphones.some((device) => device.deviceId === wanted) ? wanted : ''
}

export function readCatalog(raw: string | null): AudioDeviceCatalog {
  if (!raw) return emptyCatalog()
  let parsed: unknown
  try {
    parsed = JSON.parse(raw)
  } catch {
    return emptyCatalog()
  }
  if (!parsed || typeof parsed !== 'object' || Array.isArray(parsed)) return emptyCatalog()
  const o = parsed as Record<string, unknown>
  const microphones = normalizeMicrophones(o.microphones)
  const refreshedAt = typeof o.refreshedAt === 'number' && Number.isFinite(o.refreshedAt) ? Math.max(0, o.refreshedAt) : 0
  return { microphones, defaultMicrophoneId: validateMicrophone(typeof o.defaultMicrophoneId === 'string' ? o.defaultMicrophoneId : '', microphones), refreshedAt }
}

export const audioDeviceCatalog = {
  load(): AudioDeviceCatalog {
    return readCatalog(storage.get(StorageKeys.audioMessageRecordingDeviceCatalog))
  },
  save(input: { microphones: unknown; defaultMicrophoneId?: string; refreshedAt?: number }): AudioDeviceCatalog {
    const microphones = normalizeMicrophones(input.microphones)
    const given = validateMicrophone(input.defaultMicrophoneId ?? '', microphones)
    const catalog = {
      microphones,
      defaultMicrophoneId: given || defaultMicrophoneOf(microphones),
      refreshedAt: typeof input.refreshedAt === 'number' && Number.isFinite(input.refreshedAt) ? Math.max(0, input.refreshedAt) : Date.now(),
    }
    storage.set(StorageKeys.audioMessageRecordingDeviceCatalog, JSON.stringify(catalog))
    return catalog
  },
  async enumerate(): Promise<AudioDeviceCatalog> {
    const media = typeof navigator !== 'undefined' ? navigator.mediaDevices : undefined
    if (!media?.enumerateDevices) return emptyCatalog()
    const devices = await media.enumerateDevices()
    const microphones = normalizeMicrophones(devices.filter((device) => device.kind === 'audioinput'))
    return { microphones, defaultMicrophoneId: defaultMicrophoneOf(microphones), refreshedAt: Date.now() }
  },
  preferred(): { microphoneId: string } {
    return { microphoneId: (storage.get(StorageKeys.audioMessageRecordingPreferredMicrophoneId) ?? '').trim() }
  },
  setPreferred(input: { microphoneId: string }): { microphoneId: string } {
    const microphoneId = input.microphoneId.trim()
    if (microphoneId) storage.set(StorageKeys.audioMessageRecordingPreferredMicrophoneId, microphoneId)
    else storage.remove(StorageKeys.audioMessageRecordingPreferredMicrophoneId)
    return { microphoneId }
  },
  validate: validateMicrophone,
  effective(preferredId: string, catalog: AudioDeviceCatalog): string {
    return validateMicrophone(preferredId, catalog.microphones) || catalog.defaultMicrophoneId
  },
  label(id: string, microphones: AudioDevice[], fallback: string): string {
    return microphones.find((device) => device.deviceId === id)?.label ?? fallback
  },
}
