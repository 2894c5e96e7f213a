// The home window's remembered size: written 120 ms after the last resize, and only sizes of at least
// 980 x 680; the reading side is the window profile's (`readStoredHomeWindowSize`).
import { StorageKeys } from '@/core/storage'
import { HOME_WINDOW_MIN_HEIGHT, HOME_WINDOW_MIN_WIDTH, readStoredHomeWindowSize } from '@/core/windowKinds'

export const SIZE_KEY = StorageKeys.uiMainWindowSizePrefix
export const SIZE_SAVE_DELAY_MS = 120

export interface PersistedWindowSize {
  width: number
  height: number
}

export { readStoredHomeWindowSize as readPersistedSize }

export function sizeWorthSaving(width: number, height: number): PersistedWindowSize | null {
  const w = Math.round(width)
  const h = Math.round(height)
  return Number.isFinite(w) && Number.isFinite(h) && w >= HOME_WINDOW_MIN_WIDTH && h >= HOME_WINDOW_MIN_HEIGHT ? { width: w, height: h } : null
}
