import { describe, expect, it, vi } from 'vitest'
import { onEnterKey } from './enterKey'

describe('onEnterKey', () => {
  it.each([
    ['Enter', false, true],
    ['Enter', true, false],
    ['a', false, false],
    ['Escape', false, false],
  ])('key %s (composing: %s) runs the action: %s', (key, isComposing, runs) => {
    const action = vi.fn()
    const event = new KeyboardEvent('keydown', { key, isComposing, cancelable: true })
    onEnterKey(action)(event)
    expect(action).toHaveBeenCalledTimes(runs ? 1 : 0)
    expect(event.defaultPrevented).toBe(runs)
  })
})
