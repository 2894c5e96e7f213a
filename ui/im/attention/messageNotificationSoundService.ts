// The message sound and banner switches of the account: kept locally, synced with the platform's
// notification setting after the chat login and on every change, and the players of the sounds. The
// in-app player serves previews and sounds while the page is visible; a notification sound gets a
// player of its own, so two in quick succession both play.
import { storage, StorageKeys, jsonListItems } from '@/core/storage'
import { imService } from '../imService'
import {
  DEFAULT_REMOTE_SETTINGS,
  DEFAULT_SOUND_KEY,
  notificationSettingsRepository,
  readSoundOption,
  type NotificationSettings,
  type SoundOption,
} from './notificationSettingsRepository'

export const SOUND_URL_MAP: Readonly<Record<string, string>> = Object.freeze({
  sound_1: '/audio/msg_sound_1.wav',
  sound_2: '/audio/msg_sound_2.mp3',
  sound_3: '/audio/msg_sound_3.mp3',
  sound_4: '/audio/msg_sound_4.wav',
  sound_5: '/audio/msg_sound_5.wav',
  sound_6: '/audio/msg_sound_6.wav',
  sound_7: '/audio/msg_sound_7.wav',
  sound_8: '/audio/msg_sound_8.wav',
})

const SOUND_KEYS = Object.keys(SOUND_URL_MAP)

export const FALLBACK_SOUND_OPTIONS: readonly SoundOption[] = Object.freeze(
  SOUND_KEYS.map((soundKey, index) => ({
    soundKey,
    name: `提示音 ${index + 1}`,
    callName: '',
    iosSoundFile: '',
    androidChannelId: '',
    iosCallSoundFile: '',
    androidCallChannelId: '',
    status: '0',
  })),
)

export interface SoundSettingsSnapshot {
  soundEnabled: boolean
  soundKey: string
  bannerEnabled: boolean
}

/** The smallest player the service needs; the page's `Audio` is one. */
export interface SoundPlayer {
  src: string
  currentTime: number
  play(): Promise<void> | void
  pause(): void
  addEventListener(type: 'ended' | 'error', listener: () => void, options?: { once?: boolean }): void
}

export interface SoundServiceDeps {
  createPlayer(url: string): SoundPlayer
  pageVisible(): boolean
  chatLoggedIn(): boolean
  hasStoredTokens(): boolean
  repository: Pick<typeof notificationSettingsRepository, 'listSounds' | 'getSetting' | 'updateSetting'>
  now(): number
}

export function soundUrlFor(key: string): string {
  return SOUND_URL_MAP[key] ?? SOUND_URL_MAP[DEFAULT_SOUND_KEY]
}

/** The eight options in their order; server entries replace the fields of the key they name (an empty name keeps the fallback's). */
export function mergeSoundOptions(server: readonly SoundOption[]): SoundOption[] {
  const byKey = new Map<string, SoundOption>()
  for (const option of server) if (SOUND_KEYS.includes(option.soundKey) && !byKey.has(option.soundKey)) byKey.set(option.soundKey, option)
  return FALLBACK_SOUND_OPTIONS.map((fallback) => {
    const given = byKey.get(fallback.soundKey)
    if (!given) return { ...fallback }
    return { ...fallback, ...given, name: given.name || fallback.name }
  })
}

function readCachedSettings(raw: string | null): NotificationSettings {
  const settings: NotificationSettings = { ...DEFAULT_REMOTE_SETTINGS }
  if (!raw) return settings
  try {
    const parsed = JSON.parse(raw) as Record<string, unknown>
    if (!parsed || typeof parsed !== 'object') return settings
    for (const key of Object.keys(settings) as (keyof NotificationSettings)[]) {
      const value = parsed[key]
      if (typeof value === typeof DEFAULT_REMOTE_SETTINGS[key]) (settings as unknown as Record<string, unknown>)[key] = value
    }
  } catch {
    // An unreadable cache reads as the defaults.
  }
  return settings
}

function readCachedOptions(raw: string | null): SoundOption[] {
  const options = jsonListItems(raw)
    .map(readSoundOption)
    .filter((item): item is SoundOption => item !== null)
  return options.length > 0 ? mergeSoundOptions(options) : FALLBACK_SOUND_OPTIONS.map((option) => ({ ...option }))
}

