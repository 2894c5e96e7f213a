// Every window loads the same page; a query flag tells which kind of window it is. This module knows the
// kinds, their sizes and titles, sizes the current window for its kind, and opens the popup windows that
// the main window owns. Every window call tolerates failure.
import { detectRuntimePlatform } from './platform'
import { buildAppHomeTitle, buildAppPageTitle } from './runtimeConfig'
import { currentWindowLabel, invoke, isShellRuntime, windowApi, type LogicalSize } from './shell'
import { storage, StorageKeys } from './storage'

export type WindowKind =
  | 'forgot-popup'
  | 'settings-popup'
  | 'about-popup'
  | 'profile-edit-popup'
  | 'avatar-picker-popup'
  | 'notify-popup'
  | 'login-main'

export type RootView =
  | 'login'
  | 'forgot-password'
  | 'home'
  | 'settings-popup'
  | 'about-popup'
  | 'profile-edit-popup'
  | 'avatar-picker-popup'
  | 'notify-popup'

interface KindSpec {
  flag: string | null
  view: RootView
  size: LogicalSize | null
  minSize: LogicalSize | null
  resizable: boolean
  title: string
}

const KINDS: Record<WindowKind, KindSpec> = {
  'forgot-popup': { flag: 'forgotPopup', view: 'forgot-password', size: { width: 380, height: 620 }, minSize: { width: 380, height: 620 }, resizable: false, title: '忘记密码' },
  'settings-popup': { flag: 'settingsPopup', view: 'settings-popup', size: { width: 840, height: 840 }, minSize: { width: 840, height: 600 }, resizable: true, title: '设置' },
  'about-popup': { flag: 'aboutPopup', view: 'about-popup', size: { width: 840, height: 840 }, minSize: { width: 840, height: 600 }, resizable: true, title: '关于我们' },
  'profile-edit-popup': { flag: 'profileEditPopup', view: 'profile-edit-popup', size: { width: 860, height: 720 }, minSize: { width: 820, height: 700 }, resizable: false, title: '编辑资料' },
  'avatar-picker-popup': { flag: 'avatarPickerPopup', view: 'avatar-picker-popup', size: { width: 760, height: 600 }, minSize: { width: 760, height: 600 }, resizable: false, title: '修改头像' },
  'notify-popup': { flag: 'notifyPopup', view: 'notify-popup', size: null, minSize: null, resizable: false, title: '消息提醒' },
  'login-main': { flag: null, view: 'login', size: { width: 320, height: 530 }, minSize: { width: 320, height: 530 }, resizable: false, title: '登录' },
}

const KIND_ORDER: WindowKind[] = ['forgot-popup', 'settings-popup', 'about-popup', 'profile-edit-popup', 'avatar-picker-popup', 'notify-popup']

export const LOGIN_WINDOW_SIZE: LogicalSize = Object.freeze({ width: 320, height: 530 })
export const HOME_WINDOW_MIN_WIDTH = 980
export const HOME_WINDOW_MIN_HEIGHT = 680
export const HOME_WINDOW_DEFAULT_WIDTH = 1440
export const HOME_WINDOW_DEFAULT_HEIGHT = 900
const WORK_AREA_SHARE = 0.92

export function detectWindowKindFromLocation(search: string = typeof location !== 'undefined' ? location.search : ''): WindowKind {
  const params = new URLSearchParams(search)
  for (const kind of KIND_ORDER) if (params.get(KINDS[kind].flag as string) === '1') return kind
  return 'login-main'
}

export function resolveWindowSize(kind: WindowKind): LogicalSize | null {
  const size = KINDS[kind].size
  return size ? { ...size } : null
}

export function rootViewForKind(kind: WindowKind): RootView {
  return KINDS[kind].view
}

export function isPopupKind(kind: WindowKind): boolean {
  return kind !== 'login-main'
}

/** The document title of a kind (the main window: "登录" before sign-in, the home title after). */
export function pageTitleFor(kind: WindowKind, view: RootView): string {
  if (kind === 'login-main' && view === 'home') return buildAppHomeTitle()
  if (kind === 'login-main' && view === 'forgot-password') return buildAppPageTitle('忘记密码')
  return buildAppPageTitle(KINDS[kind].title)
}

async function quietly(step: () => Promise<unknown>): Promise<void> {
  try {
    await step()
  } catch {
    // Window decoration and sizing are cosmetic: a refused step leaves the window as it is.
  }
}

/**
 * Sends the steps of a window profile at once, in their order, and waits for all of them. The host runs
 * window commands in the order they arrive, so the result is the same as one after the other; but the
 * window reaches its size after one round trip instead of one per step, which on a busy machine is the
 * difference between a window at its right size when the view shows and one that grows seconds later.
 */
async function inOrder(steps: Array<() => Promise<unknown>>): Promise<void> {
  await Promise.all(steps.map((step) => quietly(step)))
}

