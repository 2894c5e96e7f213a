import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { installFakeBridge, uninstallFakeBridge, useBrowserRuntimeForTests } from '@/core/shell/fake'
import { useWebModals } from './useWebModals'

const press = (init: KeyboardEventInit) => window.dispatchEvent(new KeyboardEvent('keydown', { cancelable: true, ...init }))
const takeKeys = (event: Event) => event.preventDefault()

let release: () => void = () => {}

beforeEach(() => useBrowserRuntimeForTests())

afterEach(() => {
  release()
  window.removeEventListener('keydown', takeKeys)
  uninstallFakeBridge()
})

describe('the browser modals', () => {
  it('the settings open in a modal that Escape closes, once the listener is in place', () => {
    const modals = useWebModals()
    modals.openSettings()
    expect(modals.webModal.value).toBe('settings')
    press({ key: 'Escape' })
    expect(modals.webModal.value).toBe('settings')
    release = modals.listen()
    press({ key: 'Escape' })
    expect(modals.webModal.value).toBeNull()
  })

  it.each([
    ['another key', { key: 'Enter' }, false],
    ['Escape while composing text', { key: 'Escape', isComposing: true }, false],
    ['Escape a layer above took', { key: 'Escape' }, true],
  ])('%s leaves the modal open', (_name, init, taken) => {
    // A layer above the modal listens before it.
    if (taken) window.addEventListener('keydown', takeKeys)
    const modals = useWebModals()
    release = modals.listen()
    modals.webModal.value = 'about'
    press(init)
    expect(modals.webModal.value).toBe('about')
  })

  it('on the desktop the settings open as a popup window, not a modal', async () => {
    const fake = installFakeBridge()
    const modals = useWebModals()
    modals.openSettings()
    expect(modals.webModal.value).toBeNull()
    await vi.waitFor(() => expect(fake.calls.some((call) => JSON.stringify(call.args ?? {}).includes('modal-settings'))).toBe(true))
  })
})
