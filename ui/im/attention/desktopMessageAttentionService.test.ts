import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { createFakeBridge, type FakeBridge } from '@/core/shell/fake'
import { windowApi } from '@/core/shell'
import type { RuntimePlatform } from '@/core/platform'
import {
  createDesktopMessageAttentionService,
  notificationText,
  POPUP_LABEL,
  stateFromSummary,
  type AttentionDeps,
} from './desktopMessageAttentionService'
import { mergeAttentionItems, placePopup, popupHeightFor, readDesktopAttentionPopupState, readPopupState, writeDesktopAttentionPopupState, type AttentionItem } from './attentionItems'

function item(conversationId: string, unread = 1, timestamp = 1000, extra: Partial<AttentionItem> = {}): AttentionItem {
  return { conversationId, title: `T${conversationId}`, body: 'hi', avatar: '', unread, timestamp, kind: 'message', targetType: 'conversation', targetValue: conversationId, ...extra }
}

function setup(platform: RuntimePlatform, options: { banner?: boolean; inShell?: boolean } = {}) {
  const bridge: FakeBridge = createFakeBridge()
  const sound = { plays: 0, playForDesktopNotification: () => void (sound.plays += 1), isBannerEnabled: options.banner ?? true }
  const written: unknown[] = []
  const deps: AttentionDeps = {
    platform: () => platform,
    shell: () => options.inShell ?? platform !== 'web',
    invoke: (cmd, args) => bridge.invoke(cmd, args) as never,
    emitTo: async (target, event, payload) => void (await bridge.invoke('plugin:event|emit_to', { target, event, payload })),
    windowApi: (label?: string) => {
      const api = windowApi(label ?? 'main')
      const call = (command: string, extra: Record<string, unknown> = {}) => bridge.invoke(`plugin:window|${command}`, { label: label ?? 'main', ...extra })
      return { ...api, show: () => call('show'), hide: () => call('hide'), unminimize: () => call('unminimize'), setAlwaysOnTop: (value: boolean) => call('set_always_on_top', { value }), setSize: (value: unknown) => call('set_size', { value }), isFocused: () => call('is_focused') } as never
    },
    createWindow: async (label, opts) => void (await bridge.invoke('plugin:webview|create_webview_window', { label, options: opts })),
    windowLabels: async () => ['main'],
    sound,
    writeState: (state) => written.push(state),
    now: () => 5000,
  }
  const service = createDesktopMessageAttentionService(deps)
  return { bridge, sound, service, written }
}

afterEach(() => {
  vi.useRealTimers()
  vi.unstubAllGlobals()
  localStorage.clear()
})

describe('the notification state of a settings summary', () => {
  it.each([
    [{ available: false, authorization_status: 'authorized' }, 'unsupported'],
    [{ available: true, authorization_status: 'authorized', alert_setting: 'enabled', alert_style: 'banner' }, 'enabled'],
    [{ available: true, authorization_status: 'provisional', alert_setting: 'enabled', alert_style: 'none' }, 'disabled'],
    [{ available: true, authorization_status: 'ephemeral', alert_setting: 'disabled', notification_center_setting: 'enabled' }, 'enabled'],
    [{ available: true, authorization_status: 'denied' }, 'disabled'],
    [{ available: true, authorization_status: 'not_determined' }, 'not_determined'],
    [{ available: true, authorization_status: 'weird' }, 'unsupported'],
    [{}, 'unsupported'],
  ])('reads %j as %s', (summary, expected) => {
    expect(stateFromSummary(summary)).toBe(expected)
  })
})

describe('notification texts', () => {
  it.each([
    [[item('a', 1), item('b', 5), item('c', 0)], 'Orvane', '你有 7 条新消息'],
    [[item('a', 1, 0, { title: '', body: '好[e:012]的' })], 'Orvane', '好[表情]的'],
    [[item('a', 1, 0, { title: '小明', body: '' })], '小明', '你收到一条新提醒'],
  ])('%# gives %s / %s', (items, title, body) => {
    expect(notificationText(items)).toEqual({ title, body })
  })
})