export function createMessageNotificationSoundService(deps: SoundServiceDeps) {
  let initialized = false
  let soundEnabled = true
  let soundKey = DEFAULT_SOUND_KEY
  let remote: NotificationSettings = { ...DEFAULT_REMOTE_SETTINGS }
  let sounds: SoundOption[] = FALLBACK_SOUND_OPTIONS.map((option) => ({ ...option }))
  let inApp: SoundPlayer | null = null
  // Raised by every local change: a server answer asked for before a change must not undo it.
  let localRevision = 0
  const notificationPlayers = new Set<SoundPlayer>()

  function normalizeKey(key: unknown): string {
    const trimmed = typeof key === 'string' ? key.trim() : ''
    if (!SOUND_KEYS.includes(trimmed)) return DEFAULT_SOUND_KEY
    const known = sounds.some((option) => option.soundKey === trimmed) || FALLBACK_SOUND_OPTIONS.some((option) => option.soundKey === trimmed)
    return known ? trimmed : DEFAULT_SOUND_KEY
  }

  function fullSettings(): NotificationSettings {
    return { ...DEFAULT_REMOTE_SETTINGS, ...remote, soundKey, inAppSoundEnabled: soundEnabled }
  }

  function writeSettingsCache(): void {
    storage.set(StorageKeys.notificationSoundSettingsCache, JSON.stringify(fullSettings()))
  }

  function persist(): void {
    storage.set(StorageKeys.notificationSoundEnabled, soundEnabled ? '1' : '0')
    storage.set(StorageKeys.notificationSoundKey, soundKey)
    writeSettingsCache()
    storage.set(StorageKeys.notificationSoundOptionsCache, JSON.stringify(sounds))
  }

  function noteSynced(): void {
    storage.set(StorageKeys.notificationSoundCacheSyncedAt, String(deps.now()))
  }

  function init(): void {
    if (initialized) return
    initialized = true
    sounds = readCachedOptions(storage.get(StorageKeys.notificationSoundOptionsCache))
    const cached = readCachedSettings(storage.get(StorageKeys.notificationSoundSettingsCache))
    const storedEnabled = storage.get(StorageKeys.notificationSoundEnabled)
    soundEnabled = storedEnabled !== null && storedEnabled !== '' ? storedEnabled !== '0' : cached.inAppSoundEnabled
    soundKey = normalizeKey(storage.get(StorageKeys.notificationSoundKey) || cached.soundKey)
    remote = { ...DEFAULT_REMOTE_SETTINGS, ...cached, soundKey, inAppSoundEnabled: soundEnabled }
  }

  function playOn(player: SoundPlayer): void {
    try {
      player.currentTime = 0
      const started = player.play()
      if (started && typeof started.catch === 'function') started.catch(() => {})
    } catch {
      // A browser may refuse to play without a user gesture: the sound is skipped.
    }
  }

  function playInApp(key: string): void {
    const url = soundUrlFor(key)
    try {
      if (inApp && inApp.src !== url && !inApp.src.endsWith(url)) {
        inApp.pause()
        inApp = null
      }
      if (inApp) inApp.pause()
      inApp ??= deps.createPlayer(url)
      playOn(inApp)
    } catch {
      // No player: no sound.
    }
  }

  function release(player: SoundPlayer): void {
    if (!notificationPlayers.delete(player)) return
    try {
      player.pause()
      player.currentTime = 0
    } catch {
      // Already gone.
    }
  }

  function stop(): void {
    for (const player of [inApp, ...notificationPlayers]) {
      if (!player) continue
      try {
        player.pause()
        player.currentTime = 0
      } catch {
        // Nothing to silence.
      }
    }
    notificationPlayers.clear()
  }

  async function syncToServer(): Promise<void> {
    init()
    if (!deps.chatLoggedIn() && !deps.hasStoredTokens()) return
    try {
      await deps.repository.updateSetting(fullSettings())
      noteSynced()
    } catch {
      // The local setting stays; the next change or login sends it again.
    }
  }

  async function syncSounds(): Promise<void> {
    init()
    try {
      const list = await deps.repository.listSounds()
      if (list.length > 0) {
        const merged = mergeSoundOptions(list)
        if (JSON.stringify(merged) !== JSON.stringify(sounds)) {
          sounds = merged
          storage.set(StorageKeys.notificationSoundOptionsCache, JSON.stringify(sounds))
        }
      }
      soundKey = normalizeKey(soundKey)
      remote.soundKey = soundKey
      noteSynced()
      persist()
    } catch {
      if (sounds.length === 0) sounds = FALLBACK_SOUND_OPTIONS.map((option) => ({ ...option }))
    }
  }

  return {
    init,
    get isEnabled(): boolean {
      init()
      return soundEnabled
    },
    get currentSoundKey(): string {
      init()
      return soundKey
    },
    get soundOptions(): SoundOption[] {
      init()
      return sounds.map((option) => ({ ...option }))
    },
    get currentSoundName(): string {
      init()
      return sounds.find((option) => option.soundKey === soundKey)?.name || '提示音 8'
    },
    get cacheSyncedAt(): number {
      const n = Number(storage.get(StorageKeys.notificationSoundCacheSyncedAt))
      return Number.isFinite(n) && n > 0 ? n : 0
    },
    get currentSettingsSnapshot(): SoundSettingsSnapshot {
      init()
      return { soundEnabled, soundKey, bannerEnabled: remote.inAppBannerEnabled !== false }
    },
    get isBannerEnabled(): boolean {
      init()
      return remote.inAppBannerEnabled !== false
    },
    /** After the chat login: the server's sound list and the account's setting replace the local ones. */
    async onLoginCompleted(): Promise<void> {
      init()
      if (!deps.chatLoggedIn()) return
      await syncSounds()
      const asked = localRevision
      try {
        const server = await deps.repository.getSetting()
        if (asked !== localRevision) return
        const next: NotificationSettings = { ...DEFAULT_REMOTE_SETTINGS, ...server }
        if (JSON.stringify(next) !== JSON.stringify(remote)) {
          remote = next
          writeSettingsCache()
        }
        soundEnabled = next.inAppSoundEnabled
        soundKey = normalizeKey(next.soundKey)
        remote.soundKey = soundKey
        noteSynced()
        persist()
      } catch {
        // A failed answer keeps the local settings.
      }
    },
    syncSounds,
    setSoundKey(key: string, options: { syncRemote?: boolean } = {}): void {
      init()
      const next = normalizeKey(key)
      if (next === soundKey) return
      localRevision += 1
      soundKey = next
      remote.soundKey = next
      persist()
      if (options.syncRemote !== false) void syncToServer()
    },
    setEnabled(enabled: boolean, options: { syncRemote?: boolean } = {}): void {
      init()
      soundEnabled = enabled === true
      localRevision += 1
      remote.inAppSoundEnabled = soundEnabled
      persist()
      if (!soundEnabled) stop()
      if (options.syncRemote !== false) void syncToServer()
    },
    setBannerEnabled(enabled: boolean): void {
      init()
      remote.inAppBannerEnabled = enabled === true
      localRevision += 1
      writeSettingsCache()
      void syncToServer()
    },
    playPreviewForKey(key: string): void {
      init()
      playInApp(normalizeKey(key))
    },
    /** The in-app sound: only while the page is visible. */
    play(): void {
      init()
      if (!soundEnabled || !deps.pageVisible()) return
      playInApp(soundKey)
    },
    /** The sound of a desktop notification: a new player, also while the page is hidden. */
    playForDesktopNotification(): void {
      init()
      if (!soundEnabled) return
      let player: SoundPlayer
      try {
        player = deps.createPlayer(soundUrlFor(soundKey))
      } catch {
        return
      }
      notificationPlayers.add(player)
      player.addEventListener('ended', () => release(player), { once: true })
      player.addEventListener('error', () => release(player), { once: true })
      playOn(player)
    },
    stop,
    /** The settings window's change: taken as given, no server call (the caller syncs). */
    applyExternalSettingsUpdate(update: Partial<SoundSettingsSnapshot>): void {
      init()
      if (typeof update?.soundEnabled === 'boolean') soundEnabled = update.soundEnabled
      localRevision += 1
      if (typeof update?.soundKey === 'string') soundKey = normalizeKey(update.soundKey)
      const banner = typeof update?.bannerEnabled === 'boolean' ? update.bannerEnabled : remote.inAppBannerEnabled
      remote = { ...DEFAULT_REMOTE_SETTINGS, ...remote, soundKey, inAppSoundEnabled: soundEnabled, inAppBannerEnabled: banner }
      persist()
      if (!soundEnabled) stop()
    },
    syncCurrentSettingsToServer: syncToServer,
    /** Tests and account switches: forget what was read. */
    resetForTests(): void {
      stop()
      inApp = null
      initialized = false
      soundEnabled = true
      soundKey = DEFAULT_SOUND_KEY
      remote = { ...DEFAULT_REMOTE_SETTINGS }
      sounds = FALLBACK_SOUND_OPTIONS.map((option) => ({ ...option }))
    },
  }
}

export type MessageNotificationSoundService = ReturnType<typeof createMessageNotificationSoundService>

export const messageNotificationSoundService: MessageNotificationSoundService = createMessageNotificationSoundService({
  createPlayer: (url) => new Audio(url) as unknown as SoundPlayer,
  pageVisible: () => typeof document === 'undefined' || document.visibilityState === 'visible',
  chatLoggedIn: () => imService.isLoggedIn,
  hasStoredTokens: () => Boolean((storage.get(StorageKeys.accessToken) ?? '').trim() || (storage.get(StorageKeys.refreshToken) ?? '').trim()),
  repository: notificationSettingsRepository,
  now: () => Date.now(),
})
