// Message attention while the main window is not in front: the message sound, a notification (the
// desktop plays the macOS branch: the host's native notification with its fallback; a browser shows a
// site notification), the unread count on the launcher badge and the tray, and the notification
// permission questions of the settings page. On Windows it shows a small popup window beside the tray
// icon and blinks the icon; that branch is built the same way and is reached only with a Windows shell.
import { detectRuntimePlatform, type RuntimePlatform } from '@/core/platform'
import { createWindow, emitTo, getAllWindowLabels, invoke, isShellRuntime, windowApi, type WindowOptions } from '@/core/shell'
import { defaultEmojiPlainText } from '../defaultEmoji'
import {
  emptyPopupState,
  mergeAttentionItems,
  placePopup,
  popupHeightFor,
  POPUP_MAX_ROWS,
  POPUP_WIDTH,
  reconcileAttentionItems,
  totalOf,
  validRect,
  writeDesktopAttentionPopupState,
  type AttentionItem,
  type AttentionPopupState,
  type Rect,
} from './attentionItems'
import { messageNotificationSoundService } from './messageNotificationSoundService'

export type { AttentionItem, AttentionPopupState } from './attentionItems'
export { normalizeAttentionTarget } from './attentionItems'

export type NotificationPermissionState = 'enabled' | 'disabled' | 'not_determined' | 'unsupported'

export interface NotificationPermissionStatus {
  platform: 'macos' | 'windows' | 'web'
  supported: boolean
  enabled: boolean
  state: NotificationPermissionState
  canRequest: boolean
  canOpenSettings: boolean
}

export const POPUP_LABEL = 'message-attention-popup'
export const POPUP_URL = '/?notifyPopup=1'
export const POPUP_STATE_EVENT = 'bv:notify-popup-state'
export const BLINK_INTERVAL_MS = 500
export const POPUP_HIDE_DELAY_MS = 260
export const WEB_NOTIFICATION_ICON = '/icons/128x128.png'
const APP_TITLE = 'Orvane'

const AUTHORISED = new Set(['authorized', 'provisional', 'ephemeral'])

type Summary = Record<string, unknown>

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

function status(platform: NotificationPermissionStatus['platform'], state: NotificationPermissionState, supported: boolean, canOpenSettings: boolean): NotificationPermissionStatus {
  return { platform, state, supported, enabled: state === 'enabled', canRequest: state === 'not_determined', canOpenSettings }
}

/** Title and body of a native notification for the items (the sound has been played already). */
export function notificationText(items: readonly AttentionItem[]): { title: string; body: string } {
  if (items.length === 1) {
    const item = items[0]
    const body = defaultEmojiPlainText(item.body).trim()
    return { title: item.title.trim() || APP_TITLE, body: body || '你收到一条新提醒' }
  }
  const total = totalOf(items)
  return { title: APP_TITLE, body: total <= 1 ? '你收到一条新消息' : `你有 ${total} 条新消息` }
}

interface MonitorInfo {
  workArea: Rect
  scaleFactor: number
}

function readMonitor(raw: unknown): MonitorInfo | null {
  if (!raw || typeof raw !== 'object') return null
  const m = raw as Record<string, unknown>
  const pick = (value: unknown) => (value && typeof value === 'object' ? (value as Record<string, unknown>) : null)
  const work = pick(m.workArea) ?? m
  const position = pick(work.position) ?? {}
  const size = pick(work.size) ?? {}
  const rect = validRect({ x: position.x ?? 0, y: position.y ?? 0, width: size.width, height: size.height })
  if (!rect) return null
  const scale = Number(m.scaleFactor)
  return { workArea: rect, scaleFactor: Number.isFinite(scale) && scale > 0 ? scale : 1 }
}