function decorationSteps(label: string): Array<() => Promise<unknown>> {
  if (detectRuntimePlatform() === 'windows') {
    return [
      () => invoke('plugin:window|set_decorations', { label, value: false }),
      () => invoke('plugin:window|set_shadow', { label, value: true }),
      () => invoke('apply_windows_rounded_corners', { label }),
    ]
  }
  return [
    () => invoke('plugin:window|set_decorations', { label, value: true }),
    () => invoke('plugin:window|set_title_bar_style', { label, value: 'overlay' }),
  ]
}

/** Sizes and decorates the current window for its kind; nothing outside the shell or for the notice popup. */
export async function applyCurrentWindowProfile(kind: WindowKind = detectWindowKindFromLocation()): Promise<void> {
  if (!isShellRuntime() || kind === 'notify-popup') return
  const spec = KINDS[kind]
  if (!spec.size) return
  const win = windowApi()
  const size = spec.size
  const steps = [() => win.setResizable(spec.resizable), () => win.setMinSize(spec.minSize ?? size), () => win.setSize(size), ...decorationSteps(win.label)]
  if (kind !== 'login-main') {
    await inOrder([...steps, () => win.center()])
    return
  }
  await inOrder(steps)
  // The main window is centred only when it is not already at the sign-in size.
  try {
    const inner = await win.innerSize()
    if (Math.abs(inner.width - LOGIN_WINDOW_SIZE.width) > 2 || Math.abs(inner.height - LOGIN_WINDOW_SIZE.height) > 2) await win.center()
  } catch {
    // Unknown size: leave the position alone.
  }
}

export interface WorkArea {
  width: number
  height: number
  scaleFactor: number
}

function clamp(value: number, min: number, max: number): number {
  return Math.min(max, Math.max(min, value))
}

/** The home window's size for a monitor's work area (logical pixels), or the default without a monitor. */
export function computeHomeWindowSize(area: WorkArea | null): LogicalSize {
  if (!area || !(area.scaleFactor > 0) || !(area.width > 0) || !(area.height > 0)) {
    return { width: HOME_WINDOW_DEFAULT_WIDTH, height: HOME_WINDOW_DEFAULT_HEIGHT }
  }
  return {
    width: clamp(Math.floor(area.width * WORK_AREA_SHARE), HOME_WINDOW_MIN_WIDTH, HOME_WINDOW_DEFAULT_WIDTH),
    height: clamp(Math.floor(area.height * WORK_AREA_SHARE), HOME_WINDOW_MIN_HEIGHT, HOME_WINDOW_DEFAULT_HEIGHT),
  }
}

/** The size the user left the home window at, when it is usable. */
export function readStoredHomeWindowSize(raw: string | null): LogicalSize | null {
  if (!raw) return null
  try {
    const parsed = JSON.parse(raw) as { width?: unknown; height?: unknown }
    const width = Number(parsed?.width)
    const height = Number(parsed?.height)
    if (!Number.isFinite(width) || !Number.isFinite(height)) return null
    if (width < HOME_WINDOW_MIN_WIDTH || height < HOME_WINDOW_MIN_HEIGHT) return null
    return { width: Math.round(width), height: Math.round(height) }
  } catch {
    return null
  }
}

function currentWorkArea(): WorkArea | null {
  if (typeof window === 'undefined' || typeof screen === 'undefined') return null
  const width = screen.availWidth || screen.width
  const height = screen.availHeight || screen.height
  if (!width || !height) return null
  return { width, height, scaleFactor: window.devicePixelRatio || 0 }
}

/** The main window as the home window: decorated, resizable, at the remembered or computed size. */
export async function applyHomeWindowProfile(): Promise<void> {
  if (!isShellRuntime()) return
  const win = windowApi()
  const stored = readStoredHomeWindowSize(storage.get(StorageKeys.uiMainWindowSizePrefix))
  const size = stored ?? computeHomeWindowSize(currentWorkArea())
  await inOrder([
    ...(detectRuntimePlatform() !== 'windows' ? [() => invoke('plugin:window|set_decorations', { label: win.label, value: true })] : []),
    () => win.setResizable(true),
    () => win.setMinSize({ width: HOME_WINDOW_MIN_WIDTH, height: HOME_WINDOW_MIN_HEIGHT }),
    () => win.setSize(size),
    () => win.center(),
  ])
}

// ---- App instance ----

export interface AppInstanceProfile {
  id: string
  isDefault: boolean
}

let instanceProfile: Promise<AppInstanceProfile> | null = null

