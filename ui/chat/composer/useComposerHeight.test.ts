import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { resetStorageForTests, storage, StorageKeys } from '@/core/storage'
import { HEIGHT_SAVE_DELAY_MS } from './composerHeight'
import { useComposerHeight } from './useComposerHeight'

const pointer = (type: string, clientY: number) => new PointerEvent(type, { clientY })

beforeEach(() => {
  vi.useFakeTimers()
  resetStorageForTests()
})

afterEach(() => vi.useRealTimers())

describe('dragging the composer’s top edge', () => {
  it.each([
    ['up by 40 px grows it by 40', 460, 212],
    ['far up stops at one and a half times the base', 0, 258],
    ['down never shrinks it below the base', 900, 172],
  ])('%s', (_name, endY, expected) => {
    const control = useComposerHeight({ base: 172, locked: () => false })
    control.onResizeStart(pointer('pointerdown', 500))
    window.dispatchEvent(pointer('pointermove', endY))
    window.dispatchEvent(pointer('pointerup', endY))
    expect(control.height.value).toBe(expected)
  })

  it('saves the height once, a moment after the last move, and stops following after the release', () => {
    const write = vi.spyOn(storage, 'set')
    const control = useComposerHeight({ base: 172, locked: () => false })
    control.onResizeStart(pointer('pointerdown', 500))
    window.dispatchEvent(pointer('pointermove', 490))
    window.dispatchEvent(pointer('pointermove', 480))
    window.dispatchEvent(pointer('pointerup', 480))
    window.dispatchEvent(pointer('pointermove', 400))
    expect(write).not.toHaveBeenCalled()
    vi.advanceTimersByTime(HEIGHT_SAVE_DELAY_MS)
    expect(write).toHaveBeenCalledTimes(1)
    expect(storage.get(StorageKeys.uiComposerHeightPrefix)).toBe('192')
    expect(control.height.value).toBe(192)
  })

  it('a locked composer cannot be dragged', () => {
    const control = useComposerHeight({ base: 172, locked: () => true })
    control.onResizeStart(pointer('pointerdown', 500))
    window.dispatchEvent(pointer('pointermove', 400))
    expect(control.height.value).toBe(172)
  })
})
