// How the main window behaves while the home view is shown: the close behaviour (hide on the Linux and
// macOS desktop; a stored choice or a one-time question on Windows), the remembered size, and Escape
// on Windows.
import { ref } from 'vue'
import { hasAnyEscLayerOpen } from '@/core/escLayers'
import { detectRuntimePlatform } from '@/core/platform'
import { invoke, isShellRuntime, listen, windowApi, type Unlisten } from '@/core/shell'
import { storage, StorageKeys } from '@/core/storage'
import type { CloseAction } from './components/WindowClosePrompt.vue'
import { readPersistedSize, SIZE_KEY, SIZE_SAVE_DELAY_MS, sizeWorthSaving } from './windowSize'

export const WINDOW_BEHAVIOR_UPDATED = 'bv:window-behavior-updated'

async function quietly(run: () => Promise<unknown>): Promise<void> {
  try {
    await run()
  } catch {
    // The window keeps its default behaviour.
  }
}

export function useHomeWindow() {
  const platform = detectRuntimePlatform()
  const desktop = isShellRuntime()
  const windows = platform === 'windows'
  const promptOpen = ref(false)
  const closeAction = ref<CloseAction>('minimize')
  const noPrompt = ref(false)
  const escCloseEnabled = ref(true)
  let saveTimer: ReturnType<typeof setTimeout> | null = null
  const releases: (() => void)[] = []

  function readWindowSettings(): void {
    closeAction.value = storage.get(StorageKeys.windowCloseAction) === 'exit' ? 'exit' : 'minimize'
    noPrompt.value = storage.get(StorageKeys.windowCloseNoPrompt) === '1'
    escCloseEnabled.value = storage.get(StorageKeys.escCloseEnabled) !== '0'
  }

  async function holdOnClose(): Promise<void> {
    if (desktop && !windows) await quietly(() => invoke('set_main_window_close_behavior', { behavior: 'hide' }))
  }

  async function perform(action: CloseAction): Promise<void> {
    await quietly(() => invoke('apply_main_window_close_behavior', { behavior: action === 'exit' ? 'exit' : 'hide' }))
  }

  /** The close button: on macOS (and Linux) always hide; on Windows the stored choice or the question. */
  async function requestClose(): Promise<void> {
    if (!windows) {
      await perform('minimize')
      return
    }
    if (noPrompt.value) await perform(closeAction.value)
    else promptOpen.value = true
  }

  async function confirmPrompt(choice: { action: CloseAction; noPrompt: boolean }): Promise<void> {
    closeAction.value = choice.action
    noPrompt.value = choice.noPrompt
    storage.set(StorageKeys.windowCloseAction, choice.action)
    storage.set(StorageKeys.windowCloseNoPrompt, choice.noPrompt ? '1' : '0')
    promptOpen.value = false
    await perform(choice.action)
  }

  function applyBehaviorUpdate(detail: unknown): void {
    const o = detail && typeof detail === 'object' ? (detail as Record<string, unknown>) : {}
    escCloseEnabled.value = o.escCloseEnabled !== false
    storage.set(StorageKeys.escCloseEnabled, escCloseEnabled.value ? '1' : '0')
    closeAction.value = o.closeAction === 'exit' ? 'exit' : 'minimize'
    noPrompt.value = o.noPrompt === true
    storage.set(StorageKeys.windowCloseAction, closeAction.value)
    storage.set(StorageKeys.windowCloseNoPrompt, noPrompt.value ? '1' : '0')
  }

  function onEscape(event: KeyboardEvent): void {
    if (event.key !== 'Escape' || !escCloseEnabled.value || event.repeat || event.isComposing || event.defaultPrevented) return
    const target = event.target as HTMLElement | null
    if (target && (target.closest?.('input, textarea, [contenteditable=""], [contenteditable="true"]') || target.isContentEditable)) return
    if (promptOpen.value) {
      promptOpen.value = false
      return
    }
    if (hasAnyEscLayerOpen()) return
    setTimeout(() => {
      if (!event.defaultPrevented) void requestClose()
    }, 0)
  }

  function onResize(): void {
    if (saveTimer !== null) clearTimeout(saveTimer)
    saveTimer = setTimeout(() => {
      saveTimer = null
      const size = sizeWorthSaving(window.innerWidth, window.innerHeight)
      if (size) storage.set(SIZE_KEY, JSON.stringify(size))
    }, SIZE_SAVE_DELAY_MS)
  }

  async function applySavedSize(): Promise<void> {
    const size = readPersistedSize(storage.get(SIZE_KEY))
    if (!size) return
    const win = windowApi()
    await quietly(() => win.setSize(size))
    await quietly(() => win.center())
  }

  /** Last step of the home view's mount on the desktop. */
  async function install(): Promise<void> {
    if (!desktop) return
    if (windows) {
      readWindowSettings()
      window.addEventListener('keydown', onEscape)
      releases.push(() => window.removeEventListener('keydown', onEscape))
      try {
        const unlisten: Unlisten = listen(WINDOW_BEHAVIOR_UPDATED, (payload) => applyBehaviorUpdate(payload))
        releases.push(unlisten)
      } catch {
        // Without the shell event the stored settings stay in force.
      }
    }
    await applySavedSize()
    window.addEventListener('resize', onResize)
    releases.push(() => window.removeEventListener('resize', onResize))
  }

  function dispose(): void {
    if (saveTimer !== null) clearTimeout(saveTimer)
    saveTimer = null
    for (const release of releases.splice(0)) release()
  }

  return { platform, windows, promptOpen, closeAction, noPrompt, escCloseEnabled, holdOnClose, requestClose, confirmPrompt, applyBehaviorUpdate, install, dispose, onEscape }
}