export function getAppInstanceProfile(): Promise<AppInstanceProfile> {
  if (!instanceProfile) {
    instanceProfile = (async () => {
      if (!isShellRuntime()) return { id: 'web', isDefault: true }
      try {
        const raw = await invoke<{ id?: unknown; isDefault?: unknown } | null>('get_app_instance_profile')
        const id = typeof raw?.id === 'string' && raw.id.trim() ? raw.id.trim() : 'default'
        return { id, isDefault: raw?.isDefault !== false }
      } catch {
        return { id: 'unknown', isDefault: false }
      }
    })()
  }
  return instanceProfile
}

export async function isDefaultAppInstance(): Promise<boolean> {
  return (await getAppInstanceProfile()).isDefault
}

export function resetAppInstanceProfileForTests(): void {
  instanceProfile = null
}

// ---- Popup windows of the main window ----

export type DesktopPopupKind = 'settings' | 'about' | 'profileEdit' | 'avatarPicker'

export const DESKTOP_POPUP_LABELS: Readonly<Record<DesktopPopupKind, string>> = Object.freeze({
  settings: 'modal-settings',
  about: 'modal-about',
  profileEdit: 'modal-profile-edit',
  avatarPicker: 'modal-avatar-picker',
})

interface PopupSpec {
  url: string
  width: number
  height: number
  minWidth: number
  minHeight: number
  resizable: boolean
  opaque: boolean
}

const POPUP_SPECS: Record<DesktopPopupKind, PopupSpec> = {
  settings: { url: '/?settingsPopup=1', width: 840, height: 840, minWidth: 840, minHeight: 600, resizable: true, opaque: false },
  about: { url: '/?aboutPopup=1', width: 840, height: 840, minWidth: 840, minHeight: 600, resizable: true, opaque: false },
  profileEdit: { url: '/?profileEditPopup=1', width: 860, height: 720, minWidth: 760, minHeight: 640, resizable: false, opaque: true },
  avatarPicker: { url: '/?avatarPickerPopup=1', width: 760, height: 600, minWidth: 760, minHeight: 600, resizable: false, opaque: true },
}

function popupBackground(): string {
  try {
    const style = getComputedStyle(document.documentElement)
    return style.getPropertyValue('--theme-surface-bg').trim() || style.getPropertyValue('--theme-body-bg-color').trim() || '#FFFFFF'
  } catch {
    return '#FFFFFF'
  }
}

const sleep = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms))

/** Brings a window in front of others: the host's own command first, else the manual sequence. */
export async function bringWindowToFront(label: string): Promise<void> {
  try {
    if ((await invoke<boolean>('bring_window_to_front', { label })) === true) return
  } catch {
    // Fall back to the sequence below.
  }
  const win = windowApi(label)
  await quietly(() => win.unminimize())
  await quietly(() => win.show())
  await quietly(() => win.setAlwaysOnTop(true))
  await sleep(34)
  await quietly(() => win.setFocus())
  await quietly(() => invoke('plugin:window|request_user_attention', { label, value: 1 }))
  await sleep(140)
  await quietly(() => win.setAlwaysOnTop(false))
}

async function windowExists(label: string): Promise<boolean> {
  try {
    return (await invoke<string[]>('plugin:window|get_all_windows')).includes(label)
  } catch {
    return false
  }
}

export async function openDesktopPopup(kind: DesktopPopupKind): Promise<void> {
  if (!isShellRuntime()) return
  const label = DESKTOP_POPUP_LABELS[kind]
  const spec = POPUP_SPECS[kind]
  const windows = detectRuntimePlatform() === 'windows'
  const win = windowApi(label)
  if (await windowExists(label)) {
    await quietly(() => win.setResizable(spec.resizable))
    await quietly(() => win.setSize({ width: spec.width, height: spec.height }))
    await quietly(() => win.setMinSize({ width: spec.minWidth, height: spec.minHeight }))
    await quietly(() => invoke('plugin:window|set_decorations', { label, value: !windows }))
    await bringWindowToFront(label)
    return
  }
  const options: Record<string, unknown> = {
    url: spec.url,
    title: '',
    width: spec.width,
    height: spec.height,
    minWidth: spec.minWidth,
    minHeight: spec.minHeight,
    resizable: spec.resizable,
    minimizable: spec.resizable,
    maximizable: spec.resizable,
    closable: true,
    center: true,
    visible: true,
    focus: true,
    decorations: !windows,
  }
  if (!windows) Object.assign(options, { titleBarStyle: 'Overlay', hiddenTitle: true })
  if (spec.opaque) Object.assign(options, { transparent: false, backgroundColor: popupBackground() })
  try {
    await invoke('plugin:webview|create_webview_window', { label, options })
  } catch {
    return
  }
  await quietly(() => win.setMinSize({ width: spec.minWidth, height: spec.minHeight }))
  await bringWindowToFront(label)
}

/** Closes the window this page runs in; nothing outside the shell. */
export async function closeCurrentDesktopPopup(): Promise<void> {
  if (!isShellRuntime()) return
  await quietly(() => windowApi(currentWindowLabel()).close())
}
