import { beforeEach, describe, expect, it } from 'vitest'
import { resetStorageForTests, storage, StorageKeys } from '@/core/storage'
import { useBrowserRuntimeForTests } from '@/core/shell/fake'
import { createMessageNotificationSoundService, mergeSoundOptions, type SoundPlayer, type SoundServiceDeps } from './messageNotificationSoundService'
import { decodeSwitch, readNotificationSettings, settingsBody, type NotificationSettings, type SoundOption } from './notificationSettingsRepository'

class FakePlayer implements SoundPlayer {
  currentTime = 0
  plays = 0
  paused = true
  listeners: Record<string, (() => void)[]> = {}
  constructor(public src: string) {}
  play() {
    this.plays += 1
    this.paused = false
  }
  pause() {
    this.paused = true
  }
  addEventListener(type: 'ended' | 'error', listener: () => void) {
    ;(this.listeners[type] ??= []).push(listener)
  }
}

function setup(options: { visible?: boolean; loggedIn?: boolean; tokens?: boolean; server?: Partial<NotificationSettings> | Error; sounds?: SoundOption[] } = {}) {
  const players: FakePlayer[] = []
  const puts: Record<string, string>[] = []
  const deps: SoundServiceDeps = {
    createPlayer: (url) => {
      const player = new FakePlayer(url)
      players.push(player)
      return player
    },
    pageVisible: () => options.visible ?? true,
    chatLoggedIn: () => options.loggedIn ?? true,
    hasStoredTokens: () => options.tokens ?? false,
    repository: {
      listSounds: async () => options.sounds ?? [],
      getSetting: async () => {
        if (options.server instanceof Error) throw options.server
        return readNotificationSettings(options.server ?? {})
      },
      updateSetting: async (settings) => void puts.push(settingsBody(settings)),
    },
    now: () => 42,
  }
  return { service: createMessageNotificationSoundService(deps), players, puts }
}

beforeEach(() => {
  useBrowserRuntimeForTests()
  resetStorageForTests()
  localStorage.clear()
})

describe('inverted switches on the wire', () => {
  it.each([
    ['1', false],
    [1, false],
    ['false', false],
    [false, false],
    [0, true],
    ['0', true],
    [true, true],
    ['true', true],
    [undefined, true],
    ['maybe', true],
  ])('%j reads as %s', (wire, on) => {
    expect(decodeSwitch(wire)).toBe(on)
  })

  it('a server setting with inAppSoundEnabled "1" switches the sound off after login', async () => {
    const { service } = setup({ server: { inAppSoundEnabled: '1', soundKey: 'sound_3' } as never })
    await service.onLoginCompleted()
    expect(service.isEnabled).toBe(false)
    expect(service.currentSoundKey).toBe('sound_3')
    expect(storage.get(StorageKeys.notificationSoundEnabled)).toBe('0')
  })

  it('a failed settings answer keeps the local settings', async () => {
    storage.set(StorageKeys.notificationSoundKey, 'sound_2')
    const { service } = setup({ server: new Error('down') })
    await service.onLoginCompleted()
    expect(service.currentSoundKey).toBe('sound_2')
    expect(service.isEnabled).toBe(true)
  })
})

describe('sound options', () => {
  it('a server list naming only sound_3 gives eight options, sound_3 with its server name', () => {
    const options = mergeSoundOptions([{ soundKey: 'sound_3', name: '清脆', callName: '', iosSoundFile: '', androidChannelId: '', iosCallSoundFile: '', androidCallChannelId: '', status: '0' }])
    expect(options.map((o) => o.name)).toEqual(['提示音 1', '提示音 2', '清脆', '提示音 4', '提示音 5', '提示音 6', '提示音 7', '提示音 8'])
  })

  it('a stored key outside the eight reads as sound_8', () => {
    storage.set(StorageKeys.notificationSoundKey, 'sound_99')
    expect(setup().service.currentSoundKey).toBe('sound_8')
  })
})

describe('playing', () => {
  it('play is silent on a hidden page; the notification sound plays there on a player of its own', () => {
    const { service, players } = setup({ visible: false })
    service.play()
    expect(players).toHaveLength(0)
    service.playForDesktopNotification()
    service.playForDesktopNotification()
    expect(players.map((p) => [p.src, p.plays])).toEqual([
      ['/audio/msg_sound_8.wav', 1],
      ['/audio/msg_sound_8.wav', 1],
    ])
    service.stop()
    expect(players.every((p) => p.paused)).toBe(true)
  })

  it('the in-app player is reused for the same sound and replaced for another', () => {
    const { service, players } = setup()
    service.play()
    service.play()
    service.playPreviewForKey('sound_2')
    expect(players.map((p) => [p.src, p.plays])).toEqual([
      ['/audio/msg_sound_8.wav', 2],
      ['/audio/msg_sound_2.mp3', 1],
    ])
  })

  it('switched off, nothing plays', () => {
    const { service, players } = setup()
    service.setEnabled(false, { syncRemote: false })
    service.play()
    service.playForDesktopNotification()
    expect(players).toHaveLength(0)
  })
})

describe('writing the setting', () => {
  it('switching the banner off sends inAppBannerEnabled "1" and keeps the sound', async () => {
    const { service, puts } = setup()
    service.setBannerEnabled(false)
    await Promise.resolve()
    await Promise.resolve()
    expect(puts).toEqual([{ soundKey: 'sound_8', callSoundKey: 'sound_8', systemPushEnabled: '0', inAppBannerEnabled: '1', inAppSoundEnabled: '0', inAppVibrateEnabled: '0' }])
    expect(service.isBannerEnabled).toBe(false)
  })

  it('without a chat session or tokens a new key is stored and not sent', async () => {
    const { service, puts } = setup({ loggedIn: false, tokens: false })
    service.setSoundKey('sound_5')
    await Promise.resolve()
    expect(puts).toHaveLength(0)
    expect(storage.get(StorageKeys.notificationSoundKey)).toBe('sound_5')
  })

  it('the settings window\'s update is applied as given', async () => {
    const { service, puts } = setup()
    service.applyExternalSettingsUpdate({ bannerEnabled: false })
    expect(service.currentSettingsSnapshot).toEqual({ soundEnabled: true, soundKey: 'sound_8', bannerEnabled: false })
    expect(puts).toHaveLength(0)
    await service.syncCurrentSettingsToServer()
    expect(puts[0].inAppBannerEnabled).toBe('1')
  })
})

describe('a change during the login sync', () => {
  it('is not undone by the server answer asked for before it', async () => {
    let answer: (value: NotificationSettings) => void = () => {}
    const pending = new Promise<NotificationSettings>((resolve) => (answer = resolve))
    // A repository whose setting answers only when told.
    const slow = createMessageNotificationSoundService({
      createPlayer: () => new FakePlayer(''),
      pageVisible: () => true,
      chatLoggedIn: () => true,
      hasStoredTokens: () => true,
      repository: { listSounds: async () => [], getSetting: () => pending, updateSetting: async () => {} },
      now: () => 1,
    })
    const login = slow.onLoginCompleted()
    await Promise.resolve()
    await Promise.resolve()
    slow.applyExternalSettingsUpdate({ bannerEnabled: false })
    answer(readNotificationSettings({ inAppBannerEnabled: '0' }))
    await login
    expect(slow.isBannerEnabled).toBe(false)
  })
})
