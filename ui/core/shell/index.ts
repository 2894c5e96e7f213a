// The one module that touches the host's bridge object. Everything else imports from here.
//
// The host injects `window.__ORVANE__` at document start into pages of its own app scheme only.
// Its presence is what makes this a shell runtime; a browser run (even on localhost) has none.

export type Unlisten = () => void
export type EventHandler<T = unknown> = (payload: T, source: string) => void

export interface ChannelHandle {
  __channel__: number
}

/** The object the host injects. */
export interface OrvaneBridge {
  /** Label of the window this page runs in ("main", "modal-settings", ...). */
  readonly label: string
  /** Sends `JSON.stringify({cmd, args})` to the host; resolves with the answer or rejects with its error text. */
  invoke(cmd: string, args?: Record<string, unknown>): Promise<unknown>
  /** Registers a page-side handler for an event the host or another window sends to this window. */
  listen(event: string, handler: EventHandler): Unlisten
  /** Creates a channel whose messages the host streams back (used by the updater). */
  channel(onMessage: (message: unknown) => void): ChannelHandle
}

declare global {
  interface Window {
    __ORVANE__?: OrvaneBridge
  }
}

let override: OrvaneBridge | null | undefined

/** Tests put a fake bridge in place (or null for the browser runtime). */
export function setBridgeForTests(bridge: OrvaneBridge | null | undefined): void {
  override = bridge
}

export function bridge(): OrvaneBridge | null {
  if (override !== undefined) return override
  return (typeof window !== 'undefined' && window.__ORVANE__) || null
}

export function isShellRuntime(): boolean {
  return bridge() !== null
}

export function currentWindowLabel(): string {
  return bridge()?.label ?? 'main'
}

/** Plain JSON copy, so that reactive proxies never reach the bridge. */
function plain(args?: Record<string, unknown>): Record<string, unknown> | undefined {
  if (args === undefined) return undefined
  return JSON.parse(JSON.stringify(args, (_k, v) => (v === undefined ? null : v))) as Record<string, unknown>
}

export async function invoke<T = unknown>(cmd: string, args?: Record<string, unknown>): Promise<T> {
  const b = bridge()
  if (!b) throw new Error('desktop shell unavailable')
  return (await b.invoke(cmd, plain(args))) as T
}

export function channel<T = unknown>(onMessage: (message: T) => void): ChannelHandle {
  const b = bridge()
  if (!b) throw new Error('desktop shell unavailable')
  return b.channel(onMessage as (m: unknown) => void)
}

// ---- Events between the host and windows ----

export function listen<T = unknown>(event: string, handler: EventHandler<T>): Unlisten {
  const b = bridge()
  if (!b) return () => {}
  return b.listen(event, handler as EventHandler)
}

/** Sends an event to every window (this one included). */
export async function emit(event: string, payload?: unknown): Promise<void> {
  await invoke('plugin:event|emit', { event, payload: payload ?? null })
}

/** Sends an event to the window with `target` label. */
export async function emitTo(target: string, event: string, payload?: unknown): Promise<void> {
  await invoke('plugin:event|emit_to', { target, event, payload: payload ?? null })
}

// ---- Windows ----

export interface WindowOptions {
  url: string
  title?: string
  width: number
  height: number
  minWidth?: number
  minHeight?: number
  resizable?: boolean
  center?: boolean
  visible?: boolean
  focus?: boolean
  alwaysOnTop?: boolean
  decorations?: boolean
  x?: number
  y?: number
}

export interface LogicalSize {
  width: number
  height: number
}

export interface LogicalPosition {
  x: number
  y: number
}

/** Window operations by label; `label` defaults to the calling window. */
export function windowApi(label: string = currentWindowLabel()) {
  const call = <T = void>(command: string, extra: Record<string, unknown> = {}) =>
    invoke<T>(`plugin:window|${command}`, { label, ...extra })
  return {
    label,
    setSize: (size: LogicalSize) => call('set_size', { value: size }),
    setMinSize: (size: LogicalSize | null) => call('set_min_size', { value: size }),
    setPosition: (pos: LogicalPosition) => call('set_position', { value: pos }),
    setResizable: (value: boolean) => call('set_resizable', { value }),
    setAlwaysOnTop: (value: boolean) => call('set_always_on_top', { value }),
    center: () => call('center'),
    show: () => call('show'),
    hide: () => call('hide'),
    setFocus: () => call('set_focus'),
    unminimize: () => call('unminimize'),
    minimize: () => call('minimize'),
    close: () => call('close'),
    startDragging: () => call('start_dragging'),
    toggleMaximize: () => call('toggle_maximize'),
    isVisible: () => call<boolean>('is_visible'),
    isFocused: () => call<boolean>('is_focused'),
    isMinimized: () => call<boolean>('is_minimized'),
    isMaximized: () => call<boolean>('is_maximized'),
    innerSize: () => call<LogicalSize>('inner_size'),
    outerPosition: () => call<LogicalPosition>('outer_position'),
    scaleFactor: () => call<number>('scale_factor'),
  }
}