export interface AttentionDeps {
  platform(): RuntimePlatform
  shell(): boolean
  invoke<T = unknown>(cmd: string, args?: Record<string, unknown>): Promise<T>
  emitTo(target: string, event: string, payload?: unknown): Promise<void>
  windowApi: typeof windowApi
  createWindow(label: string, options: WindowOptions & Record<string, unknown>): Promise<void>
  windowLabels(): Promise<string[]>
  sound: { playForDesktopNotification(): void; readonly isBannerEnabled: boolean }
  writeState(state: AttentionPopupState): void
  now(): number
}

const defaultDeps: AttentionDeps = {
  platform: detectRuntimePlatform,
  shell: isShellRuntime,
  invoke,
  emitTo,
  windowApi,
  createWindow: (label, options) => createWindow(label, options),
  windowLabels: getAllWindowLabels,
  sound: messageNotificationSoundService,
  writeState: writeDesktopAttentionPopupState,
  now: () => Date.now(),
}

function domForeground(): boolean {
  if (typeof document === 'undefined') return true
  const hasFocus = typeof document.hasFocus === 'function' ? document.hasFocus() : true
  return document.visibilityState === 'visible' && hasFocus
}

async function quietly<T>(step: () => Promise<T>): Promise<T | undefined> {
  try {
    return await step()
  } catch {
    return undefined
  }
}