describe('notify on the desktop (the macOS branch)', () => {
  const summaryOf = (authorization_status: string) => ({ available: true, authorization_status, alert_setting: 'enabled', alert_style: 'banner' })

  it.each([
    ['in front: nothing at all', { foreground: true, banner: true, available: true, status: 'authorized' }, 0, [] as string[]],
    ['banner off: the sound only', { foreground: false, banner: false, available: true, status: 'authorized' }, 1, []],
    ['authorised: the native notification without its own sound', { foreground: false, banner: true, available: true, status: 'authorized' }, 1, ['show_macos_notification']],
    ['not available: the fallback without a permission request', { foreground: false, banner: true, available: false, status: 'authorized' }, 1, ['show_macos_dev_notification']],
    ['denied: the fallback', { foreground: false, banner: true, available: true, status: 'denied' }, 1, ['show_macos_dev_notification']],
  ])('%s', async (_name, c, plays, shown) => {
    const { bridge, sound, service } = setup('macos', { banner: c.banner })
    bridge.handle('can_use_macos_user_notifications', () => c.available)
    bridge.handle('plugin:window|is_focused', () => c.foreground)
    bridge.handle('get_macos_notification_settings_summary', () => summaryOf(c.status))
    bridge.handle('request_macos_notification_permission', () => false)
    bridge.handle('show_macos_notification', () => true)
    Object.defineProperty(document, 'visibilityState', { value: 'visible', configurable: true })
    await service.initMainWindowTracking()
    await service.notify([item('C2C2', 1, 1, { title: '演示用户二', body: '今晚开黑吗？' })])
    expect(sound.plays).toBe(plays)
    const notices = bridge.calls.filter((call) => call.cmd.startsWith('show_macos'))
    expect(notices.map((call) => call.cmd)).toEqual(shown)
    for (const call of notices) expect(call.args).toEqual({ title: '演示用户二', body: '今晚开黑吗？', playSound: false })
    if (!c.available) expect(bridge.callsOf('request_macos_notification_permission')).toHaveLength(0)
    if (c.status === 'denied') expect(bridge.callsOf('request_macos_notification_permission')).toHaveLength(1)
  })

  it('a refused native notification falls back', async () => {
    const { bridge, service } = setup('macos')
    bridge.handle('can_use_macos_user_notifications', () => true)
    bridge.handle('plugin:window|is_focused', () => false)
    bridge.handle('get_macos_notification_settings_summary', () => summaryOf('authorized'))
    bridge.fail('show_macos_notification', 'dbus gone')
    await service.initMainWindowTracking()
    await service.notify([item('a', 2), item('b', 1)])
    expect(bridge.callsOf('show_macos_dev_notification')[0].args).toEqual({ title: 'Orvane', body: '你有 3 条新消息', playSound: false })
  })

  it.each([
    [3.7, 3],
    [-2, 0],
    [Number.NaN, 0],
  ])('badge and tray get %s as %s', async (given, sent) => {
    const { bridge, service } = setup('macos')
    await service.syncDockBadge(given)
    await service.syncTopBarUnread(given)
    expect(bridge.callsOf('set_macos_dock_badge')[0].args).toEqual({ count: sent })
    expect(bridge.callsOf('set_main_tray_unread_count')[0].args).toEqual({ count: sent })
  })
})

