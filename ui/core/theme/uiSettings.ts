// The appearance settings of every window: menu labels, font family, font scale, theme mode and light
// palette. They are kept in storage as strings, read back through one normaliser (anything unknown reads
// as the default), and applied to the document element as data attributes and custom properties.
import { UI_SETTINGS_UPDATED_EVENT } from '../events'
import { emit, isShellRuntime, listen } from '../shell'
import { storage, StorageKeys } from '../storage'
import { clearFontScaling, FONT_SCALE_ATTR, FontScaleObserver, scaleElementTree } from './fontScale'
import { DARK_THEME, DEFAULT_LIGHT_THEME, GREEN_LIGHT_THEME, THEME_ALIASES, YELLOW_LIGHT_THEME, type ThemePalette } from './palettes'
import { decimalText } from '../decimalText'

export const UI_FONT_SCALE_MIN = 0.85
export const UI_FONT_SCALE_MAX = 1.3

export type UiFontFamily = 'Default' | 'PingFang' | 'AliFangYuan'
export type UiThemeMode = 'system' | 'light' | 'dark'
export type UiLightThemeId = 'default' | 'green' | 'yellow'

export interface UiSettings {
  blurEnabled: true
  shadowEnabled: true
  menuTextEnabled: boolean
  fontFamily: UiFontFamily
  fontScale: number
  themeMode: UiThemeMode
  lightThemeId: UiLightThemeId
}

export const DEFAULT_UI_SETTINGS: Readonly<UiSettings> = Object.freeze({
  blurEnabled: true,
  shadowEnabled: true,
  menuTextEnabled: true,
  fontFamily: 'Default',
  fontScale: 1,
  themeMode: 'system',
  lightThemeId: 'default',
})

export const UI_FONT_FAMILIES: readonly UiFontFamily[] = ['Default', 'PingFang', 'AliFangYuan']

/** What the settings window shows for each choice. */
export const FONT_FAMILY_LABELS: Readonly<Record<UiFontFamily, string>> = Object.freeze({
  Default: '跟随系统',
  PingFang: '苹方',
  AliFangYuan: '阿里妈妈方圆体',
})

// The two named choices are drawn with openly licensed faces the app bundles (Noto Sans SC Medium and
// M PLUS Rounded 1c Light), each followed by the platform faces of the same kind.
export const FONT_FAMILY_STACKS: Readonly<Record<UiFontFamily, string>> = Object.freeze({
  Default: "-apple-system, BlinkMacSystemFont, 'Segoe UI', sans-serif",
  PingFang: "'Noto Sans SC', 'PingFang SC', 'Hiragino Sans GB', 'Microsoft YaHei', sans-serif",
  AliFangYuan: "'M PLUS Rounded 1c', 'Noto Sans SC', 'PingFang SC', 'Hiragino Sans GB', 'Microsoft YaHei', sans-serif",
})

// ---- Normalising ----

function lowerText(value: unknown): string {
  return typeof value === 'string' ? value.trim().toLowerCase() : ''
}

export function normalizeFontFamily(value: unknown): UiFontFamily {
  return UI_FONT_FAMILIES.includes(value as UiFontFamily) ? (value as UiFontFamily) : 'Default'
}

/** Clamped to 0.85..1.3; anything that is not a finite number reads as 1. */
export function normalizeFontScale(value: unknown): number {
  const parsed = typeof value === 'number' ? value : typeof value === 'string' && value.trim() ? Number(value.trim()) : Number.NaN
  if (!Number.isFinite(parsed)) return 1
  return Math.min(UI_FONT_SCALE_MAX, Math.max(UI_FONT_SCALE_MIN, parsed))
}

export function normalizeThemeMode(value: unknown): UiThemeMode {
  const mode = lowerText(value)
  return mode === 'light' || mode === 'dark' ? mode : 'system'
}

export function normalizeLightThemeId(value: unknown): UiLightThemeId {
  const id = lowerText(value)
  return id === 'green' || id === 'yellow' ? id : 'default'
}

function normalizeBoolean(value: unknown, fallback: boolean): boolean {
  if (typeof value === 'boolean') return value
  if (value === '1' || value === 1) return true
  if (value === '0' || value === 0) return false
  return fallback
}