export function createDesktopMessageAttentionService(deps: AttentionDeps = defaultDeps) {
  // Read at each use: the shell's bridge is present from the start in the app, and in tests only once
  // the fake is installed.
  const platformNow = (): RuntimePlatform => deps.platform()
  const mac = () => platformNow() === 'macos' && deps.shell()
  const windows = () => platformNow() === 'windows' && deps.shell()

  let initialized = false
  let macNotificationsAvailable = true
  let isForeground = domForeground()
  let items: AttentionItem[] = []
  let blinkTimer: ReturnType<typeof setInterval> | null = null
  let trayIconVisible = true
  let hideTimer: ReturnType<typeof setTimeout> | null = null
  let trayHovered = false
  let popupHovered = false
  let trayAnchor: Rect | null = null
  let trayPreviewShown = false
  let previewAt: { x: number; y: number } | null = null
  let popupTask: Promise<boolean> | null = null
  let popupExists = false
  let popupPageReady = false
  let pendingReveal = false
  let checking: Promise<boolean> | null = null
  const releases: (() => void)[] = []

  // ---- State sent to the popup ----

  function popupState(): AttentionPopupState {
    return items.length === 0 ? emptyPopupState() : { items: items.map((item) => ({ ...item })), totalCount: totalOf(items), updatedAt: deps.now() }
  }

  function storeState(): void {
    deps.writeState(popupState())
  }

  async function sendState(): Promise<void> {
    await quietly(() => deps.emitTo(POPUP_LABEL, POPUP_STATE_EVENT, popupState()))
  }

  // ---- Blinking ----

  function setTrayVisible(visible: boolean): void {
    trayIconVisible = visible
    void quietly(() => deps.invoke('set_main_tray_icon_visible', { visible }))
  }

  function startBlink(): void {
    if (blinkTimer !== null) return
    trayIconVisible = true
    void quietly(() => deps.invoke('plugin:window|request_user_attention', { label: 'main', value: 2 }))
    blinkTimer = setInterval(() => setTrayVisible(!trayIconVisible), BLINK_INTERVAL_MS)
  }

  function stopBlink(): void {
    if (blinkTimer !== null) {
      clearInterval(blinkTimer)
      blinkTimer = null
      void quietly(() => deps.invoke('plugin:window|request_user_attention', { label: 'main', value: null }))
    }
    setTrayVisible(true)
  }

  function updateBlink(): void {
    if (!isForeground && items.length > 0) startBlink()
    else stopBlink()
  }

  // ---- The popup window ----

  function cancelHide(): void {
    if (hideTimer !== null) clearTimeout(hideTimer)
    hideTimer = null
  }

  function hidePopup(): void {
    trayPreviewShown = false
    previewAt = null
    pendingReveal = false
    if (popupExists) void quietly(() => deps.windowApi(POPUP_LABEL).hide())
  }

  function startHide(): void {
    cancelHide()
    hideTimer = setTimeout(() => {
      hideTimer = null
      if (!trayHovered && !popupHovered && !isForeground) hidePopup()
    }, POPUP_HIDE_DELAY_MS)
  }

  function ensurePopup(): Promise<boolean> {
    popupTask ??= (async () => {
      try {
        const labels = (await quietly(() => deps.windowLabels())) ?? []
        if (labels.includes(POPUP_LABEL)) {
          popupExists = true
          popupPageReady = true
          return true
        }
        const rowsHeight = popupHeightFor(items.length)
        await deps.createWindow(POPUP_LABEL, {
          url: POPUP_URL,
          title: '提醒',
          width: POPUP_WIDTH,
          height: rowsHeight,
          minWidth: POPUP_WIDTH,
          minHeight: popupHeightFor(1),
          maxWidth: POPUP_WIDTH,
          maxHeight: popupHeightFor(POPUP_MAX_ROWS),
          resizable: false,
          minimizable: false,
          maximizable: false,
          closable: true,
          decorations: false,
          skipTaskbar: true,
          visible: false,
          focus: false,
          alwaysOnTop: true,
          shadow: true,
          backgroundColor: '#FFFFFF',
        })
        popupExists = true
        popupPageReady = false
        return true
      } catch {
        return false
      } finally {
        popupTask = null
      }
    })()
    return popupTask
  }

  async function monitorFor(anchor: Rect | null): Promise<MonitorInfo | null> {
    if (anchor) {
      const at = await quietly(() => deps.invoke('plugin:window|monitor_from_point', { x: anchor.x + anchor.width / 2, y: anchor.y + anchor.height / 2 }))
      const found = readMonitor(at)
      if (found) return found
    }
    return readMonitor(await quietly(() => deps.invoke('plugin:window|primary_monitor'))) ?? readMonitor(await quietly(() => deps.invoke('plugin:window|current_monitor', { label: 'main' })))
  }

  async function placeAtTray(): Promise<void> {
    const win = deps.windowApi(POPUP_LABEL)
    const height = popupHeightFor(items.length)
    await quietly(() => win.setSize({ width: POPUP_WIDTH, height }))
    const monitor = await monitorFor(trayAnchor)
    if (!monitor) return
    const position = placePopup({ workArea: monitor.workArea, scaleFactor: monitor.scaleFactor, anchor: trayAnchor, height })
    previewAt = trayAnchor ? { x: trayAnchor.x, y: trayAnchor.y } : null
    await quietly(() => deps.invoke('plugin:window|set_position', { label: POPUP_LABEL, value: { type: 'Physical', ...position } }))
  }

  async function reveal(): Promise<void> {
    if (!popupPageReady) {
      pendingReveal = true
      return
    }
    pendingReveal = false
    const win = deps.windowApi(POPUP_LABEL)
    await quietly(() => win.show())
    await quietly(() => win.unminimize())
    await quietly(() => win.setAlwaysOnTop(true))
  }

  async function openPreview(): Promise<void> {
    if (!(await ensurePopup())) return
    trayPreviewShown = true
    await placeAtTray()
    await sendState()
    await reveal()
  }

  async function showWindowsAttention(next: readonly AttentionItem[]): Promise<void> {
    items = mergeAttentionItems(items, next)
    storeState()
    updateBlink()
    if (!trayPreviewShown) return
    if (!(await ensurePopup())) return
    await placeAtTray()
    await sendState()
  }

  function afterItemsChanged(): void {
    storeState()
    void sendState()
    if (items.length === 0) hidePopup()
    updateBlink()
  }

  // ---- Foreground ----

  function setForeground(value: boolean): void {
    const wasForeground = isForeground
    isForeground = value
    if (value) {
      trayHovered = false
      popupHovered = false
      cancelHide()
      hidePopup()
      stopBlink()
      return
    }
    if (wasForeground && windows() && items.length > 0) void showWindowsAttention([])
  }

  // ---- Notifications ----

  async function permissionCheck(): Promise<boolean> {
    if (!mac()) return false
    checking ??= (async () => {
      try {
        if (!macNotificationsAvailable) return true
        const before = await summary()
        if (AUTHORISED.has(String(before.authorization_status ?? ''))) return true
        const granted = (await deps.invoke<boolean>('request_macos_notification_permission')) === true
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

  async function summary(): Promise<Summary> {
    const raw = await deps.invoke<unknown>('get_macos_notification_settings_summary')
    return raw && typeof raw === 'object' ? (raw as Summary) : {}
  }

  async function fallbackNotification(title: string, body: string): Promise<void> {
    await quietly(() => deps.invoke('show_macos_dev_notification', { title, body, playSound: false }))
  }

  async function macNotification(list: readonly AttentionItem[]): Promise<void> {
    const { title, body } = notificationText(list)
    if (!macNotificationsAvailable || !(await permissionCheck())) {
      await fallbackNotification(title, body)
      return
    }
    const shown = await quietly(() => deps.invoke<boolean>('show_macos_notification', { title, body, playSound: false }))
    if (shown !== true) await fallbackNotification(title, body)
  }

  function webNotification(list: readonly AttentionItem[]): void {
    try {
      if (typeof Notification === 'undefined' || Notification.permission !== 'granted') return
      const { title, body } = notificationText(list)
      const tag = list.length === 1 ? `brenvo-${list[0].conversationId}` : 'brenvo-summary'
      const notice = new Notification(title, { body, icon: list[0]?.avatar || WEB_NOTIFICATION_ICON, tag })
      notice.onclick = () => {
        try {
          window.focus()
        } catch {
          // The browser decides whether a page may take focus.
        }
        notice.close()
      }
    } catch {
      // A browser that refuses notifications shows none.
    }
  }

  function onDomFocusChange(): void {
    setForeground(domForeground())
  }

  return {
    get canUseSystemAttention(): boolean {
      return !isForeground
    },
    get isForeground(): boolean {
      return isForeground
    },
    /** The items the Windows popup holds (tests and the popup's reconcile). */
    get popupItems(): AttentionItem[] {
      return items.map((item) => ({ ...item }))
    },
    async initMainWindowTracking(): Promise<void> {
      if (initialized) return
      initialized = true
      if (typeof window !== 'undefined') {
        for (const name of ['focus', 'blur']) {
          window.addEventListener(name, onDomFocusChange)
          releases.push(() => window.removeEventListener(name, onDomFocusChange))
        }
        document.addEventListener('visibilitychange', onDomFocusChange)
        releases.push(() => document.removeEventListener('visibilitychange', onDomFocusChange))
      }
      const platform = platformNow()
      if (!deps.shell() || platform === 'web') {
        isForeground = domForeground()
        return
      }
      try {
        if (platform === 'macos') macNotificationsAvailable = (await deps.invoke<boolean>('can_use_macos_user_notifications')) !== false
        // The web view reports the window's focus through the page's focus and blur events.
        const focused = await deps.windowApi().isFocused()
        isForeground = focused === true && (typeof document === 'undefined' || document.visibilityState === 'visible')
      } catch {
        isForeground = domForeground()
      }
    },
    refreshForegroundFromDom(): void {
      setForeground(domForeground())
    },
    markMainWindowHidden(): void {
      setForeground(false)
    },
    /** Tests and the frame: a focus change seen elsewhere. */
    setForeground,
    async notify(list: readonly AttentionItem[]): Promise<void> {
      if (!list || list.length === 0 || isForeground) return
      deps.sound.playForDesktopNotification()
      const banners = deps.sound.isBannerEnabled
      if (windows()) {
        await showWindowsAttention(list)
        return
      }
      if (!banners) return
      if (mac()) await macNotification(list)
      else if (!deps.shell()) webNotification(list)
    },
    async syncDockBadge(count: number): Promise<void> {
      if (!mac()) return
      await quietly(() => deps.invoke('set_macos_dock_badge', { count: Math.max(0, Math.floor(Number(count)) || 0) }))
    },
    async syncTopBarUnread(count: number): Promise<void> {
      if (!deps.shell()) return
      await quietly(() => deps.invoke('set_main_tray_unread_count', { count: Math.max(0, Math.floor(Number(count)) || 0) }))
    },
    dismissMessageAttention(conversationId?: string): void {
      if (!windows()) return
      items = conversationId ? items.filter((item) => item.conversationId !== conversationId) : []
      afterItemsChanged()
    },
    reconcileWindowsAttention(counts: { conversationUnreadById: Record<string, number>; platformNoticeUnread: number }): void {
      if (!windows()) return
      const next = reconcileAttentionItems(items, counts)
      const changed = JSON.stringify(next) !== JSON.stringify(items)
      items = next
      storeState()
      if (changed) void sendState()
      if (items.length === 0) hidePopup()
      updateBlink()
    },
    async handleTrayHover(payload: unknown): Promise<void> {
      if (!windows()) return
      const phase = payload && typeof payload === 'object' ? (payload as Record<string, unknown>).phase : undefined
      if (phase === 'leave') {
        trayHovered = false
        startHide()
        return
      }
      trayHovered = true
      cancelHide()
      const rect = validRect(payload && typeof payload === 'object' ? ((payload as Record<string, unknown>).rect ?? payload) : null)
      if (rect) {
        trayAnchor = rect
        if (trayPreviewShown && previewAt && previewAt.x === rect.x && previewAt.y === rect.y) return
      } else if (trayPreviewShown) {
        return
      }
      if (items.length > 0 && !isForeground) await openPreview()
    },
    async handlePopupReady(): Promise<void> {
      if (!windows()) return
      popupExists = true
      popupPageReady = true
      await sendState()
      if (pendingReveal && items.length > 0 && !isForeground) await reveal()
    },
    setPopupHovered(hovered: boolean): void {
      if (!windows()) return
      popupHovered = hovered === true
      if (popupHovered) cancelHide()
      else startHide()
    },
    clearWindowsAttention(): void {
      if (!windows()) return
      items = []
      storeState()
      void sendState()
      hidePopup()
      stopBlink()
    },
    dispose(): void {
      for (const release of releases.splice(0)) release()
      initialized = false
      cancelHide()
      hidePopup()
      if (windows()) stopBlink()
    },
    requestNotificationPermissionWhenReady: permissionCheck,
    async getNotificationPermissionStatus(): Promise<NotificationPermissionStatus> {
      if (mac()) {
        try {
          const s = await summary()
          return status('macos', stateFromSummary(s), s.available === true, s.available === true)
        } catch {
          return status('macos', 'unsupported', false, false)
        }
      }
      if (!deps.shell()) {
        if (typeof Notification === 'undefined') return status('web', 'unsupported', false, false)
        const permission = Notification.permission
        return status('web', permission === 'granted' ? 'enabled' : permission === 'denied' ? 'disabled' : 'not_determined', true, false)
      }
      return status(platformNow() === 'windows' ? 'windows' : 'macos', 'unsupported', false, false)
    },
    async requestNotificationPermissionFromUserGesture(): Promise<NotificationPermissionStatus> {
      if (mac()) {
        await permissionCheck()
      } else if (!deps.shell() && typeof Notification !== 'undefined') {
        try {
          await Notification.requestPermission()
        } catch {
          // The status below tells what the browser decided.
        }
      }
      return this.getNotificationPermissionStatus()
    },
    async openNotificationSettings(): Promise<boolean> {
      if (!mac()) return false
      return (await quietly(() => deps.invoke<boolean>('open_macos_notification_settings'))) === true
    },
  }
}

export type DesktopMessageAttentionService = ReturnType<typeof createDesktopMessageAttentionService>

export const desktopMessageAttentionService: DesktopMessageAttentionService = createDesktopMessageAttentionService()
