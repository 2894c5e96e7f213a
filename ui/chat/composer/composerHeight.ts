// The composer's height: the user drags it between the natural (base) height and 1.5 times that, and the
// last height is kept for every account under one storage key.
import { StorageKeys, storage } from '@/core/storage'

export const HEIGHT_SAVE_DELAY_MS = 120

export function clampComposerHeight(height: number, base: number): number {
  const max = Math.round(base * 1.5)
  if (!Number.isFinite(height)) return base
  return Math.round(Math.min(max, Math.max(base, height)))
}

/** The height to apply: the base for an absent, unreadable or non-positive value, else the clamped value. */
export function storedComposerHeight(raw: string | null, base: number): number {
  const value = Number.parseFloat(String(raw ?? ''))
  if (!Number.isFinite(value) || value <= 0) return base
  return clampComposerHeight(value, base)
}

export function readComposerHeight(base: number): number {
  return storedComposerHeight(storage.get(StorageKeys.uiComposerHeightPrefix), base)
}

export function writeComposerHeight(height: number): void {
  storage.set(StorageKeys.uiComposerHeightPrefix, String(Math.round(height)))
}