describe('notify in a browser', () => {
  function stubNotification(permission: string) {
    const created: { title: string; options: NotificationOptions }[] = []
    class FakeNotification {
      static permission = permission
      onclick: (() => void) | null = null
      constructor(title: string, options: NotificationOptions) {
        created.push({ title, options })
      }
      close() {}
    }
    vi.stubGlobal('Notification', FakeNotification)
    return created
  }

  it.each([
    ['one conversation', [item('C2C2', 1, 1, { title: '演示用户二', body: '今晚开黑吗？' })], { title: '演示用户二', tag: 'brenvo-C2C2', icon: '/icons/128x128.png' }],
    ['several', [item('a', 1, 1, { avatar: 'https://x/a.png' }), item('b', 2)], { title: 'Orvane', tag: 'brenvo-summary', icon: 'https://x/a.png' }],
  ])('%s', async (_name, items, expected) => {
    const created = stubNotification('granted')
    const { service } = setup('web')
    service.setForeground(false)
    await service.notify(items)
    expect(created).toHaveLength(1)
    expect(created[0].title).toBe(expected.title)
    expect(created[0].options).toMatchObject({ tag: expected.tag, icon: expected.icon })
  })

  it('shows nothing without permission and reports the browser permission', async () => {
    const created = stubNotification('denied')
    const { service, sound } = setup('web')
    service.setForeground(false)
    await service.notify([item('a')])
    expect(created).toHaveLength(0)
    expect(sound.plays).toBe(1)
    expect(await service.getNotificationPermissionStatus()).toEqual({ platform: 'web', state: 'disabled', enabled: false, supported: true, canRequest: false, canOpenSettings: false })
  })
})

describe('the Windows popup attention', () => {
  function windowsService() {
    const env = setup('windows')
    env.bridge.handle('plugin:window|primary_monitor', () => ({ workArea: { position: { x: 0, y: 0 }, size: { width: 1920, height: 1040 } }, scaleFactor: 1 }))
    env.service.setForeground(false)
    return env
  }

  it('keeps the newest four and the higher unread of a conversation notified twice', async () => {
    const { service } = windowsService()
    for (let i = 1; i <= 5; i += 1) await service.notify([item(`c${i}`, 1, i * 10)])
    expect(service.popupItems.map((i) => i.conversationId)).toEqual(['c5', 'c4', 'c3', 'c2'])
    await service.notify([item('c3', 2, 60)])
    await service.notify([item('c3', 1, 70)])
    expect(service.popupItems[0]).toMatchObject({ conversationId: 'c3', unread: 2, timestamp: 70 })
  })

  it('notifies on Windows with banners off, and blinks every 500 ms until the last item is read', async () => {
    vi.useFakeTimers()
    const env = setup('windows', { banner: false })
    env.service.setForeground(false)
    await env.service.notify([item('a', 3)])
    expect(env.sound.plays).toBe(1)
    vi.advanceTimersByTime(1000)
    expect(env.bridge.callsOf('set_main_tray_icon_visible').map((c) => c.args?.visible)).toEqual([false, true])
    env.service.reconcileWindowsAttention({ conversationUnreadById: {}, platformNoticeUnread: 0 })
    expect(env.service.popupItems).toEqual([])
    const visible = env.bridge.callsOf('set_main_tray_icon_visible')
    expect(visible[visible.length - 1].args).toEqual({ visible: true })
    vi.advanceTimersByTime(2000)
    expect(env.bridge.callsOf('set_main_tray_icon_visible')).toHaveLength(visible.length)
  })

  it('reveals a new popup only after its page reports ready, and places it once per tray position', async () => {
    const env = windowsService()
    await env.service.notify([item('a', 2)])
    await env.service.handleTrayHover({ phase: 'enter', rect: { x: 1800, y: 1050, width: 24, height: 24 } })
    expect(env.bridge.callsOf('plugin:webview|create_webview_window')[0].args).toMatchObject({ label: POPUP_LABEL, options: { url: '/?notifyPopup=1', visible: false, focus: false, height: 144 } })
    expect(env.bridge.callsOf('plugin:window|show')).toHaveLength(0)
    await env.service.handlePopupReady()
    expect(env.bridge.callsOf('plugin:window|show')).toHaveLength(1)
    const placed = env.bridge.callsOf('plugin:window|set_position').length
    await env.service.handleTrayHover({ phase: 'move', rect: { x: 1800, y: 1050, width: 24, height: 24 } })
    expect(env.bridge.callsOf('plugin:window|set_position')).toHaveLength(placed)
  })

  it('hides 260 ms after the pointer leaves both the tray and the popup', async () => {
    vi.useFakeTimers()
    const env = windowsService()
    await env.service.notify([item('a')])
    await env.service.handleTrayHover({ phase: 'enter', rect: { x: 1800, y: 1050, width: 24, height: 24 } })
    env.service.setPopupHovered(true)
    await env.service.handleTrayHover({ phase: 'leave' })
    vi.advanceTimersByTime(300)
    expect(env.bridge.callsOf('plugin:window|hide')).toHaveLength(0)
    env.service.setPopupHovered(false)
    vi.advanceTimersByTime(259)
    expect(env.bridge.callsOf('plugin:window|hide')).toHaveLength(0)
    vi.advanceTimersByTime(1)
    expect(env.bridge.callsOf('plugin:window|hide')).toHaveLength(1)
  })

  it('stores the state for the popup and sends it as an event', async () => {
    const env = windowsService()
    await env.service.notify([item('a', 150)])
    expect(env.written.at(-1)).toMatchObject({ totalCount: 150, items: [{ conversationId: 'a' }] })
    env.service.dismissMessageAttention('a')
    expect(env.written.at(-1)).toEqual({ items: [], totalCount: 0, updatedAt: 0 })
    expect(env.bridge.callsOf('plugin:event|emit_to').at(-1)?.args).toMatchObject({ target: POPUP_LABEL, event: 'bv:notify-popup-state' })
  })
})

