import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { installFakeBridge, uninstallFakeBridge, useBrowserRuntimeForTests } from '@/core/shell/fake'
import { resetStorageForTests, storage, StorageKeys } from '@/core/storage'
import { audioDeviceCatalog, readCatalog } from './audioDeviceCatalog'
import { cacheSizeText, lastClearedText } from './cacheSize'
import { messageGroupingSettings, parseStoredGroups } from './messageGroupingSettings'
import { requestMediaPermission } from './mediaPermissionService'
import { normalizeTranslationLanguage, translationLanguageSetting } from './translationLanguageSetting'
import { applyRemoteAuthorizationUpdate, normalizeAuthorizationHost, webAuthorizationStore } from './webAuthorizationStore'

beforeEach(() => {
  useBrowserRuntimeForTests()
  resetStorageForTests()
  localStorage.clear()
})

afterEach(() => {
  uninstallFakeBridge()
  vi.restoreAllMocks()
})

describe('the message group list', () => {
  it.each([
    ['specialCare then pinned', '["specialCare","pinned"]', ['all', 'care', 'pinned']],
    ['only all', '["all"]', ['all']],
    ['an empty array', '[]', ['all']],
    ['broken JSON', '[pinned', ['all', 'pinned', 'group', 'care']],
    ['not an array', '{"a":1}', ['all', 'pinned', 'group', 'care']],
    ['absent', null, ['all', 'pinned', 'group', 'care']],
    ['unknown names, memory names and repeats', '["group","nope","care","group","specialCare",3]', ['all', 'group', 'care']],
  ])('reads %s', (_name, raw, expected) => {
    expect(parseStoredGroups(raw)).toEqual(expected)
  })

  it('stores care as specialCare under the user, and announces', () => {
    storage.set(StorageKeys.activeUserId, ' 42 ')
    const seen = vi.fn()
    window.addEventListener('bv:message-grouping-updated', seen)
    messageGroupingSettings.reload()
    messageGroupingSettings.setVisible('pinned', false)
    expect(storage.get('message_filter_order_v1_42')).toBe('["all","group","specialCare"]')
    messageGroupingSettings.move('care', -1)
    expect(messageGroupingSettings.groups.value).toEqual(['all', 'care', 'group'])
    expect(seen).toHaveBeenCalledTimes(2)
    window.removeEventListener('bv:message-grouping-updated', seen)
  })

  it('never moves or hides "all", and a move to nowhere does nothing', () => {
    storage.set(StorageKeys.activeUserId, '42')
    messageGroupingSettings.reload()
    messageGroupingSettings.setVisible('all', false)
    messageGroupingSettings.move('all', 1)
    messageGroupingSettings.move('pinned', -1)
    messageGroupingSettings.move('care', 1)
    expect(messageGroupingSettings.groups.value).toEqual(['all', 'pinned', 'group', 'care'])
    expect(storage.get('message_filter_order_v1_42')).toBeNull()
  })

  it('without an active user uses the default list, stores nothing and still announces', () => {
    const seen = vi.fn()
    window.addEventListener('bv:message-grouping-updated', seen)
    messageGroupingSettings.reload()
    messageGroupingSettings.setVisible('group', false)
    expect(messageGroupingSettings.groups.value).toEqual(['all', 'pinned', 'care'])
    expect(localStorage.length).toBe(0)
    expect(seen).toHaveBeenCalledTimes(1)
    window.removeEventListener('bv:message-grouping-updated', seen)
  })

  it('follows another window through the shell event and stops when released', () => {
    const bridge = installFakeBridge()
    const release = messageGroupingSettings.listen()
    bridge.emitEvent('bv:message-grouping-updated', ['all', 'care', 'pinned', 'care'])
    expect(messageGroupingSettings.groups.value).toEqual(['all', 'care', 'pinned'])
    release()
    bridge.emitEvent('bv:message-grouping-updated', ['group'])
    expect(messageGroupingSettings.groups.value).toEqual(['all', 'care', 'pinned'])
  })
})

describe('the translation language', () => {
  it.each([
    [' EN ', 'en'],
    ['pt', 'pt'],
    ['pt-BR', 'auto'],
    ['xx', 'auto'],
    [undefined, 'auto'],
  ])('normalises %j to %s', (raw, expected) => {
    expect(normalizeTranslationLanguage(raw)).toBe(expected)
  })

  it.each([
    ['pt-BR', 'pt'],
    ['sv', 'zh'],
    ['', 'zh'],
    ['JA-jp', 'ja'],
  ])('resolves "auto" with the browser language %j to %s', (language, expected) => {
    expect(translationLanguageSetting.resolve('auto', language)).toBe(expected)
  })

  it('stores the normalised code and resolves a chosen one unchanged', () => {
    expect(translationLanguageSetting.set(' DE ')).toBe('de')
    expect(storage.get(StorageKeys.messageTranslationLanguage)).toBe('de')
    expect(translationLanguageSetting.resolve('de', 'zh-CN')).toBe('de')
  })
})

