import { afterEach, beforeEach, describe, expect, it } from 'vitest'
import { installFakeBridge, uninstallFakeBridge, useBrowserRuntimeForTests } from './shell/fake'
import { resetStorageForTests, storage, StorageKeys } from './storage'
import {
  applyCurrentWindowProfile,
  applyHomeWindowProfile,
  computeHomeWindowSize,
  detectWindowKindFromLocation,
  getAppInstanceProfile,
  openDesktopPopup,
  readStoredHomeWindowSize,
  resetAppInstanceProfileForTests,
  resolveWindowSize,
  rootViewForKind,
} from './windowKinds'

beforeEach(() => resetAppInstanceProfileForTests())
afterEach(() => uninstallFakeBridge())

describe('window kinds', () => {
  it.each([
    ['', 'login-main', 'login', { width: 320, height: 530 }],
    ['?forgotPopup=1', 'forgot-popup', 'forgot-password', { width: 380, height: 620 }],
    ['?settingsPopup=1&forgotPopup=1', 'forgot-popup', 'forgot-password', { width: 380, height: 620 }],
    ['?settingsPopup=1', 'settings-popup', 'settings-popup', { width: 840, height: 840 }],
    ['?aboutPopup=1', 'about-popup', 'about-popup', { width: 840, height: 840 }],
    ['?profileEditPopup=1', 'profile-edit-popup', 'profile-edit-popup', { width: 860, height: 720 }],
    ['?avatarPickerPopup=1', 'avatar-picker-popup', 'avatar-picker-popup', { width: 760, height: 600 }],
    ['?notifyPopup=1', 'notify-popup', 'notify-popup', null],
    ['?settingsPopup=true', 'login-main', 'login', { width: 320, height: 530 }],
  ] as const)('%s is %s', (search, kind, view, size) => {
    expect(detectWindowKindFromLocation(search)).toBe(kind)
    expect(rootViewForKind(kind)).toBe(view)
    expect(resolveWindowSize(kind)).toEqual(size)
  })
})

describe('home window size', () => {
  it.each([
    [{ width: 1280, height: 800, scaleFactor: 1 }, { width: 1177, height: 736 }],
    [{ width: 3000, height: 2000, scaleFactor: 2 }, { width: 1440, height: 900 }],
    [{ width: 800, height: 600, scaleFactor: 1 }, { width: 980, height: 680 }],
    [{ width: 1280, height: 800, scaleFactor: 0 }, { width: 1440, height: 900 }],
    [null, { width: 1440, height: 900 }],
  ])('work area %j gives %j', (area, size) => {
    expect(computeHomeWindowSize(area)).toEqual(size)
  })

  it.each([
    ['{"width":900,"height":700}', null],
    ['{"width":1200.4,"height":800.6}', { width: 1200, height: 801 }],
    ['{"width":"x","height":800}', null],
    ['not json', null],
  ])('stored %s reads as %j', (raw, size) => {
    expect(readStoredHomeWindowSize(raw)).toEqual(size)
  })
})

describe('window profiles', () => {
  // A busy page or host answers each window command late: the profile's steps all go out before the
  // first answer, so the window reaches its size after one round trip, not one per step.
  it.each([
    ['the home at its remembered size', () => applyHomeWindowProfile(), ['set_decorations', 'set_resizable', 'set_min_size', 'set_size', 'center'], { width: 1200, height: 800 }],
    ['the sign-in window', () => applyCurrentWindowProfile('login-main'), ['set_resizable', 'set_min_size', 'set_size', 'set_decorations', 'set_title_bar_style'], { width: 320, height: 530 }],
    ['a popup', () => applyCurrentWindowProfile('settings-popup'), ['set_resizable', 'set_min_size', 'set_size', 'set_decorations', 'set_title_bar_style', 'center'], { width: 840, height: 840 }],
  ] as const)('%s sends every step in order before the first answer', async (_name, apply, order, size) => {
    resetStorageForTests()
    storage.set(StorageKeys.uiMainWindowSizePrefix, JSON.stringify({ width: 1200, height: 800 }))
    const bridge = installFakeBridge()
    const answers: Array<() => void> = []
    for (const step of order) bridge.handle(`plugin:window|${step}`, () => new Promise<void>((done) => answers.push(done)))
    const applied = apply()
    await new Promise((done) => setTimeout(done, 0))
    expect(bridge.calls.map((c) => c.cmd.replace('plugin:window|', ''))).toEqual(order)
    expect(bridge.callsOf('plugin:window|set_size')[0].args).toMatchObject({ value: size })
    let settled = false
    void applied.then(() => (settled = true))
    answers.slice(0, -1).forEach((answer) => answer())
    await new Promise((done) => setTimeout(done, 0))
    expect(settled).toBe(false)
    answers.at(-1)?.()
    await applied
  })
})

describe('app instance', () => {
  it.each([
    [{ id: 'instance-2', isDefault: false }, { id: 'instance-2', isDefault: false }],
    [{ id: '' }, { id: 'default', isDefault: true }],
  ])('the host answer %j reads as %j, asked once', async (answer, profile) => {
    const bridge = installFakeBridge()
    bridge.handle('get_app_instance_profile', () => answer)
    expect(await getAppInstanceProfile()).toEqual(profile)
    await getAppInstanceProfile()
    expect(bridge.callsOf('get_app_instance_profile')).toHaveLength(1)
  })

  it('a failed command counts as another instance; a browser is the default one', async () => {
    installFakeBridge().fail('get_app_instance_profile', 'boom')
    expect(await getAppInstanceProfile()).toEqual({ id: 'unknown', isDefault: false })
    resetAppInstanceProfileForTests()
    useBrowserRuntimeForTests()
    expect(await getAppInstanceProfile()).toEqual({ id: 'web', isDefault: true })
  })
})

describe('popup windows', () => {
  it('opening the settings popup twice makes one window, resized and brought forward', async () => {
    const bridge = installFakeBridge()
    const windows = ['main']
    bridge.handle('plugin:window|get_all_windows', () => [...windows])
    bridge.handle('plugin:webview|create_webview_window', (args) => void windows.push(String(args?.label)))
    bridge.handle('bring_window_to_front', () => true)
    await openDesktopPopup('settings')
    await openDesktopPopup('settings')
    const created = bridge.callsOf('plugin:webview|create_webview_window')
    expect(created).toHaveLength(1)
    expect(created[0].args).toMatchObject({ label: 'modal-settings', options: { url: '/?settingsPopup=1', width: 840, height: 840, minWidth: 840, minHeight: 600, resizable: true } })
    expect(bridge.callsOf('plugin:window|set_size').at(-1)?.args).toEqual({ label: 'modal-settings', value: { width: 840, height: 840 } })
    expect(bridge.callsOf('bring_window_to_front')).toHaveLength(2)
  })
})