export function normalizeUiSettings(input: Partial<Record<keyof UiSettings, unknown>> | null | undefined): UiSettings {
  const raw = input ?? {}
  return {
    blurEnabled: true,
    shadowEnabled: true,
    menuTextEnabled: normalizeBoolean(raw.menuTextEnabled, true),
    fontFamily: normalizeFontFamily(raw.fontFamily),
    fontScale: normalizeFontScale(raw.fontScale),
    themeMode: normalizeThemeMode(raw.themeMode),
    lightThemeId: normalizeLightThemeId(raw.lightThemeId),
  }
}

export function formatFontScale(scale: number): string {
  return decimalText(normalizeFontScale(scale), 2)
}

// ---- Storage ----

export function loadUiSettings(): UiSettings {
  return normalizeUiSettings({
    menuTextEnabled: storage.get(StorageKeys.uiMenuTextEnabled),
    fontFamily: storage.get(StorageKeys.uiFontFamily),
    fontScale: storage.get(StorageKeys.uiFontScale),
    themeMode: storage.get(StorageKeys.uiThemeMode),
    lightThemeId: storage.get(StorageKeys.uiLightThemeId),
  })
}

export function persistUiSettings(settings: Partial<UiSettings>): UiSettings {
  const next = normalizeUiSettings(settings)
  storage.set(StorageKeys.uiBlurEnabled, '1')
  storage.set(StorageKeys.uiShadowEnabled, '1')
  storage.set(StorageKeys.uiMenuTextEnabled, next.menuTextEnabled ? '1' : '0')
  storage.set(StorageKeys.uiFontFamily, next.fontFamily)
  storage.set(StorageKeys.uiFontScale, formatFontScale(next.fontScale))
  storage.set(StorageKeys.uiThemeMode, next.themeMode)
  storage.set(StorageKeys.uiLightThemeId, next.lightThemeId)
  return next
}

// ---- Fonts on demand ----

// The face sheets are separate chunks: a window that never uses a bundled face downloads none of it,
// and the browser then fetches only the subsets whose characters appear.
const FONT_SHEETS: Partial<Record<UiFontFamily, () => Promise<unknown>>> = {
  PingFang: () => import('./fonts/noto-sans-sc-500.css'),
  AliFangYuan: () => Promise.all([import('./fonts/m-plus-rounded-1c-300.css'), import('./fonts/noto-sans-sc-500.css')]),
}
const fontSheetLoads = new Map<UiFontFamily, Promise<unknown>>()

export function ensureFontFamilyLoaded(family: UiFontFamily): Promise<void> {
  const load = FONT_SHEETS[family]
  if (!load) return Promise.resolve()
  let pending = fontSheetLoads.get(family)
  if (!pending) {
    pending = load().catch(() => {
      // The stack's platform faces carry on; the next application of the settings tries again.
      fontSheetLoads.delete(family)
    })
    fontSheetLoads.set(family, pending)
  }
  return pending.then(() => undefined)
}

// ---- Applying ----

const DARK_QUERY = '(prefers-color-scheme: dark)'

let lastApplied: UiSettings | null = null
let schemeQuery: MediaQueryList | null = null
let scaleObserver: FontScaleObserver | null = null

function systemPrefersDark(): boolean {
  if (typeof window === 'undefined' || typeof window.matchMedia !== 'function') return false
  try {
    return window.matchMedia(DARK_QUERY).matches
  } catch {
    return false
  }
}

export function resolveThemeMode(mode: UiThemeMode, prefersDark: boolean = systemPrefersDark()): 'light' | 'dark' {
  if (mode === 'system') return prefersDark ? 'dark' : 'light'
  return mode
}

export function paletteFor(resolved: 'light' | 'dark', lightThemeId: UiLightThemeId): ThemePalette {
  if (resolved === 'dark') return DARK_THEME
  if (lightThemeId === 'green') return GREEN_LIGHT_THEME
  if (lightThemeId === 'yellow') return YELLOW_LIGHT_THEME
  return DEFAULT_LIGHT_THEME
}