describe('web authorisations', () => {
  beforeEach(() => storage.set(StorageKeys.activeUserId, '7'))

  it.each([
    ['WWW.Example.com:8080', 'example.com'],
    [' example.COM ', 'example.com'],
    ['www.a.b', 'a.b'],
    ['', ''],
  ])('normalises %j to %j', (raw, expected) => {
    expect(normalizeAuthorizationHost(raw)).toBe(expected)
  })

  it('reads a stored record under another spelling of its host as one record', () => {
    storage.set('web_authorizations_7', JSON.stringify({ 'WWW.Example.com:8080': { host: 'WWW.Example.com:8080', rules: { camera: 'allow', album: 'maybe', speaker: 'allow' }, updatedAtMs: 5 } }))
    expect(webAuthorizationStore.list('web')).toEqual([{ host: 'example.com', rules: { camera: 'allow' }, updatedAtMs: 5 }])
    expect(webAuthorizationStore.get('example.com', 'web')?.rules).toEqual({ camera: 'allow' })
  })

  it.each(['[]', 'null', '"text"', '{broken'])('reads the stored text %s as empty', (raw) => {
    storage.set('mini_authorizations_7', raw)
    expect(webAuthorizationStore.list('miniProgram')).toEqual([])
  })

  it('orders the frame permissions camera, microphone, geolocation', () => {
    webAuthorizationStore.setDecision({ host: 'm.test', type: 'location', decision: 'allow', scope: 'miniProgram' })
    webAuthorizationStore.setDecision({ host: 'm.test', type: 'microphone', decision: 'deny', scope: 'miniProgram' })
    webAuthorizationStore.setDecision({ host: 'M.test', type: 'camera', decision: 'allow', scope: 'miniProgram' })
    expect(webAuthorizationStore.iframeAllow('m.test', 'miniProgram')).toBe('camera; geolocation')
    webAuthorizationStore.setDecision({ host: 'm.test', type: 'microphone', decision: 'allow', scope: 'miniProgram' })
    expect(webAuthorizationStore.iframeAllowFor('www.m.test:443', 'miniProgram')).toBe('camera; microphone; geolocation')
    expect(webAuthorizationStore.iframeAllow('m.test', 'web')).toBe('')
  })

  it('removes a record with its last rule and raises the revision on each write', () => {
    const before = webAuthorizationStore.revision.value
    webAuthorizationStore.setDecision({ host: 'a.test', type: 'camera', decision: 'allow', scope: 'web' })
    expect(webAuthorizationStore.clearDecision({ host: 'a.test', type: 'camera', scope: 'web' })).toBe(true)
    expect(webAuthorizationStore.list('web')).toEqual([])
    expect(webAuthorizationStore.revision.value).toBe(before + 2)
  })

  it('stores nothing without an active user', () => {
    storage.remove(StorageKeys.activeUserId)
    expect(webAuthorizationStore.setDecision({ host: 'a.test', type: 'camera', decision: 'allow', scope: 'web' })).toBe(false)
    webAuthorizationStore.recordMiniProgram({ host: 'a.test', title: 'A', icon: '', description: '' })
    expect(localStorage.length).toBe(0)
    expect(webAuthorizationStore.list('web')).toEqual([])
  })

  it('copies another window’s write of its own keys only', () => {
    const before = webAuthorizationStore.revision.value
    applyRemoteAuthorizationUpdate({ key: 'mini_program_records_7', value: '{"x.test":{"host":"x.test","title":"X","updatedAtMs":1}}' })
    applyRemoteAuthorizationUpdate({ key: 'access_token', value: 'stolen' })
    expect(storage.get('access_token')).toBeNull()
    expect(webAuthorizationStore.listMiniPrograms().map((item) => item.title)).toEqual(['X'])
    expect(webAuthorizationStore.revision.value).toBe(before + 1)
  })
})

