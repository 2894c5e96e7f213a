import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { resetStorageForTests, storage, StorageKeys } from '../storage'
import { installFakeBridge, uninstallFakeBridge, useBrowserRuntimeForTests } from '../shell/fake'
import { clearFontScaling, FontScaleObserver, scaleElementTree } from './fontScale'
import { DARK_THEME, DEFAULT_LIGHT_THEME, GREEN_LIGHT_THEME, YELLOW_LIGHT_THEME } from './palettes'
import {
  applyUiSettingsToDom,
  DEFAULT_UI_SETTINGS,
  installUiSettingsSync,
  loadUiSettings,
  normalizeFontScale,
  normalizeUiSettings,
  persistUiSettings,
  resetUiSettingsForTests,
} from './uiSettings'

function mockSystemScheme(dark: boolean) {
  const listeners = new Set<() => void>()
  const query = {
    matches: dark,
    addEventListener: (_type: string, listener: () => void) => listeners.add(listener),
    removeEventListener: (_type: string, listener: () => void) => listeners.delete(listener),
  }
  vi.spyOn(window, 'matchMedia').mockImplementation(() => query as unknown as MediaQueryList)
  return {
    switchTo(next: boolean) {
      query.matches = next
      for (const listener of listeners) listener()
    },
  }
}

const root = () => document.documentElement
const px = (value: string) => Number.parseFloat(value)

beforeEach(() => {
  useBrowserRuntimeForTests()
  resetStorageForTests()
  localStorage.clear()
  resetUiSettingsForTests()
  document.body.innerHTML = ''
})

afterEach(() => {
  resetUiSettingsForTests()
  uninstallFakeBridge()
})

describe('normalising stored settings', () => {
  it.each([
    ['ui_font_scale', '2', 'fontScale', 1.3],
    ['ui_font_scale', '0.5', 'fontScale', 0.85],
    ['ui_font_scale', 'abc', 'fontScale', 1],
    ['ui_font_scale', '', 'fontScale', 1],
    ['ui_font_scale', 'Infinity', 'fontScale', 1],
    ['ui_font_scale', ' 1.2 ', 'fontScale', 1.2],
    ['ui_theme_mode', 'DARK', 'themeMode', 'dark'],
    ['ui_theme_mode', ' Light ', 'themeMode', 'light'],
    ['ui_theme_mode', 'sepia', 'themeMode', 'system'],
    ['ui_light_theme_id', 'Blue', 'lightThemeId', 'default'],
    ['ui_light_theme_id', 'GREEN', 'lightThemeId', 'green'],
    ['ui_font_family', 'PingFang', 'fontFamily', 'PingFang'],
    ['ui_font_family', 'pingfang', 'fontFamily', 'Default'],
    ['ui_font_family', '<script>', 'fontFamily', 'Default'],
    ['ui_menu_text_enabled', '0', 'menuTextEnabled', false],
    ['ui_menu_text_enabled', 'maybe', 'menuTextEnabled', true],
  ])('%s = %j reads as %s %j', (key, stored, field, expected) => {
    storage.set(key, stored)
    expect(loadUiSettings()[field as keyof typeof DEFAULT_UI_SETTINGS]).toBe(expected)
  })

  it('reads nothing stored as the defaults, blur and shadow always on', () => {
    expect(loadUiSettings()).toEqual(DEFAULT_UI_SETTINGS)
    expect(normalizeUiSettings({ blurEnabled: false } as never).blurEnabled).toBe(true)
  })

  it('writes the seven keys normalised, the scale with two decimals', () => {
    storage.set(StorageKeys.uiFontScale, '2')
    persistUiSettings({ ...loadUiSettings(), themeMode: 'DARK' as never, lightThemeId: 'Blue' as never })
    expect(storage.get(StorageKeys.uiFontScale)).toBe('1.30')
    expect(storage.get(StorageKeys.uiThemeMode)).toBe('dark')
    expect(storage.get(StorageKeys.uiLightThemeId)).toBe('default')
    expect(storage.get(StorageKeys.uiBlurEnabled)).toBe('1')
    expect(storage.get(StorageKeys.uiShadowEnabled)).toBe('1')
    expect(storage.get(StorageKeys.uiMenuTextEnabled)).toBe('1')
    expect(storage.get(StorageKeys.uiFontFamily)).toBe('Default')
    expect(normalizeFontScale(1.234)).toBe(1.234)
  })
})