/** Opens a new window with its own web view. A window with that label that exists already is shown. */
export function createWindow(label: string, options: WindowOptions): Promise<void> {
  return invoke('plugin:webview|create_webview_window', { label, options })
}

export function getAllWindowLabels(): Promise<string[]> {
  return invoke<string[]>('plugin:window|get_all_windows')
}

// ---- Plug-ins ----

export const dialog = {
  message: (message: string, options: { title?: string; kind?: 'info' | 'warning' | 'error' } = {}) =>
    invoke<void>('plugin:dialog|message', { message, ...options }),
  ask: (message: string, options: { title?: string } = {}) => invoke<boolean>('plugin:dialog|ask', { message, ...options }),
  confirm: (message: string, options: { title?: string } = {}) =>
    invoke<boolean>('plugin:dialog|confirm', { message, ...options }),
  open: (options: { title?: string; multiple?: boolean; directory?: boolean; filters?: { name: string; extensions: string[] }[] } = {}) =>
    invoke<string | string[] | null>('plugin:dialog|open', { options }),
  save: (options: { title?: string; defaultPath?: string; filters?: { name: string; extensions: string[] }[] } = {}) =>
    invoke<string | null>('plugin:dialog|save', { options }),
}

// File bytes cross the bridge as Base64 text: a JSON array of numbers costs the host and the page
// dozens of bytes of memory per byte.
const BASE64_CHUNK = 0x8000

export function bytesToBase64(bytes: Uint8Array): string {
  let binary = ''
  for (let i = 0; i < bytes.length; i += BASE64_CHUNK) {
    binary += String.fromCharCode(...bytes.subarray(i, i + BASE64_CHUNK))
  }
  return btoa(binary)
}

export function base64ToBytes(text: string): Uint8Array {
  const binary = atob(text)
  const bytes = new Uint8Array(binary.length)
  for (let i = 0; i < binary.length; i += 1) bytes[i] = binary.charCodeAt(i)
  return bytes
}

export const fs = {
  /** Bytes of a file inside the allowed scope (the app cache directory, or a path a dialog just returned). */
  readFile: async (path: string): Promise<Uint8Array> => base64ToBytes(await invoke<string>('plugin:fs|read_file', { path })),
  writeFile: (path: string, data: Uint8Array) => invoke<void>('plugin:fs|write_file', { path, data: bytesToBase64(data) }),
  exists: (path: string) => invoke<boolean>('plugin:fs|exists', { path }),
}

export const opener = {
  openUrl: (url: string) => invoke<void>('plugin:opener|open_url', { url }),
  revealItemInDir: (path: string) => invoke<void>('plugin:opener|reveal_item_in_dir', { path }),
}

export const processApi = {
  exit: (code = 0) => invoke<void>('plugin:process|exit', { code }),
  restart: () => invoke<void>('plugin:process|restart'),
}

export const notification = {
  isPermissionGranted: () => invoke<boolean>('plugin:notification|is_permission_granted'),
  requestPermission: () => invoke<'granted' | 'denied' | 'default'>('plugin:notification|request_permission'),
  notify: (options: { title: string; body?: string }) => invoke<void>('plugin:notification|notify', { options }),
}

export const app = {
  name: () => invoke<string>('plugin:app|name'),
  version: () => invoke<string>('plugin:app|version'),
  identifier: () => invoke<string>('plugin:app|identifier'),
}

export const path = {
  /** "appCache", "appData", "appLog", ... */
  resolveDirectory: (directory: 'appCache' | 'appData' | 'appLog' | 'appConfig' | 'download' | 'home' | 'temp') =>
    invoke<string>('plugin:path|resolve_directory', { directory }),
}

export const log = {
  write: (level: 'trace' | 'debug' | 'info' | 'warn' | 'error', message: string) =>
    invoke<void>('plugin:log|log', { level, message }),
}