function applyPalette(settings: UiSettings): void {
  const root = document.documentElement
  const resolved = resolveThemeMode(settings.themeMode)
  const palette = paletteFor(resolved, settings.lightThemeId)
  root.setAttribute('data-ui-theme-mode', settings.themeMode)
  root.setAttribute('data-ui-theme-resolved', resolved)
  root.setAttribute('data-ui-light-theme-id', settings.lightThemeId)
  for (const [name, value] of Object.entries(palette)) root.style.setProperty(name, value)
  for (const [alias, source] of THEME_ALIASES) root.style.setProperty(alias, palette[source] ?? '')
}

function watchSystemScheme(): void {
  if (schemeQuery || typeof window === 'undefined' || typeof window.matchMedia !== 'function') return
  try {
    schemeQuery = window.matchMedia(DARK_QUERY)
  } catch {
    return
  }
  const onChange = () => {
    if (lastApplied?.themeMode === 'system') applyPalette(lastApplied)
  }
  if (typeof schemeQuery.addEventListener === 'function') schemeQuery.addEventListener('change', onChange)
  else schemeQuery.addListener?.(onChange)
}

/** Normalises the record and applies it to this window's document. */
export function applyUiSettingsToDom(input: Partial<UiSettings> | null | undefined): UiSettings {
  const settings = normalizeUiSettings(input)
  lastApplied = settings
  if (typeof document === 'undefined') return settings
  const root = document.documentElement
  const scaleText = decimalText(settings.fontScale, 2)
  root.setAttribute('data-ui-blur', '1')
  root.setAttribute('data-ui-shadow', '1')
  root.setAttribute('data-ui-menu-text', settings.menuTextEnabled ? '1' : '0')
  root.setAttribute('data-ui-font-family', settings.fontFamily)
  root.setAttribute(FONT_SCALE_ATTR, scaleText)
  watchSystemScheme()
  applyPalette(settings)
  void ensureFontFamilyLoaded(settings.fontFamily)
  root.style.setProperty('--ui-font-family', FONT_FAMILY_STACKS[settings.fontFamily])
  root.style.setProperty('--ui-font-scale', scaleText)
  const body = document.body
  if (body) {
    scaleObserver ??= new FontScaleObserver(document)
    scaleObserver.sync(settings.fontScale)
    if (settings.fontScale === 1) clearFontScaling(body)
    else scaleElementTree(body, settings.fontScale)
  }
  return settings
}

export function lastAppliedUiSettings(): UiSettings | null {
  return lastApplied
}

/** Announces new settings: a DOM event in this window and, in the desktop shell, a shell event to all windows. */
export async function broadcastUiSettings(settings: UiSettings): Promise<void> {
  window.dispatchEvent(new CustomEvent(UI_SETTINGS_UPDATED_EVENT, { detail: settings }))
  if (isShellRuntime()) await emit(UI_SETTINGS_UPDATED_EVENT, settings).catch(() => {})
}

/**
 * Keeps this window in step with the settings window: either announcement reloads the stored settings
 * (written through the shared store) merged with the announced record, and applies them. Answers a cleanup.
 */
export function installUiSettingsSync(): () => void {
  const apply = (detail: unknown) => {
    const announced = detail && typeof detail === 'object' ? (detail as Partial<UiSettings>) : {}
    applyUiSettingsToDom({ ...loadUiSettings(), ...announced })
  }
  const onDom = (event: Event) => apply((event as CustomEvent).detail)
  window.addEventListener(UI_SETTINGS_UPDATED_EVENT, onDom)
  let unlisten: (() => void) | null = null
  if (isShellRuntime()) {
    try {
      unlisten = listen(UI_SETTINGS_UPDATED_EVENT, (payload) => apply(payload))
    } catch {
      unlisten = null
    }
  }
  return () => {
    window.removeEventListener(UI_SETTINGS_UPDATED_EVENT, onDom)
    unlisten?.()
  }
}

/** Tests: forget the page-wide state (last settings, scheme listener, observer). */
export function resetUiSettingsForTests(): void {
  lastApplied = null
  schemeQuery = null
  scaleObserver?.disconnect()
  scaleObserver = null
  fontSheetLoads.clear()
}