describe('applying to the document', () => {
  it('sets the data attributes, the font stack and the scale', () => {
    mockSystemScheme(false)
    applyUiSettingsToDom({ ...DEFAULT_UI_SETTINGS, menuTextEnabled: false, fontFamily: 'AliFangYuan', fontScale: 1.1 })
    expect(root().getAttribute('data-ui-menu-text')).toBe('0')
    expect(root().getAttribute('data-ui-font-family')).toBe('AliFangYuan')
    expect(root().getAttribute('data-ui-font-scale')).toBe('1.10')
    expect(root().style.getPropertyValue('--ui-font-scale')).toBe('1.10')
    expect(root().style.getPropertyValue('--ui-font-family')).toContain("'M PLUS Rounded 1c'")
  })

  it.each([
    ['light', 'default', false, DEFAULT_LIGHT_THEME, 'light'],
    ['light', 'green', true, GREEN_LIGHT_THEME, 'light'],
    ['light', 'yellow', false, YELLOW_LIGHT_THEME, 'light'],
    ['dark', 'green', false, DARK_THEME, 'dark'],
    ['system', 'yellow', true, DARK_THEME, 'dark'],
    ['system', 'yellow', false, YELLOW_LIGHT_THEME, 'light'],
  ] as const)('mode %s with palette %s (system dark %s) applies its palette', (themeMode, lightThemeId, systemDark, palette, resolved) => {
    mockSystemScheme(systemDark)
    applyUiSettingsToDom({ ...DEFAULT_UI_SETTINGS, themeMode, lightThemeId })
    expect(root().getAttribute('data-ui-theme-resolved')).toBe(resolved)
    expect(root().getAttribute('data-ui-theme-mode')).toBe(themeMode)
    expect(root().style.getPropertyValue('--theme-primary')).toBe(palette['--theme-primary'])
    expect(root().style.getPropertyValue('--left-bg-color')).toBe(palette['--theme-sidebar-bg'])
    expect(root().style.getPropertyValue('--app-scrollbar-thumb')).toBe(palette['--theme-scrollbar-thumb'])
  })

  it('follows a change of the system scheme only in system mode', () => {
    const scheme = mockSystemScheme(false)
    applyUiSettingsToDom({ ...DEFAULT_UI_SETTINGS, themeMode: 'system' })
    scheme.switchTo(true)
    expect(root().getAttribute('data-ui-theme-resolved')).toBe('dark')
    applyUiSettingsToDom({ ...DEFAULT_UI_SETTINGS, themeMode: 'light' })
    scheme.switchTo(false)
    scheme.switchTo(true)
    expect(root().getAttribute('data-ui-theme-resolved')).toBe('light')
  })

  it('gives every palette the same properties, each with a value', () => {
    for (const palette of [DEFAULT_LIGHT_THEME, GREEN_LIGHT_THEME, YELLOW_LIGHT_THEME, DARK_THEME]) {
      expect(Object.keys(palette)).toEqual(Object.keys(DEFAULT_LIGHT_THEME))
      expect(Object.values(palette).filter((value) => !value.trim())).toEqual([])
    }
  })
})

describe('font scaling', () => {
  it('scales from the size measured once, so a second scale is relative to the original', () => {
    document.body.innerHTML = '<p id="t" style="font-size: 14px; line-height: 20px">text</p><input type="checkbox" id="c" style="font-size: 14px">'
    const p = document.getElementById('t') as HTMLElement
    scaleElementTree(document.body, 1.2)
    expect(px(p.style.fontSize)).toBe(16.8)
    expect(px(p.style.lineHeight)).toBe(24.0)
    expect(p.getAttribute('data-ui-font-size-base')).toBe('14')
    scaleElementTree(document.body, 1.1)
    expect(px(p.style.fontSize)).toBe(15.4)
    expect(document.getElementById('c')?.hasAttribute('data-ui-font-size-base')).toBe(false)
    document.body.insertAdjacentHTML('beforeend', '<div id="plain">x</div>')
    scaleElementTree(document.body, 1.2)
    const plain = document.getElementById('plain') as HTMLElement
    expect(plain.style.fontSize).not.toBe('')
    clearFontScaling(document.body)
    // The page's own inline size comes back; an element without one has none again.
    expect(p.style.fontSize).toBe('14px')
    expect(plain.style.fontSize).toBe('')
    expect(p.hasAttribute('data-ui-font-size-base')).toBe(false)
  })

  it('scales added content once per frame, only the outermost of what was added, and stops at scale 1', async () => {
    const frames: (() => void)[] = []
    const observer = new FontScaleObserver(document, { schedule: (run) => frames.push(run) })
    root().setAttribute('data-ui-font-scale', '1.20')
    observer.sync(1.2)
    const outer = document.createElement('div')
    outer.innerHTML = '<span style="font-size: 10px">a</span>'
    outer.style.fontSize = '14px'
    document.body.append(outer)
    const later = document.createElement('b')
    later.style.fontSize = '20px'
    outer.append(later)
    await Promise.resolve()
    expect(frames).toHaveLength(1)
    frames[0]()
    expect(px(outer.style.fontSize)).toBe(16.8)
    expect(px((outer.firstElementChild as HTMLElement).style.fontSize)).toBe(12)
    expect(px(later.style.fontSize)).toBe(24.0)

    observer.sync(1)
    const ignored = document.createElement('i')
    ignored.style.fontSize = '14px'
    document.body.append(ignored)
    await Promise.resolve()
    expect(frames).toHaveLength(1)
    expect(ignored.style.fontSize).toBe('14px')
  })
})

describe('settings from other windows', () => {
  it('applies an announcement from this window or from the shell, and stops when cleaned up', () => {
    mockSystemScheme(false)
    const fake = installFakeBridge({ label: 'main' })
    const stop = installUiSettingsSync()
    window.dispatchEvent(new CustomEvent('bv:ui-settings-updated', { detail: { ...DEFAULT_UI_SETTINGS, themeMode: 'dark' } }))
    expect(root().getAttribute('data-ui-theme-resolved')).toBe('dark')
    storage.set(StorageKeys.uiMenuTextEnabled, '0')
    fake.emitEvent('bv:ui-settings-updated', { themeMode: 'light', lightThemeId: 'yellow' }, 'modal-settings')
    expect(root().getAttribute('data-ui-light-theme-id')).toBe('yellow')
    expect(root().getAttribute('data-ui-menu-text')).toBe('0')
    stop()
    fake.emitEvent('bv:ui-settings-updated', { themeMode: 'dark' }, 'modal-settings')
    expect(root().getAttribute('data-ui-theme-resolved')).toBe('light')
  })
})