describe('the microphone catalogue', () => {
  it.each([
    ['the "default" device wherever it stands', [{ deviceId: 'b', label: 'B' }, { deviceId: 'default', label: 'D' }], 'default'],
    ['else the first', [{ deviceId: ' b ', label: '' }, { deviceId: 'c', label: 'C' }], 'b'],
    ['none', [], ''],
  ])('takes %s as default', (_name, microphones, expected) => {
    expect(audioDeviceCatalog.save({ microphones, refreshedAt: 1 }).defaultMicrophoneId).toBe(expected)
  })

  it('normalises devices and reads broken or foreign catalogues as empty', () => {
    const saved = audioDeviceCatalog.save({ microphones: [{ deviceId: ' a ', label: ' ' }, { deviceId: 'a' }, { deviceId: '' }, 'junk'], refreshedAt: -5 })
    expect(saved).toEqual({ microphones: [{ deviceId: 'a', label: '未命名设备' }], defaultMicrophoneId: 'a', refreshedAt: 0 })
    expect(audioDeviceCatalog.load()).toEqual(saved)
    for (const raw of ['{', '[]', '"x"']) expect(readCatalog(raw)).toEqual({ microphones: [], defaultMicrophoneId: '', refreshedAt: 0 })
    expect(readCatalog('{"microphones":[{"deviceId":"a"}],"defaultMicrophoneId":"gone"}').defaultMicrophoneId).toBe('')
  })

  it('resolves the preference against the catalogue', () => {
    const catalog = audioDeviceCatalog.save({ microphones: [{ deviceId: 'default', label: 'D' }, { deviceId: 'usb', label: 'USB' }] })
    expect(audioDeviceCatalog.effective('usb', catalog)).toBe('usb')
    expect(audioDeviceCatalog.effective('gone', catalog)).toBe('default')
    audioDeviceCatalog.setPreferred({ microphoneId: ' usb ' })
    expect(audioDeviceCatalog.preferred()).toEqual({ microphoneId: 'usb' })
    audioDeviceCatalog.setPreferred({ microphoneId: '' })
    expect(storage.get(StorageKeys.audioMessageRecordingPreferredMicrophoneId)).toBeNull()
  })
})

describe('the media permission request', () => {
  it('answers a denied microphone at once, with no prompt and no capture', async () => {
    const bridge = installFakeBridge()
    bridge.handle('get_macos_media_permission_status', () => 'disabled')
    const getUserMedia = vi.fn()
    Object.defineProperty(navigator, 'mediaDevices', { value: { getUserMedia }, configurable: true })
    const answer = await requestMediaPermission('microphone')
    expect(answer).toEqual({ granted: false, message: '需要麦克风权限，请在系统设置 > 隐私与安全性中开启后重试' })
    expect(bridge.callsOf('request_macos_media_permission')).toHaveLength(0)
    expect(getUserMedia).not.toHaveBeenCalled()
  })

  it('tries a capture itself when the host leaves the question open, and stops the tracks', async () => {
    const bridge = installFakeBridge()
    bridge.handle('get_macos_media_permission_status', () => 'not_determined')
    bridge.handle('request_macos_media_permission', () => false)
    const stop = vi.fn()
    Object.defineProperty(navigator, 'mediaDevices', { value: { getUserMedia: vi.fn().mockResolvedValue({ getTracks: () => [{ stop }] }) }, configurable: true })
    expect(await requestMediaPermission('microphone')).toEqual({ granted: true, message: '' })
    expect(stop).toHaveBeenCalled()
  })

  it.each([
    ['NotAllowedError', '浏览器已阻止摄像头权限，请在地址栏左侧的网站设置中重新开启'],
    ['NotFoundError', '未检测到可用摄像头设备'],
    ['AbortError', '摄像头调用失败，请稍后重试'],
  ])('reads a browser capture failure %s', async (name, message) => {
    const error = Object.assign(new Error('x'), { name })
    Object.defineProperty(navigator, 'mediaDevices', { value: { getUserMedia: vi.fn().mockRejectedValue(error) }, configurable: true })
    expect(await requestMediaPermission('camera')).toEqual({ granted: false, message })
  })
})

describe('the cache size text', () => {
  it.each([
    [0, '0 B'],
    [-5, '0 B'],
    [Number.NaN, '0 B'],
    ['12', '0 B'],
    [1023, '1023 B'],
    [1024, '1.0 KB'],
    [1536, '1.5 KB'],
    [10 * 1024, '10 KB'],
    [1024 * 1024 - 1, '1024 KB'],
    [1024 * 1024, '1.0 MB'],
    [25.4 * 1024 * 1024, '25 MB'],
    [1024 ** 3, '1.0 GB'],
    [15.26 * 1024 ** 3, '15.3 GB'],
  ])('shows %j bytes as %s', (bytes, expected) => {
    expect(cacheSizeText(bytes)).toBe(expected)
  })

  it('shows the last clearing in local time, or that none happened', () => {
    expect(lastClearedText(new Date(2026, 2, 7, 9, 5).toISOString())).toBe('2026-03-07 09:05')
    expect(lastClearedText(null)).toBe('尚未清理')
    expect(lastClearedText('yesterday')).toBe('尚未清理')
  })
})