describe('popup geometry', () => {
  it.each([
    [0, 144],
    [1, 144],
    [2, 204],
    [4, 324],
    [6, 324],
  ])('%s rows are %s high', (rows, height) => {
    expect(popupHeightFor(rows)).toBe(height)
  })

  const area = { x: 0, y: 0, width: 1920, height: 1040 }
  it.each([
    ['no anchor: bottom-right, 12 from the edges', null, 1, { x: 1608, y: 884 }],
    ['taskbar at the bottom: centred on the icon, 8 above', { x: 1800, y: 1050, width: 20, height: 20 }, 1, { x: 1612, y: 888 }],
    ['taskbar at the top', { x: 900, y: -30, width: 20, height: 20 }, 1, { x: 760, y: 8 }],
    ['taskbar on the left', { x: -40, y: 500, width: 20, height: 20 }, 1, { x: 8, y: 438 }],
    ['taskbar on the right', { x: 1930, y: 500, width: 20, height: 20 }, 1, { x: 1612, y: 438 }],
    ['icon inside the work area: above it', { x: 900, y: 600, width: 20, height: 20 }, 1, { x: 760, y: 448 }],
    ['scale 2 doubles the sizes', null, 2, { x: 1296, y: 728 }],
  ])('%s', (_name, anchor, scaleFactor, expected) => {
    expect(placePopup({ workArea: area, scaleFactor, anchor, height: 144 })).toEqual(expected)
  })
})

describe('popup state', () => {
  it('reads stored text, dropping items without a conversation and normalising the rest', () => {
    writeDesktopAttentionPopupState({ items: [item('a', 3)], totalCount: 3, updatedAt: 9 })
    expect(readDesktopAttentionPopupState()).toMatchObject({ totalCount: 3, items: [{ conversationId: 'a', unread: 3 }] })
    expect(readPopupState('{broken')).toEqual({ items: [], totalCount: 0, updatedAt: 0 })
    expect(readPopupState({ items: [{ title: 'x' }, { conversationId: ' b ', unread: -1, targetType: 'odd', timestamp: -5 }] })).toEqual({
      items: [{ conversationId: 'b', title: '', body: '', avatar: '', unread: 1, timestamp: 0, kind: 'message', targetType: 'conversation', targetValue: 'b' }],
      totalCount: 1,
      updatedAt: 0,
    })
  })

  it('merges by conversation, newest first', () => {
    expect(mergeAttentionItems([item('a', 4, 10)], [item('a', 2, 30), item('b', 1, 20)]).map((i) => [i.conversationId, i.unread])).toEqual([
      ['a', 4],
      ['b', 1],
    ])
  })
})

beforeEach(() => {
  localStorage.clear()
})
